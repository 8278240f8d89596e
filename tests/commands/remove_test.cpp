// vitrine remove: the pieces taken out and the pieces behind moved up, checked through
// export, the name index and check; the .bak copies; refusals that write nothing.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.hpp"
#include "commands/remove_command.hpp"
#include "console/errors.hpp"
#include "drawing/drawn_documents.hpp"
#include "host/posix_files.hpp"
#include "support/faults.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

using testing::DatabaseFiles;
using testing::Outcome;
using testing::programDatabase;
using testing::runCommand;
using testing::TempDataFolder;
using testing::writeDatabase;

// Runs the remove command on databases written to a temporary folder, then reads the result back
// through export, check and find and as raw bytes, so that a piece file and a name index that
// disagree show up. The text export must give is built from Pieces by row and exported, with
// pieces known by their old numbers. Most tests go through runCommand; those on failing writes and
// on the lock at each write call runRemove through removeThrough, on a file store they prepare
// first. Refusals and failed writes are checked against the bytes the files had before the run.
const std::string Header =
    "Name,Description,Manufactured by,Code,Scale,Current Value,Initial Cost,Purchased (mm/yy)\r\n";

// Five pieces, their names out of record order so that the index order shows.
const std::vector<std::vector<std::string>> Pieces{
    {"DUMPER", "", "TONKA", "TRUCK"}, {"BUS", "", "CORGI", "AUTO"}, {"EXCAVATOR", "", "TONKA", "TRUCK"},
    {"ANCHOR", "", "", "SHIP"},       {"CAR", "", "FORD", "AUTO"},
};

// Gives all eight columns: DUMPER becomes DUMPER,,TONKA,TRUCK,,,, with the description always left
// empty. A piece needs at least four fields here, and none may hold a comma, as nothing is quoted.
std::string row(const std::vector<std::string>& piece) {
  return piece[0] + ",," + piece[2] + "," + piece[3] + ",,,,\r\n";
}

/// What export writes for the pieces `numbers` (1-5) of Pieces, in that order.
std::string exported(const std::vector<int>& numbers) {
  // The header stands even when no piece follows, so an empty list gives Header alone.
  std::string text = Header;
  // Piece numbers start at 1 and the vector at 0: number 4 takes Pieces[3], ANCHOR. The subscript
  // is not checked, so numbers must stay within 1 to 5.
  for (const int n : numbers) text += row(Pieces[static_cast<std::size_t>(n - 1)]);
  return text;
}

// Expected only when a piece that stays gets a new number, and then as the last line of the
// output.
const std::string Reminder =
    "Labels and pages made before now show the old numbers of the pieces renumbered.\n";

// One run of the command and what it must leave. The numbers are given as typed, in any order,
// while out holds only the lines before the summary, which the test builds itself.
struct Removal {
  std::vector<std::string> numbers;
  std::vector<int> kept;         // the old numbers of the pieces left, in record order
  std::vector<int> inNameOrder;  // the same in the order of the name index
  std::string out;
};

