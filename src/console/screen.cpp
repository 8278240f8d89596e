#include "console/screen.hpp"

#include <algorithm>

#include "console/cp437.hpp"

namespace vitrine {

Screen::Screen() { clear(); }

void Screen::clear() {
  for (auto& line : lines_) line.fill(' ');
  firstLine_ = 0;
  row_ = 1;
  column_ = 1;
  ++version_;
}

void Screen::put(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto first = static_cast<std::uint8_t>(bytes.front());
    if (first < 32) {
      putControlCode(first);
      bytes.remove_prefix(1);
      continue;
    }
    // The glyphs up to the next control code or the end of the row.
    const std::size_t room = static_cast<std::size_t>(Columns + 1 - column_);
    std::size_t glyphs = 1;
    while (glyphs < bytes.size() && glyphs < room && static_cast<std::uint8_t>(bytes[glyphs]) >= 32) ++glyphs;
    std::copy_n(bytes.begin(), glyphs, line(row_).begin() + (column_ - 1));
    ++version_;
    bytes.remove_prefix(glyphs);
    if (glyphs == room)
      lineEnd();
    else
      column_ += static_cast<int>(glyphs);
  }
}

void Screen::putControlCode(std::uint8_t code) {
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
  // Row 1 goes out of sight, rows 2 to 24 move up, and row 24 comes in blank: the
  // line that held row 1 becomes row 24.
  line(1).fill(' ');
  firstLine_ = firstLine_ + 1 < ScrollRows ? firstLine_ + 1 : 0;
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
