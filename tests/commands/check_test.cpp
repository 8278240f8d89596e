// The check of a database: what it reports for each kind of damage, and the one line
// for a database as the program writes it.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.hpp"
#include "commands/commands.hpp"
#include "sort/sort.hpp"
#include "storage/storage.hpp"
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
using testing::zeros;

// Runs the command without options; the result carries its output, its error text and its exit
// status.
Outcome check(const TempDataFolder& folder, const std::string& name) {
  return runCommand(folder, {"check", name});
}

// ANCHOR (record 1), BOAT (2) and CAR (3); the index holds the empty entry, ANCHOR,
// BOAT, CAR and the end entry in records 1 to 5.
DatabaseFiles threePieces() {
  // Two pieces share the code SHIP, so this makes 3 pieces but 2 codes. The piece file is 3 * 128
  // = 384 bytes long, the figure that the length reports below start from.
  return programDatabase({{"ANCHOR", "IRON", "SMITH", "SHIP"},
                          {"BOAT", "WOOD", "", "SHIP", "1:72", "120"},
                          {"CAR", "TIN", "", "TOY", "1:43", "", "15.50", "07/86"}});
}

// Records count from 1 as in the reports, so record k starts at (k - 1) * IndexRecordLength; BOAT,
// record 3, starts after two whole records.
std::string indexRecord(const DatabaseFiles& files, int k) {
  return files.index.substr(static_cast<std::size_t>(k - 1) * IndexRecordLength, IndexRecordLength);
}

// The new record must be exactly IndexRecordLength long, or the records behind it would shift and
// cause faults that the case doesn't mean to test.
void setIndexRecord(DatabaseFiles& files, int k, const std::string& record) {
  files.index.replace(static_cast<std::size_t>(k - 1) * IndexRecordLength, IndexRecordLength, record);
}

// Pushes record k and those behind it back by one. Inserting at 5 in threePieces puts the new
// entry after CAR and moves the end entry to 6, so the new one is still read.
void insertIndexRecord(DatabaseFiles& files, int k, const std::string& record) {
  files.index.insert(static_cast<std::size_t>(k - 1) * IndexRecordLength, record);
}

// The text has to fill all CountWidth characters, blanks included; a shorter one would also
// shorten the piece file and bring a length report with it.
void setCount(DatabaseFiles& files, const std::string& text) {
  files.pieces.replace(CountOffset, CountWidth, text);
}

