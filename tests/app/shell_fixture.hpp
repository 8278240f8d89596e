#pragma once
// Helpers shared by the shell's tests: the whole screen as rows of text and a record
// file whose closing can be made to fail.

#include <string>
#include <vector>

#include "support/rig.hpp"

namespace vitrine::testing {

/// Rows 1 to 25 of the screen, trailing blanks removed.
inline std::vector<std::string> screenRows(const Rig& rig) {
  std::vector<std::string> rows;
  for (int r = 1; r <= Screen::Rows; ++r) rows.push_back(rig.row(r));
  return rows;
}

inline std::vector<std::string> blankScreen() { return std::vector<std::string>(Screen::Rows); }

/// n copies of a UTF-8 glyph.
inline std::string glyphs(int n, const std::string& glyph) {
  std::string out;
  for (int i = 0; i < n; ++i) out += glyph;
  return out;
}

/// An open file that counts how often it is closed and fails its close with `closeCode`.
class FakeRecordFile : public RecordFile {
 public:
  FakeRecordFile(int& closes, int closeCode = 0) : closes_(closes), closeCode_(closeCode) {}
  int size(std::uint64_t& bytes) override {
    bytes = 0;
    return 0;
  }
  int read(std::uint64_t, std::span<std::uint8_t> out) override {
    for (auto& b : out) b = 0;
    return 0;
  }
  int write(std::uint64_t, std::span<const std::uint8_t>) override { return 0; }
  int close() override {
    ++closes_;
    return closeCode_;
  }
  int identity(FileIdentity& id) override {
    id = {};
    return 0;
  }

 private:
  int& closes_;
  int closeCode_;
};

}  // namespace vitrine::testing
