// The import's writes: under the lock at every step, with checked copies first; a
// failure before the intent file leaves the database as it was, one after it a write
// that the next program finishes.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "commands/import_command.hpp"
#include "console/errors.hpp"
#include "drawing/drawn_documents.hpp"
#include "support/faults.hpp"
#include "storage/stored_database.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

using testing::DatabaseFiles;
using testing::programDatabase;
using testing::TempDataFolder;
using testing::writeDatabase;

// The eight columns stand in the order of the eight texts that programDatabase takes for a piece
// here, so a CSV row and a piece of the expected database can be read side by side.
const std::string Header =
    "Name,Description,Manufactured by,Code,Scale,Current Value,Initial Cost,Purchased (mm/yy)\r\n";
const std::string Rows = Header + "CAR,,,SHIP,,0.1,1E3,\r\nANCHOR,,,TOY,,2,,\r\n";

// All that a caller of the import sees: its status and its two streams, kept apart so that a test
// can demand that one of them is empty.
struct ImportRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the import in this process, not as a program, so that a test can hand it a store that fails
// on purpose. The source "-" makes it read the CSV from the stream `in`. The folder goes in twice,
// inside `files` and as the environment's path, so both must be the same folder.
ImportRun importThrough(FileStore& files, const TempDataFolder& folder, const std::string& csv) {
  std::istringstream in(csv);
  std::ostringstream out, err;
  const ImportRequest request{"A:COINS", "-", false};
  const int status =
      runImport(request, files, CommandEnvironment{folder.path(), in, out, err, DrawnDocuments{}, false});
  return {status, out.str(), err.str()};
}

// A file that is not there reads as "(none)", so a missing file and an empty one compare as
// different. The three reads stand in the order of the fields the tests compare: pieces, codes,
// index.
DatabaseFiles filesOf(const TempDataFolder& folder) {
  const auto read = [&](const std::string& path) {
    return folder.exists(path) ? folder.read(path) : std::string("(none)");
  };
  return {read("A:COINS.DAT"), read("A:COINS.INF"), read("A:COINS.KEY")};
}

// BOAT first, then the rows in the CSV's order. The files are built in one go from all three
// pieces, so comparing with them asks that an import into an existing database ends in the same
// bytes as a database made whole.
const DatabaseFiles Imported = programDatabase({{"BOAT", "", "", "SHIP", "", "1", "", ""},
                                                {"CAR", "", "", "SHIP", "", "0.1", "1E3", ""},
                                                {"ANCHOR", "", "", "TOY", "", "2", "", ""}});

// The text in `says` holds "{}" where the folder's path belongs, because the temporary folder does
// not exist yet when the cases are listed.
struct StepCase {
  const char* name;
  const char* failing;  // the end of the path whose write fails
  std::string says;     // after "vitrine: cannot ..."
};

class FailingImportStep : public ::testing::TestWithParam<StepCase> {};

// Before the intent file is written nothing of the database changes, and the next import
// adds every row once.
TEST_P(FailingImportStep, LeavesTheDatabaseAsItWasAndTheNextImportAddsEveryRowOnce) {
  const StepCase& c = GetParam();
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase({{"BOAT", "", "", "SHIP", "", "1", "", ""}}));
  // Taken before the faulty store comes in; after the failure the three files must equal this byte
  // for byte.
  const DatabaseFiles before = filesOf(folder);
  PosixFileStore disk(folder.path());
  testing::FaultyFileStore files(disk);
  // Switched on before the first import and asked about after the second, so it covers the import
  // that fails as well as the one that goes through.
  files.checkLockAtEveryWrite();
  files.failWrites(c.failing, err::DiskFull);

  const ImportRun failed = importThrough(files, folder, Rows);
  EXPECT_EQ(failed.status, 2);
  // The line that tells of added pieces goes to the output, so a failed import has to leave it
  // empty.
  EXPECT_EQ(failed.out, "");
  std::string says = c.says;
  // Each case's text holds "{}" once. Without it find gives npos and replace throws, so a new case
  // must keep the mark. For the code file the result reads "write <folder>/A/COINS.INF: ...".
  says.replace(says.find("{}"), 2, (folder.path() / "A").string() + "/");
  EXPECT_EQ(failed.err, "vitrine: cannot " + says + "\n");
  const DatabaseFiles after = filesOf(folder);
  EXPECT_EQ(after.pieces, before.pieces);
  EXPECT_EQ(after.codes, before.codes);
  EXPECT_EQ(after.index, before.index);
  // An intent file left here would make the next program finish a write that the message has just
  // said did not happen.
  EXPECT_FALSE(folder.exists("A:COINS.JNL"));

  // Takes the failure back on the same store, so the second import runs over whatever the first
  // one left in the folder.
  files.failWrites("", 0);
  const ImportRun again = importThrough(files, folder, Rows);
  EXPECT_EQ(again.status, 0) << again.err;
  // Had the first try left a row behind, CAR or ANCHOR would stand in the piece file twice and the
  // bytes would differ.
  EXPECT_EQ(filesOf(folder).pieces, Imported.pieces);
  EXPECT_EQ(filesOf(folder).codes, Imported.codes);
  EXPECT_EQ(filesOf(folder).index, Imported.index);
  EXPECT_EQ(files.writesWithoutLock, std::vector<std::string>{});
  // The default iterator `{}` is the end of the directory, so this counts its entries: 3 files, 1
  // lock file and 3 copies. A leftover from the failed try would make it 8.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "A"), {}), 7)
      << "the three files, the lock file and their three copies: no temporary file is left";
}

