// The import's writes: under the lock at every step, with checked copies first, and a
// failure at any step leaving the database as it was (or saying which files are new).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "commands/import_command.hpp"
#include "console/errors.hpp"
#include "drawing/drawn_documents.hpp"
#include "support/faults.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

using testing::DatabaseFiles;
using testing::programDatabase;
using testing::TempDataFolder;
using testing::writeDatabase;

// The line ends in \r\n as part of the constant, so rows can be appended directly. Rows below is
// built from it, which is why it has to be defined first in this file.
const std::string Header =
    "Name,Description,Manufactured by,Code,Scale,Current Value,Initial Cost,Purchased (mm/yy)\r\n";
// Two rows with different codes: SHIP is already in the code table of the databases that start
// with BOAT, while TOY is new there. An import of these rows therefore has to change the code file
// as well as the piece file and the index.
const std::string Rows = Header + "CAR,,,SHIP,,0.1,1E3,\r\nANCHOR,,,TOY,,2,,\r\n";

struct ImportRun {
  int status;
  std::string out;
  std::string err;
};

// Calls runImport directly rather than through a command line, so that a test can pass in a file
// store that fails on request. The CSV text is handed over as the input stream, with "-" as the
// source in the request.
ImportRun importThrough(FileStore& files, const TempDataFolder& folder, const std::string& csv) {
  std::istringstream in(csv);
  std::ostringstream out, err;
  const ImportRequest request{"A:COINS", "-", false};
  const int status =
      runImport(request, files, CommandEnvironment{folder.path(), in, out, err, DrawnDocuments{}, false});
  return {status, out.str(), err.str()};
}

// Takes a snapshot of the three files in the order pieces, codes, index. A missing file reads as
// "(none)", which keeps it distinct from a file of no bytes when two snapshots are compared.
DatabaseFiles filesOf(const TempDataFolder& folder) {
  const auto read = [&](const std::string& path) {
    return folder.exists(path) ? folder.read(path) : std::string("(none)");
  };
  return {read("A:COINS.DAT"), read("A:COINS.INF"), read("A:COINS.KEY")};
}

struct StepCase {
  const char* name;
  const char* failing;  // the end of the path whose write fails
  // Must contain "{}", which the test replaces with the folder of the drive. Without it, find
  // gives npos and replace throws std::out_of_range.
  std::string says;     // after "vitrine: cannot ..."
};

class FailingImportStep : public ::testing::TestWithParam<StepCase> {};

// Each step is made to fail once, then the same import is run again on the same store. The second
// run shows that the failed one left no row, no code and no lock behind.
TEST_P(FailingImportStep, LeavesTheDatabaseAsItWasAndTheNextImportAddsEveryRowOnce) {
  const StepCase& c = GetParam();
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase({{"BOAT", "", "", "SHIP", "", "1", "", ""}}));
  // Taken before the import, so the comparison is with the real bytes on disk and not with what
  // the test meant to write.
  const DatabaseFiles before = filesOf(folder);
  PosixFileStore disk(folder.path());
  testing::FaultyFileStore files(disk);
  files.checkLockAtEveryWrite();
  // The match is on the end of the path, so ".DAT" fails COINS.DAT but lets COINS.DAT.bak through,
  // and ".DAT.bak" does the reverse.
  files.failWrites(c.failing, err::DiskFull);

  const ImportRun failed = importThrough(files, folder, Rows);
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.out, "");
  std::string says = c.says;
  // The temporary folder is known only at run time, so the path can't be written into the table of
  // cases.
  says.replace(says.find("{}"), 2, (folder.path() / "A").string() + "/");
  EXPECT_EQ(failed.err, "vitrine: cannot " + says + "\n");
  const DatabaseFiles after = filesOf(folder);
  EXPECT_EQ(after.pieces, before.pieces);
  EXPECT_EQ(after.codes, before.codes);
  EXPECT_EQ(after.index, before.index);

  // An error of 0 lifts the fault, while the lock check stays on for the second import.
  files.failWrites("", 0);
  const ImportRun again = importThrough(files, folder, Rows);
  EXPECT_EQ(again.status, 0) << again.err;
  // The result has to equal a database built with all three pieces at once. A row left over from
  // the failed run would show up here as a fourth record.
  const DatabaseFiles whole = programDatabase({{"BOAT", "", "", "SHIP", "", "1", "", ""},
                                               {"CAR", "", "", "SHIP", "", "0.1", "1E3", ""},
                                               {"ANCHOR", "", "", "TOY", "", "2", "", ""}});
  EXPECT_EQ(filesOf(folder).pieces, whole.pieces);
  EXPECT_EQ(filesOf(folder).codes, whole.codes);
  EXPECT_EQ(filesOf(folder).index, whole.index);
  // The list covers both runs, including the writes that put files back.
  EXPECT_EQ(files.writesWithoutLock, std::vector<std::string>{});
}

