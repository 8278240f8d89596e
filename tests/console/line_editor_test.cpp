/*
 * Drives the console's line input with scripted keys and checks the returned line, the screen, the
 * cursor and the beeps. A test places a prompt, queues its keys with play and then calls readLine,
 * which takes them until Enter. A script without Enter makes readLine throw ScriptExhausted, which
 * leaves the screen as it was while waiting for the next key, so the middle of an edit can be
 * examined.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "support/rig.hpp"

namespace vitrine {
namespace {

using testing::Rig;
using testing::ScriptExhausted;

/// One step of a key script: typed text, or a key without a character code.
struct Stroke {
  // The constructors are implicit on purpose of the scripts: a brace list can mix typed text and
  // special keys without naming the type.
  Stroke(const char* typed) : text(typed) {}
  Stroke(std::string typed) : text(std::move(typed)) {}
  Stroke(Key k) : key(k), special(true) {}
  std::string text;
  Key key{};
  bool special = false;
};

// Makes a control code a typed character, so it goes through type and not through press, which is
// for keys without a character code.
Stroke code(int c) { return std::string(1, static_cast<char>(c)); }
const Stroke Enter = code(13);
const Stroke Left = specialKey(scan::Left);
const Stroke Right = specialKey(scan::Right);
const Stroke Ins = specialKey(scan::Ins);
const Stroke Del = specialKey(scan::Del);
const Stroke End = specialKey(scan::End);
const Stroke CtrlEnd = specialKey(scan::CtrlEnd);
const Stroke Esc = code(27);
const Stroke Backspace = code(8);
const Stroke Tab = code(9);

// Only queues the keys, in order; it must come before the readLine that is to use them.
void play(Rig& rig, const std::vector<Stroke>& strokes) {
  for (const auto& s : strokes) {
    if (s.special) {
      rig.terminal.press(s.key);
    } else {
      rig.terminal.type(s.text);
    }
  }
}

/// The prompt "NAME:" on row 5, so the typed line starts at column 6.
void prompt(Rig& rig, int row = 5) { rig.con.printAt(row, 1, {"NAME:", stay}); }

struct EditCase {
  const char* name;
  std::vector<Stroke> keys;  // Enter is added at the end
  std::string answer;
  std::string row5;  // row 5 afterwards, trailing blanks removed
  // Each key the editor does not accept beeps once, so two such keys in a script give 2.
  int beeps = 0;
  // A line of 255 characters after the five of the prompt takes 260 columns, which is rows 5 to 8,
  // so those cases end on row 9.
  int endRow = 6;  // the cursor's row after Enter
};

// GoogleTest finds this function by the argument's type and prints the case name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class LineEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEdit, GivesTheEditedLineAndLeavesItOnTheRow) {
  const EditCase& c = GetParam();
  Rig rig;
  prompt(rig);
  play(rig, c.keys);
  play(rig, {Enter});

  EXPECT_EQ(rig.con.readLine(), c.answer);
  EXPECT_EQ(rig.row(5), c.row5);
  EXPECT_EQ(rig.terminal.beeps, c.beeps);
  EXPECT_EQ(rig.screen().row(), c.endRow);
  EXPECT_EQ(rig.screen().column(), 1);
  EXPECT_FALSE(rig.screen().cursorVisible());
  EXPECT_FALSE(rig.screen().insertShape());
  // Shows that the final Enter was the key that ended the line and that nothing before it ended
  // the reading early.
  EXPECT_TRUE(rig.terminal.exhausted());
}

// Exactly the longest line the editor takes; one more character beeps and is dropped.
const std::string x255(255, 'x');

// Tab fills with blanks up to column 9, 17 and so on: three from column 6, one from column 8,
// eight from column 9. It is all or nothing: after 254 characters the cursor is at column 20 of
// row 8, the five blanks to column 25 would pass the limit, and not even one is added.
// BackspaceKeepsInsert tells the modes apart by its X: inserted before the C it gives AXC, while
// overwriting would give AX.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEdit,
    ::testing::Values(
        EditCase{"Empty", {}, "", "NAME:"}, EditCase{"ThreeBlanks", {"   "}, "   ", "NAME:"},
        EditCase{"BlanksCommasQuotesKept", {" a, \"b\" "}, " a, \"b\" ", "NAME: a, \"b\""},
        EditCase{"Overwrite", {"ABC", Left, Left, "X"}, "AXC", "NAME:AXC"},
        EditCase{"InsertWithIns", {"ABC", Left, Left, Ins, "XY"}, "AXYBC", "NAME:AXYBC"},
        EditCase{"InsertWithCtrlR", {"ABC", code(29), code(29), code(18), "XY"}, "AXYBC", "NAME:AXYBC"},
        EditCase{"InsTwiceIsOverwrite", {"ABC", Left, Left, Ins, Ins, "X"}, "AXC", "NAME:AXC"},
        EditCase{"LeftEndsInsert", {"ABCD", Left, Left, Left, Ins, "X", Left, "Y"}, "AYBCD", "NAME:AYBCD"},
        EditCase{"RightEndsInsert",
                 {"ABCD", Left, Left, Left, Ins, "X", Left, Left, Right, "Y"},
                 "AYBCD",
                 "NAME:AYBCD"},
        EditCase{"EscEndsInsert", {"AB", Ins, Esc, "XY", Left, Left, "Z"}, "ZY", "NAME:ZY"},
        EditCase{"BackspaceKeepsInsert", {"ABC", Left, Ins, Backspace, "X"}, "AXC", "NAME:AXC"},
        EditCase{"TabFromColumn6", {Tab, "X"}, "   X", "NAME:   X"},
        EditCase{"TabFromColumn8", {"AB", Tab, "C"}, "AB C", "NAME:AB C"},
        EditCase{"TabFromColumn9", {"ABC", Tab, "D"}, "ABC        D", "NAME:ABC        D"},
        EditCase{"TabInsertsInsideText", {"AB", Left, Tab}, "A  B", "NAME:A  B"},
        EditCase{"BackspaceAtEnd", {"ABC", Backspace, "D"}, "ABD", "NAME:ABD"},
        EditCase{"BackspaceMovesRestLeft", {"ABC", Left, Backspace}, "AC", "NAME:AC"},
        EditCase{"BackspaceAtStartDoesNothing", {Backspace, "A"}, "A", "NAME:A"},
        EditCase{"DelAtCursor", {"ABC", Left, Left, Del}, "AC", "NAME:AC"},
        EditCase{"DelAtEndDoesNothing", {"ABC", Del}, "ABC", "NAME:ABC"},
        EditCase{"CtrlBackspaceDeletes", {"ABC", Left, Left, code(127)}, "AC", "NAME:AC"},
        EditCase{"RightStopsAtEnd", {"AB", Left, Left, Right, Right, Right, "C"}, "ABC", "NAME:ABC"},
        EditCase{"LeftStopsAtStart", {"AB", Left, Left, Left, "C"}, "CB", "NAME:CB"},
        EditCase{"Codes28And29", {"ABC", code(29), code(29), code(28), "X"}, "ABX", "NAME:ABX"},
        EditCase{"End", {"ABC", Left, Left, End, "D"}, "ABCD", "NAME:ABCD"},
        EditCase{"CtrlN", {"ABC", Left, Left, code(14), "D"}, "ABCD", "NAME:ABCD"},
        EditCase{"CtrlEndErasesToEnd", {"ABCDE", Left, Left, Left, CtrlEnd, "X"}, "ABX", "NAME:ABX"},
        EditCase{"CtrlE", {"ABCDE", Left, Left, Left, code(5)}, "AB", "NAME:AB"},
        EditCase{"EscStartsAgain", {"ABC", Esc, "XY"}, "XY", "NAME:XY"},
        EditCase{"EscFromMiddle", {"ABCDEF", Left, Left, Esc}, "", "NAME:"},
        EditCase{"OtherControlCodesAreCharacters",
                 {"A", code(1), code(4), "B"},
                 "A\x01\x04"
                 "B",
                 "NAME:A\u263A\u2666B"},
        EditCase{"HighCodesAreCharacters", {"\x82"}, "\x82", "NAME:\u00E9"},
        EditCase{"Up", {"A", specialKey(scan::Up), "B"}, "AB", "NAME:AB", 1},
        EditCase{"Down", {"A", specialKey(scan::Down), "B"}, "AB", "NAME:AB", 1},
        EditCase{"Home", {"A", specialKey(scan::Home), "B"}, "AB", "NAME:AB", 1},
        EditCase{"CtrlHome", {"A", specialKey(scan::CtrlHome), "B"}, "AB", "NAME:AB", 1},
        EditCase{"CtrlLeftRight",
                 {"A", specialKey(scan::CtrlLeft), specialKey(scan::CtrlRight), "B"},
                 "AB",
                 "NAME:AB",
                 2},
        EditCase{"FunctionKeys", {"A", specialKey(scan::F1), specialKey(scan::F10), "B"}, "AB", "NAME:AB", 2},
        EditCase{
            "PageKeys", {"A", specialKey(scan::PageUp), specialKey(scan::PageDown), "B"}, "AB", "NAME:AB", 2},
        EditCase{"BeepingControlCodes",
                 {"A", code(2), code(6), code(10), code(11), code(12), "B"},
                 "AB",
                 "NAME:AB",
                 5},
        EditCase{"LimitOf255", {x255, "y"}, x255, "NAME:" + x255.substr(0, 75), 1, 9},
        EditCase{"InsertAtLimitBeeps", {x255, Left, Ins, "y"}, x255, "NAME:" + x255.substr(0, 75), 1, 9},
        EditCase{"OverwriteAtLimit",
                 {x255, Left, "y"},
                 x255.substr(0, 254) + "y",
                 "NAME:" + x255.substr(0, 75),
                 0,
                 9},
        EditCase{"TabBeyondLimitBeeps",
                 {x255.substr(0, 254), Tab},
                 x255.substr(0, 254),
                 "NAME:" + x255.substr(0, 75),
                 1,
                 9}),
    [](const auto& param) { return std::string(param.param.name); });

// The block shape is the visible sign of insert mode. Typing and Backspace keep the mode, while
// moving the cursor, erasing to the end, Esc or a second Ins ends it.
TEST(LineEdit, InsertModeShowsAsBlockCursorUntilAKeyEndsIt) {
  struct Case {
    const char* name;
    std::vector<Stroke> keys;
    bool block;
  };
  const std::vector<Case> cases{
      {"Ins", {"AB", Ins}, true},
      {"CtrlR", {"AB", code(18)}, true},
      {"InsTwice", {"AB", Ins, Ins}, false},
      {"InsThenTyping", {"AB", Left, Ins, "X"}, true},
      {"End", {"AB", Left, Ins, End}, false},
      {"CtrlEnd", {"AB", Left, Ins, CtrlEnd}, false},
      {"CtrlE", {"AB", Left, Ins, code(5)}, false},
      {"Esc", {"AB", Ins, Esc}, false},
      {"Left", {"AB", Ins, Left}, false},
      {"Right", {"AB", Left, Ins, Right}, false},
      {"Backspace", {"AB", Ins, Backspace}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    prompt(rig);
    play(rig, c.keys);
    // The scripts have no Enter because a finished line hides the cursor and resets its shape,
    // which would leave nothing to check.
    EXPECT_THROW(rig.con.readLine(), ScriptExhausted);
    EXPECT_EQ(rig.screen().insertShape(), c.block);
    EXPECT_TRUE(rig.screen().cursorVisible());
  }
}

// The first line is finished while insert mode is still on. Had the mode carried over, the Y would
// go in before the D and the second answer would be CYD.
TEST(LineEdit, EveryLineStartsInOverwriteMode) {
  Rig rig;
  prompt(rig);
  play(rig, {"AB", Left, Ins, "X", Enter});
  EXPECT_EQ(rig.con.readLine(), "AXB");
  play(rig, {"CD", Left, "Y", Enter});
  EXPECT_EQ(rig.con.readLine(), "CY");
}

TEST(LineEdit, CursorFollowsTheEditWhileWaiting) {
  Rig rig;
  prompt(rig);
  play(rig, {"ABCD", Left, Left});
  EXPECT_THROW(rig.con.readLine(), ScriptExhausted);
  EXPECT_EQ(rig.screen().row(), 5);
  // ABCD fills columns 6 to 9 and leaves the cursor at 10; two steps left bring it to 8.
  EXPECT_EQ(rig.screen().column(), 8);
  // The screen must have been shown before the wait for a key, or the user would not see the edit.
  EXPECT_GT(rig.terminal.shows, 0);
}

TEST(LineEdit, TypedLineStartsAtTheCursorOverWhatIsThere) {
  Rig rig;
  rig.con.printAt(3, 1, {"PROMPT?----------"});
  rig.con.setCursor(3, 8);
  play(rig, {"ab", Enter});
  EXPECT_EQ(rig.con.readLine(), "ab");
  // The answer holds only what was typed: the eight dashes left on the row are not read as part of
  // the line.
  EXPECT_EQ(rig.row(3), "PROMPT?ab--------");
}

TEST(LineEdit, LongLineContinuesOnTheNextRow) {
  Rig rig;
  prompt(rig);
  // The prompt leaves columns 6 to 80, so 75 characters fill row 5 and the other five start row 6
  // at column 1.
  const std::string line = std::string(75, 'a') + "bcdef";
  play(rig, {line, Enter});
  EXPECT_EQ(rig.con.readLine(), line);
  EXPECT_EQ(rig.row(5), "NAME:" + std::string(75, 'a'));
  EXPECT_EQ(rig.row(6), "bcdef");
  EXPECT_EQ(rig.screen().row(), 7);
  EXPECT_EQ(rig.screen().column(), 1);
}

TEST(LineEdit, EditingAcrossRowsRedrawsBothRows) {
  Rig rig;
  prompt(rig);
  // 76 characters: the last one on row 6; deleting the first pulls it back up.
  play(rig, {std::string(75, 'a') + "b"});
  // The cursor starts at row 6, column 2, and eleven steps left take it back over the row boundary
  // to row 5, column 71. Backspace there removes one of the a's, and everything behind it moves up
  // by one, including the b on row 6.
  for (int i = 0; i < 11; ++i) play(rig, {Left});
  play(rig, {Backspace, Enter});
  EXPECT_EQ(rig.con.readLine(), std::string(74, 'a') + "b");
  EXPECT_EQ(rig.row(5), "NAME:" + std::string(74, 'a') + "b");
  EXPECT_EQ(rig.row(6), "");
}

TEST(LineEdit, LineThatFillsItsRowsEndsOneRowFurther) {
  // 75 typed characters reach column 80, so the cursor waits on the next row.
  Rig rig;
  prompt(rig);
  play(rig, {std::string(75, 'a'), Enter});
  EXPECT_EQ(rig.con.readLine(), std::string(75, 'a'));
  EXPECT_EQ(rig.row(6), "");
  // Enter moves on from the row where the cursor waits, not from the last row with text, which
  // leaves row 6 blank.
  EXPECT_EQ(rig.screen().row(), 7);
}

TEST(LineEdit, OnRow24TheLineScrollsTheTextArea) {
  Rig rig;
  rig.con.printAt(1, 1, {"TOP"});
  // A second marked row tells one scroll from two: after a single scroll row 1 would read SECOND,
  // and only after two is it blank.
  rig.con.printAt(2, 1, {"SECOND"});
  prompt(rig, 24);
  const std::string line = std::string(75, 'a') + "bcdef";
  play(rig, {line, Enter});
  EXPECT_EQ(rig.con.readLine(), line);
  // One scroll for the second row of the line, one for the line end after it.
  EXPECT_EQ(rig.row(22), "NAME:" + std::string(75, 'a'));
  EXPECT_EQ(rig.row(23), "bcdef");
  EXPECT_EQ(rig.row(24), "");
  EXPECT_EQ(rig.row(1), "");
  EXPECT_EQ(rig.screen().row(), 24);
  EXPECT_EQ(rig.screen().column(), 1);
  // Row 25 is outside the scrolling area, so nothing of the line may arrive there.
  EXPECT_EQ(rig.row(25), "");
}

TEST(LineEdit, EnterOnRow24Scrolls) {
  Rig rig;
  rig.con.printAt(1, 1, {"TOP"});
  prompt(rig, 24);
  play(rig, {"abc", Enter});
  EXPECT_EQ(rig.con.readLine(), "abc");
  // A line that fits on its row scrolls only once, for the line end.
  EXPECT_EQ(rig.row(23), "NAME:abc");
  EXPECT_EQ(rig.row(1), "");
  EXPECT_EQ(rig.screen().row(), 24);
}

TEST(LineEdit, LineOnRow25StaysThereWhileItFitsAndThenMovesIntoTheTextArea) {
  Rig rig;
  // The question mark is in column 60, so the typed line starts at 61 and has 20 columns on this
  // row.
  rig.con.printAt(25, 60, {"?", stay});
  play(rig, {"abc"});
  EXPECT_THROW(rig.con.readLine(), ScriptExhausted);
  EXPECT_EQ(rig.cells(25, 60, 63), "?abc");

  Rig wide;
  wide.con.printAt(25, 60, {"?", stay});
  // Five characters more than fit. The line leaves row 25 and is laid out in the text area from
  // the same column, 20 characters on one row and five on the next. With the scroll for Enter
  // these end on rows 22 and 23, while the prompt stays behind on row 25.
  play(wide, {std::string(25, 'z'), Enter});
  EXPECT_EQ(wide.con.readLine(), std::string(25, 'z'));
  EXPECT_EQ(wide.row(25), std::string(59, ' ') + "?");
  EXPECT_EQ(wide.row(22), std::string(60, ' ') + std::string(20, 'z'));
  EXPECT_EQ(wide.row(23), "zzzzz");
  EXPECT_EQ(wide.screen().row(), 24);
}

TEST(LineEdit, EscErasesEveryRowOfALongLine) {
  Rig rig;
  prompt(rig);
  // 75 of the characters stand on row 5 and 15 on row 6. Esc has to clear both rows and take the
  // cursor back to the start, so that Enter after the z ends on row 6 like any short line.
  play(rig, {std::string(90, 'a'), Esc, "z", Enter});
  EXPECT_EQ(rig.con.readLine(), "z");
  EXPECT_EQ(rig.row(5), "NAME:z");
  EXPECT_EQ(rig.row(6), "");
  EXPECT_EQ(rig.screen().row(), 6);
}

TEST(LineEdit, CtrlCAndCtrlBreakPrintBreakAndEndTheProgram) {
  struct Case {
    const char* name;
    std::vector<Stroke> keys;
    std::string row5;
  };
  const std::vector<Case> cases{
      {"AfterText", {"AB", Left, code(3)}, "NAME:AB"},
      {"EmptyLine", {code(3)}, "NAME:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    prompt(rig);
    play(rig, c.keys);
    // These keys must stay unread. They include a carriage return, so an editor that carried on
    // after the break would return a normal line and no ProgramEnd would be thrown.
    play(rig, {"NOT READ\r"});
    bool ended = false;
    try {
      rig.con.readLine();
    } catch (const ProgramEnd&) {
      ended = true;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(rig.row(5), c.row5);
    EXPECT_EQ(rig.row(6), "*Break*");
    EXPECT_EQ(rig.screen().row(), 7);
    EXPECT_EQ(rig.screen().column(), 1);
    EXPECT_FALSE(rig.screen().cursorVisible());
    // Keys are still left in the script, which proves that the reading stopped at the break.
    EXPECT_FALSE(rig.terminal.exhausted());
  }
}

}  // namespace
}  // namespace vitrine
