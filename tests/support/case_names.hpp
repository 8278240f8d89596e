#pragma once
// Readable names for the cases of table-driven tests: a case struct with a `what` or
// `name` text is named after it, any other case after its place in the table.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace vitrine::testing {

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string text;
    if constexpr (requires { info.param.what; }) {
      text = info.param.what;
    } else if constexpr (requires { info.param.name; }) {
      text = info.param.name;
    }
    std::string out;
    for (char c : text) {
      const auto u = static_cast<unsigned char>(c);
      if (std::isalnum(u)) {
        out += c;
      } else if (!out.empty() && out.back() != '_') {
        out += '_';
      }
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    // The place in the table keeps names unique.
    return (out.empty() ? "case" : out) + "_" + std::to_string(info.index);
  }
};

}  // namespace vitrine::testing
