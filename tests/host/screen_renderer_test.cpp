/*
 * Checks the renderer in two ways: by the exact bytes it picks, and by running those bytes. The
 * first tests give cheapestMove a start, a target and a set of terminal capabilities and compare
 * the string it returns. The frame tests change a Screen, let the renderer turn the change into
 * bytes, and feed these to a small emulated terminal whose cells and cursor must then equal the
 * model's. Renderer and emulator both carry state from frame to frame, so every frame has to be
 * fed, in order. Seeded random sessions repeat this comparison for several kinds of terminal.
 */
#include "host/screen_renderer.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/cp437.hpp"

namespace vitrine {
namespace {

// A std::string and not a literal, so that + can join it to the literals after it.
const std::string Esc = "\x1b";

// ---- The cheapest move ----

struct MoveCase {
  const char* what;
  // A row or column of 0 means that it is not known; the third member marks a pending wrap, the
  // state after a glyph in the last column.
  CursorSpot from;
  int row, column;
  std::string expected;
};

class CheapestMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CheapestMove, PicksTheShortestBytes) {
  const MoveCase& c = GetParam();
  EXPECT_EQ(cheapestMove(xtermCaps(), c.from, c.row, c.column), c.expected) << c.what;
}

// The expected string is the shortest by byte count: three backspaces beat the four bytes of
// ESC[3D, and from 22,30 to 23,18 the six bytes of ESC[12D and LF beat the eight of ESC[23;18H.
// From a pending wrap the column is addressed even where two backspaces would be shorter, and
// staying on the same cell still takes a move, as an empty string would leave the wrap pending.
INSTANTIATE_TEST_SUITE_P(
    Xterm, CheapestMove,
    ::testing::Values(
        MoveCase{"already there", {5, 10}, 5, 10, ""},
        MoveCase{"right by three", {5, 10}, 5, 13, Esc + "[3C"},
        MoveCase{"right by one", {5, 10}, 5, 11, Esc + "[C"},
        MoveCase{"left by three", {5, 10}, 5, 7, "\b\b\b"},
        MoveCase{"left far", {5, 70}, 5, 10, Esc + "[60D"}, MoveCase{"column one", {5, 40}, 5, 1, "\r"},
        MoveCase{"near column one", {5, 40}, 5, 2, "\r" + Esc + "[C"},
        MoveCase{"next line", {5, 40}, 6, 1, "\r\n"}, MoveCase{"down one", {5, 40}, 6, 40, "\n"},
        MoveCase{"down three", {5, 40}, 8, 40, "\n\n\n"}, MoveCase{"down far", {2, 40}, 22, 40, Esc + "[20B"},
        MoveCase{"up one", {5, 40}, 4, 40, Esc + "[A"},
        MoveCase{"down and left", {22, 30}, 23, 18, Esc + "[12D\n"},
        MoveCase{"far on both axes", {2, 70}, 21, 35, Esc + "[21;35H"},
        MoveCase{"from nowhere", {}, 21, 35, Esc + "[21;35H"},
        MoveCase{"row known, column not", {25, 0}, 25, 1, "\r"},
        MoveCase{"column known, row not", {0, 7}, 12, 7, Esc + "[12d"},
        MoveCase{"from a pending wrap to the next line", {5, 80, true}, 6, 1, "\r\n"},
        MoveCase{"from a pending wrap to the same cell", {5, 80, true}, 5, 80, Esc + "[80G"},
        MoveCase{"from a pending wrap, left", {5, 80, true}, 5, 78, Esc + "[78G"}));

TEST(CheapestMoveTest, WritesOverCellsWhenThatIsShorter) {
  // Static, so the lambda can return its address without capturing it.
  static const std::string x = "x";
  // Gives the text that may be written again at a cell, or null where the move must not write.
  const Overwrite overwrite = [](int row, int) { return row == 3 ? &x : nullptr; };
  // Writing columns 10 and 11 again costs two bytes against four for ESC[2C. Ten cells would cost
  // more than the five bytes of ESC[10C, and column 3 is nearest by CR and two cells.
  EXPECT_EQ(cheapestMove(xtermCaps(), {3, 10}, 3, 12, overwrite), "xx");
  EXPECT_EQ(cheapestMove(xtermCaps(), {3, 10}, 3, 20, overwrite), Esc + "[10C");
  EXPECT_EQ(cheapestMove(xtermCaps(), {3, 50}, 3, 3, overwrite), "\rxx");
  // On another row the writing happens on the row reached: here none allows it.
  EXPECT_EQ(cheapestMove(xtermCaps(), {4, 10}, 5, 12, overwrite), Esc + "[2C\n");
}

TEST(CheapestMoveTest, FollowsWhatTheTtyDoesToALineFeed) {
  TerminalCaps caps = xtermCaps();
  caps.lineFeed = LineFeed::NewLine;  // LF goes out as CR LF
  // The tty adds the CR, so one byte reaches column 1. For column 40 the same LF would lose the
  // column, hence ESC[1B in the next check.
  EXPECT_EQ(cheapestMove(caps, {5, 40}, 6, 1), "\n");
  EXPECT_EQ(cheapestMove(caps, {5, 40}, 6, 40), Esc + "[1B");
  caps.lineFeed = LineFeed::Unusable;
  EXPECT_EQ(cheapestMove(caps, {5, 40}, 6, 1), "\r" + Esc + "[1B");
  caps.crUsable = false;
  EXPECT_EQ(cheapestMove(caps, {5, 40}, 6, 1), Esc + "[6;1H");
}

TEST(CheapestMoveTest, MakesDoWithFewCapabilities) {
  // An empty string stands for a capability the terminal lacks.
  TerminalCaps caps = xtermCaps();
  caps.hpa.clear();
  caps.vpa.clear();
  caps.cuf.clear();
  EXPECT_EQ(cheapestMove(caps, {5, 10}, 5, 11), Esc + "[C");
  // Three single steps of ESC[C would take nine bytes, the full address takes seven.
  EXPECT_EQ(cheapestMove(caps, {5, 10}, 5, 13), Esc + "[5;13H");
  EXPECT_EQ(cheapestMove(caps, {5, 80, true}, 5, 78), Esc + "[5;78H");
}

// ---- Frames, checked by a small terminal that runs their bytes ----

/// Runs the sequences the renderer sends to an xterm: cursor moves, scrolls, repeats,
/// clears and margins; ignores colours and cursor modes.
class Emulator {
 public:
  bool translateLineFeed = false;  // the tty sends CR LF for LF
  bool eatNewline = true;          // a wrap waits for the next glyph

