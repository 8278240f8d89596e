// One table of damaged piece files, run through the screens that write (the add, the
// change, the sort) and through every command: all of them agree that each is damaged,
// none of them writes to it, and the repair leaves a database that all call whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_run.hpp"
#include "storage/database.hpp"
#include "support/faults.hpp"
#include "support/session_driver.hpp"
#include "support/stored_database.hpp"

namespace vitrine::testing {
namespace {

// One kind of damage. The files serve twice: they are written before the run and compared with
// what is on the disk after it.
struct DamagedCase {
  const char* what;
  DatabaseFiles files;
};

// Makes a database of pieces named PIECE 1, PIECE 2 and so on, then writes the given count over
// the one in the piece file. An empty count leaves the file as programDatabase made it, which is
// the whole database of the last test.
DatabaseFiles piecesWithCount(int pieces, const std::string& count) {
  std::vector<std::vector<std::string>> fields;
  for (int n = 1; n <= pieces; ++n) fields.push_back({"PIECE " + std::to_string(n), "", "", "AB"});
  DatabaseFiles files = programDatabase(fields);
  // Exactly CountWidth bytes are taken out and all of count is put in, so count must have that
  // width. A shorter or longer text would shift the bytes behind it and damage more than the
  // count.
  if (!count.empty()) files.pieces.replace(CountOffset, CountWidth, count);
  return files;
}

std::vector<DamagedCase> damagedCases() {
  DatabaseFiles torn = piecesWithCount(6, " 5  ");
  // Cuts the file of 6 records to 5 whole ones and 127 bytes of the sixth. The count of 5 agrees
  // with the whole records, so the torn tail is the only thing wrong.
  torn.pieces.resize(5 * PieceRecordLength + 127);
  DatabaseFiles uncounted = piecesWithCount(1, " 0  ");
  // The index for one piece is replaced by one whose name fields hold only NUL bytes, so neither
  // the count nor the index knows of the record that is in the piece file.
  uncounted.index = std::string(IndexRecordLength, '\0') + std::string(IndexNameWidth, '\0') + "*   ";
  // The last case has the right number for its 2 records and differs only in its spacing: "2   "
  // where the program's own form is " 2  ".
  return {
      {"count 5 over 3 records", piecesWithCount(3, " 5  ")},
      {"count 2 over 3 records (a kill before the count was written)", piecesWithCount(3, " 2  ")},
      {"first piece written, its count of 0 not", uncounted},
      {"torn last record: a 6th piece cut at 127 bytes", torn},
      {"count 9999 over 5 records", piecesWithCount(5, "9999")},
      {"count that is no number", piecesWithCount(2, "nan ")},
      {"count below 0", piecesWithCount(2, "-1  ")},
      {"count not as the program writes it", piecesWithCount(2, "2   ")},
  };
}

// Compares all three files byte for byte, so a rewrite that changes no more than the spacing of a
// count is noticed too.
void expectUnchanged(const TempDataFolder& folder, const DatabaseFiles& files) {
  EXPECT_EQ(folder.read("A:COINS.DAT"), files.pieces);
  EXPECT_EQ(folder.read("A:COINS.INF"), files.codes);
  EXPECT_EQ(folder.read("A:COINS.KEY"), files.index);
}

TEST(DamagedDatabase, TheAddTheChangeAndTheSortShowTheDamageScreenAndWriteNothing) {
  for (const DamagedCase& c : damagedCases()) {
    SCOPED_TRACE(c.what);
    FaultRig rig;
    // The rig is made anew for each case, so no case sees files that an earlier one left.
    writeDatabase(rig.folder, "A:COINS", c.files);
    // The add (1), the change (4) and the sort (S), each answered with a key; then the end.
    rig.terminal.type("ACOINS\r1x4xSxQ");
    // "A" chooses the drive and "COINS\r" the name. Ending in Quit shows that the Q got through to
    // the menu, so each refusal led back there instead of ending the program.
    EXPECT_EQ(runProgram(rig.program), RunEnd::Quit) << rig.terminal.screens.back();
    // Each names what it refuses, on the same row, with the same repair line.
    for (const char* refused : {"NO PIECE CAN BE ADDED:", "NO PIECE CAN BE CHANGED:", "THE FILES CAN NOT BE SORTED:"})
      EXPECT_EQ(rig.terminal.screensWith(std::string(18, ' ') + "THE PIECE FILE IS DAMAGED: " + refused), 1)
          << refused;
    // Three screens, one for each of the refused actions, all with the same advice.
    EXPECT_EQ(rig.terminal.screensWith("TO MEND IT RUN: vitrine check --repair A:COINS"), 3);
    expectUnchanged(rig.folder, c.files);
  }
}

TEST(DamagedDatabase, EveryCommandSaysSoAndOnlyTheRepairWrites) {
  for (const DamagedCase& c : damagedCases()) {
    SCOPED_TRACE(c.what);
    TempDataFolder folder;
    writeDatabase(folder, "A:COINS", c.files);

    const Outcome check = runCommand(folder, {"check", "A:COINS"});
    // The statuses fall into two groups. check, export, stats, report and labels give 1 on a
    // damaged database; import, find and remove refuse the work and give 2.
    EXPECT_EQ(check.status, 1);
    EXPECT_TRUE(check.out.starts_with("A:COINS.DAT ")) << check.out;

    const Outcome exported = runCommand(folder, {"export", "A:COINS"});
    EXPECT_EQ(exported.status, 1);
    EXPECT_NE(exported.err.find("A:COINS.DAT"), std::string::npos) << exported.err;

    // The figures and the document are still written, from the whole records.
    const Outcome stats = runCommand(folder, {"stats", "A:COINS"});
    EXPECT_EQ(stats.status, 1) << stats.err;
    EXPECT_FALSE(stats.out.empty());
    EXPECT_NE(stats.err.find("vitrine check --repair A:COINS mends the database."), std::string::npos)
        << stats.err;

    const std::string pdf = (folder.path() / "report.pdf").string();
    const Outcome report = runCommand(folder, {"report", "A:COINS", "-o", pdf});
    EXPECT_EQ(report.status, 1) << report.err;
    EXPECT_NE(report.err.find("vitrine check --repair A:COINS mends the database."), std::string::npos)
        << report.err;
    // Status 1 alone does not tell whether a document was made, so the file itself is looked for.
    EXPECT_TRUE(std::filesystem::exists(pdf));

    // The labels of the whole records, or none where there is none.
    const std::string sheets = (folder.path() / "labels.pdf").string();
    const Outcome labels = runCommand(folder, {"labels", "A:COINS", "-o", sheets});
    EXPECT_EQ(labels.status, 1) << labels.err;
    EXPECT_NE(labels.err.find("vitrine check --repair A:COINS mends the database."), std::string::npos)
        << labels.err;

    // The CSV is sound, so the refusal can only come from the state of the database.
    const Outcome import = runCommand(folder, {"import", "A:COINS", "-"}, "Name\nNEW\n");
    EXPECT_EQ(import.status, 2);
    EXPECT_NE(import.err.find("nothing was imported"), std::string::npos) << import.err;

    const Outcome find = runCommand(folder, {"find", "A:COINS", "piece"});
    EXPECT_EQ(find.status, 2);
    EXPECT_NE(find.err.find("vitrine check --repair A:COINS mends the database."), std::string::npos)
        << find.err;
    // The dry run must refuse as the real one does; otherwise it would promise a removal that is
    // then not made.
    for (const bool dryRun : {true, false}) {
      const Outcome remove =
          runCommand(folder, dryRun ? std::vector<std::string>{"remove", "--dry-run", "A:COINS", "1"}
                                    : std::vector<std::string>{"remove", "A:COINS", "1"});
      EXPECT_EQ(remove.status, 2);
      EXPECT_NE(remove.err.find("nothing was removed; vitrine check --repair A:COINS mends the database."),
                std::string::npos)
          << remove.err;
    }
    // This has to stand after the last of the refused commands and before the repair, which is the
    // first one allowed to change the files.
    expectUnchanged(folder, c.files);

    // The repair mends it; then every one of them calls it whole.
    const Outcome repair = runCommand(folder, {"check", "--repair", "A:COINS"});
    // A repair that succeeds gives 0, though it found damage; the plain check after it confirms
    // that nothing is left to mend.
    EXPECT_EQ(repair.status, 0) << repair.out;
    EXPECT_EQ(runCommand(folder, {"check", "A:COINS"}).status, 0);
    EXPECT_EQ(runCommand(folder, {"export", "A:COINS"}).status, 0);
    EXPECT_EQ(runCommand(folder, {"stats", "A:COINS"}).status, 0);
    EXPECT_EQ(runCommand(folder, {"report", "A:COINS", "-o", pdf}).status, 0);
    // Writes over the report's file. Only the status counts here.
    EXPECT_EQ(runCommand(folder, {"labels", "A:COINS", "-o", pdf}).status, 0);
  }
}

TEST(DamagedDatabase, AWholeDatabaseIsWholeToEveryCommand) {
  TempDataFolder folder;
  // The empty count keeps the one that programDatabase wrote, so this differs from the damaged
  // cases in its count alone.
  const DatabaseFiles files = piecesWithCount(3, "");
  writeDatabase(folder, "A:COINS", files);
  const std::string pdf = (folder.path() / "report.pdf").string();
  // find gives 0 only when something matches, so "piece" has to match PIECE 1 to PIECE 3 whatever
  // the case. The removal stays a dry run because the files are compared at the end.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"check", "A:COINS"},
                                               {"export", "A:COINS"},
                                               {"stats", "A:COINS"},
                                               {"report", "A:COINS", "-o", pdf},
                                               {"labels", "A:COINS", "-o", pdf},
                                               {"find", "A:COINS", "piece"},
                                               {"remove", "--dry-run", "A:COINS", "1"},
                                               {"check", "--repair", "A:COINS"}}) {
    SCOPED_TRACE(args.front());
    const Outcome result = runCommand(folder, args);
    EXPECT_EQ(result.status, 0) << result.err;
    // Nothing may be written to standard error, not even a warning beside a good status.
    EXPECT_EQ(result.err, "");
  }
  // The list ends with a repair, so this also shows that repairing a whole database leaves its
  // bytes as they were.
  expectUnchanged(folder, files);
}

}  // namespace
}  // namespace vitrine::testing