// Each case starts from a database that is whole and does one kind of damage. The full output is
// compared, so a fault that sets off an unexpected second report fails the test too.
TEST(Check, ReportsEachKindOfDamageOnItsOwnLine) {
  const struct {
    const char* fault;
    std::function<DatabaseFiles()> make;
    std::vector<std::string> lines;
  } cases[] = {
      {"piece file longer than its count",
       [] {
         auto f = threePieces();
         // 384 + 10 = 394 bytes.
         f.pieces += zeros(10);
         return f;
       },
       {"A:COINS.DAT is 394 bytes long, but a count of 3 needs 384."}},
      {"piece file without its last record",
       [] {
         auto f = threePieces();
         // Two of three records stay. The index is judged by the pieces really in the file, not by
         // the count, so CAR in entry 4, which points to piece 3, is reported as well.
         f.pieces.resize(256);
         return f;
       },
       {"A:COINS.DAT is 256 bytes long, but a count of 3 needs 384.",
        "A:COINS.KEY entry 4 points to piece 3, outside pieces 1 to 2."}},
      {"empty piece file",
       [] {
         // The index is empty too, but only the piece file is reported: without its first record
         // there is no count to check the rest against.
         return DatabaseFiles{"", threePieces().codes, ""};
       },
       {"A:COINS.DAT is empty; it lacks even its first record."}},
      {"count without its leading blank",
       [] {
         auto f = threePieces();
         // The value still reads as 3, so the length and the index agree with it and only the form
         // of the text is reported.
         setCount(f, "3   ");
         return f;
       },
       {"A:COINS.DAT holds the piece count as \"3   \", not as the program writes it (\" 3  \")."}},
      {"count of zero bytes",
       [] {
         auto f = programDatabase({});
         // Four zero bytes read as a count of 0, hence the suggested \" 0  \"; bytes that can't be
         // printed appear in the report as \\x00.
         setCount(f, zeros(4));
         return f;
       },
       {"A:COINS.DAT holds the piece count as \"\\x00\\x00\\x00\\x00\", not as the program writes "
        "it (\" 0  \")."}},
      {"count that overflows",
       [] {
         auto f = programDatabase({});
         // An overflowing number gives no count at all, unlike -1 in the next case, which is read
         // and then found too low.
         setCount(f, "9E99");
         return f;
       },
       {"A:COINS.DAT holds the piece count as \"9E99\", which is no count."}},
      {"negative count",
       [] {
         auto f = programDatabase({});
         setCount(f, "-1  ");
         return f;
       },
       {"A:COINS.DAT holds the piece count -1, below 0."}},
      {"count above 999 (whose pieces the index cannot hold either)",
       [] {
         auto f = threePieces();
         // The file is grown to 1000 records so that its length agrees with the count. That leaves
         // the limit of 999 and the 997 pieces without an index entry.
         f.pieces.resize(1000 * PieceRecordLength, ' ');
         setCount(f, "1000");
         return f;
       },
       {"A:COINS.DAT holds the piece count 1000, above 999.",
        "Pieces 4 to 1000 of A:COINS.DAT are not in the name index."}},
      {"code file missing",
       [] {
         auto f = threePieces();
         f.codes.clear();
         return f;
       },
       {"A:COINS.INF is missing."}},
      {"code file with a record too many",
       [] {
         auto f = threePieces();
         // One code record is 8 characters, so 320 becomes 328.
         f.codes += "EXTRA   ";
         return f;
       },
       {"A:COINS.INF is 328 bytes long, not 320."}},
      {"index entry beyond the pieces",
       [] {
         auto f = threePieces();
         // CAT follows CAR in name order, so the entry is wrong only in its piece number.
         insertIndexRecord(f, 5, indexBytes("CAT", " 7"));
         return f;
       },
       {"A:COINS.KEY entry 5 points to piece 7, outside pieces 1 to 3."}},
      {"index entry before the first piece",
       [] {
         auto f = threePieces();
         // AARDVARK comes before ANCHOR for the same reason: the order stays right and only the -2
         // is at fault.
         insertIndexRecord(f, 2, indexBytes("AARDVARK", "-2"));
         return f;
       },
       {"A:COINS.KEY entry 2 points to piece -2, outside pieces 1 to 3."}},
      {"index entry whose number overflows",
       [] {
         auto f = threePieces();
         // Reading stops at this number, so the entry stands behind CAR. Further forward, the
         // pieces after it would be reported as not indexed as well.
         insertIndexRecord(f, 5, indexBytes("CAT", "9E99"));
         return f;
       },
       {"A:COINS.KEY entry 5 has the number \"9E99\", which names no piece; the listings end there."}},
      {"index entry number without its leading blank",
       [] {
         auto f = threePieces();
         // The number is padded to \"3   \", which still leads to piece 3, so the piece isn't
         // reported as lacking an entry.
         setIndexRecord(f, 4, indexBytes("CAR", "3"));
         return f;
       },
       {"A:COINS.KEY entry 4 holds the number as \"3   \", not as the program writes it (\" 3  \")."}},
      {"two index entries for one piece",
       [] {
         auto f = threePieces();
         // Two equal names in a row are not out of order; the only report is for the shared piece.
         insertIndexRecord(f, 5, indexBytes("CAR", " 3"));
         return f;
       },
       {"A:COINS.KEY entries 4 and 5 both point to piece 3."}},
      {"index entries out of name order",
       [] {
         auto f = threePieces();
         // The copy is needed because the next line overwrites record 2 before it is written to
         // record 3.
         const std::string anchor = indexRecord(f, 2);
         setIndexRecord(f, 2, indexRecord(f, 3));
         setIndexRecord(f, 3, anchor);
         return f;
       },
       {"A:COINS.KEY entry 3 (\"ANCHOR\") is out of name order after \"BOAT\"."}},
      {"index without its end entry",
       [] {
         auto f = threePieces();
         // Entries 1 to 4 remain, so the end is noticed at entry 5, where the end entry should be.
         f.index.resize(4 * IndexRecordLength);
         return f;
       },
       {"A:COINS.KEY ends at entry 5 without its end entry."}},
      {"index ended by an empty entry",
       [] {
         auto f = threePieces();
         // An empty entry is right only as the first record; here it ends the list but doesn't
         // count as the end entry.
         setIndexRecord(f, 5, indexBytes("", ""));
         return f;
       },
       {"A:COINS.KEY ends at entry 5 without its end entry."}},
      {"fresh end marker after entries",
       [] {
         auto f = threePieces();
         // This marker is accepted after the empty entry of a new database, as a case of the next
         // test shows, but not behind real names.
         setIndexRecord(f, 5, zeros(IndexNameWidth) + "*   ");
         return f;
       },
       {"A:COINS.KEY ends at entry 5 without its end entry."}},
      {"piece the index misses",
       [] {
         auto f = threePieces();
         // Offset 2 * IndexRecordLength is record 3. A single piece gets the singular wording, a
         // run of pieces the form \"Pieces 2 to 3\".
         f.index.erase(2 * IndexRecordLength, IndexRecordLength);  // BOAT
         return f;
       },
       {"Piece 2 of A:COINS.DAT is not in the name index."}},
      {"pieces behind the end entry",
       [] {
         auto f = threePieces();
         // The end entry overwrites BOAT and hides CAR behind it, although CAR's record is still
         // in the file.
         setIndexRecord(f, 3, indexBytes("ZZZZZZ", "****"));
         return f;
       },
       {"Pieces 2 to 3 of A:COINS.DAT are not in the name index."}},
      {"index missing",
       [] {
         auto f = threePieces();
         f.index.clear();
         return f;
       },
       {"A:COINS.KEY is missing, so no piece is in the name index."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    TempDataFolder folder;
    writeDatabase(folder, "A:COINS", c.make());
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\n";
    const Outcome result = check(folder, "A:COINS");
    EXPECT_EQ(result.out, expected);
    // Damage gives status 1, and the reports go to the normal output, not to the error text.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
  }
}

// A database as the program writes it is whole: one line says so with its pieces and
// codes, which --quiet leaves out.
TEST(Check, SaysInOneLineThatADatabaseAsTheProgramWritesItIsWhole) {
  const struct {
    const char* what;
    DatabaseFiles files;
    const char* line;
  } cases[] = {
      {"three pieces, sorted", threePieces(), "B:COINS is whole: 3 pieces, 2 codes, the index in name order"},
      {"one piece, sorted", programDatabase({{"X", "", "", "TOY"}}),
       "B:COINS is whole: 1 piece, 1 code, the index in name order"},
      {"new, never listed", programDatabase({}),
       "B:COINS is whole: 0 pieces, 0 codes, the index in name order"},
      {"new, listed once",
       {programDatabase({}).pieces, programDatabase({}).codes,
        zeros(IndexRecordLength) + zeros(IndexNameWidth) + "*   "},
       "B:COINS is whole: 0 pieces, 0 codes, the index in name order"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataFolder folder;
    writeDatabase(folder, "B:COINS", c.files);
    const Outcome result = check(folder, "B:COINS");
    EXPECT_EQ(result.out, std::string(c.line) + "\n");
    EXPECT_EQ(result.status, 0);
    // With --quiet a whole database prints nothing, so the status alone carries the result.
    const Outcome quiet = runCommand(folder, {"check", "--quiet", "B:COINS"});
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.status, 0);
  }
}

TEST(Check, FindsNothingInADatabaseThatTheProgramWrote) {
  // Start-up, three pieces added as the add function writes them (the code table saved
  // after each), then the sort; the same names as threePieces, in another order.
  testing::Rig rig;
  // An error raised on the console stops the test at once, instead of leaving a half-made database
  // to be checked.
  rig.errors.throwOnRaise = true;
  Program& p = rig.program;
  p.db.driveSpec = "A:";
  p.db.databaseName = "COINS";
  p.db.pieceFilePath = "A:COINS.DAT";
  p.db.codeFilePath = "A:COINS.INF";
  p.db.indexFilePath = "A:COINS.KEY";
  // No files exist yet, so opening creates them; the code table has to be loaded before a code can
  // be accepted.
  openPieceFile(p);
  openCodeFile(p);
  loadCodeTable(p);
  closeAllFiles(p);
  const std::vector<std::array<std::string, FieldCount>> pieces{
      {"BOAT", "WOOD", "", "SHIP", "1:72", "120", "", ""},
      {"ANCHOR", "IRON", "SMITH", "SHIP", "", "", "", ""},
      {"CAR", "TIN", "", "TOY", "1:43", "", "15.50", "07/86"}};
  for (const auto& piece : pieces) {
    p.db.workingPiece = piece;
    // Field numbers count from 1, hence the - 1. The second SHIP must not add a code, since the
    // check expects 2 codes for 3 pieces.
    ASSERT_TRUE(acceptCode(p, piece[field::Code - 1]));
    openPieceFile(p);
    storeWorkingPiece(p);
    // The number is taken from the count in each round, so the pieces land in records 1, 2 and 3
    // only because the count has gone up after each write.
    writePiece(p, p.db.pieceCount + 1);
    closeAllFiles(p);
    openCodeFile(p);
    saveCodeTable(p);
    closeAllFiles(p);
  }
  // The pieces went in as BOAT, ANCHOR, CAR; only the sort gives the index its name order.
  sortMainFiles(p);

  const Outcome result = check(rig.folder, "A:COINS");
  EXPECT_EQ(result.out, "A:COINS is whole: 3 pieces, 2 codes, the index in name order\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  // The same files with one fault are caught.
  rig.folder.write("A:COINS.INF", rig.folder.read("A:COINS.INF").substr(8));
  EXPECT_EQ(check(rig.folder, "A:COINS").out, "A:COINS.INF is 312 bytes long, not 320.\n");
}

TEST(Check, PiecesTheOldSortLeftOutAreReportedUntilTheSortRuns) {
  TempDataFolder folder;
  // The names are picked for their first characters: in character order the apostrophe comes
  // before the letters and \"[\" after Z.
  DatabaseFiles files = programDatabase({{"ANCHOR"}, {"'57 CHEVY"}, {"[BOX"}, {"BOAT"}});
  // The index as the loading that stopped at "'57 CHEVY" left it.
  files.index = indexBytes("", "") + indexBytes("ANCHOR", " 1") + indexBytes("ZZZZZZ", "****");
  writeDatabase(folder, "A:COINS", files);
  EXPECT_EQ(check(folder, "A:COINS").out, "Pieces 2 to 4 of A:COINS.DAT are not in the name index.\n");

  // The repair rebuilds the index as the sort does.
  EXPECT_EQ(runCommand(folder, {"check", "--repair", "A:COINS"}).status, 0);
  const Outcome after = check(folder, "A:COINS");
  EXPECT_EQ(after.out, "A:COINS is whole: 4 pieces, 0 codes, the index in name order\n");
  EXPECT_EQ(after.status, 0);
  // \"[BOX\" would sort behind \"ZZZZZZ\", yet the end entry still comes last: its place is the
  // end of the list, whatever its name. The numbers 2, 1, 4, 3 show that the pieces keep their
  // records and only the index is rebuilt.
  EXPECT_EQ(folder.read("A:COINS.KEY"), indexBytes("", "") + indexBytes("'57 CHEVY", " 2") +
                                            indexBytes("ANCHOR", " 1") + indexBytes("BOAT", " 4") +
                                            indexBytes("[BOX", " 3") + indexBytes("ZZZZZZ", "****"));
}

}  // namespace
}  // namespace vitrine

namespace vitrine {
namespace {

TEST(Check, AnAmountBeyondSinglePrecisionIsANoteThatTheRepairLeaves) {
  TempDataFolder folder;
  // 1E39 lies just past the range of single precision, which ends near 3.4E38; the second amount
  // is negative and written with a D exponent, so sign and notation make no difference.
  const DatabaseFiles files = programDatabase({{"BIG", "", "", "", "", "1E39", "-1D99", ""}, {"CAR"}});
  writeDatabase(folder, "A:BIG", files);
  const std::string note =
      "Note: A:BIG.DAT piece 1, Current Value: \"1E39\" is beyond the largest amount the program can count; "
      "the listings show it with the overflow mark and count it as 0. Nothing to mend.\n"
      "Note: A:BIG.DAT piece 1, Initial Cost: \"-1D99\" is beyond the largest amount the program can count; "
      "the listings show it with the overflow mark and count it as 0. Nothing to mend.\n";
  // The notes come first; --quiet leaves out the line of a whole database, not them.
  const Outcome checked = check(folder, "A:BIG");
  // A note is not damage, so the status stays 0 and the database still counts as whole.
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out, note + "A:BIG is whole: 2 pieces, 0 codes, the index in name order\n");
  EXPECT_EQ(runCommand(folder, {"check", "--quiet", "A:BIG"}).out, note);
  const Outcome repaired = runCommand(folder, {"check", "--repair", "A:BIG"});
  EXPECT_EQ(repaired.status, 0);
  // The repair prints its own line first and the notes after it, the reverse of the plain check.
  EXPECT_EQ(repaired.out, "A:BIG is whole: nothing to mend, nothing changed.\n" + note);
  // The stored amounts must come through the repair byte for byte.
  EXPECT_EQ(folder.read("A:BIG.DAT"), files.pieces);
}

// The pound sign is stored as one byte and reported as UTF-8. Its literal is split in two because
// a hex escape would otherwise take in the 5 that follows. \"1,250.00\" has a note of its own,
// since the screens read it up to the comma as 1 while the documents count 0. \"12,50\" in the
// same piece gets no note.
TEST(Check, AStoredMoneyTextIsANote) {
  TempDataFolder folder;
  // The PC pound sign, code 156.
  writeDatabase(folder, "A:SHOP",
                programDatabase({{"VASE", "", "", "", "", "$39.99", "\x9c"
                                                                  "5"},
                                 {"LINER", "", "", "", "", "1,250.00", "12,50"}}));
  const Outcome checked = check(folder, "A:SHOP");
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out,
            "Note: A:SHOP.DAT piece 1, Current Value: \"$39.99\" is a money text that every total counts as 0; "
            "typed again on the change screen it is stored as 39.99. Nothing to mend.\n"
            "Note: A:SHOP.DAT piece 1, Initial Cost: \"\u00a35\" is a money text that every total counts as 0; "
            "typed again on the change screen it is stored as 5. Nothing to mend.\n"
            "Note: A:SHOP.DAT piece 2, Current Value: \"1,250.00\" is a money text that the screens count as 1 "
            "and the documents as 0; typed again on the change screen it is stored as 1250.00. Nothing to "
            "mend.\n"
            "A:SHOP is whole: 2 pieces, 0 codes, the index in name order\n");
}

}  // namespace
}  // namespace vitrine
