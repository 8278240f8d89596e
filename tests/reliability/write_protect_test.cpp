// A drive that cannot be written: error 70 is reported and the program goes on.
#include <gtest/gtest.h>

#include "console/errors.hpp"
#include "support/faults.hpp"
#include "support/session_driver.hpp"
#include "support/stored_database.hpp"

namespace vitrine::testing {
namespace {

const std::vector<std::vector<std::string>> OnePiece{
    {"Eagle", "Gold coin", "Mint", "AU", "1", "500", "400", "01/85"}};
// Each of the eight fields ends with its own return. The small letters matter too: the stored name
// is later expected as PENNY.
constexpr const char* NewPiece = "Penny\rCopper coin\rMint\rAU\r1\r1\r0.5\r05/87\r";

class WriteProtect : public ::testing::Test {
 protected:
  void SetUp() override {
    writeDatabase(rig.folder, "A:COINS", programDatabase(OnePiece));
    // Reading the files back makes the reference the bytes that were in the folder when the test
    // began. The braces fill `before` in the order .DAT, .INF, .KEY.
    before = {rig.folder.read("A:COINS.DAT"), rig.folder.read("A:COINS.INF"), rig.folder.read("A:COINS.KEY")};
  }
  void expectDatabaseUnchanged() {
    EXPECT_EQ(rig.folder.read("A:COINS.DAT"), before.pieces);
    EXPECT_EQ(rig.folder.read("A:COINS.INF"), before.codes);
    EXPECT_EQ(rig.folder.read("A:COINS.KEY"), before.index);
  }
  /// After the faults: drive B works, a piece is added there and the program ends.
  void expectTheProgramGoesOnOnDriveB() {
    // The earlier run must have stopped at the drive prompt, because the keys below begin with a
    // drive letter.
    ASSERT_NE(rig.terminal.screens.back().find("DRIVE TO READ AND WRITE TO"), std::string::npos)
        << rig.terminal.screens.back();
    // Reads as drive B, the name OTHER and menu choice 1, which adds a piece.
    rig.terminal.type("BOTHER\r1");
    rig.terminal.type(NewPiece);
    // Y accepts the piece and N declines another. The closing Q makes the run end as Quit instead
    // of running out of keys.
    rig.terminal.type("YN\rQ");
    EXPECT_EQ(runProgram(rig.program), RunEnd::Quit) << rig.terminal.screens.back();
    // One record's length, so the new file holds the added piece and nothing else.
    EXPECT_EQ(rig.folder.read("B:OTHER.DAT").size(), 128u);
    EXPECT_EQ(rig.folder.read("B:OTHER.DAT").substr(0, 5), "PENNY");
  }

  FaultRig rig;
  DatabaseFiles before;
};

TEST_F(WriteProtect, ChoosingADatabaseOnTheDriveReportsErrorSeventyAndStartsAgain) {
  // Drive A stays protected to the end of this test, which is why the last step works on drive B.
  rig.files.protectDrive('A', err::DiskWriteProtect);
  rig.terminal.type("ACOINS\r");
  rig.terminal.type("\r\r\r\r");  // one key for each screen the trap shows
  EXPECT_EQ(runProgram(rig.program), RunEnd::OutOfKeys);

  EXPECT_GE(rig.terminal.screensWith("ERROR: =  70"), 1);
  EXPECT_EQ(rig.terminal.screensWith("INPROPER INPUT -- REDO FROM START"), 1)
      << "the function that goes on without its files ends in a restart";
  expectDatabaseUnchanged();
  expectTheProgramGoesOnOnDriveB();
}

TEST_F(WriteProtect, WritingAPieceReportsErrorSeventyAndStartsAgain) {
  rig.files.failWrites(".DAT", err::DiskWriteProtect);
  rig.terminal.type("ACOINS\r1");
  rig.terminal.type(NewPiece);
  rig.terminal.type("Y\r\r\r\r");
  EXPECT_EQ(runProgram(rig.program), RunEnd::OutOfKeys);

  EXPECT_EQ(rig.terminal.screensWith("ERROR: =  70"), 1);
  EXPECT_EQ(rig.terminal.screensWith("INPROPER INPUT -- REDO FROM START"), 1);
  expectDatabaseUnchanged();
  // This fault is set by file name ending, not by drive, so it has to be lifted before B:OTHER.DAT
  // can be written.
  rig.files.failWrites(".DAT", 0);
  expectTheProgramGoesOnOnDriveB();
}

}  // namespace
}  // namespace vitrine::testing