// Removing 4 and 2 shows both orders at once. The report goes by record, 2 before 4, and pieces 1,
// 3 and 5 stay as 1, 2 and 3. By name they are CAR, DUMPER, EXCAVATOR, which is 5, 1, 3 in old
// numbers.
TEST(Remove, ThePiecesBehindMoveUpAndEveryReaderAgrees) {
  const Removal cases[] = {
      {{"1"}, {2, 3, 4, 5}, {4, 2, 5, 3}, "piece 1 removed: DUMPER\npieces 2 to 5 are now 1 to 4\n"},
      {{"3"}, {1, 2, 4, 5}, {4, 2, 5, 1}, "piece 3 removed: EXCAVATOR\npieces 4 and 5 are now 3 and 4\n"},
      {{"5"}, {1, 2, 3, 4}, {4, 2, 1, 3}, "piece 5 removed: CAR\n"},
      {{"4", "2"},
       {1, 3, 5},
       {5, 1, 3},
       "piece 2 removed: BUS\npiece 4 removed: ANCHOR\npiece 3 is now piece 2\npiece 5 is now piece 3\n"},
  };
  // Each case gets a folder of its own, since a removal changes the database and leaves .bak files
  // that would spoil the next comparison.
  for (const Removal& c : cases) {
    SCOPED_TRACE(c.numbers.front());
    TempDataFolder folder;
    const DatabaseFiles before = programDatabase(Pieces);
    writeDatabase(folder, "A:TOYS", before);
    std::vector<std::string> args{"remove", "A:TOYS"};
    args.insert(args.end(), c.numbers.begin(), c.numbers.end());
    const Outcome removed = runCommand(folder, args);
    ASSERT_EQ(removed.status, 0) << removed.err;
    const std::string left = std::to_string(c.kept.size());
    // The summary follows from the number of pieces kept: with 4 of 5 left it says "1 piece
    // removed, 4 left". Removing piece 5 moves nothing up, so its lines hold no " now " and the
    // reminder must be missing.
    EXPECT_EQ(removed.out,
              c.out + "A:TOYS: " + std::to_string(5 - c.kept.size()) +
                  (c.kept.size() == 4 ? " piece" : " pieces") + " removed, " + left +
                  " left; TOYS.DAT.bak, TOYS.INF.bak and TOYS.KEY.bak hold the files as they were.\n" +
                  (c.out.find(" now ") != std::string::npos ? Reminder : ""));
    EXPECT_EQ(removed.err, "");

    // The kept pieces are looked up by their old numbers, so this compares contents: a record
    // moved to the wrong place gives a wrong row.
    EXPECT_EQ(runCommand(folder, {"export", "A:TOYS"}).out, exported(c.kept));
    // The sorted export follows the name index, so it fails if the index still holds the old
    // record numbers, even when the piece file is right.
    EXPECT_EQ(runCommand(folder, {"export", "--sorted", "A:TOYS"}).out, exported(c.inNameOrder));
    const Outcome check = runCommand(folder, {"check", "A:TOYS"});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(runCommand(folder, {"find", "A:TOYS", ""}).status, 0);
    // The code table is kept, and the copies hold the files as they were.
    EXPECT_EQ(folder.read("A:TOYS.INF"), before.codes);
    // The copies must hold the bytes from before the removal, not those of the new files.
    EXPECT_EQ(folder.read("A:TOYS.DAT.bak"), before.pieces);
    EXPECT_EQ(folder.read("A:TOYS.INF.bak"), before.codes);
    EXPECT_EQ(folder.read("A:TOYS.KEY.bak"), before.index);
  }
}

// The status is 2 in both rounds, so only the message tells the user whether the database changed.
TEST(Remove, OutputThatCannotBeWrittenSaysWhetherThePiecesWereRemoved) {
  for (const bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun);
    TempDataFolder folder;
    const DatabaseFiles before = programDatabase(Pieces);
    writeDatabase(folder, "A:TOYS", before);
    std::ostringstream out, err;
    // With badbit set before the run, everything written to out fails, while err still takes the
    // message.
    out.setstate(std::ios::badbit);
    std::istringstream in;
    std::vector<std::string> args{"remove", "A:TOYS", "2"};
    // The option goes in just behind the command word: remove --dry-run A:TOYS 2.
    if (dryRun) args.insert(args.begin() + 1, "--dry-run");
    EXPECT_EQ(runCommandLine(args, CommandEnvironment{folder.path(), in, out, err, DrawnDocuments{}, false}),
              2);
    if (dryRun) {
      EXPECT_EQ(err.str(),
                "vitrine: the list of pieces to remove could not be written; nothing was written.\n");
      EXPECT_EQ(folder.read("A:TOYS.DAT"), before.pieces);
    } else {
      EXPECT_EQ(err.str(),
                "vitrine: the pieces were removed (1 piece removed, 4 left), but the list of them could not "
                "be written.\n");
      // The removal stands although its report was lost: piece 2 is gone and the other four are in
      // order.
      EXPECT_EQ(runCommand(folder, {"export", "A:TOYS"}).out, exported({1, 3, 4, 5}));
    }
  }
}

