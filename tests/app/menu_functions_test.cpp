// The main menu around the functions that it starts.
#include <gtest/gtest.h>

#include "app/shell.hpp"
#include "shell_fixture.hpp"
#include "support/stored_database.hpp"

namespace vitrine::testing {
namespace {

const std::string ChoicePromptRow = std::string(59, ' ') + "YOUR CHOICE:";

void writeOnePiece(const Rig& rig) {
  writeDatabase(rig.folder, "A:COINS",
                programDatabase({{"Eagle", "Gold coin", "Mint", "AU", "1", "500", "400", "01/85"}}));
}

TEST(MenuFunctions, SortInEitherCaseRunsAndTheMenuIsDrawnAgain) {
  for (const std::string key : {"S", "s"}) {
    SCOPED_TRACE(key);
    Rig rig;
    // An empty database: the sort says so and waits for a key.
    rig.terminal.type("ACOINS\r" + key + "\r");
    EXPECT_THROW(startProgram(rig.program), ScriptExhausted);
    EXPECT_EQ(rig.row(5), "     ▓▓  ░░               (1) = ADD NEW PIECE                      ░░  ▓▓");
    EXPECT_EQ(rig.cells(4, 30, 47), "   A:COINS.DAT    ");
    EXPECT_EQ(rig.row(24), ChoicePromptRow);
    EXPECT_EQ(rig.program.db.files.piece, nullptr);
    EXPECT_EQ(rig.program.db.files.index, nullptr);
  }
}

TEST(MenuFunctions, EachNumberStartsItsFunction) {
  struct Case {
    std::string key;
    std::string firstScreenText;
  };
  const std::vector<Case> cases{
      {"1", "ENTER (Q) AT ANY LINE TO QUIT:"},
      {"2", "ENTER CHOICE:"},
      {"3", "BE SURE THE PRINTER IS ON AND READY"},
      {"4", "FILE # TO EDIT ="},
      {"5", "REVIEWING ALL FILES"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Rig rig;
    writeOnePiece(rig);
    rig.terminal.type("ACOINS\r" + c.key);
    EXPECT_THROW(startProgram(rig.program), ScriptExhausted);
    const std::string screen = rig.screen().toString();
    EXPECT_NE(screen.find(c.firstScreenText), std::string::npos) << screen;
    EXPECT_EQ(screen.find("YOUR CHOICE:"), std::string::npos) << screen;
  }
}

TEST(MenuFunctions, AfterAFunctionThePrintJobEndsAndTheMenuIsDrawnAgain) {
  Rig rig;
  writeOnePiece(rig);
  rig.terminal.type("ACOINS\r3Q");  // the insurance report, cancelled at its warning
  EXPECT_THROW(startProgram(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.printer.jobsEnded, 1);
  EXPECT_EQ(rig.cells(4, 30, 47), "   A:COINS.DAT    ");
  EXPECT_EQ(rig.row(24), ChoicePromptRow);
}

// A print job that fails only at its end (a print command that took the whole job and
// then failed) is reported like any printer fault; the menu follows the key.
TEST(MenuFunctions, APrintJobThatFailsAtItsEndIsReported) {
  Rig rig;
  writeOnePiece(rig);
  rig.printer.failAtEnd = err::DeviceFault;
  rig.terminal.type("ACOINS\r3Q");  // the insurance report, cancelled at its warning
  rig.terminal.type("\r");          // the key that leaves the report screen
  EXPECT_THROW(startProgram(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.row(24), ChoicePromptRow);
  EXPECT_EQ(rig.cells(4, 30, 47), "   A:COINS.DAT    ");
}

TEST(MenuFunctions, APrintJobThatFailsAtItsEndShowsTheErrorScreen) {
  Rig rig;
  writeOnePiece(rig);
  rig.printer.failAtEnd = err::DeviceFault;
  rig.terminal.type("ACOINS\r3Q");
  EXPECT_THROW(startProgram(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.cells(12, 25, 36), "ERROR: =  25");
  EXPECT_EQ(rig.cells(16, 25, 37), "LINE # =  120");
  EXPECT_EQ(rig.cells(24, 60, 72), "PRESS RETURN:");
}

// The change function hands back its last key when the piece number is out of range.
// A "Y" from its last question is no choice: the cleared screen shows only the prompt.
TEST(MenuFunctions, AKeyHandedBackThatIsNoChoiceAsksOnTheClearedScreen) {
  Rig rig;
  writeOnePiece(rig);
  rig.terminal.type("ACOINS\r4");
  rig.terminal.type("1\rQ\rY");  // piece 1, no correction, correct
  rig.terminal.type("Y9\r");     // edit another: piece 9 does not exist
  EXPECT_THROW(startProgram(rig.program), ScriptExhausted);

  auto expected = blankScreen();
  expected[23] = ChoicePromptRow;
  EXPECT_EQ(screenRows(rig), expected);
  EXPECT_EQ(rig.screen().column(), 72);
  EXPECT_EQ(rig.program.menuKey, "Y");
}

TEST(MenuFunctions, AKeyHandedBackThatIsAChoiceRunsThatChoice) {
  Rig rig;
  writeOnePiece(rig);
  // "4", then piece 9: the key 4 runs the change function again, whose quit leads
  // back to the menu; q then ends.
  rig.terminal.type("ACOINS\r49\rQ\rq");
  EXPECT_EQ(startProgram(rig.program), 0);
  EXPECT_TRUE(rig.terminal.exhausted());
  EXPECT_EQ(rig.clock.pauses, std::vector<int>{1500});
}

}  // namespace
}  // namespace vitrine::testing
