#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace vitrine {

/// How many bytes from the front of `bytes`, at most `limit`, are glyphs (codes from 32
/// up, which the screen and the printer show as they are), eight at a time.
std::size_t leadingGlyphs(std::string_view bytes, std::size_t limit);

/// The 25x80 text screen: one code-page-437 byte per cell, the cursor and its
/// visibility and shape. Rows and columns count from 1. Rows 1 to 24 scroll; row 25
/// never does. This is the model; the terminal backend draws it.
class Screen {
 public:
  static constexpr int Rows = 25;
  static constexpr int Columns = 80;
  static constexpr int ScrollRows = 24;

  Screen();

  /// Writes one byte at the cursor as the screen does: 7 beeps, 9 tabs, 10 and 13 end
  /// the line, 12 clears, 28 and 29 move right and left; every other code is a glyph.
  /// Defined here, as putGlyph is, so that a text's glyphs are put without a call each.
  void put(std::uint8_t code) {
    if (code >= 32)
      putGlyph(code);
    else
      putControlCode(code);
  }
  /// Writes the bytes as put does, each run of glyphs into its row at once.
  void put(std::string_view bytes);
  /// Writes a glyph at the cursor and advances, whatever its code (no control actions).
  void putGlyph(std::uint8_t code) {
    line(row_)[static_cast<std::size_t>(column_ - 1)] = code;
    ++version_;
    if (column_ == Columns)
      lineEnd();
    else
      ++column_;
  }
  /// Column 1 of the next row, scrolling rows 1 to 24 from row 24 (and from row 25).
  void lineEnd() {
    column_ = 1;
    if (row_ < ScrollRows) {
      ++row_;
    } else {
      scrollUp();
      row_ = ScrollRows;
    }
    ++version_;
  }
  void clear();
  /// Scrolls rows 1 to 24 up by one row; the cursor does not move.
  void scrollUp();

  /// Moves the cursor; the caller has checked the range.
  void moveTo(int row, int column) {
    row_ = row;
    column_ = column;
    ++version_;
  }
  int row() const { return row_; }
  int column() const { return column_; }

  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }
  /// The half-height block shown while the line prompt is in insert mode.
  bool insertShape() const { return insertShape_; }
  void setInsertShape(bool block) { insertShape_ = block; }

  std::uint8_t at(int row, int column) const { return line(row)[static_cast<std::size_t>(column - 1)]; }
  void set(int row, int column, std::uint8_t code) {
    line(row)[static_cast<std::size_t>(column - 1)] = code;
    ++version_;
  }

  /// The cells of one row.
  std::span<const std::uint8_t, Columns> cells(int row) const { return line(row); }
  /// The raw bytes of one row (80 bytes).
  std::string rowBytes(int row) const;
  /// One row as UTF-8 glyphs, trailing blanks kept.
  std::string rowText(int row) const;
  /// The whole screen as 25 lines of UTF-8 text, trailing blanks removed.
  std::string toString() const;

  /// How often rows 1 to 24 have scrolled, and how many beeps are due; the terminal
  /// backend reads them to draw scrolls as scrolls and to sound the bell.
  std::uint64_t scrollCount() const { return scrollCount_; }
  int takeBeeps() { return std::exchange(pendingBeeps_, 0); }
  void beep() { ++pendingBeeps_; }
  /// Grows with every change, so a renderer can skip an unchanged screen.
  std::uint64_t version() const { return version_; }

 private:
  using Line = std::array<std::uint8_t, Columns>;
  /// A code below 32: its action, or its glyph where it has none.
  void putControlCode(std::uint8_t code);
  void tab();
  /// The cells of a row: rows 1 to 24 turn around firstLine_ as they scroll, so that
  /// a scroll moves no cells; row 25 stays where it is.
  Line& line(int row) { return lines_[lineIndex(row)]; }
  const Line& line(int row) const { return lines_[lineIndex(row)]; }
  std::size_t lineIndex(int row) const {
    if (row > ScrollRows) return static_cast<std::size_t>(row - 1);
    const int index = firstLine_ + row - 1;
    return static_cast<std::size_t>(index < ScrollRows ? index : index - ScrollRows);
  }

  std::array<Line, Rows> lines_{};
  int firstLine_ = 0;  // where row 1 is among the first 24 lines
  int row_ = 1;
  int column_ = 1;
  bool cursorVisible_ = false;
  bool insertShape_ = false;
  std::uint64_t scrollCount_ = 0;
  std::uint64_t version_ = 0;
  int pendingBeeps_ = 0;
};

}  // namespace vitrine