// The numbers are given as 2 then 1, and with both gone the piece file must equal, byte for byte,
// that of a database that never had a piece.
TEST(Remove, RemovingEveryPieceLeavesANewDatabase) {
  TempDataFolder folder;
  writeDatabase(folder, "A:TOYS", programDatabase({Pieces[0], Pieces[1]}));
  const Outcome removed = runCommand(folder, {"remove", "A:TOYS", "2", "1"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(folder.read("A:TOYS.DAT"), programDatabase({}).pieces);
  EXPECT_EQ(runCommand(folder, {"export", "--sorted", "A:TOYS"}).out, Header);
  EXPECT_EQ(runCommand(folder, {"check", "A:TOYS"}).status, 0);
  // The name index names no piece, and keeps the bytes of its old records behind them.
  const std::string index = folder.read("A:TOYS.KEY");
  // The first 60 bytes are two index records, the empty one at the start and the ZZZZZZ one that
  // ends the list, with nothing between them.
  EXPECT_EQ(index.substr(0, 60), testing::indexBytes("", "") + testing::indexBytes("ZZZZZZ", "****"));
  // Two pieces took four index records, counting the first and the closing one. The file keeps
  // that length, so the old records stay behind the end mark.
  EXPECT_EQ(index.size(), 4u * IndexRecordLength);
}

// The pieces renumbered come in runs, one line each, and with --verbose one line a piece.
TEST(Remove, RenumberedPiecesAreToldInRanges) {
  // Forty pieces leave room for several runs. Without 3, 7 and 20, pieces 4 to 6 move up by one, 8
  // to 19 by two and 21 to 40 by three, and each change of distance starts a new line.
  std::vector<std::vector<std::string>> forty;
  for (int n = 1; n <= 40; ++n) forty.push_back({"CAR " + std::to_string(n)});
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  } cases[] = {
      {{"1"}, {"piece 1 removed: CAR 1", "pieces 2 to 40 are now 1 to 39"}},
      {{"39"}, {"piece 39 removed: CAR 39", "piece 40 is now piece 39"}},
      {{"7", "3", "20"},
       {"piece 3 removed: CAR 3", "piece 7 removed: CAR 7", "piece 20 removed: CAR 20",
        "pieces 4 to 6 are now 3 to 5", "pieces 8 to 19 are now 6 to 17",
        "pieces 21 to 40 are now 18 to 37"}},
      {{"--verbose", "37"},
       {"piece 37 removed: CAR 37", "piece 38 is now piece 37", "piece 39 is now piece 38",
        "piece 40 is now piece 39"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    TempDataFolder folder;
    writeDatabase(folder, "A:CARS", programDatabase(forty));
    std::vector<std::string> args{"remove", "A:CARS"};
    // The options of a case land behind the database name here, as in remove A:CARS --verbose 37.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome removed = runCommand(folder, args);
    ASSERT_EQ(removed.status, 0) << removed.err;
    std::vector<std::string> lines;
    std::istringstream text(removed.out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    // Two lines come on top of those of the case, the summary and the reminder. This has to stop
    // the test on a mismatch, since the next line steps back two from the end.
    ASSERT_EQ(lines.size(), c.lines.size() + 2) << removed.out;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 2), c.lines);
    // getline drops the line end, so it is put back before comparing with the reminder.
    EXPECT_EQ(lines.back() + "\n", Reminder);
  }
}

// The lines on the pieces read as in a real removal. The summary says "would be removed", and the
// reminder is left out because no number has changed.
TEST(Remove, ADryRunSaysTheSameAndWritesNothing) {
  TempDataFolder folder;
  writeDatabase(folder, "A:TOYS", programDatabase(Pieces));
  const Outcome dry = runCommand(folder, {"remove", "--dry-run", "A:TOYS", "4"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, "piece 4 removed: ANCHOR\npiece 5 is now piece 4\n"
                     "A:TOYS: 1 piece would be removed, 4 left. Nothing was written (--dry-run).\n");
  EXPECT_EQ(folder.read("A:TOYS.DAT"), programDatabase(Pieces).pieces);
  EXPECT_EQ(folder.read("A:TOYS.KEY"), programDatabase(Pieces).index);
  EXPECT_FALSE(folder.exists("A:TOYS.DAT.bak"));
}

TEST(Remove, WhatIsRefusedWritesNothing) {
  TempDataFolder folder;
  const DatabaseFiles before = programDatabase(Pieces);
  DatabaseFiles torn = before;
  // Five whole records of 128 bytes make 640, and 100 bytes of a sixth make 740, the two lengths
  // that the refusal must name.
  torn.pieces += testing::pieceBytes({"FORD GT"}, " 5  ").substr(0, 100);
  writeDatabase(folder, "A:TOYS", before);
  writeDatabase(folder, "A:TORN", torn);
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"remove", "A:TOYS", "0"},
       "vitrine: there is no piece 0: the pieces of A:TOYS are 1 to 5.\nvitrine: nothing was removed.\n"},
      {{"remove", "A:TOYS", "2", "6"},
       "vitrine: there is no piece 6: the pieces of A:TOYS are 1 to 5.\nvitrine: nothing was removed.\n"},
      {{"remove", "A:TOYS", "2", "2"}, "vitrine: piece 2 is given twice.\nvitrine: nothing was removed.\n"},
      {{"remove", "A:TOYS", "two"},
       "vitrine: \"two\" is not a piece number; give the File# of each piece, such as 7.\n"},
      {{"remove", "A:TOYS", "1.5"},
       "vitrine: \"1.5\" is not a piece number; give the File# of each piece, such as 7.\n"},
      {{"remove", "A:TOYS"},
       "vitrine: the remove command needs the File# of each piece to remove, as find lists them.\n"},
      {{"remove", "A:NONE", "1"}, "vitrine: there is no database A:NONE.\n"},
      {{"remove", "A:TORN", "1"},
       "vitrine: A:TORN.DAT is 740 bytes long, but a count of 5 needs 640.\n"
       "vitrine: nothing was removed; vitrine check --repair A:TORN mends the database.\n"},
  };
  // All cases share one folder, so the comparisons after the loop cover every refusal together.
  // One bad number refuses the whole command: with 2 and 6 given, piece 2 stays too.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const Outcome result = runCommand(folder, c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // Only the start is compared, so text that follows the expected lines is not checked.
    EXPECT_TRUE(result.err.starts_with(c.err)) << result.err;
  }
  EXPECT_EQ(folder.read("A:TOYS.DAT"), before.pieces);
  EXPECT_EQ(folder.read("A:TOYS.KEY"), before.index);
  EXPECT_EQ(folder.read("A:TORN.DAT"), torn.pieces);
  EXPECT_FALSE(folder.exists("A:TOYS.DAT.bak"));
  EXPECT_FALSE(folder.exists("A:TORN.DAT.bak"));
}

