#pragma once
// Turns the difference between what the terminal shows and the screen model into the
// fewest terminal bytes that the terminal's capabilities allow. No terminal I/O here:
// the capabilities come in as terminfo strings, the bytes go out as a string.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.hpp"

namespace vitrine {

/// What a line feed does on the way to the terminal.
enum class LineFeed {
  Down,     // one row down, same column (the tty does not translate it)
  NewLine,  // the tty sends CR LF: one row down to column 1 (and 2 bytes on the wire)
  Unusable  // the tty turns it into something else: never sent
};

/// The terminfo strings (empty when the terminal lacks one) and flags the renderer uses.
struct TerminalCaps {
  std::string cup, hpa, vpa, cuf, cuf1, cub, cub1, cud, cud1, cuu, cuu1, cr;
  std::string csr, ind, indn, rep, clear;
  std::string civis, cnorm, cvvis, cursorShape;  // cursorShape: the Ss extension
  std::string sgr0, setaf, setab, rmam, smam;
  bool autoMargin = false;       // am: writing the last column wraps
  bool eatNewline = false;       // xenl: ... only when the next glyph comes
  bool backColourErase = false;  // bce: cleared cells take the current background
  bool colour = false;           // draw light grey on black
  bool crUsable = true;          // the tty passes CR through
  LineFeed lineFeed = LineFeed::Down;
  int lines = Screen::Rows;  // the terminal's size: at least the screen's
  int columns = Screen::Columns;
  /// The bytes of each code's glyph in the terminal's character set.
  std::array<std::string, 256> glyphs{};
};

/// The capabilities of an xterm-256color terminal (as its terminfo entry declares them)
/// with UTF-8 glyphs: the common case, and a fixture for tests.
TerminalCaps xtermCaps();

/// The cursor as the renderer knows it: 0 for a row or column it does not know.
struct CursorSpot {
  int row = 0;
  int column = 0;
  bool wrapPending = false;  // the last column was written; the next glyph would wrap
};

/// What the terminal shows, as far as the renderer knows.
struct DrawnState {
  // A drawn cell holds its code, a blank as 32; 0, which no drawn cell holds, marks a
  // cell whose look is not known.
  static constexpr std::uint8_t Unknown = 0;
  std::array<std::array<std::uint8_t, Screen::Columns>, Screen::Rows> cells{};
  CursorSpot cursor{};
  int cursorMode = -1;  // 0 hidden, 1 normal, 2 insert block; -1 not known
  bool set = false;     // colours set and screen cleared since the terminal came up

  /// Nothing known: the next frame sets the terminal up and draws every cell.
  void forget();
};

/// The glyph bytes that rewrite the cell at (row, column) as it already is, or none when
/// that is not possible; lets a short move right be made by writing over.
using Overwrite = std::function<const std::string*(int row, int column)>;

/// The cheapest bytes that move the cursor from `from` to (row, column), and where
/// they leave it (the target, with no wrap pending).
std::string cheapestMove(const TerminalCaps& caps, const CursorSpot& from, int row, int column,
                         const Overwrite& overwrite = {});

/// The strings of the cursor moves, scrolls and repeats that take a count or a
/// position, each worked out from its capability once, when it is first needed. Counts
/// and positions beyond the screen's 80 columns and 25 rows give none.
class MoveStrings {
 public:
  std::string_view right(const TerminalCaps& caps, int n) { return once(Right, n, caps.cuf, n); }
  std::string_view left(const TerminalCaps& caps, int n) { return once(Left, n, caps.cub, n); }
  std::string_view down(const TerminalCaps& caps, int n) { return once(Down, n, caps.cud, n); }
  std::string_view up(const TerminalCaps& caps, int n) { return once(Up, n, caps.cuu, n); }
  std::string_view toColumn(const TerminalCaps& caps, int column) {
    return once(Column, column, caps.hpa, column - 1);
  }
  std::string_view toRow(const TerminalCaps& caps, int row) { return once(Row, row, caps.vpa, row - 1); }
  std::string_view scrollLines(const TerminalCaps& caps, int lines) {
    return once(Scroll, lines, caps.indn, lines);
  }
  std::string_view to(const TerminalCaps& caps, int row, int column);
  /// `n` copies of a printable ASCII glyph by the repeat capability.
  std::string_view repeat(const TerminalCaps& caps, char glyph, int n);

 private:
  static constexpr int Size = Screen::Columns + 1;  // counts and positions 0 to 80
  enum Kind { Right, Left, Down, Up, Column, Row, Scroll, Kinds };
  /// Where each move's string is among strings_, from 1; 0 for one not worked out yet.
  /// The tables stay small (a program just started fills in few of their ten thousand
  /// places), and a deque keeps each string where it is as more come, so that the
  /// views handed out stay valid.
  using Table = std::vector<std::uint16_t>;

  std::string_view once(Kind kind, int index, const std::string& cap, int a);
  std::string_view once(Table& table, std::size_t at, const std::string& cap, int a, int b);

  Table simple_ = Table(Kinds * Size);
  Table to_ = Table((Screen::Rows + 1) * Size);
  Table repeat_ = Table(('~' - ' ' + 1) * Size);
  std::deque<std::string> strings_;
  static_assert((Kinds + Screen::Rows + 1 + ('~' - ' ' + 1)) * Size < 65536, "every move has a place");
};

/// Draws the screen model on one terminal: its capabilities, their move strings, what
/// the terminal shows as far as the renderer knows, and the bytes of the last frame.
class ScreenRenderer {
 public:
  explicit ScreenRenderer(TerminalCaps caps = {}) : caps_(std::move(caps)) {}

  const TerminalCaps& caps() const { return caps_; }
  /// The terminal's size has changed: nothing of what it shows is known any more.
  void resize(int lines, int columns);
  /// Nothing known: the next frame sets the terminal up and draws every cell.
  void forget() { drawn_.forget(); }

  /// The bytes that bring the terminal to `screen`, whose rows 1 to 24 have scrolled
  /// `scrolled` times since the last frame; valid until the next frame.
  std::string_view frame(const Screen& screen, std::uint64_t scrolled);

 private:
  TerminalCaps caps_;
  MoveStrings moves_;
  DrawnState drawn_;
  std::string out_;
};

}  // namespace vitrine