// A case is matched by the end of the path, so ".DAT" does not catch COINS.DAT.bak, and the copy
// and the piece file can fail apart. The names become part of the test names, where GoogleTest
// takes letters and digits, so they hold no dots.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailingImportStep,
    ::testing::Values(
        StepCase{"CopyOfThePieceFile", ".DAT.bak",
                 "make the copy {}COINS.DAT.bak: the disk is full; nothing was imported and A:COINS is as it "
                 "was."},
        StepCase{"CodeFile", ".INF",
                 "write {}COINS.INF: the disk is full; nothing was imported and A:COINS is as it was."},
        StepCase{"PieceFile", ".DAT",
                 "write {}COINS.DAT: the disk is full; nothing was imported and A:COINS is as it was."},
        StepCase{"IndexFile", ".KEY",
                 "write {}COINS.KEY: the disk is full; nothing was imported and A:COINS is as it was."},
        StepCase{"IntentFile", ".JNL",
                 "write {}COINS.JNL: the disk is full; nothing was imported and A:COINS is as it was."}),
    [](const ::testing::TestParamInfo<StepCase>& step) { return std::string(step.param.name); });

// The parameter is the ending of the file whose rename fails.
class FailingImportRename : public ::testing::TestWithParam<const char*> {};

// Once the intent file is there the write only goes forward: a rename that fails leaves
// it, and the next program that opens the database finishes the import.
TEST_P(FailingImportRename, LeavesTheIntentFileAndTheNextReaderFinishesTheImport) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase({{"BOAT", "", "", "SHIP", "", "1", "", ""}}));
  PosixFileStore disk(folder.path());
  testing::FaultyFileStore files(disk);
  // Writes still succeed here and a rename fails, which puts the failure after the intent file,
  // where the import can no longer step back.
  files.failRenames(GetParam(), err::DeviceIOError);

  const ImportRun failed = importThrough(files, folder, Rows);
  EXPECT_EQ(failed.status, 2);
  // The message must not claim that the database is as it was, as the one for a failed write does.
  // With ".DAT" the path in it ends in /COINS.DAT.
  EXPECT_EQ(failed.err, "vitrine: cannot write " + (folder.path() / "A").string() + "/COINS" + GetParam() +
                            ": an input/output error; A:COINS is half written: the next vitrine that opens "
                            "it finishes the write (it is not put back), and vitrine check A:COINS does so "
                            "once the fault is mended.\n");
  EXPECT_TRUE(folder.exists("A:COINS.JNL"));

  StoredDatabase db;
  std::string failedPath;
  // Reads through `disk` itself, which has no faults, and so plays the next program. Opening the
  // database finishes the pending write before its files are compared below.
  ASSERT_EQ(readStoredDatabase(disk, "A:COINS", db, failedPath), 0);
  EXPECT_FALSE(folder.exists("A:COINS.JNL"));
  EXPECT_EQ(filesOf(folder).pieces, Imported.pieces);
  EXPECT_EQ(filesOf(folder).codes, Imported.codes);
  EXPECT_EQ(filesOf(folder).index, Imported.index);
  // The bytes handed to the reader must be the finished ones too, not those that stood in the file
  // before the write was completed.
  EXPECT_EQ(std::string(db.pieces.bytes.begin(), db.pieces.bytes.end()), Imported.pieces);
}