  Emulator() { clearAll(); }

  // Needs whole escape sequences and whole UTF-8 glyphs in each call, because no partial input is
  // kept for the next one. Cells, cursor, margins and modes do carry over.
  void feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      // Unsigned, since a plain char may be negative and would fail the comparisons with 0x80 and
      // above.
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        i = escape(bytes, i + 1);
      } else if (b == '\r') {
        carriageReturn();
        ++i;
      } else if (b == '\n') {
        if (translateLineFeed) carriageReturn();
        lineFeed();
        ++i;
      } else if (b == '\b') {
        if (column_ > 1) --column_;
        wrap_ = false;
        ++i;
      } else {
        int length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3
        // and 4. For E2 96 88 this gives 2, then 0x96, then 0x2588.
        char32_t cp = length == 1 ? b : b & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        put(cp);
        i += static_cast<std::size_t>(length);
      }
    }
  }

  char32_t at(int row, int column) const { return cells_[row - 1][column - 1]; }
  int row() const { return row_; }
  int column() const { return column_; }

 private:
  void clearAll() {
    for (auto& r : cells_) r.fill(U' ');
  }
  void carriageReturn() {
    column_ = 1;
    wrap_ = false;
  }
  // Moves only the rows between the margins and leaves the cursor alone. With margins 1 and 24,
  // row 25 keeps its text.
  void scrollUp(int lines) {
    for (int i = 0; i < lines; ++i) {
      for (int r = top_; r < bottom_; ++r) cells_[r - 1] = cells_[r];
      cells_[bottom_ - 1].fill(U' ');
    }
  }
  // Keeps the column. On the bottom margin the region scrolls; on the last row below that margin
  // nothing moves.
  void lineFeed() {
    wrap_ = false;
    if (row_ == bottom_)
      scrollUp(1);
    else if (row_ < Screen::Rows)
      ++row_;
  }
  void put(char32_t cp) {
    // The wrap left by a glyph in column 80 happens only now, so a frame may end on the bottom
    // right cell without scrolling.
    if (wrap_ && autoMargin_) {
      carriageReturn();
      lineFeed();
    }
    wrap_ = false;
    cells_[row_ - 1][column_ - 1] = cp;
    // Kept for the repeat sequence, which names no glyph of its own.
    last_ = cp;
    if (column_ < Screen::Columns) {
      ++column_;
    } else if (autoMargin_ && !eatNewline) {
      carriageReturn();
      lineFeed();
    } else {
      // With margins off the cursor stays on column 80 with no wrap pending, and the next glyph
      // would replace this one.
      wrap_ = autoMargin_;
    }
  }
  // Takes the index just after ESC and returns the index just after the sequence.
  std::size_t escape(const std::string& s, std::size_t i) {
    if (s[i] == '(') return i + 2;
    EXPECT_EQ(s[i], '[') << "an escape the emulator does not know";
    ++i;
    bool privateMode = false;
    if (s[i] == '?') {
      privateMode = true;
      ++i;
    }
    // Starts with one 0, so a missing parameter reads as 0. "12;25" grows from {0} to {12}, then
    // {12, 0}, then {12, 25}.
    std::vector<int> p{0};
    while (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == ';') {
      if (s[i] == ';')
        p.push_back(0);
      else
        p.back() = p.back() * 10 + (s[i] - '0');
      ++i;
    }
    if (s[i] == ' ') ++i;  // the cursor shape
    const char final = s[i];
    // A missing count or a 0 means 1, as in ESC[C.
    const int n = std::max(p[0], 1);
    // Colours, modes and the cursor shape leave a pending wrap in place; the other sequences drop
    // it.
    if (final != 'm' && final != 'h' && final != 'l' && final != 'q') wrap_ = false;
    switch (final) {
      case 'H':
        row_ = n;
        column_ = p.size() > 1 ? std::max(p[1], 1) : 1;
        break;
      case 'G': column_ = n; break;
      case 'd': row_ = n; break;
      case 'C': column_ = std::min(column_ + n, Screen::Columns); break;
      case 'D': column_ = std::max(column_ - n, 1); break;
      case 'B': row_ = std::min(row_ + n, Screen::Rows); break;
      case 'A': row_ = std::max(row_ - n, 1); break;
      case 'S': scrollUp(n); break;
      // Goes through put, so repeats advance and wrap like typed glyphs: "=" and ESC[77b fill 78
      // cells.
      case 'b':
        for (int k = 0; k < n; ++k) put(last_);
        break;
      // Clears everything whatever the parameter, and does not move the cursor.
      case 'J': clearAll(); break;
      case 'r':
        top_ = n;
        bottom_ = p.size() > 1 && p[1] ? p[1] : Screen::Rows;
        // Setting margins also sends the cursor home, so the renderer has to place it anew
        // afterwards.
        row_ = column_ = 1;
        break;
      case 'h':
      case 'l':
        if (privateMode && p[0] == 7) autoMargin_ = final == 'h';
        break;
      default: break;
    }
    return i + 1;
  }

  std::array<std::array<char32_t, Screen::Columns>, Screen::Rows> cells_{};
  int row_ = 1, column_ = 1, top_ = 1, bottom_ = Screen::Rows;
  bool wrap_ = false, autoMargin_ = true;
  char32_t last_ = U' ';
};

