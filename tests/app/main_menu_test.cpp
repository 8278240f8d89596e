/*
 * Tests the main menu at two levels: showMainMenu, which draws the menu and reads keys until one
 * leads out, and dispatchMenuChoice, which acts on the key already stored in menuKey. Tests of the
 * loop script their keys and, unless a key ends the menu, stop with ScriptExhausted at the next
 * wait. The dispatch tests set menuKey themselves and need no terminal input.
 */
#include <gtest/gtest.h>

#include "app/shell.hpp"
#include "shell_fixture.hpp"
#include "storage/storage.hpp"

namespace vitrine::testing {
namespace {

// Entry 0 is screen row 1, and rows carry no trailing blanks. The prompt in row 24 is 59 blanks
// and 12 characters long, so the cursor waits at column 72 after one more blank.
const std::vector<std::string> MenuForCoins{
    "",
    "     ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
    "     ▓▓                                                                ▓▓",
    "     ▓▓  ░░░░░░░░░░░░░░░░░░░░   A:COINS.DAT    ░░░░░░░░░░░░░░░░░░░░░░  ▓▓",
    "     ▓▓  ░░               (1) = ADD NEW PIECE                      ░░  ▓▓",
    "     ▓▓  ░░                                                        ░░  ▓▓",
    "     ▓▓  ░░               (2) = SEARCH AND HARDCOPYS               ░░  ▓▓",
    "     ▓▓  ░░                                                        ░░  ▓▓",
    "     ▓▓  ░░               (3) = INSURANCE REPORT                   ░░  ▓▓",
    "     ▓▓  ░░                                                        ░░  ▓▓",
    "     ▓▓  ░░               (4) = CHANGE EXISTING FILE               ░░  ▓▓",
    "     ▓▓  ░░                                                        ░░  ▓▓",
    "     ▓▓  ░░               (5) = REVIEW ALL FILES                   ░░  ▓▓",
    "     ▓▓  ░░                                                        ░░  ▓▓",
    "     ▓▓  ░░               (S) = SORT MAIN FILES                    ░░  ▓▓",
    "     ▓▓  ░░                                                        ░░  ▓▓",
    "     ▓▓  ░░               (G) = GET ANOTHER DATA BASE:             ░░  ▓▓",
    "     ▓▓  ░░                                                        ░░  ▓▓",
    "     ▓▓  ░░               (Q) = END PROGRAM                        ░░  ▓▓",
    "     ▓▓  ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░  by Dolvaran  ░░░  ▓▓",
    "     ▓▓                                                                ▓▓",
    "     ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
    "",
    "                                                           YOUR CHOICE:",
    "",
};

// Sets the paths directly, which spares these tests the dialogue for drive and name; the title row
// is drawn from them.
struct MenuRig : Rig {
  MenuRig() { setDatabasePaths(program.db, 'A', "COINS"); }
};

TEST(MainMenu, ShowsBothFramesTheTitleTheCreditAndWaitsAfterThePrompt) {
  MenuRig rig;
  EXPECT_THROW(showMainMenu(rig.program), ScriptExhausted);
  EXPECT_EQ(screenRows(rig), MenuForCoins);
  EXPECT_EQ(rig.screen().row(), 24);
  EXPECT_EQ(rig.screen().column(), 72);
  EXPECT_TRUE(rig.screen().cursorVisible());
}

TEST(MainMenu, TitleStandsOverTheInnerFrameForAShortName) {
  Rig rig;
  setDatabasePaths(rig.program.db, 'C', "x");
  EXPECT_THROW(showMainMenu(rig.program), ScriptExhausted);
  // The title is written over the frame row from column 30 with three blanks before the path and
  // four after it. C:x.DAT therefore ends at column 43 and the frame shows again from 44, whereas
  // A:COINS.DAT reaches column 47.
  EXPECT_EQ(rig.cells(4, 26, 45), "░░░░   C:x.DAT    ░░");
}

// Keys that are no choice leave the menu as it is and ask again at the same place.
TEST(MainMenu, KeysThatAreNoChoiceAreIgnored) {
  // Lower-case g is among them: only the capital switches the database, although q works like Q.
  const std::vector<Key> keys{charKey('g'), charKey('0'), charKey('6'), charKey('9'),         charKey('\r'),
                              charKey(' '), charKey('x'), charKey('.'), specialKey(scan::F1), charKey(27)};
  for (const Key key : keys) {
    // Traced as a number, because some of these keys have no printable character.
    SCOPED_TRACE(int(key.code));
    MenuRig rig;
    rig.terminal.press(key);
    EXPECT_THROW(showMainMenu(rig.program), ScriptExhausted);
    EXPECT_EQ(screenRows(rig), MenuForCoins);
    EXPECT_EQ(rig.screen().column(), 72);
    // An ignored key is still stored in menuKey, the special key included, so the value there need
    // not be a valid choice.
    EXPECT_EQ(rig.program.menuKey, std::string(1, static_cast<char>(key.code)));
  }
}

TEST(MainMenu, CapitalGLeavesTheMenuToChooseAnotherDatabase) {
  MenuRig rig;
  // The g is passed over and the loop goes on to the G; both come from one script, so the menu
  // must have asked twice.
  rig.terminal.type("gG");
  EXPECT_EQ(showMainMenu(rig.program), MenuExit::SwitchDatabase);
  EXPECT_EQ(rig.program.menuKey, "G");
}

// The choice handling on its own: a key that is no choice neither clears nor draws.
TEST(MenuChoice, KeysThatAreNoChoiceLeaveTheScreenUntouched) {
  // Capital G counts as no choice at this level: showMainMenu is what turns it into
  // MenuExit::SwitchDatabase, and dispatchMenuChoice only asks again.
  for (const std::string key : {"g", "G", "0", "6", "7", "9", "\r", " ", "Y", "N", "-"}) {
    SCOPED_TRACE(key);
    Rig rig;
    rig.con.printAt(7, 7, {"what was there"});
    rig.program.menuKey = key;
    EXPECT_EQ(dispatchMenuChoice(rig.program), MenuStep::AskAgain);
    EXPECT_EQ(rig.row(7), "      what was there");
    EXPECT_TRUE(rig.errors.raised.empty());
  }
}

TEST(MenuChoice, QuitInEitherCaseShowsTheClosingScreen) {
  for (const std::string key : {"Q", "q"}) {
    SCOPED_TRACE(key);
    MenuRig rig;
    rig.program.menuKey = key;
    EXPECT_EQ(dispatchMenuChoice(rig.program), MenuStep::Ended);
    // The single pause of 1500 is the one endProgram makes while its picture is showing; the
    // screen is blank again afterwards.
    EXPECT_EQ(rig.clock.pauses, std::vector<int>{1500});
    EXPECT_EQ(screenRows(rig), blankScreen());
  }
}

TEST(MainMenu, QuitFromTheKeyLoopEndsTheMenu) {
  MenuRig rig;
  // 6 and g are ignored and q ends the menu, so the result comes from the key loop and not from a
  // script that ran out.
  rig.terminal.type("6gq");
  EXPECT_EQ(showMainMenu(rig.program), MenuExit::Ended);
  EXPECT_EQ(rig.clock.pauses, std::vector<int>{1500});
}

}  // namespace
}  // namespace vitrine::testing