INSTANTIATE_TEST_SUITE_P(Renames, FailingImportRename, ::testing::Values(".INF", ".DAT", ".KEY"),
                         [](const ::testing::TestParamInfo<const char*>& step) {
                           // Steps over the dot, which GoogleTest does not allow in a test name:
                           // ".INF" becomes "INF".
                           return std::string(step.param + 1);
                         });

TEST(ImportWrites, ANewDatabaseWhoseWriteFailsIsLeftEmpty) {
  TempDataFolder folder;
  PosixFileStore disk(folder.path());
  testing::FaultyFileStore files(disk);
  // The folder starts without a database, and of the files the index alone fails.
  files.failWrites(".KEY", err::DiskFull);
  const ImportRun failed = importThrough(files, folder, Rows);
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(folder.read("A:COINS.DAT"), "");
  // The code file's own write was not made to fail, yet it must be gone as well: a new database
  // gets all its files or none of its contents.
  EXPECT_FALSE(folder.exists("A:COINS.INF"));
  EXPECT_FALSE(folder.exists("A:COINS.KEY"));
  // There was no earlier piece file to keep, so no copy may appear.
  EXPECT_FALSE(folder.exists("A:COINS.DAT.bak"));
}

TEST(ImportWrites, APieceFileThatIsALinkStaysOneAndOneThatNobodyMayWriteIsLeftAlone) {
  namespace fs = std::filesystem;
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase({{"BOAT", "", "", "SHIP", "", "1", "", ""}}));
  const fs::path real = folder.path() / "real.dat";
  // Moves the piece file out of its place and leaves a link there. A write that renames a new file
  // onto the link's own name would turn the link into a plain file, and the target would keep the
  // old pieces.
  fs::rename(folder.file("A:COINS.DAT"), real);
  fs::create_symlink(real, folder.file("A:COINS.DAT"));
  PosixFileStore files(folder.path());
  ASSERT_EQ(importThrough(files, folder, Rows).status, 0);
  EXPECT_TRUE(fs::is_symlink(folder.file("A:COINS.DAT")));
  // BOAT and the two rows make 3 records of 128 bytes, 384 in all, read through the link.
  EXPECT_EQ(folder.read("A:COINS.DAT").size(), 3u * 128);

  const DatabaseFiles before = filesOf(folder);
  // Takes the write permission from the target, not from the link. On POSIX a rename asks for
  // permission on the folder and not on the file it replaces, so the import has to look at the
  // file itself to refuse.
  fs::permissions(real, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // A new row, so the import has something to write and the refusal is about the file.
  const ImportRun refused = importThrough(files, folder, Header + "VAN,,,SHIP,,3,,\r\n");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("permission denied"), std::string::npos) << refused.err;
  EXPECT_EQ(filesOf(folder).pieces, before.pieces);
  EXPECT_EQ(filesOf(folder).codes, before.codes);
  EXPECT_EQ(filesOf(folder).index, before.index);
}

TEST(ImportWrites, ADriveThatKeepsNoLocksIsWrittenAfterOneWarning) {
  TempDataFolder folder;
  PosixFileStore disk(folder.path());
  testing::FaultyFileStore files(disk);
  files.keepsNoLocks = true;
  const ImportRun done = importThrough(files, folder, Rows);
  EXPECT_EQ(done.status, 0);
  // The whole error text is compared, so a second warning, at a later lock or write, would fail
  // the test.
  EXPECT_EQ(done.err,
            "vitrine: the drive of A:COINS keeps no locks, so a second program could get in while this one "
            "writes.\n");
  // The database is new, so the records count from 1 and SHIP is a new code here.
  EXPECT_EQ(done.out, "A:COINS: added 2 pieces, records 1 to 2; new codes: SHIP, TOY.\n");
}

}  // namespace
}  // namespace vitrine