// The cases follow the order of the writes: copies, code file, piece file, index. The messages
// show it: when the code file fails there is nothing to put back yet, but from the piece file on
// the earlier writes have to be undone.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailingImportStep,
    ::testing::Values(
        StepCase{
            "CopyOfThePieceFile", ".DAT.bak",
            "make the copy {}COINS.DAT.bak: the disk is full; nothing was imported, A:COINS is as it was."},
        StepCase{"CodeFile", ".INF",
                 "write {}COINS.INF: the disk is full; A:COINS is as it was before this file."},
        StepCase{
            "PieceFile", ".DAT",
            "write {}COINS.DAT: the disk is full; every file written was put back from its copy, so A:COINS "
            "is as it was before this file."},
        StepCase{
            "IndexFile", ".KEY",
            "write {}COINS.KEY: the disk is full; every file written was put back from its copy, so A:COINS "
            "is as it was before this file."}),
    [](const ::testing::TestParamInfo<StepCase>& step) { return std::string(step.param.name); });

TEST(ImportWrites, WhenPuttingBackFailsTooItSaysWhichFilesAreNew) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase({{"BOAT", "", "", "SHIP", "", "1", "", ""}}));
  const DatabaseFiles before = filesOf(folder);
  PosixFileStore disk(folder.path());
  testing::FaultyFileStore files(disk);
  files.failWrites(".KEY", err::DiskFull);
  files.alsoFailWrites(".INF", err::DeviceIOError, 1);  // the code file is written, then not put back

  const ImportRun failed = importThrough(files, folder, Rows);
  EXPECT_EQ(failed.status, 2);
  const std::string drive = (folder.path() / "A").string() + "/";
  EXPECT_EQ(failed.err,
            "vitrine: cannot write " + drive +
                "COINS.KEY: the disk is full; putting the files back failed too (an input/output "
                "error): COINS.INF is new, COINS.DAT and COINS.KEY are as they were. The .bak copies "
                "beside them hold the files as they were.\n");
  EXPECT_EQ(filesOf(folder).pieces, before.pieces);
  EXPECT_EQ(filesOf(folder).index, before.index);
  // The new code file is still in place and holds TOY, so it differs from the old one; its .bak
  // copy is then the one that still has the old table.
  EXPECT_NE(filesOf(folder).codes, before.codes);
  EXPECT_EQ(folder.read("A:COINS.INF.bak"), before.codes);
}

// With no database to begin with, undoing the import means a piece file of no bytes, no code file
// and no index, and there is no old content to make a copy of.
TEST(ImportWrites, ANewDatabaseWhoseWriteFailsIsLeftEmpty) {
  TempDataFolder folder;
  PosixFileStore disk(folder.path());
  testing::FaultyFileStore files(disk);
  files.failWrites(".KEY", err::DiskFull);
  const ImportRun failed = importThrough(files, folder, Rows);
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(folder.read("A:COINS.DAT"), "");
  EXPECT_FALSE(folder.exists("A:COINS.INF"));
  EXPECT_FALSE(folder.exists("A:COINS.KEY"));
  EXPECT_FALSE(folder.exists("A:COINS.DAT.bak"));
}

TEST(ImportWrites, APieceFileThatIsALinkStaysOneAndOneThatNobodyMayWriteIsLeftAlone) {
  namespace fs = std::filesystem;
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase({{"BOAT", "", "", "SHIP", "", "1", "", ""}}));
  // The data moves to real.dat and a link takes its place. An import that replaced the file
  // instead of writing through the link would leave a regular file here and fail the is_symlink
  // check.
  const fs::path real = folder.path() / "real.dat";
  fs::rename(folder.file("A:COINS.DAT"), real);
  fs::create_symlink(real, folder.file("A:COINS.DAT"));
  PosixFileStore files(folder.path());
  ASSERT_EQ(importThrough(files, folder, Rows).status, 0);
  EXPECT_TRUE(fs::is_symlink(folder.file("A:COINS.DAT")));
  // BOAT, CAR and ANCHOR make three records of 128 bytes, 384 in all, read through the link.
  EXPECT_EQ(folder.read("A:COINS.DAT").size(), 3u * 128);

  const DatabaseFiles before = filesOf(folder);
  fs::permissions(real, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // SHIP is already in the code table, so this row adds a piece but no new code.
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
  EXPECT_EQ(done.err,
            "vitrine: the drive of A:COINS keeps no locks, so a second program could get in while this one "
            "writes.\n");
  // The folder held no database, so numbering starts at 1 and both codes are new.
  EXPECT_EQ(done.out, "A:COINS: added 2 pieces, records 1 to 2; new codes: SHIP, TOY.\n");
}

}  // namespace
}  // namespace vitrine
