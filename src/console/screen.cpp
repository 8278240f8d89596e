/*
 * Carries out the cursor, tab and scroll actions of the screen model and turns its rows into text.
 * Control codes go to their action, the rest fall through to putGlyph, which wraps at the last
 * column through lineEnd. Each change of a cell or of the cursor's position raises the version.
 */
#include "console/screen.hpp"

#include <algorithm>

#include "console/cp437.hpp"

namespace vitrine {

Screen::Screen() { clear(); }

void Screen::clear() {
  for (auto& line : cells_) line.fill(' ');
  row_ = 1;
  column_ = 1;
  ++version_;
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
    // Matters for a cursor on row 25: it comes back to row 24, into the scrolling rows.
    row_ = ScrollRows;
  }
  ++version_;
}

void Screen::moveTo(int row, int column) {
  row_ = row;
  column_ = column;
  ++version_;
}

// Writes blanks, so it erases what it passes: from column 3 it clears 3 to 8 and stops at 9.
void Screen::tab() {
  do {
    putGlyph(' ');
  } while (column_ % 8 != 1 && column_ != 1);
}

void Screen::scrollUp() {
  // Row 1 goes out of sight, rows 2 to 24 move up, and row 24 comes in blank.
  std::move(cells_.begin() + 1, cells_.begin() + ScrollRows, cells_.begin());
  cells_[ScrollRows - 1].fill(' ');
  ++scrollCount_;
  ++version_;
}

// Reading empties the count, so that no beep is handed out twice.
int Screen::takeBeeps() {
  const int beeps = pendingBeeps_;
  pendingBeeps_ = 0;
  return beeps;
}

std::string Screen::rowBytes(int row) const {
  const Line& cells = cells_[static_cast<std::size_t>(row - 1)];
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
