// The repair of a damaged database: backups first, then the piece file and the index
// mended, one line for each change, and nothing done when nothing is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.hpp"
#include "commands/check_command.hpp"
#include "commands/commands.hpp"
#include "console/errors.hpp"
#include "drawing/drawn_documents.hpp"
#include "host/posix_files.hpp"
#include "support/faults.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

using testing::Outcome;
using testing::runCommand;

using testing::DatabaseFiles;
using testing::indexBytes;
using testing::pieceBytes;
using testing::programDatabase;
using testing::TempDataFolder;
using testing::writeDatabase;

// Damages a small database on purpose, runs check --repair on it and compares the report, the
// mended files and the .bak copies byte for byte. Most tests go through command and repair, or
// runCommand itself, while those that need a failing store call runCheck with a FaultyFileStore.
// The tests rest on one order of work: copies first, then new files for pieces and index, put in
// place together or not at all. Status 0 stands for a whole or mended database, 1 for damage left,
// and 2 for a run that could not be done.
Outcome command(const TempDataFolder& folder, const std::vector<std::string>& args) {
  return runCommand(folder, args);
}

// Works on A:COINS only, so a test has to write its database under that name first.
Outcome repair(const TempDataFolder& folder) { return command(folder, {"check", "--repair", "A:COINS"}); }

// ANCHOR (record 1) and BOAT (2), sorted.
DatabaseFiles twoPieces() { return programDatabase({{"ANCHOR"}, {"BOAT"}}); }

// The layout of a sound index: an empty record first, the pieces by name with their record
// numbers, and the ZZZZZZ record as the end mark. Each record takes 30 bytes, so two pieces make
// 120.
const std::string SortedTwo =
    indexBytes("", "") + indexBytes("ANCHOR", " 1") + indexBytes("BOAT", " 2") + indexBytes("ZZZZZZ", "****");
// Has no line end, so the tests add one when they compare. It fits only databases whose three
// files all had something to copy.
const std::string Backups = "Kept the files as they were in COINS.DAT.bak, COINS.INF.bak and COINS.KEY.bak.";

// Holds one damage with the full result expected of it. The code file is not part of it, as it is
// whole in these cases and must come out unchanged.
struct RepairCase {
  const char* what;
  std::string pieces;  // the damaged piece file
  std::string index;   // the index before
  std::vector<std::string> lines;
  std::string mendedPieces;
  std::string mendedIndex;
};

