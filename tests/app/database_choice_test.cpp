/*
 * Scripted keys run chooseDatabase through its dialogue of drive letter, file listing and name,
 * and the tests then look at the screen, the paths in the Database and the lock it holds. A script
 * that ends while the dialogue still waits for a key throws ScriptExhausted, which freezes the
 * screen at that prompt for inspection. The same rig can then be given more keys and a fresh call,
 * which starts again at the drive. Later cases put a held lock, a refused lock or a half-finished
 * write in the way of the choice.
 */
#include <gtest/gtest.h>

#include "app/database_choice.hpp"
#include "app/error_trap.hpp"
#include "console/errors.hpp"
#include "shell_fixture.hpp"
#include "support/faults.hpp"
#include "support/stored_database.hpp"
#include "storage/storage.hpp"

namespace vitrine::testing {
namespace {

// The visible text ends at column 50, yet the tests expect the cursor at 56. Rows are compared
// without trailing blanks, so only the cursor check shows where the answer goes.
const std::string DrivePromptRow = std::string(24, ' ') + "DRIVE TO READ AND WRITE TO";
const std::string CapsLockRow = std::string(24, ' ') + "PRESS CAP LOCK KEY:";
// The closing blank is part of the prompt: 9 blanks of indent and 51 characters put the cursor at
// column 61. Row comparisons cut that blank off, because the rows come back trimmed.
const std::string NamePrompt = "ENTER FILE NAME TO USE: (Up to 8 Char's (No Ext.)) ";

/// The dialogue with the real trap behind it, as at start-up.
struct ChoiceRig : Rig {
  ChoiceRig() { con.setErrorSink(trap); }
  // The trap is a member of this struct and dies before the Rig base does, so the console must be
  // back on the base's own sink by then or it would keep a reference to a dead object.
  ~ChoiceRig() { con.setErrorSink(errors); }
  ErrorTrap trap{program};
};

// The drive is passed with its colon, so "A:" and "COINS" must give "A:COINS.DAT", with nothing
// put between them.
void expectPaths(const Database& db, const std::string& drive, const std::string& name) {
  EXPECT_EQ(db.driveSpec, drive);
  EXPECT_EQ(db.databaseName, name);
  EXPECT_EQ(db.pieceFilePath, drive + name + ".DAT");
  EXPECT_EQ(db.indexFilePath, drive + name + ".KEY");
  EXPECT_EQ(db.codeFilePath, drive + name + ".INF");
}

TEST(DatabaseChoice, AsksForTheDriveWithTheCursorAfterThePrompt) {
  ChoiceRig rig;
  // Text left from before must vanish: the expected screen has row 1 blank.
  rig.con.printAt(1, 1, {"old screen"});
  EXPECT_THROW(chooseDatabase(rig.program), ScriptExhausted);
  auto expected = blankScreen();
  // Index 5 is screen row 6, since rows count from 1 and the vector from 0.
  expected[5] = CapsLockRow;
  expected[9] = DrivePromptRow;
  EXPECT_EQ(screenRows(rig), expected);
  EXPECT_EQ(rig.screen().row(), 10);
  EXPECT_EQ(rig.screen().column(), 56);
  EXPECT_TRUE(rig.screen().cursorVisible());
}

TEST(DatabaseChoice, OnlyCapitalAToCAreDrives) {
  for (const char drive : {'A', 'B', 'C'}) {
    SCOPED_TRACE(drive);
    ChoiceRig rig;
    // None of these keys may be taken as a drive: small letters, capitals past C, a digit, Return
    // and a blank, then Del as a special key. Had one been accepted, the keys after it would have
    // become part of the name.
    rig.terminal.type("abcDZ1\r ");
    rig.terminal.press(specialKey(scan::Del));
    rig.terminal.type(std::string(1, drive) + "COINS\r");
    chooseDatabase(rig.program);
    expectPaths(rig.program.db, std::string(1, drive) + ":", "COINS");
    EXPECT_EQ(screenRows(rig), blankScreen());
  }
}

TEST(DatabaseChoice, IgnoredDriveKeysLeaveThePromptInPlace) {
  ChoiceRig rig;
  rig.terminal.type("aD");
  EXPECT_THROW(chooseDatabase(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.row(6), CapsLockRow);
  EXPECT_EQ(rig.row(10), DrivePromptRow);
  // An empty row 4 shows that no listing was begun.
  EXPECT_EQ(rig.row(4), "");
  EXPECT_EQ(rig.screen().column(), 56);
}

TEST(DatabaseChoice, ListsTheDatabasesOfTheDriveAboveTheNamePrompt) {
  ChoiceRig rig;
  // Only the first two belong in the listing; the others have another extension or lie on drive B.
  for (const char* name : {"A:COINS.DAT", "A:STAMPS.DAT", "A:COINS.INF", "A:NOTES.TXT", "B:OTHER.DAT"})
    rig.folder.write(name, "");
  rig.terminal.type("A");
  EXPECT_THROW(chooseDatabase(rig.program), ScriptExhausted);
  auto expected = blankScreen();
  // Names are padded to eight characters before the extension, so COINS gets three blanks and
  // STAMPS two.
  expected[3] = "COINS   .DAT STAMPS  .DAT";
  expected[19] = "         " + NamePrompt.substr(0, NamePrompt.size() - 1);
  EXPECT_EQ(screenRows(rig), expected);
  EXPECT_EQ(rig.screen().row(), 20);
  EXPECT_EQ(rig.screen().column(), 61);
}

TEST(DatabaseChoice, AnEmptyDriveListsNothingAndGoesOnToTheName) {
  ChoiceRig rig;
  rig.terminal.type("CNEW\r");
  chooseDatabase(rig.program);
  expectPaths(rig.program.db, "C:", "NEW");
  // Listing a drive without files raises an error that the trap passes over silently, so the
  // dialogue goes straight on to the name.
  EXPECT_FALSE(rig.trap.handlingError());
}

TEST(DatabaseChoice, NamesAreTakenAsTypedAndCutToEightCharacters) {
  struct Case {
    std::string answer;
    std::string name;
  };
  // The cut comes before the search for a dot: in "LONGNAME1.X" the dot is the tenth character and
  // in "ABCDEFGH.DAT" the ninth, so both names pass. Case and a leading blank are kept.
  const std::vector<Case> cases{
      {"COINS", "COINS"},
      {"LONGNAME1.X", "LONGNAME"},
      {"ABCDEFGHIJ", "ABCDEFGH"},
      {"ABCDEFGH.DAT", "ABCDEFGH"},
      {"coins", "coins"},
      {" my set", " my set"},
      {"A", "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ChoiceRig rig;
    rig.terminal.type("A" + c.answer + "\r");
    chooseDatabase(rig.program);
    expectPaths(rig.program.db, "A:", c.name);
  }
}

TEST(DatabaseChoice, ADotInTheFirstEightCharactersStartsAgainAtTheDrive) {
  // In "ABCDEFG.H" the dot is the eighth character, the last place where it still counts.
  for (const std::string answer : {"COINS.DAT", ".", "ABCDEFG.H", "COINS."}) {
    SCOPED_TRACE(answer);
    ChoiceRig rig;
    rig.terminal.type("A" + answer + "\r");
    EXPECT_THROW(chooseDatabase(rig.program), ScriptExhausted);
    auto expected = blankScreen();
    expected[5] = CapsLockRow;
    expected[9] = DrivePromptRow;
    EXPECT_EQ(screenRows(rig), expected);
    // A rejected name must leave the paths unset.
    EXPECT_EQ(rig.program.db.pieceFilePath, "");

    rig.terminal.type("BNEXT\r");
    chooseDatabase(rig.program);
    expectPaths(rig.program.db, "B:", "NEXT");
  }
}

TEST(DatabaseChoice, AnEmptyNameAsksForTheNameAgainWithTheListingKept) {
  ChoiceRig rig;
  rig.folder.write("A:COINS.DAT", "");
  rig.terminal.type("A\r");
  EXPECT_THROW(chooseDatabase(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.row(4), "COINS   .DAT");
  // Row 6 would hold the caps lock line if the dialogue had gone back to the drive.
  EXPECT_EQ(rig.row(6), "");
  EXPECT_EQ(rig.row(20), "         " + NamePrompt.substr(0, NamePrompt.size() - 1));
  EXPECT_EQ(rig.screen().row(), 20);
  EXPECT_EQ(rig.screen().column(), 61);
}

TEST(DatabaseChoice, AfterEmptyNamesTheNextNameIsTaken) {
  ChoiceRig rig;
  rig.terminal.type("A\r\rCOINS\r");
  chooseDatabase(rig.program);
  expectPaths(rig.program.db, "A:", "COINS");
}

TEST(DatabaseChoice, ADatabaseInUseIsRefusedAndTheNameAskedAgain) {
  ChoiceRig rig;
  rig.folder.write("A:COINS.DAT", "");
  // This lock plays a second program and lasts until the reset below.
  std::unique_ptr<DatabaseLock> otherProgram;
  ASSERT_EQ(rig.files.lockDatabase("A:COINS.DAT", true, otherProgram), 0);

  // The small letters are deliberate: the lock was taken as COINS, and "coins" must meet the same
  // one.
  rig.terminal.type("Acoins\r");
  EXPECT_THROW(chooseDatabase(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.row(4), "COINS   .DAT");
  EXPECT_EQ(rig.row(22), "         THIS DATABASE IS IN USE: CHOOSE ANOTHER NAME:");
  EXPECT_EQ(rig.row(20), "         " + NamePrompt.substr(0, NamePrompt.size() - 1));
  EXPECT_EQ(rig.screen().column(), 61);
  EXPECT_TRUE(rig.errors.raised.empty());

  // Another name is taken and held until the next choice of database.
  rig.terminal.type("ASTAMPS\r");
  chooseDatabase(rig.program);
  expectPaths(rig.program.db, "A:", "STAMPS");
  std::unique_ptr<DatabaseLock> probe;
  EXPECT_EQ(rig.files.lockDatabase("A:STAMPS.DAT", true, probe), DatabaseInUse);
  otherProgram.reset();
  rig.terminal.type("ACOINS\r");
  chooseDatabase(rig.program);
  expectPaths(rig.program.db, "A:", "COINS");
  // Choosing COINS has to let go of the lock on STAMPS, or this probe would be refused as the one
  // above was.
  EXPECT_EQ(rig.files.lockDatabase("A:STAMPS.DAT", true, probe), 0);
  EXPECT_EQ(rig.files.lockDatabase("A:COINS.DAT", true, probe), DatabaseInUse);
}

TEST(DatabaseChoice, ANameNoFileNameCouldHoldIsReportedOnceAndAskedAgain) {
  for (const char c : std::string("/\\:*?\"<>|")) {
    // The forbidden character sits third, well within the eight that count.
    const std::string answer = std::string("AB") + c + "C";
    SCOPED_TRACE(answer);
    ChoiceRig rig;
    rig.terminal.type("A" + answer + "\r");
    EXPECT_THROW(chooseDatabase(rig.program), ScriptExhausted);
    EXPECT_EQ(rig.row(22), "         A FILE NAME CAN NOT HOLD / \\ : * ? \" < > |: CHOOSE ANOTHER NAME:");
    EXPECT_EQ(rig.screen().row(), 20);
    EXPECT_EQ(rig.screen().column(), 61);
    EXPECT_TRUE(rig.errors.raised.empty());
    // Drive A is the folder "A" below the data folder, and a refused name must not even create
    // that.
    EXPECT_FALSE(std::filesystem::exists(rig.folder.path() / "A"));
    rig.terminal.type("AABC\r");
    chooseDatabase(rig.program);
    expectPaths(rig.program.db, "A:", "ABC");
  }
  // Past the eighth character the name is cut, so nothing there counts.
  ChoiceRig rig;
  rig.terminal.type("AABCDEFGH/\r");
  chooseDatabase(rig.program);
  expectPaths(rig.program.db, "A:", "ABCDEFGH");
}

TEST(DatabaseChoice, AFolderUnderTheNameIsNoDatabase) {
  ChoiceRig rig;
  // A directory takes the place of the piece file, so the path exists but can't be opened as a
  // database.
  std::filesystem::create_directories(rig.folder.path() / "A" / "COINS.DAT");
  rig.terminal.type("ACOINS\r");
  EXPECT_THROW(chooseDatabase(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.row(22), "         THIS NAME IS NO DATABASE FILE: CHOOSE ANOTHER NAME:");
  EXPECT_TRUE(rig.errors.raised.empty());
}

TEST(DatabasePaths, AreBuiltFromTheDriveAndTheFirstEightCharacters) {
  Database db;
  // The drive is a bare letter here and the colon is added; "Collection" is cut to "Collecti" with
  // its case kept.
  setDatabasePaths(db, 'B', "Collection");
  expectPaths(db, "B:", "Collecti");
}

}  // namespace
}  // namespace vitrine::testing

namespace vitrine::testing {
namespace {

TEST(DatabaseChoice, ADatabaseThatCannotBeLockedIsRefusedAndTheNameAskedAgain) {
  // Whatever the reason, a lock refused for anything but use by another program gets this one
  // message, and no lock stays behind.
  for (const int refusal : {err::DiskFull, LockFileForbidden, err::DeviceIOError}) {
    SCOPED_TRACE(refusal);
    FaultRig rig;
    rig.folder.write("A:COINS.DAT", "");
    rig.files.lockRefusal = refusal;
    rig.terminal.type("ACOINS\r");
    EXPECT_THROW(chooseDatabase(rig.program), ScriptExhausted);
    EXPECT_EQ(rig.terminal.screensWith("THIS DATABASE CAN NOT BE LOCKED: CHOOSE ANOTHER NAME:"), 1);
    EXPECT_EQ(rig.program.db.lock, nullptr);
  }
}

/// A write of A:COINS cut short after its intent file: the new piece file staged beside
/// the old one.
void leaveHalfWritten(const TempDataFolder& folder) {
  folder.write("A:COINS.DAT", pieceBytes({"OLD"}, " 1  "));
  folder.write("A:COINS.DAT.aB3dE9.tmp", pieceBytes({"NEW"}, " 1  "));
  // The intent names the extension to replace, the staged file and its length: 128 bytes, one
  // piece record.
  folder.write("A:COINS.JNL", "vitrine intent 1\nDAT\tCOINS.DAT.aB3dE9.tmp\t128\nend\n");
}

TEST(DatabaseChoice, AWriteCutShortIsFinishedWhenTheDatabaseIsChosen) {
  ChoiceRig rig;
  leaveHalfWritten(rig.folder);
  rig.terminal.type("ACOINS\r");
  chooseDatabase(rig.program);
  expectPaths(rig.program.db, "A:", "COINS");
  // The staged bytes must be in place by the time the choice returns, with the intent and staged
  // files gone.
  EXPECT_EQ(rig.folder.read("A:COINS.DAT"), pieceBytes({"NEW"}, " 1  "));
  EXPECT_FALSE(rig.folder.exists("A:COINS.JNL"));
  EXPECT_FALSE(rig.folder.exists("A:COINS.DAT.aB3dE9.tmp"));
  EXPECT_TRUE(rig.errors.raised.empty());
}

TEST(DatabaseChoice, AWriteCutShortThatCannotBeFinishedIsError70AndTheNameAskedAgain) {
  FaultRig rig;
  leaveHalfWritten(rig.folder);
  rig.files.protectDrive('A', err::DiskWriteProtect);
  rig.terminal.type("ACOINS\r");
  EXPECT_THROW(chooseDatabase(rig.program), ScriptExhausted);
  // The pair is the error code and its location number.
  EXPECT_EQ(rig.errors.raised, (std::vector<std::pair<int, int>>{{70, 220}}));
  EXPECT_EQ(rig.program.db.lock, nullptr);
  // On failure the old pieces stay whole, and the intent file remains as the record of the
  // unfinished write.
  EXPECT_EQ(rig.folder.read("A:COINS.DAT"), pieceBytes({"OLD"}, " 1  "));
  EXPECT_TRUE(rig.folder.exists("A:COINS.JNL"));
}

}  // namespace
}  // namespace vitrine::testing