/// A screen model, what its renderer knows, and the emulated terminal it draws on.
struct Rig {
  ScreenRenderer renderer{xtermCaps()};
  Screen screen;
  Emulator terminal;
  // The model's scroll count at the last frame; show passes on only the scrolls made since.
  std::uint64_t drawnScrolls = 0;
  std::string last;

  Rig() = default;
  explicit Rig(TerminalCaps caps) : renderer(caps) {
    // The emulator must behave as the capabilities claim, or correct bytes would give a wrong
    // picture.
    terminal.translateLineFeed = caps.lineFeed == LineFeed::NewLine;
    terminal.eatNewline = caps.eatNewline;
  }

  void show() {
    last = renderer.frame(screen, screen.scrollCount() - drawnScrolls);
    drawnScrolls = screen.scrollCount();
    terminal.feed(last);
  }

  ::testing::AssertionResult matches() const {
    // Compares glyphs and the cursor's place, even for a hidden cursor. Colours, cursor shape and
    // a pending wrap are not compared.
    for (int r = 1; r <= Screen::Rows; ++r)
      for (int c = 1; c <= Screen::Columns; ++c)
        if (terminal.at(r, c) != cp437Glyph(screen.at(r, c)))
          return ::testing::AssertionFailure()
                 << "cell " << r << "," << c << " differs; last frame " << ::testing::PrintToString(last);
    if (terminal.row() != screen.row() || terminal.column() != screen.column())
      return ::testing::AssertionFailure() << "cursor at " << terminal.row() << "," << terminal.column()
                                           << ", wanted " << screen.row() << "," << screen.column();
    return ::testing::AssertionSuccess();
  }
};