TEST(Repair, MendsEachDamageWithTheOldFilesKeptBeside) {
  const DatabaseFiles whole = twoPieces();
  const std::string anchorFirst = whole.pieces.substr(0, 128);
  // Overwrites bytes 117 to 120, the count in record 1, in a copy of the piece file. The new count
  // must be four characters long, or the bytes behind it would shift.
  const auto withCount = [](std::string pieces, const std::string& count) {
    return pieces.replace(117, 4, count);
  };
  // The count is taken from the records present: 256 bytes are two records of 128, whatever the
  // field says. A torn record of 50 bytes gets 78 zero bytes and is counted as the third. A
  // rebuilt index overwrites only as many records as it needs: four new ones over an old index of
  // five leave the OLDER record behind the end mark.
  const RepairCase cases[] = {
      {"count that reads as no number",
       withCount(whole.pieces, "nan "),
       whole.index,
       {Backups, "Set the piece count of A:COINS.DAT to 2 (it was \"nan \")."},
       whole.pieces,
       whole.index},
      {"count of 0xFF bytes",
       withCount(whole.pieces, "\xFF\xFF\xFF\xFF"),
       whole.index,
       {Backups, "Set the piece count of A:COINS.DAT to 2 (it was \"\\xFF\\xFF\\xFF\\xFF\")."},
       whole.pieces,
       whole.index},
      {"a piece written before a kill, its count not",
       withCount(whole.pieces, " 1  "),
       indexBytes("", "") + indexBytes("ANCHOR", " 1") + indexBytes("ZZZZZZ", "****"),
       {Backups, "Set the piece count of A:COINS.DAT to 2 (it was \" 1  \").",
        "Rebuilt the name index A:COINS.KEY with 2 pieces."},
       whole.pieces,
       SortedTwo},
      {"torn last record, filled out and counted",
       whole.pieces + std::string(50, 'x'),
       whole.index,
       {Backups,
        "Filled record 3 of A:COINS.DAT out to a whole record: it held 50 bytes, so its fields from "
        "Description on are cut short.",
        "Set the piece count of A:COINS.DAT to 3 (it was \" 2  \").",
        "Rebuilt the name index A:COINS.KEY with 3 pieces."},
       withCount(whole.pieces, " 3  ") + std::string(50, 'x') + std::string(78, '\0'),
       indexBytes("", "") + indexBytes("ANCHOR", " 1") + indexBytes("BOAT", " 2") +
           indexBytes(std::string(26, 'x'), " 3") + indexBytes("ZZZZZZ", "****")},
      {"trailing records of zero bytes",
       whole.pieces + std::string(256, '\0'),
       whole.index,
       {Backups, "Left out 2 records of zero bytes after record 2 of A:COINS.DAT: no add writes such "
                 "records, so they hold no piece."},
       whole.pieces,
       whole.index},
      {"count beyond the records",
       withCount(whole.pieces, " 7  "),
       whole.index,
       {Backups, "Set the piece count of A:COINS.DAT to 2 (it was \" 7  \")."},
       whole.pieces,
       whole.index},
      {"an index from before the sort took every piece",
       whole.pieces,
       indexBytes("", "") + indexBytes("ANCHOR", " 1") + indexBytes("ZZZZZZ", "****") +
           indexBytes("OLD", " 9") + indexBytes("OLDER", " 8"),
       {Backups, "Rebuilt the name index A:COINS.KEY with 2 pieces."},
       whole.pieces,
       SortedTwo + indexBytes("OLDER", " 8")},
      {"one piece of eight empty fields keeps its count",
       std::string(117, ' ') + " 1  " + std::string(7, '\0'),
       whole.index,
       {Backups, "Rebuilt the name index A:COINS.KEY with 1 piece."},
       std::string(117, ' ') + " 1  " + std::string(7, '\0'),
       indexBytes("", "") + indexBytes("", " 1") + indexBytes("ZZZZZZ", "****") + whole.index.substr(90)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataFolder folder;
    writeDatabase(folder, "A:COINS", {c.pieces, whole.codes, c.index});
    const Outcome result = repair(folder);
    EXPECT_EQ(result.status, 0) << result.err;
    std::string expected;
    for (const auto& line : c.lines) expected += line + "\n";
    // The whole output is compared, so an extra line for a change that was not needed fails the
    // case as well.
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(folder.read("A:COINS.DAT"), c.mendedPieces);
    EXPECT_EQ(folder.read("A:COINS.KEY"), c.mendedIndex);
    // The copies hold the damaged bytes as they were found, so that the old state can be brought
    // back.
    EXPECT_EQ(folder.read("A:COINS.DAT.bak"), c.pieces);
    EXPECT_EQ(folder.read("A:COINS.INF.bak"), whole.codes);
    EXPECT_EQ(folder.read("A:COINS.KEY.bak"), c.index);
    EXPECT_EQ(folder.read("A:COINS.INF"), whole.codes);

    // Mended, the database is whole: the check says so and a second repair does nothing.
    EXPECT_EQ(command(folder, {"check", "--quiet", "A:COINS"}).out, "");
    EXPECT_TRUE(command(folder, {"check", "A:COINS"}).out.starts_with("A:COINS is whole: "));
    const Outcome again = repair(folder);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "A:COINS is whole: nothing to mend, nothing changed.\n");
    // A second run must not copy again, as that would put the mended file over the only copy of
    // the damaged one.
    EXPECT_EQ(folder.read("A:COINS.DAT.bak"), c.pieces);
  }
}

// No copy may appear either, because copies are made only when there is something to change.
TEST(Repair, AWholeDatabaseIsLeftAsItIsWithoutBackups) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", twoPieces());
  const Outcome result = repair(folder);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "A:COINS is whole: nothing to mend, nothing changed.\n");
  EXPECT_FALSE(folder.exists("A:COINS.DAT.bak"));
}

