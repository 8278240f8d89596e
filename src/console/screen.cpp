#include "console/screen.hpp"

#include <algorithm>
#include <cstring>

#include "console/control_bytes.hpp"
#include "console/cp437.hpp"

namespace vitrine {

Screen::Screen() { clear(); }

void Screen::clear() {
  for (auto& line : cells_) line.fill(' ');
  scrollTop_ = 0;
  row_ = 1;
  column_ = 1;
  ++version_;
}

void Screen::put(std::uint8_t code) {
  switch (code) {
    case 7: beep(); return;
    case 9: tab(); return;
    case 10:
    case 13: lineEnd(); return;
    case 12: clear(); return;
    case 28:
      if (column_ < Columns) ++column_;
      ++version_;
      return;
    case 29:
      if (column_ > 1) --column_;
      ++version_;
      return;
    default: putGlyph(code);
  }
}

namespace {
/// The codes with an action of their own, one bit each.
constexpr std::uint32_t ControlCodes =
    1u << 7 | 1u << 9 | 1u << 10 | 1u << 12 | 1u << 13 | 1u << 28 | 1u << 29;

bool isControl(char byte) {
  const auto code = static_cast<std::uint8_t>(byte);
  return code < 32 && (ControlCodes >> code & 1u) != 0;
}

/// The length of the run of glyphs that the bytes start with. Most texts hold no code
/// below 32 at all: a count over them, which needs no search, settles it.
std::size_t glyphRun(std::string_view bytes) {
  if (countBelowSpace(bytes) == 0) return bytes.size();
  return static_cast<std::size_t>(std::find_if(bytes.begin(), bytes.end(), isControl) - bytes.begin());
}
}  // namespace

void Screen::putAcrossRows(std::string_view bytes) {
  while (!bytes.empty()) {
    // A run of glyphs that stays within the row is copied at once.
    const auto room = static_cast<std::size_t>(Columns - column_);
    const std::size_t run = glyphRun(bytes.substr(0, room));
    if (run == 0) {
      put(static_cast<std::uint8_t>(bytes.front()));
      bytes.remove_prefix(1);
      continue;
    }
    std::memcpy(&line(row_)[column_ - 1], bytes.data(), run);
    column_ += static_cast<int>(run);
    ++version_;
    bytes.remove_prefix(run);
  }
}

void Screen::putGlyphsAcrossRows(std::string_view glyphs) {
  while (!glyphs.empty()) {
    const auto room = static_cast<std::size_t>(Columns - column_);
    if (room == 0) {
      putGlyph(static_cast<std::uint8_t>(glyphs.front()));
      glyphs.remove_prefix(1);
      continue;
    }
    const std::size_t run = std::min(room, glyphs.size());
    std::memcpy(&line(row_)[column_ - 1], glyphs.data(), run);
    column_ += static_cast<int>(run);
    ++version_;
    glyphs.remove_prefix(run);
  }
}

void Screen::putGlyph(std::uint8_t code) {
  line(row_)[column_ - 1] = code;
  ++version_;
  if (column_ == Columns) {
    lineEnd();
  } else {
    ++column_;
  }
}

void Screen::lineEnd() {
  column_ = 1;
  if (row_ < ScrollRows) {
    ++row_;
  } else {
    scrollUp();
    row_ = ScrollRows;
  }
  ++version_;
}

void Screen::moveTo(int row, int column) {
  row_ = row;
  column_ = column;
  ++version_;
}

void Screen::tab() {
  do {
    putGlyph(' ');
  } while (column_ % 8 != 1 && column_ != 1);
}

void Screen::scrollUp() {
  // Row 1 goes out of sight and its line comes back blank as row 24.
  scrollTop_ = (scrollTop_ + 1) % ScrollRows;
  line(ScrollRows).fill(' ');
  ++scrollCount_;
  ++version_;
}

int Screen::takeBeeps() {
  const int beeps = pendingBeeps_;
  pendingBeeps_ = 0;
  return beeps;
}

std::string Screen::rowBytes(int row) const {
  const Line& cells = line(row);
  return std::string(cells.begin(), cells.end());
}

std::string Screen::rowText(int row) const { return cp437ToUtf8(rowBytes(row)); }

std::string Screen::toString() const {
  std::string out;
  for (int r = 1; r <= Rows; ++r) {
    std::string line = rowText(r);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace vitrine
