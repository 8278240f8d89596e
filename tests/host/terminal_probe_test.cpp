#include "host/terminal_probe.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vitrine {
namespace {

// The terminal's answer is found among the keys typed around it and taken out of them.
TEST(CursorAnswer, IsTakenOutOfWhatCameIn) {
  struct Case {
    std::string in;
    int column;
    std::string left;
  };
  const Case cases[] = {
      {"\x1b[12;2R", 2, ""},
      {"\x1b[1;4R", 4, ""},
      {"A\x1b[3;4Rb", 4, "Ab"},
      {"\x9b"
       "5;2R",
       2, ""},                           // the 8-bit CSI
      {"\x1b[A\x1b[7;2R", 2, "\x1b[A"},  // an arrow key first
      {"\x1b[7;2", 0, "\x1b[7;2"},       // not complete yet
      {"\x1b[;2R", 0, "\x1b[;2R"},
      {"xyz", 0, "xyz"},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    std::string bytes = c.in;
    EXPECT_EQ(takeCursorAnswer(bytes), c.column) << c.in;
    EXPECT_EQ(bytes, c.left) << c.in;
  }
}

}  // namespace
}  // namespace vitrine