TEST(RenderFrame, SetsTheTerminalUpOnce) {
  Rig rig;
  rig.show();
  EXPECT_EQ(rig.last,
            Esc + "(B" + Esc + "[m" + Esc + "[37m" + Esc + "[40m" + Esc + "[H" + Esc + "[2J" + Esc + "[?25l");
  // Nothing changed since the last frame, so no byte goes out.
  rig.show();
  EXPECT_EQ(rig.last, "");
  TerminalCaps plain = xtermCaps();
  plain.colour = false;  // NO_COLOR
  Rig noColour(plain);
  noColour.show();
  EXPECT_EQ(noColour.last.find(Esc + "[37m"), std::string::npos);
}

TEST(RenderFrame, EchoesAKeyAsItsOneByte) {
  Rig rig;
  rig.screen.moveTo(20, 10);
  rig.screen.setCursorVisible(true);
  rig.show();
  rig.screen.put('A');
  rig.show();
  EXPECT_EQ(rig.last, "A");
  EXPECT_TRUE(rig.matches());
}

TEST(RenderFrame, WritesShortGapsBetweenChangesOver) {
  Rig rig;
  rig.screen.moveTo(20, 10);
  rig.show();
  rig.screen.put("AB CD  EF");
  rig.show();
  // One blank and two blanks are cheaper written again than moved over.
  EXPECT_EQ(rig.last, "AB CD  EF");
  EXPECT_TRUE(rig.matches());
  // The cursor stands at column 19 after nine cells, and only columns 10, 11, 17 and 18 change.
  rig.screen.moveTo(20, 10);
  rig.screen.put("ab CD  ef");
  rig.show();
  EXPECT_EQ(rig.last, Esc + "[9Dab" + Esc + "[5Cef");  // five cells: moved over
  EXPECT_TRUE(rig.matches());
}

TEST(RenderFrame, CursorModesAndShapes) {
  Rig rig;
  rig.show();
  rig.screen.setCursorVisible(true);
  rig.show();
  EXPECT_EQ(rig.last, Esc + "[?12l" + Esc + "[?25h" + Esc + "[4 q");
  rig.screen.setInsertShape(true);
  rig.show();
  EXPECT_EQ(rig.last, Esc + "[?12;25h" + Esc + "[2 q");
  rig.screen.setCursorVisible(false);
  rig.show();
  EXPECT_EQ(rig.last, Esc + "[?25l");
  rig.screen.setCursorVisible(true);  // from hidden to the insert block: normal first
  rig.show();
  EXPECT_EQ(rig.last, Esc + "[?12l" + Esc + "[?25h" + Esc + "[?12;25h" + Esc + "[2 q");
}