TEST(Remove, ADatabaseInUseIsRefused) {
  TempDataFolder folder;
  writeDatabase(folder, "A:TOYS", programDatabase(Pieces));
  PosixFileStore files(folder.path());
  std::unique_ptr<DatabaseLock> screen;
  // The lock lasts as long as screen holds it, and without it the refusal below would prove
  // nothing, hence the assertion.
  ASSERT_EQ(files.lockDatabase("A:TOYS.DAT", false, screen), 0);
  const Outcome refused = runCommand(folder, {"remove", "A:TOYS", "1"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "vitrine: A:TOYS is in use by another vitrine\n");
  EXPECT_EQ(folder.read("A:TOYS.DAT"), programDatabase(Pieces).pieces);
  // A dry run only reads.
  EXPECT_EQ(runCommand(folder, {"remove", "--dry-run", "A:TOYS", "1"}).status, 0);
  // Letting go of the lock is all that changes, so the removal that now passes shows that the lock
  // alone caused the refusal.
  screen.reset();
  EXPECT_EQ(runCommand(folder, {"remove", "A:TOYS", "1"}).status, 0);
}

/// `vitrine remove A:TOYS NUMBER...` on a file store that fails what the test asks.
Outcome removeThrough(const TempDataFolder& folder, testing::FaultyFileStore& files,
                      const std::vector<std::string>& numbers) {
  std::istringstream in;
  std::ostringstream out, err;
  // runRemove takes the file store as an argument, which runCommandLine does not, so the faulty
  // store can be put in only here. The arguments come already parsed.
  const int status = runRemove({"A:TOYS", numbers, false}, files,
                               CommandEnvironment{folder.path(), in, out, err, DrawnDocuments{}});
  return {status, out.str(), err.str()};
}

TEST(Remove, AFailedWriteLeavesTheDatabaseAsItWas) {
  const struct {
    const char* failing;
    std::string err;
  } cases[] = {
      {".DAT.bak", "vitrine: cannot make the copy "},
      {".DAT", "vitrine: cannot write "},
      {".KEY", "vitrine: cannot write "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    TempDataFolder folder;
    const DatabaseFiles before = programDatabase(Pieces);
    writeDatabase(folder, "A:TOYS", before);
    PosixFileStore disk(folder.path());
    testing::FaultyFileStore files(disk);
    // The failing names are told apart by the message: a fault on .DAT must read "cannot write",
    // so it may not already catch the copy TOYS.DAT.bak, which is made earlier.
    files.failWrites(c.failing, err::DiskFull);
    const Outcome failed = removeThrough(folder, files, {"2"});
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(failed.out, "");
    EXPECT_TRUE(failed.err.starts_with(c.err)) << failed.err;
    EXPECT_NE(failed.err.find(": the disk is full; "), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("nothing was removed and A:TOYS is as it was."), std::string::npos)
        << failed.err;
    // The .KEY case matters most here: the new piece file may not be in place when the index
    // fails, or the two would disagree on the record numbers.
    EXPECT_EQ(folder.read("A:TOYS.DAT"), before.pieces);
    EXPECT_EQ(folder.read("A:TOYS.INF"), before.codes);
    EXPECT_EQ(folder.read("A:TOYS.KEY"), before.index);
  }
}

TEST(Remove, HoldsTheLockAtEveryWrite) {
  TempDataFolder folder;
  writeDatabase(folder, "A:TOYS", programDatabase(Pieces));
  PosixFileStore disk(folder.path());
  testing::FaultyFileStore files(disk);
  // From here on the store notes each write made while the lock is not held, and the list must be
  // empty after the run.
  files.checkLockAtEveryWrite();
  EXPECT_EQ(removeThrough(folder, files, {"1", "3"}).status, 0);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(files.writesWithoutLock.empty()) << files.writesWithoutLock.front();
  EXPECT_EQ(runCommand(folder, {"export", "A:TOYS"}).out, exported({2, 4, 5}));
}

}  // namespace
}  // namespace vitrine
