/*
 * Checks where printed items land, on the screen and on the printer. Two tables drive the
 * parameterised tests: a screen case fills row 5 with dots, prints one list of items and compares
 * the rows and the cursor, while a printer case runs its statements on one console and compares
 * the bytes sent and the column left. The tests between and after the tables cover held frames,
 * scrolling, cursor moves and printer faults. A fresh Rig for each case keeps cursor, column count
 * and raised errors from carrying over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/locations.hpp"
#include "support/rig.hpp"

namespace vitrine {
namespace {

using testing::Rig;

// Dots rather than blanks, because trailing blanks are removed before a row is compared and would
// not show.
std::string dots(int n) { return repeat(n, '.'); }

// The end position is the one after wrapping: 80 letters from column 1 with stay end at row 6,
// column 1, and without stay the line end moves on to row 7.
struct ScreenCase {
  const char* name;
  int startColumn;  // row 5 is filled with dots up to here
  std::vector<PrintItem> items;
  std::string row5;  // trailing blanks removed
  std::string row6;
  int endRow;
  int endColumn;
};

// GoogleTest finds this function through the argument's namespace and puts the case name in its
// messages instead of a dump of the struct's bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class ScreenPrint : public ::testing::TestWithParam<ScreenCase> {};

// A text too long for the rest of the row moves down first: at column 61, 20 letters fit and 21 go
// to row 6. At column 1 there is nothing to gain, so a long text wraps instead. A number counts
// its trailing blank: 42 takes four columns, fits at 77 and moves down at 78. Formatted items skip
// this test and may break across rows.
TEST_P(ScreenPrint, PlacesItemsByTheRoomRules) {
  const ScreenCase& c = GetParam();
  Rig rig;
  // For startColumn 1 the text is empty and only the position is set; for 61, sixty dots leave the
  // cursor at column 61.
  rig.con.printAt(5, 1, {dots(c.startColumn - 1), stay});
  ASSERT_EQ(rig.screen().column(), c.startColumn);
  // Columns and blanks count around at 80: col(85) means column 5, blanks(83) writes three and
  // blanks(80) none. A column already passed is taken on the next row, so col(27) from column 40
  // puts the X on row 6.
  rig.con.print(c.items);
  EXPECT_EQ(rig.row(5), c.row5);
  EXPECT_EQ(rig.row(6), c.row6);
  // Holds even for the case that ends on row 7, since only the cursor gets there.
  EXPECT_EQ(rig.row(7), "");
  EXPECT_EQ(rig.screen().row(), c.endRow);
  EXPECT_EQ(rig.screen().column(), c.endColumn);
}

// The table keeps one case a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Items, ScreenPrint,
    ::testing::Values(
        ScreenCase{"Text80FromColumn1ThenLineEnd", 1, {repeat(80, 'a')}, repeat(80, 'a'), "", 7, 1},
        ScreenCase{"Text80FromColumn1Stay", 1, {repeat(80, 'a'), stay}, repeat(80, 'a'), "", 6, 1},
        ScreenCase{"TextLongerThanARowWraps", 1, {repeat(85, 'a'), stay}, repeat(80, 'a'), "aaaaa", 6, 6},
        ScreenCase{"Text20AtColumn61Stays", 61, {repeat(20, 'b'), stay}, dots(60) + repeat(20, 'b'), "", 6, 1},
        ScreenCase{"Text21AtColumn61MovesDown", 61, {repeat(21, 'b'), stay}, dots(60), repeat(21, 'b'), 6, 22},
        ScreenCase{"LongTextAtColumn1NeverMovesDown", 1, {repeat(81, 'c'), stay}, repeat(80, 'c'), "c", 6, 2},
        ScreenCase{"TextsFollowEachOther", 1, {"AB", "CD", stay}, "ABCD", "", 5, 5},
        ScreenCase{"NumberWithItsBlankFits", 77, {num(42), stay}, dots(76) + " 42", "", 6, 1},
        ScreenCase{"NumberNeedsRoomForItsBlank", 78, {num(42), stay}, dots(77), " 42", 6, 5},
        ScreenCase{"SameTextWithoutTheBlankFits", 78, {" 42", stay}, dots(77) + " 42", "", 6, 1},
        ScreenCase{"NegativeNumber", 1, {"N", num(-5), "X", stay}, "N-5 X", "", 5, 6},
        ScreenCase{"FormattedHasNoRoomTest", 75, {fmt("$$##,###.##", 45.25f), stay}, dots(74) + "     $",
                   "45.25", 6, 6},
        ScreenCase{"ColumnAhead", 5, {col(10), "X", stay}, "....     X", "", 5, 11},
        ScreenCase{"ColumnHereWritesNothing", 10, {col(10), "X", stay}, dots(9) + "X", "", 5, 11},
        ScreenCase{"Column27FromColumn40", 40, {col(27), "X", stay}, dots(39), repeat(26, ' ') + "X", 6, 28},
        ScreenCase{"ColumnBeyondTheLineCountsAround", 1, {col(85), "X", stay}, "    X", "", 5, 6},
        ScreenCase{"Blanks", 1, {"A", blanks(3), "B", stay}, "A   B", "", 5, 6},
        ScreenCase{"BlanksModulo80", 1, {"A", blanks(83), "B", stay}, "A   B", "", 5, 6},
        ScreenCase{"Blanks80AreNone", 1, {"A", blanks(80), "B", stay}, "AB", "", 5, 3},
        ScreenCase{"EmptyListIsALineEnd", 5, {}, "....", "", 6, 1},
        ScreenCase{"EmptyTexts", 3, {std::string_view{}, "X", std::string_view{}, stay}, "..X", "", 5, 4},
        ScreenCase{"GlyphCodesAreShown", 1, {std::string{'\x04', '\xB0', '\xDB'}, stay},
                   "\u2666\u2591\u2588", "", 5, 4}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

TEST(ScreenPrint, HeldFramesWaitForTheNextShowAndComeBackAfterwards) {
  Rig rig;
  rig.con.print({"BEFORE"});
  // Counted after the first print, so that only shows from here on are compared.
  const int shown = rig.terminal.shows;
  {
    const Console::FramesHeld held(rig.con);
    // Both holds end with the block, the inner one first, so this also covers a hold taken while
    // another is active.
    const Console::FramesHeld nested(rig.con);
    rig.con.printAt(3, 1, {"HELD"});
    rig.con.print({"HELD TOO"});
  }
  // Releasing the holds shows nothing by itself. The prints still reached the screen model, and
  // the next print brings one show for everything held.
  EXPECT_EQ(rig.terminal.shows, shown);
  EXPECT_EQ(rig.row(3), "HELD");
  rig.con.print({"AFTER"});
  EXPECT_EQ(rig.terminal.shows, shown + 1);
}

// The cursor stays at column 7 after the text, and the number's own leading blank makes the gap in
// "TOTAL: 12". The two line ends then lead to rows 4 and 5.
TEST(ScreenPrint, NextPrintGoesOnFromWhereTheLastStayed) {
  Rig rig;
  rig.con.printAt(3, 1, {"TOTAL:", stay});
  rig.con.print({num(12)});
  rig.con.print({"NEXT"});
  EXPECT_EQ(rig.row(3), "TOTAL: 12");
  EXPECT_EQ(rig.row(4), "NEXT");
  EXPECT_EQ(rig.screen().row(), 5);
}

// Only rows 1 to 24 scroll: the line end after LAST moves SECOND from row 2 to 1 and LAST to 23.
// KEYS is printed with stay because a line end on row 25 would scroll as well.
TEST(ScreenPrint, LineEndOnRow24ScrollsAndRow25StaysPut) {
  Rig rig;
  rig.con.printAt(1, 1, {"FIRST"});
  rig.con.printAt(2, 1, {"SECOND"});
  rig.con.printAt(25, 1, {"KEYS", stay});
  rig.con.printAt(24, 1, {"LAST"});
  EXPECT_EQ(rig.row(1), "SECOND");
  EXPECT_EQ(rig.row(23), "LAST");
  EXPECT_EQ(rig.row(24), "");
  EXPECT_EQ(rig.row(25), "KEYS");
  EXPECT_EQ(rig.screen().row(), 24);
}

// The cases step just outside each edge of rows 1 to 25 and columns 1 to 80. The error carries the
// location the caller passed, or loc::SetCursor where none was given.
TEST(Cursor, PositionOutsideTheScreenIsError5AndChangesNothing) {
  struct Case {
    int row;
    int column;
  };
  for (const Case c : {Case{0, 1}, Case{26, 1}, Case{1, 0}, Case{1, 81}, Case{-3, 200}}) {
    SCOPED_TRACE(::testing::Message() << c.row << "," << c.column);
    Rig rig;
    rig.con.setCursor(3, 4);
    // The sink only records here, so the calls run on after raising; the checks below show that
    // they still change neither the position nor the visibility.
    rig.con.setCursorShown(c.row, c.column, 1999);
    rig.con.setCursor(c.row, c.column);
    ASSERT_EQ(rig.errors.raised.size(), 2u);
    EXPECT_EQ(rig.errors.raised[0], std::make_pair(5, 1999));
    EXPECT_EQ(rig.errors.raised[1], std::make_pair(5, loc::SetCursor));
    EXPECT_EQ(rig.screen().row(), 3);
    EXPECT_EQ(rig.screen().column(), 4);
    EXPECT_FALSE(rig.screen().cursorVisible());
  }
}

TEST(Cursor, CornersAreOnTheScreen) {
  Rig rig;
  // An unexpected error then fails the test at the call that raised it.
  rig.errors.throwOnRaise = true;
  rig.con.setCursorShown(25, 80);
  EXPECT_TRUE(rig.screen().cursorVisible());
  rig.con.setCursor(1, 1);
  EXPECT_EQ(rig.screen().row(), 1);
  rig.con.showCursor(false);
  EXPECT_FALSE(rig.screen().cursorVisible());
}

TEST(Cursor, ClearScreenBlanksAllRowsAndHomesTheCursor) {
  Rig rig;
  rig.con.printAt(10, 10, {"X"});
  // Row 25 is filled too, because scrolling leaves it alone while a clear has to blank it.
  rig.con.printAt(25, 1, {"Y", stay});
  rig.con.clearScreen();
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(rig.row(r), "") << r;
  EXPECT_EQ(rig.screen().row(), 1);
  EXPECT_EQ(rig.screen().column(), 1);
}

// The statements share one console, so a case can check what one lprint leaves to the next, both
// the column and control codes that were not counted.
struct PrinterCase {
  const char* name;
  std::vector<std::vector<PrintItem>> statements;
  std::string bytes;
  int column;  // the printer's position afterwards
};

void PrintTo(const PrinterCase& c, std::ostream* os) { *os << c.name; }

class PrinterOutput : public ::testing::TestWithParam<PrinterCase> {};

// The 80th counted character brings CR LF at once, so 80 letters and a line end send two of them.
// Control codes are sent but not counted: after ESC, the E and 79 letters make 80. The room test
// works as on the screen: after 70 letters, 10 more stay on the line and 11 move down.
TEST_P(PrinterOutput, SendsTheseBytes) {
  const PrinterCase& c = GetParam();
  Rig rig;
  rig.errors.throwOnRaise = true;
  for (const auto& items : c.statements) rig.con.lprint(items, 1998);
  // Formatted items break across lines here too: after 75 letters, "  45.3" has five columns left,
  // so "  45." ends the line and "3" starts the next, which leaves the column at 2.
  EXPECT_EQ(rig.printer.output, c.bytes);
  EXPECT_EQ(rig.con.printerColumn(), c.column);
}

const std::string a80 = repeat(80, 'a');

// The table keeps one case a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Statements, PrinterOutput,
    ::testing::Values(
        PrinterCase{"LineEndIsCrLf", {{"HELLO"}}, "HELLO\r\n", 1},
        PrinterCase{"StayContinuesTheLine", {{"AB", stay}, {"CD"}}, "ABCD\r\n", 1},
        PrinterCase{"StayKeepsTheCount", {{"AB", stay}}, "AB", 3},
        PrinterCase{"LineEndAfter80", {{a80}}, a80 + "\r\n\r\n", 1},
        PrinterCase{"LineEndAfter80WithinAText", {{repeat(85, 'a'), stay}}, a80 + "\r\naaaaa", 6},
        PrinterCase{"ControlCodesDoNotCount", {{"\x1b" "E", repeat(79, 'a'), stay}},
                    "\x1b" "E" + repeat(79, 'a') + "\r\n", 1},
        PrinterCase{"FormFeed", {{"\x0c"}}, "\x0c\r\n", 1},
        PrinterCase{"TextThatFitsStays", {{repeat(70, 'a'), stay}, {repeat(10, 'b')}},
                    repeat(70, 'a') + repeat(10, 'b') + "\r\n\r\n", 1},
        PrinterCase{"TextThatDoesNotFitMovesDown", {{repeat(70, 'a'), stay}, {repeat(11, 'b')}},
                    repeat(70, 'a') + "\r\n" + repeat(11, 'b') + "\r\n", 1},
        PrinterCase{"Number", {{"N", num(7)}}, "N 7 \r\n", 1},
        PrinterCase{"Formatted", {{fmt("####.#", 45.25f), stay}}, "  45.3", 7},
        PrinterCase{"FormattedHasNoRoomTest", {{repeat(75, 'a'), fmt("####.#", 45.25f), stay}},
                    repeat(75, 'a') + "  45.\r\n3", 2},
        PrinterCase{"ColumnAhead", {{"AB", col(10), "X"}}, "AB       X\r\n", 1},
        PrinterCase{"ColumnPassed", {{repeat(40, 'a'), col(27), "X"}},
                    repeat(40, 'a') + "\r\n" + repeat(26, ' ') + "X\r\n", 1},
        PrinterCase{"Blanks", {{"A", blanks(82), "B"}}, "A  B\r\n", 1},
        // Control codes met before a column, a room test or the line's end are not counted
        // there either, whichever item or statement brought them.
        PrinterCase{"ControlCodesBeforeAColumn", {{"\x1b\x0f", "AB", col(10), "X"}},
                    "\x1b\x0f" "AB       X\r\n", 1},
        PrinterCase{"ControlCodesBeforeARoomTest", {{"\x1b\x1b\x1b\x1b\x1b", repeat(70, 'a'), repeat(10, 'b')}},
                    "\x1b\x1b\x1b\x1b\x1b" + repeat(70, 'a') + repeat(10, 'b') + "\r\n\r\n", 1},
        PrinterCase{"ControlCodesCarriedToTheNextStatement", {{"\x1b\x0f", stay}, {repeat(79, 'a'), "b", stay}},
                    "\x1b\x0f" + repeat(79, 'a') + "b\r\n", 1},
        PrinterCase{"EmptyTexts", {{std::string_view{}, "A", std::string_view{}, stay}}, "A", 2},
        PrinterCase{"ControlCodesLeaveTheCount", {{"\x1b\x0f", "AB", stay}}, "\x1b\x0f" "AB", 3}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

TEST(PrinterOutput, FaultIsRaisedAndTheLineIsNotCounted) {
  for (const int code : {24, 25, 27}) {
    SCOPED_TRACE(code);
    Rig rig;
    rig.con.lprint({"AB", stay}, 1997);
    // From here the port refuses the bytes. The four characters of the second statement reach
    // neither the output nor the count, which stays at 3 from "AB", and the error pairs the port's
    // code with that statement's location.
    rig.printer.failWith = code;
    rig.con.lprint({"CDEF", stay}, 1996);
    ASSERT_EQ(rig.errors.raised.size(), 1u);
    EXPECT_EQ(rig.errors.raised[0], std::make_pair(code, 1996));
    EXPECT_EQ(rig.printer.output, "AB");
    EXPECT_EQ(rig.con.printerColumn(), 3);
  }
}

// Screen and printer keep separate columns: the 50 letters printed in between must not make the D
// move down or change where it lands.
TEST(PrinterOutput, ScreenPrintsDoNotMoveThePrinter) {
  Rig rig;
  rig.con.lprint({"ABC", stay}, 1995);
  rig.con.print({repeat(50, 'x')});
  rig.con.lprint({"D"}, 1995);
  EXPECT_EQ(rig.printer.output, "ABCD\r\n");
}

}  // namespace
}  // namespace vitrine