TEST(RenderFrame, RepeatsARunOfOneGlyphWhereTheTerminalCan) {
  Rig rig;
  rig.show();
  rig.screen.moveTo(20, 2);
  // Fills columns 2 to 79, so the cursor ends on column 80 without a pending wrap.
  rig.screen.put(std::string(78, '='));
  rig.show();
  // The way down writes a blank over the blank at 1,1: one byte less than addressing.
  EXPECT_EQ(rig.last, " " + Esc + "[19B=" + Esc + "[77b");
  EXPECT_TRUE(rig.matches());

  TerminalCaps noRepeat = xtermCaps();
  noRepeat.rep.clear();  // as tmux-256color
  Rig tmux(noRepeat);
  tmux.show();
  tmux.screen.moveTo(20, 2);
  tmux.screen.put(std::string(78, '='));
  tmux.show();
  EXPECT_EQ(tmux.last, " " + Esc + "[19B" + std::string(78, '='));
  EXPECT_TRUE(tmux.matches());

  // Short runs and glyphs beyond ASCII go out as they are.
  rig.screen.moveTo(20, 1);
  // Four bytes as they are; x and ESC[3b would take five.
  rig.screen.put("xxxx");
  rig.screen.put(std::string(6, static_cast<char>(219)));
  rig.show();
  std::string blocks;
  for (int i = 0; i < 6; ++i) blocks += cp437Utf8(219);
  EXPECT_EQ(rig.last, "\rxxxx" + blocks);
  EXPECT_TRUE(rig.matches());
}

/// Rows 1 to 24 filled with numbered lines from the top, the last line end scrolling.
void printLines(Screen& screen, int first, int last) {
  for (int n = first; n <= last; ++n) {
    screen.put("LINE " + std::to_string(n));
    screen.lineEnd();
  }
}

TEST(RenderFrame, ScrollsTheWholeScreenWhenRow25IsBlank) {
  Rig rig;
  printLines(rig.screen, 1, 30);
  rig.show();
  ASSERT_TRUE(rig.matches());
  // Row 24 is blank with the cursor on it, so each of these lines is written there and scrolled
  // up: four scrolls, leaving them on rows 20 to 23.
  printLines(rig.screen, 31, 34);
  rig.show();
  EXPECT_TRUE(rig.matches());
  // From row 24 down to 25, four lines up, and the new lines written from row 20.
  EXPECT_EQ(rig.last.substr(0, 5), "\n" + Esc + "[4S");
  // Four new lines of seven glyphs are 28 bytes; the bound leaves room for moves but not for
  // drawing all rows again.
  EXPECT_LT(rig.last.size(), 70u);
}

TEST(RenderFrame, ScrollsWithinRows1To24WhenRow25HoldsText) {
  Rig rig;
  rig.screen.set(25, 1, 'S');
  rig.screen.set(25, 80, 'Z');
  printLines(rig.screen, 1, 30);
  rig.show();
  ASSERT_TRUE(rig.matches());
  printLines(rig.screen, 31, 32);
  rig.show();
  EXPECT_TRUE(rig.matches());
  // Margins 1 to 24 keep row 25 still. Each line feed on row 24 then scrolls one line, and the
  // last sequence gives the whole screen back. The 22 bytes are 7 + 1 + 5 + 2 + 7.
  EXPECT_EQ(rig.last.substr(0, 22), Esc + "[1;24r\r" + Esc + "[24d\n\n" + Esc + "[1;25r");
  EXPECT_LT(rig.last.size(), 60u);
}

TEST(RenderFrame, ClearsWhenThatIsShorterThanBlankingCells) {
  Rig rig;
  for (int r = 1; r <= 24; ++r) {
    rig.screen.moveTo(r, 1);
    // Letters b to y, a different one on each row. Blanking a row takes at least the six bytes of
    // a blank and ESC[69b, while home and clear take seven for the whole screen.
    rig.screen.put(std::string(70, 'a' + static_cast<char>(r % 26)));
  }
  rig.show();
  rig.screen.clear();
  rig.screen.put("MENU");
  rig.show();
  EXPECT_TRUE(rig.matches());
  EXPECT_EQ(rig.last, Esc + "[H" + Esc + "[2JMENU");
}