// A count of 2 is right for the two pieces, so nothing is written; a count of 7 is mended before
// the report fails. Both end with status 2, and only the sentence tells them apart.
TEST(Repair, AReportThatCannotBeWrittenSaysWhetherTheDatabaseWasMended) {
  DatabaseFiles damaged = twoPieces();
  const struct {
    const char* count;
    const char* sentence;
  } cases[] = {
      {" 2  ", "vitrine: the report could not be written; nothing was changed.\n"},
      {" 7  ", "vitrine: the database was mended, but the report of what changed could not be written.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    TempDataFolder folder;
    // The same four bytes are replaced in each round, so nothing of the earlier case is left in
    // the shared copy.
    damaged.pieces.replace(117, 4, c.count);
    writeDatabase(folder, "A:COINS", damaged);
    std::ostringstream out, err;
    // Makes all output to out fail, while err still takes the sentence that is compared below.
    out.setstate(std::ios::badbit);
    std::istringstream in;
    EXPECT_EQ(runCommandLine(std::vector<std::string>{"check", "--repair", "A:COINS"},
                             CommandEnvironment{folder.path(), in, out, err, DrawnDocuments{}, false}),
              2);
    EXPECT_EQ(err.str(), c.sentence);
    // Whole in both cases: the first was never damaged, and the second was mended although its
    // report was lost.
    EXPECT_EQ(command(folder, {"check", "A:COINS"}).status, 0);
  }
}

TEST(Repair, WhatItDoesNotMendIsSaidAndNotCalledWhole) {
  // A short code file is reported by the check; the repair leaves it and says so.
  TempDataFolder folder;
  DatabaseFiles files = twoPieces();
  // Twenty bytes short of the 320 that the message asks for, with the piece file and index left
  // sound, so this is the only damage.
  files.codes.resize(300);
  writeDatabase(folder, "A:COINS", files);
  const Outcome result = repair(folder);
  // Neither 0, which would call the database whole, nor 2, which stands for a run that could not
  // be done. No line on copies is expected, as nothing was written.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "Left as it is: A:COINS.INF is 300 bytes long, not 320.\n");
  EXPECT_EQ(folder.read("A:COINS.INF"), files.codes);
}

TEST(Repair, ALoneTornRecordIsFilledToAWholeOne) {
  TempDataFolder folder;
  // The cut at 100 comes before the count at byte 117, so the count is lost with the tail and
  // reads as four zero bytes once the record is filled out.
  const std::string torn = pieceBytes({"ANCHOR"}, " 1  ").substr(0, 100);
  writeDatabase(folder, "A:COINS", {torn, std::string(CodeSlots * CodeRecordLength, ' '), ""});
  const Outcome result = repair(folder);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "Kept the files as they were in COINS.DAT.bak and COINS.INF.bak.\n"
            "Filled record 1 of A:COINS.DAT out to a whole record: it held 100 bytes, so its fields "
            "from Current Value on are cut short.\n"
            "Set the piece count of A:COINS.DAT to 1 (it was \"\\x00\\x00\\x00\\x00\").\n"
            "Rebuilt the name index A:COINS.KEY with 1 piece.\n");
  // The 100 old bytes stay in place, 17 zero bytes lead up to the count at 117, and 7 more after
  // it complete the 128. The empty index had nothing to copy, so only two copies are named.
  EXPECT_EQ(folder.read("A:COINS.DAT"), torn + std::string(17, '\0') + " 1  " + std::string(7, '\0'));
  EXPECT_EQ(folder.read("A:COINS.KEY"),
            indexBytes("", "") + indexBytes("ANCHOR", " 1") + indexBytes("ZZZZZZ", "****"));
}

TEST(Repair, APieceFileOfNoBytesGetsItsFirstRecord) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", {"", std::string(CodeSlots * CodeRecordLength, ' '), ""});
  const Outcome result = repair(folder);
  EXPECT_EQ(result.status, 0) << result.out;
  // A piece file of no bytes has nothing to copy; a failure would leave it empty again.
  EXPECT_EQ(result.out, "Kept the files as they were in COINS.INF.bak.\n"
                        "Wrote record 1 of A:COINS.DAT, which the file lacked, with no piece in it.\n"
                        "Set the piece count of A:COINS.DAT to 0 (it was \"\\x00\\x00\\x00\\x00\").\n"
                        "Rebuilt the name index A:COINS.KEY with 0 pieces.\n");
  // A whole first record without a piece: the count has to stand at byte 117 even when it is 0.
  EXPECT_EQ(folder.read("A:COINS.DAT"), std::string(117, '\0') + " 0  " + std::string(7, '\0'));
}

TEST(Repair, ADatabaseInUseIsRefusedAndLeftAlone) {
  TempDataFolder folder;
  DatabaseFiles files = twoPieces();
  // Gives the repair something to mend; on a whole database, untouched files would not show that
  // the lock stopped it.
  files.pieces.replace(117, 4, "nan ");
  writeDatabase(folder, "A:COINS", files);
  PosixFileStore store(folder.path());
  std::unique_ptr<DatabaseLock> screen;
  // The lock is held to the end of the test, so the plain check in the last line runs while the
  // database is still in use.
  ASSERT_EQ(store.lockDatabase("A:COINS.DAT", true, screen), 0);
  const Outcome result = repair(folder);
  EXPECT_NE(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "vitrine: A:COINS is in use by another vitrine\n");
  EXPECT_EQ(folder.read("A:COINS.DAT"), files.pieces);
  EXPECT_FALSE(folder.exists("A:COINS.DAT.bak"));
  // The check only reads, and takes no lock.
  EXPECT_EQ(command(folder, {"check", "A:COINS"}).status, 1);
}

