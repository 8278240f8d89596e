#include "host/screen_renderer.hpp"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <algorithm>
#include <vector>

#include "console/cp437.hpp"

namespace vitrine {

namespace {

constexpr std::uint16_t Blank = ' ';
constexpr int LightGrey = 7;
constexpr int Black = 0;
// Repeating a one-cell move more often than this is never the cheapest choice.
constexpr int MaxRepeats = 8;

std::uint16_t canonical(std::uint8_t code) { return code == 0 ? Blank : code; }

std::string expand(const std::string& cap, int a) {
  if (cap.empty()) return {};
  const char* text = tiparm(cap.c_str(), a);
  return text ? std::string(text) : std::string();
}

std::string expand(const std::string& cap, int a, int b) {
  if (cap.empty()) return {};
  const char* text = tiparm(cap.c_str(), a, b);
  return text ? std::string(text) : std::string();
}

bool usable(const TerminalCaps& caps, const std::string& s) {
  if (s.empty()) return false;
  if (caps.lineFeed == LineFeed::Unusable && s.find('\n') != std::string::npos) return false;
  if (!caps.crUsable && s.find('\r') != std::string::npos) return false;
  return true;
}

/// Bytes on the wire: a translated line feed goes out as two.
std::size_t cost(const TerminalCaps& caps, const std::string& s) {
  if (caps.lineFeed != LineFeed::NewLine) return s.size();
  return s.size() + static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

bool returnsToColumnOne(const TerminalCaps& caps, const std::string& s) {
  return caps.lineFeed == LineFeed::NewLine && s.find('\n') != std::string::npos;
}

std::string repeated(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

struct Step {
  std::string bytes;
  int column;  // where the step leaves the cursor's column (0: not known)
};

/// Ways from row `from` (0: not known) to row `to` that keep the column, or set it to 1.
std::vector<Step> verticalSteps(const TerminalCaps& caps, int from, int to, int column) {
  std::vector<Step> steps;
  if (from == to && from != 0) {
    steps.push_back({"", column});
    return steps;
  }
  if (from != 0) {
    const int n = to - from;
    const std::string& stepCap = n > 0 ? caps.cud : caps.cuu;
    const std::string& oneCap = n > 0 ? caps.cud1 : caps.cuu1;
    const int count = n > 0 ? n : -n;
    if (const std::string s = expand(stepCap, count); usable(caps, s)) steps.push_back({s, column});
    if (usable(caps, oneCap) && count <= MaxRepeats)
      steps.push_back({repeated(oneCap, count), returnsToColumnOne(caps, oneCap) ? 1 : column});
  }
  if (const std::string s = expand(caps.vpa, to - 1); usable(caps, s)) steps.push_back({s, column});
  return steps;
}

/// Ways from column `from` (0: not known) to column `to` on one row.
std::vector<Step> horizontalSteps(const TerminalCaps& caps, int row, int from, bool wrapPending,
                                  int to, const Overwrite& overwrite) {
  std::vector<Step> steps;
  if (from == to && from != 0 && !wrapPending) {
    steps.push_back({"", to});
    return steps;
  }
  auto rightFrom = [&](int start, const std::string& prefix) {
    const int n = to - start;
    if (overwrite && row != 0)
      if (auto text = overwrite(row, start, to)) steps.push_back({prefix + *text, to});
    if (const std::string s = expand(caps.cuf, n); usable(caps, s)) steps.push_back({prefix + s, to});
    if (usable(caps, caps.cuf1) && n <= MaxRepeats) steps.push_back({prefix + repeated(caps.cuf1, n), to});
  };
  if (from != 0 && !wrapPending) {
    if (to > from) {
      rightFrom(from, "");
    } else {
      const int n = from - to;
      if (const std::string s = expand(caps.cub, n); usable(caps, s)) steps.push_back({s, to});
      if (usable(caps, caps.cub1) && n <= MaxRepeats) steps.push_back({repeated(caps.cub1, n), to});
    }
  }
  if (usable(caps, caps.cr)) {
    if (to == 1) steps.push_back({caps.cr, 1});
    else rightFrom(1, caps.cr);
  }
  if (const std::string s = expand(caps.hpa, to - 1); usable(caps, s)) steps.push_back({s, to});
  return steps;
}

void keepCheapest(const TerminalCaps& caps, std::optional<std::string>& best, std::string candidate) {
  if (!best || cost(caps, candidate) < cost(caps, *best)) best = std::move(candidate);
}

// ---- The frame ----

struct Frame {
  const TerminalCaps& caps;
  DrawnState& drawn;
  const Screen& screen;
  std::string out;

  std::uint16_t& cell(int row, int column) { return drawn.cells[row - 1][column - 1]; }
  std::uint16_t wanted(int row, int column) const { return canonical(screen.at(row, column)); }
  bool fullWidth() const { return caps.columns == Screen::Columns; }
  std::uint16_t clearedCell() const {
    return caps.colour && !caps.backColourErase ? DrawnState::Unknown : Blank;
  }

  /// The bottom-right cell of a terminal that would scroll when it is written.
  bool isScrollingCorner(int row, int column) const {
    return row == Screen::Rows && column == Screen::Columns && caps.lines == Screen::Rows &&
           fullWidth() && caps.autoMargin && !caps.eatNewline;
  }

  std::optional<std::string> overwriteText(int row, int from, int to) {
    std::string text;
    for (int c = from; c < to; ++c) {
      if (cell(row, c) != wanted(row, c) || isScrollingCorner(row, c)) return std::nullopt;
      text += caps.glyphs[wanted(row, c)];
    }
    return text;
  }

  void moveTo(int row, int column) {
    const CursorSpot& at = drawn.cursor;
    if (at.row == row && at.column == column && !at.wrapPending) return;
    out += cheapestMove(caps, at, row, column,
                        [this](int r, int from, int to) { return overwriteText(r, from, to); });
    drawn.cursor = {row, column, false};
  }

  /// Where the cursor is after a glyph was written at `column`.
  void advancePast(int row, int column) {
    if (column < Screen::Columns || !fullWidth()) drawn.cursor = {row, column + 1, false};
    else if (!caps.autoMargin) drawn.cursor = {row, column, false};
    else if (caps.eatNewline) drawn.cursor = {row, column, true};
    else drawn.cursor = {row + 1, 1, false};
  }

  void setUp() {
    out += caps.sgr0;
    if (caps.colour) out += expand(caps.setaf, LightGrey) + expand(caps.setab, Black);
    if (usable(caps, caps.clear)) {
      out += caps.clear;
      for (auto& row : drawn.cells) row.fill(clearedCell());
      drawn.cursor = {1, 1, false};
    } else {
      for (auto& row : drawn.cells) row.fill(DrawnState::Unknown);
      drawn.cursor = {};
    }
    drawn.set = true;
  }

  std::string scrollBytes(int lines) const {
    std::optional<std::string> best;
    if (const std::string s = expand(caps.indn, lines); usable(caps, s)) keepCheapest(caps, best, s);
    if (usable(caps, caps.ind)) keepCheapest(caps, best, repeated(caps.ind, lines));
    return best.value_or(std::string());
  }

  bool rowBlank(int row, bool inModel) {
    for (int c = 1; c <= Screen::Columns; ++c)
      if ((inModel ? wanted(row, c) : cell(row, c)) != Blank) return false;
    return true;
  }

  /// Moves rows [1, last] of what is drawn up by `lines`; the rows that come in are cleared.
  void shiftDrawn(int last, int lines) {
    for (int r = 1; r <= last; ++r) {
      if (r + lines <= last) drawn.cells[r - 1] = drawn.cells[r + lines - 1];
      else drawn.cells[r - 1].fill(clearedCell());
    }
  }

  void scrollAtBottom(int row, const std::string& scroll) {
    moveTo(row, drawn.cursor.column >= 1 && drawn.cursor.column <= Screen::Columns ? drawn.cursor.column : 1);
    out += scroll;
    if (returnsToColumnOne(caps, scroll)) drawn.cursor.column = 1;
  }

  /// Rows 1 to 24 scroll on the terminal too: the whole screen when row 25 is blank and
  /// stays so, else within a scroll region.
  void scrollTextArea(int lines) {
    const std::string scroll = scrollBytes(lines);
    if (scroll.empty()) return;
    if (caps.lines == Screen::Rows && rowBlank(Screen::Rows, false) && rowBlank(Screen::Rows, true)) {
      scrollAtBottom(Screen::Rows, scroll);
      shiftDrawn(Screen::Rows, lines);
      return;
    }
    if (!usable(caps, caps.csr) || !usable(caps, caps.cup)) return;
    out += expand(caps.csr, 0, Screen::ScrollRows - 1);
    drawn.cursor = {};  // setting the region may move the cursor
    scrollAtBottom(Screen::ScrollRows, scroll);
    out += expand(caps.csr, 0, caps.lines - 1);
    drawn.cursor = {};
    shiftDrawn(Screen::ScrollRows, lines);
  }

  /// A clear and the non-blank cells, when that is less than the changed cells.
  void clearWhenCheaper() {
    if (!usable(caps, caps.clear) || clearedCell() != Blank) return;
    std::size_t changed = 0, nonBlank = 0;
    for (int r = 1; r <= Screen::Rows; ++r)
      for (int c = 1; c <= Screen::Columns; ++c) {
        changed += cell(r, c) != wanted(r, c);
        nonBlank += wanted(r, c) != Blank;
      }
    // Each non-blank cell after a clear costs a glyph, and a move now and then.
    if (changed <= nonBlank + nonBlank / 4 + caps.clear.size()) return;
    out += caps.clear;
    for (auto& row : drawn.cells) row.fill(Blank);
    drawn.cursor = {1, 1, false};
  }

  /// How many cells from `column` on take this glyph by one repeat, or 1.
  int repeatRun(int row, int column, std::uint16_t code) {
    const std::string& glyph = caps.glyphs[code];
    if (!usable(caps, caps.rep) || glyph.size() != 1 || glyph[0] < 0x20 || glyph[0] > 0x7E) return 1;
    int end = column;  // one past the run
    while (end <= Screen::Columns && wanted(row, end) == code && !isScrollingCorner(row, end)) ++end;
    while (end - 1 > column && cell(row, end - 1) == code) --end;  // no need to rewrite the tail
    return end - column;
  }

  void drawCorner(std::uint16_t code) {
    cell(Screen::Rows, Screen::Columns) = code;  // drawn, or given up where it cannot be
    if (!usable(caps, caps.rmam) || !usable(caps, caps.smam)) return;
    moveTo(Screen::Rows, Screen::Columns);
    out += caps.rmam + caps.glyphs[code] + caps.smam;
    drawn.cursor = {Screen::Rows, 0, false};
  }

  void drawChanges() {
    for (int r = 1; r <= Screen::Rows; ++r) {
      for (int c = 1; c <= Screen::Columns;) {
        const std::uint16_t code = wanted(r, c);
        if (cell(r, c) == code) {
          ++c;
          continue;
        }
        if (isScrollingCorner(r, c)) {
          drawCorner(code);
          ++c;
          continue;
        }
        moveTo(r, c);
        int length = repeatRun(r, c, code);
        const std::string rep = length > 1 ? expand(caps.rep, caps.glyphs[code][0], length) : "";
        if (length > 1 && !rep.empty() && cost(caps, rep) < static_cast<std::size_t>(length)) {
          out += rep;
        } else {
          length = 1;
          out += caps.glyphs[code];
        }
        for (int i = 0; i < length; ++i) cell(r, c + i) = code;
        advancePast(r, c + length - 1);
        c += length;
      }
    }
  }

  void placeCursor() {
    moveTo(screen.row(), screen.column());
    const int mode = screen.cursorVisible() ? (screen.insertShape() ? 2 : 1) : 0;
    if (mode == drawn.cursorMode) return;
    constexpr int BlockShape = 2, UnderlineShape = 4;  // steady forms of the shape codes
    if (mode == 0) {
      out += caps.civis;
    } else if (mode == 1) {
      out += caps.cnorm + expand(caps.cursorShape, UnderlineShape);
    } else {
      // Some terminals' "very visible" sequence does not undo "invisible": pass through
      // the normal cursor on the way.
      if (drawn.cursorMode != 1) out += caps.cnorm;
      out += caps.cvvis + expand(caps.cursorShape, BlockShape);
    }
    drawn.cursorMode = mode;
  }
};

}  // namespace

void DrawnState::forget() {
  for (auto& row : cells) row.fill(Unknown);
  cursor = {};
  cursorMode = -1;
  set = false;
}

TerminalCaps xtermCaps() {
  TerminalCaps caps;
  caps.cup = "\x1b[%i%p1%d;%p2%dH";
  caps.hpa = "\x1b[%i%p1%dG";
  caps.vpa = "\x1b[%i%p1%dd";
  caps.cuf = "\x1b[%p1%dC";
  caps.cuf1 = "\x1b[C";
  caps.cub = "\x1b[%p1%dD";
  caps.cub1 = "\b";
  caps.cud = "\x1b[%p1%dB";
  caps.cud1 = "\n";
  caps.cuu = "\x1b[%p1%dA";
  caps.cuu1 = "\x1b[A";
  caps.cr = "\r";
  caps.csr = "\x1b[%i%p1%d;%p2%dr";
  caps.ind = "\n";
  caps.indn = "\x1b[%p1%dS";
  caps.rep = "%p1%c\x1b[%p2%{1}%-%db";
  caps.clear = "\x1b[H\x1b[2J";
  caps.civis = "\x1b[?25l";
  caps.cnorm = "\x1b[?12l\x1b[?25h";
  caps.cvvis = "\x1b[?12;25h";
  caps.cursorShape = "\x1b[%p1%d q";
  caps.sgr0 = "\x1b(B\x1b[m";
  caps.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  caps.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  caps.rmam = "\x1b[?7l";
  caps.smam = "\x1b[?7h";
  caps.autoMargin = true;
  caps.eatNewline = true;
  caps.backColourErase = true;
  caps.colour = true;
  for (int code = 0; code < 256; ++code) caps.glyphs[code] = cp437Utf8(static_cast<std::uint8_t>(code));
  return caps;
}

std::string cheapestMove(const TerminalCaps& caps, const CursorSpot& from, int row, int column,
                         const Overwrite& overwrite) {
  std::optional<std::string> best;
  // Along the row first (from a pending wrap only a return or an absolute column), then
  // down or up; or the other way round.
  for (const Step& h : horizontalSteps(caps, from.row, from.column, from.wrapPending, column, overwrite))
    for (const Step& v : verticalSteps(caps, from.row, row, h.column))
      if (v.column == column) keepCheapest(caps, best, h.bytes + v.bytes);
  if (!from.wrapPending)
    for (const Step& v : verticalSteps(caps, from.row, row, from.column))
      for (const Step& h : horizontalSteps(caps, row, v.column, false, column, overwrite))
        keepCheapest(caps, best, v.bytes + h.bytes);
  if (const std::string s = expand(caps.cup, row - 1, column - 1); usable(caps, s)) keepCheapest(caps, best, s);
  return best.value_or(std::string());
}

std::string renderFrame(const TerminalCaps& caps, DrawnState& drawn, const Screen& screen,
                        std::uint64_t scrolled) {
  Frame frame{caps, drawn, screen, {}};
  if (!drawn.set) frame.setUp();
  else if (scrolled > 0 && scrolled < static_cast<std::uint64_t>(Screen::ScrollRows))
    frame.scrollTextArea(static_cast<int>(scrolled));
  frame.clearWhenCheaper();
  frame.drawChanges();
  frame.placeCursor();
  return std::move(frame.out);
}

}  // namespace vitrine
