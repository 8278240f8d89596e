#include "console/screen.hpp"

#include <algorithm>
#include <cstring>

#include "console/cp437.hpp"

namespace vitrine {

std::size_t leadingGlyphs(std::string_view bytes, std::size_t limit) {
  const std::size_t end = std::min(limit, bytes.size());
  std::size_t n = 0;
  // A byte below 32 makes its top bit set in (x - 0x20...) & ~x, and no byte from 32
  // up does, nor borrows into the next one.
  constexpr std::uint64_t Low = 0x2020202020202020u;
  constexpr std::uint64_t High = 0x8080808080808080u;
  for (; n + 8 <= end; n += 8) {
    std::uint64_t x = 0;
    std::memcpy(&x, bytes.data() + n, sizeof x);
    if (((x - Low) & ~x & High) != 0) break;
  }
  while (n < end && static_cast<std::uint8_t>(bytes[n]) >= 32) ++n;
  return n;
}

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
    const std::size_t glyphs = leadingGlyphs(bytes, room);
    std::memcpy(line(row_).data() + (column_ - 1), bytes.data(), glyphs);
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

// Writes blanks, so it erases what it passes: from column 3 it clears 3 to 8 and stops at 9.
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