TEST(Repair, OnlyTheCheckTakesTheRepairOption) {
  TempDataFolder folder;
  // No database is written here, and yet the message is about the option, so the option has to be
  // refused before the database is looked for.
  const Outcome result = command(folder, {"export", "--repair", "A:COINS"});
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(result.err.starts_with("vitrine: the export command has no option --repair.\n")) << result.err;
}

}  // namespace
}  // namespace vitrine

namespace vitrine {
namespace {

namespace fs = std::filesystem;

TEST(Repair, AStopSaysOnlyWhatIsTrue) {
  testing::TempDataFolder folder;
  testing::DatabaseFiles files = programDatabase({{"ANCHOR"}, {"BOAT"}});
  files.pieces.replace(117, 4, "nan ");
  // Lists neither piece, so the repair has to write the index as well as the piece file, and a
  // stop between the two would show.
  const std::string staleIndex = indexBytes("", "") + indexBytes("ZZZZZZ", "****");
  files.index = staleIndex;
  // The messages give the full path of the file on disk, so the expected text is built from the
  // temporary folder.
  const std::string drive = (folder.path() / "A").string() + "/";

  // A copy that cannot be made: nothing is changed, and no copy is claimed.
  writeDatabase(folder, "A:COINS", files);
  // A folder under the name of the copy, with another one inside it, cannot be replaced by a file,
  // so the second of the three copies fails.
  fs::create_directories(folder.path() / "A" / "COINS.INF.bak" / "in the way");
  Outcome result = runCommand(folder, {"check", "--repair", "A:COINS"});
  EXPECT_EQ(result.status, 2);
  // The line on kept files may be printed only once all the copies are made.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "vitrine: cannot make the copy " + drive +
                "COINS.INF.bak: it is a folder, FIFO or device, not a regular file; nothing was mended and "
                "A:COINS is as it was.\n");
  EXPECT_EQ(folder.read("A:COINS.DAT"), files.pieces);

