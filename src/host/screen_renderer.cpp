#include "host/screen_renderer.hpp"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <algorithm>

#include "console/cp437.hpp"
#include "host/terminal_output.hpp"

namespace vitrine {

namespace {

constexpr std::uint8_t Blank = ' ';
constexpr int LightGrey = 7;
constexpr int Black = 0;
// Repeating a one-cell move more often than this is never the cheapest choice.
constexpr int MaxRepeats = 8;

std::uint8_t canonical(std::uint8_t code) { return code == 0 ? Blank : code; }

std::string expand(const std::string& cap, int a) {
  if (cap.empty()) return {};
  const char* text = tiparm(cap.c_str(), a);
  return text ? terminalOutput(text) : std::string();
}

std::string expand(const std::string& cap, int a, int b) {
  if (cap.empty()) return {};
  const char* text = tiparm(cap.c_str(), a, b);
  return text ? terminalOutput(text) : std::string();
}

bool usable(const TerminalCaps& caps, std::string_view s) {
  if (s.empty()) return false;
  if (caps.lineFeed == LineFeed::Unusable && s.find('\n') != std::string_view::npos) return false;
  if (!caps.crUsable && s.find('\r') != std::string_view::npos) return false;
  return true;
}

/// Bytes on the wire: a translated line feed goes out as two.
std::size_t cost(const TerminalCaps& caps, std::string_view s) {
  if (caps.lineFeed != LineFeed::NewLine) return s.size();
  return s.size() + static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

bool returnsToColumnOne(const TerminalCaps& caps, std::string_view s) {
  return caps.lineFeed == LineFeed::NewLine && s.find('\n') != std::string_view::npos;
}

// ---- The cheapest move ----

/// One piece of a move: a string written `times` times, or the cells [from, to) of a
/// row written over as they are.
struct Part {
  std::string_view bytes;
  int times;
  int row;  // set for cells written over
  int from, to;
  std::size_t cost;
};

/// A way along one axis: at most two parts, and the column where it leaves the cursor
/// (0: not known).
struct Step {
  std::array<Part, 2> parts;
  int size;
  int column;
  bool columnOne;  // a vertical step that also returns to column 1
};

/// A few steps without a heap: at most seven ways lead along a row, three down a column.
/// Only the first `size` are set.
struct Steps {
  std::array<Step, 8> items;
  std::size_t size = 0;
  /// A new step at the end, to be filled in place.
  Step& start(int column, bool columnOne) {
    Step& step = items[size++];
    step.size = 0;
    step.column = column;
    step.columnOne = columnOne;
    return step;
  }
  const Step* begin() const { return items.data(); }
  const Step* end() const { return items.data() + size; }
};

std::size_t costOf(const Step& step) {
  std::size_t total = 0;
  for (int i = 0; i < step.size; ++i) total += step.parts[static_cast<std::size_t>(i)].cost;
  return total;
}

/// A whole move: the parts of a step along each axis, in the order they are written.
struct Way {
  std::array<Part, 4> parts{};
  int size = 0;

  void append(const Step& step) {
    for (int i = 0; i < step.size; ++i)
      parts[static_cast<std::size_t>(size++)] = step.parts[static_cast<std::size_t>(i)];
  }
};

/// The search for the cheapest move, over the ways the capabilities allow. The first
/// of the cheapest ways is taken, in this order: along the row and then down or up,
/// down or up and then along the row, the absolute move.
class MoveSearch {
 public:
  MoveSearch(const TerminalCaps& caps, MoveStrings& moves, const Overwrite& overwrite)
      : caps_(caps), moves_(moves), overwrite_(overwrite) {}

  std::optional<Way> cheapest(const CursorSpot& from, int row, int column) {
    // Every way but a cell written over from here holds a capability of a byte or more:
    // writing the one cell between over in one byte, the first way tried, is the
    // cheapest there is.
    if (overwrite_ && from.row == row && row != 0 && !from.wrapPending && column == from.column + 1 &&
        from.column != 0) {
      if (const std::string* glyph = overwrite_(row, from.column); glyph && cost(caps_, *glyph) == 1) {
        Way way;
        way.parts[0] = {{}, 1, row, from.column, column, 1};
        way.size = 1;
        return way;
      }
    }
    const std::string_view absolute = moves_.to(caps_, row, column);
    // No way dearer than the absolute move can be the cheapest.
    if (usable(caps_, absolute)) limit_ = cost(caps_, absolute);
    // The vertical steps keep the column, or set it to 1; which column they keep does not
    // change their bytes.
    Steps vertical;
    verticalSteps(vertical, from.row, row, from.column);
    std::optional<std::pair<std::size_t, Way>> best;
    const auto consider = [&](const Step& first, const Step& second) {
      const std::size_t total = costOf(first) + costOf(second);
      if (best && total >= best->first) return;
      Way way;
      way.append(first);
      way.append(second);
      best.emplace(total, way);
    };
    // Along the row first (from a pending wrap only a return or an absolute column).
    Steps along;
    horizontalSteps(along, from.row, from.column, from.wrapPending, column);
    for (const Step& h : along)
      for (const Step& v : vertical)
        if ((v.columnOne ? 1 : h.column) == column) consider(h, v);
    // On the same row the vertical step is none, and this order finds the same ways again.
    if (!from.wrapPending && from.row != row) {
      Steps alongKept;
      horizontalSteps(alongKept, row, from.column, false, column);
      Steps alongFromOne;
      bool fromOneFound = false;
      for (const Step& v : vertical) {
        if (!v.columnOne) {
          for (const Step& h : alongKept) consider(v, h);
          continue;
        }
        if (!fromOneFound) {
          horizontalSteps(alongFromOne, row, 1, false, column);
          fromOneFound = true;
        }
        for (const Step& h : alongFromOne) consider(v, h);
      }
    }
    if (usable(caps_, absolute)) {
      Step step{{}, 0, column, false};
      add(step, absolute);
      consider(step, Step{{}, 0, column, false});
    }
    if (!best) return std::nullopt;
    return best->second;
  }

  void write(const Way& way, std::string& out) const {
    for (int i = 0; i < way.size; ++i) {
      const Part& part = way.parts[static_cast<std::size_t>(i)];
      if (part.row != 0) {
        for (int c = part.from; c < part.to; ++c) out += *overwrite_(part.row, c);
      } else {
        for (int k = 0; k < part.times; ++k) out += part.bytes;
      }
    }
  }

 private:
  void add(Step& step, std::string_view bytes, int times = 1) const {
    step.parts[static_cast<std::size_t>(step.size++)] = {
        bytes, times, 0, 0, 0, cost(caps_, bytes) * static_cast<std::size_t>(times)};
  }

  /// The cost of writing cells [from, to) of a row over as they are, or none (also when
  /// it would cost more than the limit).
  std::optional<std::size_t> overwriteCost(int row, int from, int to) const {
    // Every glyph takes a byte at least.
    if (static_cast<std::size_t>(to - from) > limit_) return std::nullopt;
    std::size_t total = 0;
    for (int c = from; c < to; ++c) {
      const std::string* glyph = overwrite_(row, c);
      if (!glyph) return std::nullopt;
      total += cost(caps_, *glyph);
      if (total > limit_) return std::nullopt;
    }
    return total;
  }

  /// Adds the way of `bytes` written `times` times after `prefix`, when it is usable.
  void addWay(Steps& steps, int column, std::string_view bytes, int times = 1, std::string_view prefix = {},
              bool columnOne = false) const {
    if (!usable(caps_, bytes)) return;
    Step& step = steps.start(column, columnOne);
    if (!prefix.empty()) add(step, prefix);
    add(step, bytes, times);
  }

  /// Ways from row `from` (0: not known) to row `to` that keep the column, or set it to 1.
  void verticalSteps(Steps& steps, int from, int to, int column) const {
    if (from == to && from != 0) {
      steps.start(column, false);
      return;
    }
    if (from != 0) {
      const int count = to > from ? to - from : from - to;
      addWay(steps, column, to > from ? moves_.down(caps_, count) : moves_.up(caps_, count));
      const std::string& oneCap = to > from ? caps_.cud1 : caps_.cuu1;
      const bool columnOne = returnsToColumnOne(caps_, oneCap);
      if (count <= MaxRepeats) addWay(steps, columnOne ? 1 : column, oneCap, count, {}, columnOne);
    }
    addWay(steps, column, moves_.toRow(caps_, to));
  }

  /// Ways right from column `start` to `to`, after `prefix` (a return, or nothing).
  void rightFrom(Steps& steps, int row, int start, int to, std::string_view prefix) const {
    const int n = to - start;
    if (overwrite_ && row != 0) {
      if (const auto written = overwriteCost(row, start, to)) {
        Step& step = steps.start(to, false);
        if (!prefix.empty()) add(step, prefix);
        step.parts[static_cast<std::size_t>(step.size++)] = {{}, 1, row, start, to, *written};
      }
    }
    addWay(steps, to, moves_.right(caps_, n), 1, prefix);
    if (n <= MaxRepeats) addWay(steps, to, caps_.cuf1, n, prefix);
  }

  /// Ways from column `from` (0: not known) to column `to` on one row.
  void horizontalSteps(Steps& steps, int row, int from, bool wrapPending, int to) const {
    if (from == to && from != 0 && !wrapPending) {
      steps.start(to, false);
      return;
    }
    if (from != 0 && !wrapPending) {
      if (to > from) {
        rightFrom(steps, row, from, to, {});
      } else {
        addWay(steps, to, moves_.left(caps_, from - to));
        if (from - to <= MaxRepeats) addWay(steps, to, caps_.cub1, from - to);
      }
    }
    if (usable(caps_, caps_.cr)) {
      if (to == 1) {
        addWay(steps, 1, caps_.cr);
      } else {
        rightFrom(steps, row, 1, to, caps_.cr);
      }
    }
    addWay(steps, to, moves_.toColumn(caps_, to));
  }

  const TerminalCaps& caps_;
  MoveStrings& moves_;
  const Overwrite& overwrite_;
  std::size_t limit_ = static_cast<std::size_t>(-1);
};

// ---- The frame ----

struct Frame {
  const TerminalCaps& caps;
  MoveStrings& moves;
  DrawnState& drawn;
  const Screen& screen;
  std::string& out;
  // Writing a cell over as it is already drawn, for a short move right.
  Overwrite overwrite = [this](int row, int column) { return overwriteCell(row, column); };
  const bool repeats = usable(caps, caps.rep);  // the terminal repeats a glyph

  std::uint8_t& cell(int row, int column) { return drawn.cells[row - 1][column - 1]; }
  std::uint8_t wanted(int row, int column) const { return canonical(screen.at(row, column)); }
  bool fullWidth() const { return caps.columns == Screen::Columns; }
  std::uint8_t clearedCell() const {
    return caps.colour && !caps.backColourErase ? DrawnState::Unknown : Blank;
  }

  /// The bottom-right cell of a terminal that would scroll when it is written.
  bool isScrollingCorner(int row, int column) const {
    return row == Screen::Rows && column == Screen::Columns && caps.lines == Screen::Rows && fullWidth() &&
           caps.autoMargin && !caps.eatNewline;
  }

  const std::string* overwriteCell(int row, int column) {
    if (cell(row, column) != wanted(row, column) || isScrollingCorner(row, column)) return nullptr;
    return &caps.glyphs[wanted(row, column)];
  }

  void moveTo(int row, int column) {
    const CursorSpot& at = drawn.cursor;
    if (at.row == row && at.column == column && !at.wrapPending) return;
    MoveSearch search(caps, moves, overwrite);
    if (const auto way = search.cheapest(at, row, column)) search.write(*way, out);
    drawn.cursor = {row, column, false};
  }

  /// Where the cursor is after a glyph was written at `column`.
  void advancePast(int row, int column) {
    if (column < Screen::Columns || !fullWidth())
      drawn.cursor = {row, column + 1, false};
    else if (!caps.autoMargin)
      drawn.cursor = {row, column, false};
    else if (caps.eatNewline)
      drawn.cursor = {row, column, true};
    else
      drawn.cursor = {row + 1, 1, false};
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

  /// The cheapest scroll by `lines`: a string and how often it is written (0: none).
  std::pair<std::string_view, int> scrollBytes(int lines) const {
    std::pair<std::string_view, int> best{{}, 0};
    if (const std::string_view s = moves.scrollLines(caps, lines); usable(caps, s)) best = {s, 1};
    if (usable(caps, caps.ind) &&
        (best.second == 0 || cost(caps, caps.ind) * static_cast<std::size_t>(lines) < cost(caps, best.first)))
      best = {caps.ind, lines};
    return best;
  }

  bool rowBlank(int row, bool inModel) {
    for (int c = 1; c <= Screen::Columns; ++c)
      if ((inModel ? wanted(row, c) : cell(row, c)) != Blank) return false;
    return true;
  }

  /// Moves rows [1, last] of what is drawn up by `lines`; the rows that come in are cleared.
  void shiftDrawn(int last, int lines) {
    for (int r = 1; r <= last; ++r) {
      if (r + lines <= last)
        drawn.cells[r - 1] = drawn.cells[r + lines - 1];
      else
        drawn.cells[r - 1].fill(clearedCell());
    }
  }

  void scrollAtBottom(int row, std::pair<std::string_view, int> scroll) {
    moveTo(row, drawn.cursor.column >= 1 && drawn.cursor.column <= Screen::Columns ? drawn.cursor.column : 1);
    for (int i = 0; i < scroll.second; ++i) out += scroll.first;
    if (returnsToColumnOne(caps, scroll.first)) drawn.cursor.column = 1;
  }

  /// Rows 1 to 24 scroll on the terminal too: the whole screen when row 25 is blank and
  /// stays so, else within a scroll region.
  void scrollTextArea(int lines) {
    const auto scroll = scrollBytes(lines);
    if (scroll.second == 0) return;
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
    // Counted in plain sums over each row, which the compiler does many cells at a time;
    // a row's counts (at most 80) fit in a byte.
    std::size_t changed = 0, nonBlank = 0;
    for (int r = 1; r <= Screen::Rows; ++r) {
      const auto model = screen.cells(r);
      const auto& shown = drawn.cells[static_cast<std::size_t>(r - 1)];
      std::uint8_t rowChanged = 0, rowNonBlank = 0;
      for (std::size_t c = 0; c < Screen::Columns; ++c) {
        const std::uint8_t code = canonical(model[c]);
        rowChanged = static_cast<std::uint8_t>(rowChanged + (shown[c] != code));
        rowNonBlank = static_cast<std::uint8_t>(rowNonBlank + (code != Blank));
      }
      changed += rowChanged;
      nonBlank += rowNonBlank;
    }
    // Each non-blank cell after a clear costs a glyph, and a move now and then.
    if (changed <= nonBlank + nonBlank / 4 + caps.clear.size()) return;
    out += caps.clear;
    for (auto& row : drawn.cells) row.fill(Blank);
    drawn.cursor = {1, 1, false};
  }

  /// How many cells from `column` on take this glyph by one repeat, or 1.
  int repeatRun(int row, int column, std::uint8_t code) {
    const std::string& glyph = caps.glyphs[code];
    if (!repeats || glyph.size() != 1 || glyph[0] < 0x20 || glyph[0] > 0x7E) return 1;
    int end = column;  // one past the run
    while (end <= Screen::Columns && wanted(row, end) == code && !isScrollingCorner(row, end)) ++end;
    while (end - 1 > column && cell(row, end - 1) == code) --end;  // no need to rewrite the tail
    return end - column;
  }

  void drawCorner(std::uint8_t code) {
    cell(Screen::Rows, Screen::Columns) = code;  // drawn, or given up where it cannot be
    if (!usable(caps, caps.rmam) || !usable(caps, caps.smam)) return;
    moveTo(Screen::Rows, Screen::Columns);
    out += caps.rmam + caps.glyphs[code] + caps.smam;
    drawn.cursor = {Screen::Rows, 0, false};
  }

  /// Whether a row is drawn as the model has it.
  bool rowDrawn(int row) const {
    const auto model = screen.cells(row);
    const auto& shown = drawn.cells[static_cast<std::size_t>(row - 1)];
    std::uint8_t differences = 0;  // a plain "or" over the row, done many cells at a time
    for (std::size_t c = 0; c < Screen::Columns; ++c)
      differences |= static_cast<std::uint8_t>(shown[c] ^ canonical(model[c]));
    return differences == 0;
  }

  void drawChanges() {
    for (int r = 1; r <= Screen::Rows; ++r) {
      if (rowDrawn(r)) continue;
      for (int c = 1; c <= Screen::Columns;) {
        const std::uint8_t code = wanted(r, c);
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
        const std::string_view rep = length > 1 ? moves.repeat(caps, caps.glyphs[code][0], length) : "";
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
  MoveStrings moves;
  MoveSearch search(caps, moves, overwrite);
  std::string out;
  if (const auto way = search.cheapest(from, row, column)) search.write(*way, out);
  return out;
}

std::string_view MoveStrings::once(Table& table, std::size_t at, const std::string& cap, int a, int b) {
  if (at >= table.size()) return {};
  auto& place = table[at];
  if (place == 0) {
    strings_.push_back(b < 0 ? expand(cap, a) : expand(cap, a, b));
    place = static_cast<std::uint16_t>(strings_.size());
  }
  return strings_[place - 1u];
}

std::string_view MoveStrings::once(Kind kind, int index, const std::string& cap, int a) {
  if (index < 0 || index >= Size) return {};
  return once(simple_, static_cast<std::size_t>(kind * Size + index), cap, a, -1);
}

std::string_view MoveStrings::to(const TerminalCaps& caps, int row, int column) {
  if (row < 1 || row > Screen::Rows || column < 1 || column >= Size) return {};
  return once(to_, static_cast<std::size_t>(row * Size + column), caps.cup, row - 1, column - 1);
}

std::string_view MoveStrings::repeat(const TerminalCaps& caps, char glyph, int n) {
  if (glyph < ' ' || glyph > '~' || n < 0 || n >= Size) return {};
  return once(repeat_, static_cast<std::size_t>((glyph - ' ') * Size + n), caps.rep, glyph, n);
}

void ScreenRenderer::resize(int lines, int columns) {
  caps_.lines = lines;
  caps_.columns = columns;
  drawn_.forget();
}

std::string_view ScreenRenderer::frame(const Screen& screen, std::uint64_t scrolled) {
  out_.clear();
  Frame frame{caps_, moves_, drawn_, screen, out_};
  if (!drawn_.set)
    frame.setUp();
  else if (scrolled > 0 && scrolled < static_cast<std::uint64_t>(Screen::ScrollRows))
    frame.scrollTextArea(static_cast<int>(scrolled));
  frame.clearWhenCheaper();
  frame.drawChanges();
  frame.placeCursor();
  return out_;
}

}  // namespace vitrine
