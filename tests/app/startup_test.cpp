#include <gtest/gtest.h>

#include "app/shell.hpp"
#include "shell_fixture.hpp"
#include "support/faults.hpp"

namespace vitrine::testing {
namespace {

const std::string DrivePromptRow = std::string(24, ' ') + "DRIVE TO READ AND WRITE TO";
const std::string ChoicePromptRow = std::string(59, ' ') + "YOUR CHOICE:";

TEST(StartUp, ChoosesTheDatabaseThenShowsTheMenuWithEverythingLoaded) {
  Rig rig;
  rig.terminal.type("ACOINS\r");
  EXPECT_THROW(startProgram(rig.program), ScriptExhausted);

  EXPECT_EQ(rig.cells(4, 30, 47), "   A:COINS.DAT    ");
  EXPECT_EQ(rig.row(24), ChoicePromptRow);
  const Program& p = rig.program;
  EXPECT_EQ(p.db.fieldLabels, FixedFieldLabels);
  EXPECT_EQ(p.moneyFormat, "$$##,###.##");
  EXPECT_EQ(p.totalFormat, "$$,###,###.##");
  EXPECT_EQ(p.percentFormat, "####.#");
  EXPECT_TRUE(rig.folder.exists("A:COINS.DAT"));
  EXPECT_TRUE(rig.folder.exists("A:COINS.INF"));
  EXPECT_EQ(p.db.files.piece, nullptr);
  EXPECT_EQ(p.db.files.code, nullptr);
  EXPECT_EQ(p.db.files.index, nullptr);
  // The trap is gone with the program: the console is back on its own sink.
  EXPECT_EQ(&rig.con.errors(), &rig.errors);
}

TEST(StartUp, ANameInSmallLettersOpensTheFilesInCapitalsAndANewOneIsMadeInCapitals) {
  Rig rig;
  std::string pieces = zeros(117) + " 2  " + zeros(7) + std::string(128, ' ');
  pieces.replace(0, 5, "QUEEN");
  rig.folder.write("A:COINS.DAT", pieces);
  rig.folder.write("A:COINS.INF", "KIT     " + std::string(312, ' '));
  rig.folder.write("B:stamps.dat", zeros(117) + " 1  " + zeros(7));
  rig.terminal.type("Acoins\rGBStamps\r");
  EXPECT_THROW(startProgram(rig.program), ScriptExhausted);
  // Drive B lists its database once, in capitals, and B:Stamps is that database.
  EXPECT_EQ(rig.program.db.pieceCount, 1);
  EXPECT_FALSE(rig.folder.exists("B:STAMPS.DAT"));

  Rig first;
  first.folder.write("A:COINS.DAT", pieces);
  first.folder.write("A:COINS.INF", "KIT     " + std::string(312, ' '));
  first.terminal.type("Acoins\r");
  EXPECT_THROW(startProgram(first.program), ScriptExhausted);
  EXPECT_EQ(first.cells(4, 30, 47), "   A:coins.DAT    ");
  EXPECT_EQ(first.program.db.pieceCount, 2);
  EXPECT_EQ(first.program.db.codeTable[0], "KIT     ");
  EXPECT_EQ(first.folder.read("A:COINS.DAT"), pieces);
  EXPECT_FALSE(first.folder.exists("A:coins.DAT"));
  EXPECT_FALSE(first.folder.exists("A:coins.INF"));

  Rig fresh;
  fresh.terminal.type("Anew set\r");
  EXPECT_THROW(startProgram(fresh.program), ScriptExhausted);
  EXPECT_TRUE(fresh.folder.exists("A:NEW SET.DAT"));
  EXPECT_TRUE(fresh.folder.exists("A:NEW SET.INF"));
  EXPECT_FALSE(fresh.folder.exists("A:new set.DAT"));
}

TEST(StartUp, CapitalGGoesBackToTheDrivePromptAndQuitEndsWithStatusZero) {
  Rig rig;
  rig.terminal.type("ACOINS\rgG");
  EXPECT_THROW(startProgram(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.row(10), DrivePromptRow);
  EXPECT_EQ(rig.row(24), "");

  Rig again;
  again.terminal.type("ACOINS\rGBSTAMPS\rq");
  EXPECT_EQ(startProgram(again.program), 0);
  EXPECT_EQ(again.program.db.pieceFilePath, "B:STAMPS.DAT");
  EXPECT_EQ(again.clock.pauses, std::vector<int>{1500});
  EXPECT_EQ(screenRows(again), blankScreen());
  EXPECT_TRUE(again.terminal.exhausted());
}

TEST(StartUp, TheLabelsAndFormatsAreLoadedAgainAfterARestart) {
  Rig rig;
  rig.terminal.type("ACOINS\rG");
  rig.program.db.fieldLabels[0] = "changed";
  rig.program.moneyFormat = "changed";
  rig.terminal.type("BSTAMPS\rQ");
  EXPECT_EQ(startProgram(rig.program), 0);
  EXPECT_EQ(rig.program.db.fieldLabels, FixedFieldLabels);
  EXPECT_EQ(rig.program.moneyFormat, "$$##,###.##");
}

// A name the file system refuses: opening reports the error and goes on without the
// file, the read of the count then fails as improper input, and the program starts
// again at the choice of database.
TEST(StartUp, AnImproperInputErrorRestartsAtTheChoiceOfDatabase) {
  FaultRig rig;
  // The first record of the new database does not fit on the disk.
  rig.files.failWrites("FULL.DAT", err::DiskFull);
  rig.terminal.type("AFULL\r");
  // The key for "PRESS RETURN:"; the drive prompt after the restart ignores the rest.
  rig.terminal.type(std::string(3, '\r'));
  rig.terminal.type("AGOOD\rq");
  EXPECT_EQ(startProgram(rig.program), 0);
  EXPECT_EQ(rig.program.db.pieceFilePath, "A:GOOD.DAT");
  EXPECT_TRUE(rig.terminal.exhausted());
  EXPECT_EQ(rig.terminal.screensWith("INPROPER INPUT -- REDO FROM START"), 1);
}

}  // namespace
}  // namespace vitrine::testing