  // An index that may not be written: the new files are made beside the old ones, and
  // none is renamed in.
  fs::remove_all(folder.path() / "A" / "COINS.INF.bak");
  writeDatabase(folder, "A:COINS", files);
  // The repair must respect the missing write permission: replacing a file by a rename needs
  // permission on its folder only, so the file's own mode would not stop it.
  fs::permissions(folder.file("A:COINS.KEY"), fs::perms::owner_read);
  result = runCommand(folder, {"check", "--repair", "A:COINS"});
  EXPECT_EQ(result.status, 2);
  // The copies were made before the index was refused, so they are reported although nothing was
  // mended.
  EXPECT_EQ(result.out, Backups + "\n");
  EXPECT_EQ(result.err, "vitrine: cannot write " + drive +
                            "COINS.KEY: permission denied; nothing was mended and A:COINS is as it was.\n");
  EXPECT_EQ(folder.read("A:COINS.DAT.bak"), files.pieces);
  // The piece file could have been written, but its new count may not go in without the index that
  // belongs to it.
  EXPECT_EQ(folder.read("A:COINS.DAT"), files.pieces);
  EXPECT_EQ(folder.read("A:COINS.KEY"), staleIndex);
}

TEST(Repair, APieceFileThatIsALinkStaysOneAndAReadOnlyOneIsLeftAlone) {
  testing::TempDataFolder folder;
  testing::DatabaseFiles files = programDatabase({{"ANCHOR"}, {"BOAT"}});
  files.pieces.replace(117, 4, "nan ");
  writeDatabase(folder, "A:COINS", files);
  const fs::path real = folder.path() / "real.dat";
  fs::rename(folder.file("A:COINS.DAT"), real);
  // The database name now leads to a file outside the drive folder, and folder.read follows the
  // link to it.
  fs::create_symlink(real, folder.file("A:COINS.DAT"));
  EXPECT_EQ(runCommand(folder, {"check", "--repair", "A:COINS"}).status, 0);
  // A rename onto the link itself would put a plain file in its place and leave real.dat damaged.
  EXPECT_TRUE(fs::is_symlink(folder.file("A:COINS.DAT")));
  EXPECT_EQ(folder.read("A:COINS.DAT"), programDatabase({{"ANCHOR"}, {"BOAT"}}).pieces);

  fs::permissions(real, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The first repair mended the count, so the damage has to be put in again for the second half.
  std::string damaged = folder.read("A:COINS.DAT");
  damaged.replace(117, 4, "nan ");
  // The test needs write permission itself to put the damage in, and takes it away again right
  // after.
  fs::permissions(real, fs::perms::owner_write, fs::perm_options::add);
  folder.write("A:COINS.DAT", damaged);
  fs::permissions(real, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Outcome refused = runCommand(folder, {"check", "--repair", "A:COINS"});
  EXPECT_EQ(refused.status, 2);
  // Refused means not one byte changed, the bad count included.
  EXPECT_EQ(folder.read("A:COINS.DAT"), damaged);
}

}  // namespace
}  // namespace vitrine

namespace vitrine {
namespace {

TEST(Repair, HoldsTheLockAtEveryWriteAndChangesNothingWhenTheIndexFails) {
  testing::TempDataFolder folder;
  testing::DatabaseFiles files = programDatabase({{"ANCHOR"}, {"BOAT"}});
  files.pieces.replace(117, 4, "nan ");
  // An index without either piece makes the repair write both files, and so reach the .KEY fault
  // set below.
  files.index = indexBytes("", "") + indexBytes("ZZZZZZ", "****");
  writeDatabase(folder, "A:COINS", files);
  PosixFileStore disk(folder.path());
  testing::FaultyFileStore store(disk);
  store.checkLockAtEveryWrite();
  store.failWrites(".KEY", err::DiskFull);
  std::istringstream in;
  std::ostringstream out, err;
  // Called directly so that the repair works on the prepared store; the second argument asks for
  // the repair.
  EXPECT_EQ(runCheck("A:COINS", true, store,
                     CommandEnvironment{folder.path(), in, out, err, DrawnDocuments{}, false}),
            2);
  EXPECT_EQ(err.str(), "vitrine: cannot write " + folder.file("A:COINS.KEY").string() +
                           ": the disk is full; nothing was mended and A:COINS is as it was.\n");
  // The mended count must not be in place once the index has failed, or the database would be half
  // mended.
  EXPECT_EQ(folder.read("A:COINS.DAT"), files.pieces);
  EXPECT_EQ(folder.read("A:COINS.KEY"), files.index);

  // An error of 0 turns the fault off, so the same store lets the second run through.
  store.failWrites("", 0);
  EXPECT_EQ(runCheck("A:COINS", true, store,
                     CommandEnvironment{folder.path(), in, out, err, DrawnDocuments{}, false}),
            0);
  EXPECT_EQ(folder.read("A:COINS.DAT"), programDatabase({{"ANCHOR"}, {"BOAT"}}).pieces);
  // The list has gathered writes over both runs, so the lock must also have been held in the one
  // that failed.
  EXPECT_EQ(store.writesWithoutLock, std::vector<std::string>{});
}

}  // namespace
}  // namespace vitrine

namespace vitrine {
namespace {

// A piece file too long to read whole is mended through the same one write: the rest
// of it is carried over into the new file, and an index that cannot be written leaves
// the piece file as it was.
TEST(Repair, APieceFileOverTheReadLimitIsMendedWholeOrNotAtAll) {
  testing::TempDataFolder folder;
  std::string pieces = programDatabase({{"ANCHOR"}, {"BOAT"}}).pieces;
  pieces.replace(117, 4, " 5  ");
  // Grows the two records to 70001, or 8960128 bytes, by filling with the letter P. Only the piece
  // file is written, so the run starts without an index.
  pieces.resize(70001 * 128, 'P');
  folder.write("A:COINS.DAT", pieces);
  PosixFileStore disk(folder.path());
  testing::FaultyFileStore store(disk);
  store.failWrites(".KEY", err::DiskFull);
  std::istringstream in;
  std::ostringstream out, err;
  const CommandEnvironment env{folder.path(), in, out, err, DrawnDocuments{}, false};
  EXPECT_EQ(runCheck("A:COINS", true, store, env), 2);
  EXPECT_NE(err.str().find("nothing was mended and A:COINS is as it was."), std::string::npos) << err.str();
  EXPECT_EQ(folder.read("A:COINS.DAT"), pieces);

  store.failWrites("", 0);
  // Status 1, not 0: the count is mended, but the database is not called whole.
  EXPECT_EQ(runCheck("A:COINS", true, store, env), 1) << err.str();
  std::string mended = pieces;
  // The count field has four characters, and " 999" is what it must hold here although the file
  // has 70001 records. All the other bytes must equal the old ones, which shows that the part
  // beyond the read limit was carried over.
  mended.replace(117, 4, " 999");
  EXPECT_EQ(folder.read("A:COINS.DAT"), mended);
}

}  // namespace
}  // namespace vitrine