TEST(RenderFrame, DrawsEveryCellOnATerminalThatClearsToItsOwnColours) {
  TerminalCaps caps = xtermCaps();
  caps.backColourErase = false;
  // Without repeats each of the 25 x 80 cells costs at least a byte, which the bound of 2000
  // relies on.
  caps.rep.clear();
  Rig rig(caps);
  rig.show();
  // Blanks drawn with the grey on black, so all of the screen is written.
  EXPECT_GE(rig.last.size(), 2000u);
  EXPECT_TRUE(rig.matches());
  rig.show();
  EXPECT_EQ(rig.last, "");
}

TEST(RenderFrame, TheBottomRightCell) {
  Rig rig;
  rig.screen.set(25, 80, 'Z');
  rig.show();
  EXPECT_TRUE(rig.matches());
  // Without xenl the write would scroll: margins off around it.
  TerminalCaps caps = xtermCaps();
  caps.eatNewline = false;
  Rig wraps(caps);
  wraps.show();
  wraps.screen.set(25, 80, 'Z');
  // If writing the corner scrolled the screen, this A would leave row 1 and matches would fail.
  wraps.screen.set(1, 1, 'A');
  wraps.show();
  EXPECT_NE(wraps.last.find(Esc + "[?7lZ" + Esc + "[?7h"), std::string::npos);
  EXPECT_TRUE(wraps.matches());
}

/// Random screens: prints with runs, line ends that scroll, clears, the corner, cursor
/// moves; after every frame the emulated terminal shows the model.
void checkRandomSessions(TerminalCaps caps, unsigned seed) {
  Rig rig(std::move(caps));
  // A fixed seed lets the same build replay a failing session.
  std::mt19937 random(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int frame = 0; frame < 400; ++frame) {
    // Several changes go into one frame, so scrolls, clears and prints have to be worked out
    // together.
    for (int ops = pick(1, 6); ops > 0; --ops) {
      switch (pick(0, 9)) {
        case 0: rig.screen.clear(); break;
        case 1: rig.screen.lineEnd(); break;
        case 2: rig.screen.set(25, 80, static_cast<std::uint8_t>(pick(0, 255))); break;
        case 3: rig.screen.scrollUp(); break;
        case 4: rig.screen.setCursorVisible(pick(0, 1) == 1); break;
        // Half of all operations are prints. About two in three cells take the run's glyph and the
        // rest a random one, so runs are broken at random places.
        default: {
          rig.screen.moveTo(pick(1, 25), pick(1, 80));
          const int glyph = pick(0, 3) == 0 ? pick(128, 255) : pick(32, 126);
          const int length = pick(1, 40);
          // Stops short of the corner, which case 2 writes with set.
          for (int k = 0; k < length && !(rig.screen.row() == 25 && rig.screen.column() == 80); ++k)
            rig.screen.putGlyph(static_cast<std::uint8_t>(pick(0, 2) == 0 ? pick(32, 255) : glyph));
        }
      }
    }
    rig.show();
    // A failed assertion ends only this session; the caller goes on with its next one.
    ASSERT_TRUE(rig.matches()) << "frame " << frame << ", seed " << seed;
  }
}

TEST(RenderFrame, RandomSessionsOnAnXterm) {
  for (unsigned seed : {1u, 2u, 3u}) checkRandomSessions(xtermCaps(), seed);
}

TEST(RenderFrame, RandomSessionsOnLesserTerminals) {
  TerminalCaps tmux = xtermCaps();
  tmux.rep.clear();
  tmux.backColourErase = false;
  checkRandomSessions(tmux, 4);

  TerminalCaps translating = xtermCaps();
  // Rig makes the emulator add the CR too, so a line feed that counts on keeping its column shows
  // up as a difference.
  translating.lineFeed = LineFeed::NewLine;
  checkRandomSessions(translating, 5);

  TerminalCaps noRegions = xtermCaps();
  // With no margins, no scroll by count and no single-axis addressing, the renderer must reach the
  // same picture by other sequences.
  noRegions.csr.clear();
  noRegions.indn.clear();
  noRegions.hpa.clear();
  noRegions.vpa.clear();
  checkRandomSessions(noRegions, 6);

  TerminalCaps noEatNewline = xtermCaps();
  noEatNewline.eatNewline = false;
  checkRandomSessions(noEatNewline, 7);
}

}  // namespace
}  // namespace vitrine
