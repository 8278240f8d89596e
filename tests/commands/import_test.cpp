// The import: the exact round trip with export, a spreadsheet's own CSV, the rows it
// refuses with the files left as they were, the 999 limit and a database in use.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "command_run.hpp"
#include "commands/commands.hpp"
#include "console/ports.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

using testing::Outcome;
using testing::runCommand;

using testing::DatabaseFiles;
using testing::programDatabase;
using testing::TempDataFolder;
using testing::writeDatabase;

Outcome run(const TempDataFolder& folder, const std::vector<std::string>& args,
            const std::string& input = "") {
  return runCommand(folder, args, input);
}

Outcome import(const TempDataFolder& folder, const std::string& database, const std::string& csv,
               std::vector<std::string> options = {}) {
  std::vector<std::string> args{"import"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(database);
  args.push_back("-");
  return run(folder, args, csv);
}

DatabaseFiles filesOf(const TempDataFolder& folder, const std::string& base) {
  const auto read = [&](const std::string& ext) {
    return folder.exists(base + ext) ? folder.read(base + ext) : std::string("(none)");
  };
  return {read(".DAT"), read(".INF"), read(".KEY")};
}

void expectSameFiles(const DatabaseFiles& a, const DatabaseFiles& b) {
  EXPECT_EQ(a.pieces, b.pieces);
  EXPECT_EQ(a.codes, b.codes);
  EXPECT_EQ(a.index, b.index);
}

const std::string Header =
    "Name,Description,Manufactured by,Code,Scale,Current Value,Initial Cost,Purchased (mm/yy)\r\n";

// Commas, quotes, PC letters, formulas, blank fields, leading blanks.
const std::vector<std::vector<std::string>> Collection{
    {"BOAT, LARGE", "THE \"QUEEN\" MODEL", "M\x9aLLER", "SHIP", "1:72", "125.50", "99", "07/86"},
    {"ANCHOR", "  OLD", "", "", "", "", "", ""},
    {"=1+2", "-DASH",
     "\x80"
     "A VA \xab",
     "TOY", "'=X", "-12", "&H10", "'86"},
    {"CAR", "", "", "SHIP", "", "0.1", "1E3", ""},
};

TEST(Import, TheRoundTripWithExportIsExact) {
  TempDataFolder folder;
  const DatabaseFiles original = programDatabase(Collection);
  writeDatabase(folder, "A:COINS", original);
  const Outcome exported = run(folder, {"export", "A:COINS"});
  ASSERT_EQ(exported.status, 0);

  const Outcome imported = import(folder, "B:COPY", exported.out);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "B:COPY: added 4 pieces, records 1 to 4; new codes: SHIP, TOY.\n");
  EXPECT_EQ(run(folder, {"export", "B:COPY"}).out, exported.out);
  // The files are those that adding the pieces on the form and sorting would leave.
  expectSameFiles(filesOf(folder, "B:COPY"), original);
  EXPECT_EQ(run(folder, {"check", "B:COPY"}).status, 0);
}

TEST(Import, AddsAfterTheLastPieceAndSortsTheIndex) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase({Collection[0], Collection[1]}));
  const Outcome result = import(folder, "A:COINS",
                                Header + "=1+2,-DASH,\xc3\x87"
                                         "A VA \xc2\xbd,TOY,''=X,-12,&H10,'86\r\n"
                                         "CAR,,,SHIP,,0.1,1E3,\r\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "A:COINS: added 2 pieces, records 3 to 4; new codes: TOY.\n"
            "The files as they were are kept in COINS.DAT.bak, COINS.INF.bak and COINS.KEY.bak.\n");
  expectSameFiles(filesOf(folder, "A:COINS"), programDatabase(Collection));
  const DatabaseFiles before = programDatabase({Collection[0], Collection[1]});
  EXPECT_EQ(folder.read("A:COINS.DAT.bak"), before.pieces);
  EXPECT_EQ(folder.read("A:COINS.INF.bak"), before.codes);
  EXPECT_EQ(folder.read("A:COINS.KEY.bak"), before.index);
}

TEST(Import, IndexesEveryPieceAsTheSortDoes) {
  // Names that begin below "0" or sort after "ZZZZZZ" are indexed like any other, with
  // the end entry last.
  const std::vector<std::vector<std::string>> pieces{{"'57 CHEVY"},
                                                     {"[ABC"},
                                                     {"ZZZZZZTOP"},
                                                     {" BLANK"},
                                                     {"#1 ENGINE"},
                                                     {"\x8e"
                                                      "GYPTEN"},
                                                     {"ANCHOR"}};
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(pieces));
  const Outcome exported = run(folder, {"export", "A:COINS"});
  ASSERT_EQ(exported.status, 0);

  ASSERT_EQ(import(folder, "B:COPY", exported.out).status, 0);
  EXPECT_EQ(filesOf(folder, "B:COPY").index, programDatabase(pieces).index);
  EXPECT_EQ(run(folder, {"export", "--sorted", "B:COPY"}).out.find("ZZZZZZTOP") != std::string::npos, true);
}

TEST(Import, ReadsASpreadsheetsOwnCsv) {
  // Its own column order and case, LF line ends, a byte-order mark, columns left out,
  // small letters and PC letters as typed.
  TempDataFolder folder;
  const std::string csv = "\xEF\xBB\xBF"
                          "purchased (MM/YY),NAME,current value,code\n"
                          "07/86,boat,125.50,ship\n"
                          "\"\",\"m\xc3\xbcller \"\"x\"\"\",\"\",\n";
  const Outcome result = import(folder, "C:SHEET", csv);
  ASSERT_EQ(result.status, 0) << result.err;
  expectSameFiles(filesOf(folder, "C:SHEET"),
                  programDatabase({{"BOAT", "", "", "SHIP", "", "125.50", "", "07/86"},
                                   {"M\x9aLLER \"X\"", "", "", "", "", "", "", ""}}));
}

TEST(Import, ABadRowNamesItsLineAndChangesNothing) {
  const std::string good = "GOOD,,,SHIP,,1,,\r\n";
  const struct {
    std::string csv;
    std::string problem;
  } cases[] = {
      {Header + good + "ABCDEFGHIJKLMNOPQRSTUVWXYZ0,,,,,,,\r\n",
       "line 3, Name: 27 characters, but the field holds 26."},
      {Header + good + "EURO \xe2\x82\xac,,,,,,,\r\n",
       "line 3, Name: the character \"\xe2\x82\xac\" (U+20AC) is not one a field can hold."},
      {Header + good + "X,,,,,\"1,250.00\",,\r\n",
       "line 3, Current Value: \"1,250.00\" does not read fully as a number; it would count as 1 in every "
       "total."},
      {Header + good + "X,,,,,,$5,\r\n",
       "line 3, Initial Cost: \"$5\" does not read fully as a number; it would count as 0 in every total."},
      {Header + good + "\"TWO\nLINES\",,,,,,,\r\nY,,,,,,x,\r\n",
       "line 3, Name: a control character (U+000A) that no field can hold.\nvitrine: line 5, Initial Cost: "
       "\"x\" does not read fully as a number; it would count as 0 in every total."},
      {Header + good + "X,,,,,,,,\r\n", "line 3: 9 fields, but the header names 8 columns."},
      {Header + good + "X,\"OPEN,,,\r\n", "line 3: a quoted field that is never closed."},
      {Header + good + "X,A\"B,,,\r\n", "line 3: a quote inside a field that does not begin with one."},
      {Header + "BAD \xff,,,,,,,\r\n", "line 2, Name: bytes that are not UTF-8."},
      {"Name,Price\r\nX,1\r\n",
       "line 1: the column \"Price\" is none of Name, Description, Manufactured by, Code, Scale, Current "
       "Value, Initial Cost, Purchased (mm/yy)."},
      {"Name,NAME\r\nX,Y\r\n", "line 1: the column \"NAME\" comes twice."},
      {"", "line 1: the file is empty; its first line must name the columns, as export writes them."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    TempDataFolder folder;
    writeDatabase(folder, "A:COINS", programDatabase(Collection));
    const DatabaseFiles before = filesOf(folder, "A:COINS");
    for (const bool dryRun : {true, false}) {
      const Outcome result =
          import(folder, "A:COINS", c.csv,
                 dryRun ? std::vector<std::string>{"--dry-run"} : std::vector<std::string>{});
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "vitrine: " + c.problem + "\nvitrine: nothing was imported.\n");
    }
    expectSameFiles(filesOf(folder, "A:COINS"), before);
    // A database that does not exist is not made for a refused file.
    EXPECT_EQ(import(folder, "B:NEW", c.csv).status, 1);
    EXPECT_FALSE(folder.exists("B:NEW.DAT"));
  }
}

TEST(Import, EveryBadRowIsReported) {
  TempDataFolder folder;
  const Outcome result = import(folder, "A:NEW", Header + "A,,,,,x,,\r\nB,,,,,,,\r\nC,,,,,,,1234567\r\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(
      result.err,
      "vitrine: line 2, Current Value: \"x\" does not read fully as a number; it would count as 0 in every "
      "total.\n"
      "vitrine: line 4, Purchased (mm/yy): 7 characters, but the field holds 5.\n"
      "vitrine: nothing was imported.\n");
}

std::string codeRows(int from, int to) {
  std::string rows;
  for (int n = from; n <= to; ++n) rows += "P" + std::to_string(n) + ",,,C" + std::to_string(n) + ",,,,\r\n";
  return rows;
}

TEST(Import, ACodeTableOfFortyOtherCodesRefusesANewOne) {
  TempDataFolder folder;
  ASSERT_EQ(import(folder, "A:CODES", Header + codeRows(1, 40)).status, 0);
  const DatabaseFiles before = filesOf(folder, "A:CODES");
  const Outcome refused = import(folder, "A:CODES", Header + "KNOWN,,,C7,,,,\r\nNEW,,,C41,,,,\r\n");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "vitrine: line 3, Code: \"C41\" is a new code, but the code table already holds 40 other codes.\n"
            "vitrine: nothing was imported.\n");
  expectSameFiles(filesOf(folder, "A:CODES"), before);
  EXPECT_EQ(import(folder, "A:CODES", Header + "KNOWN,,,C7,,,,\r\n").status, 0);
}

TEST(Import, NoMoreThan999Pieces) {
  TempDataFolder folder;
  ASSERT_EQ(import(folder, "A:BIG", Header + codeRows(1, 998).substr(0)).status, 1)
      << "998 rows of 998 new codes overfill the code table";
  std::string rows;
  for (int n = 1; n <= 998; ++n) rows += "P" + std::to_string(n) + ",,,,,,,\r\n";
  ASSERT_EQ(import(folder, "A:BIG", Header + rows).status, 0);
  const DatabaseFiles before = filesOf(folder, "A:BIG");
  const Outcome over = import(folder, "A:BIG", Header + "A,,,,,,,\r\nB,,,,,,,\r\nC,,,,,,,\r\n");
  EXPECT_EQ(over.status, 1);
  EXPECT_EQ(
      over.err,
      "vitrine: lines 3 to 4: pieces 1000 to 1001 would be more than the 999 that a database can count.\n"
      "vitrine: nothing was imported.\n");
  expectSameFiles(filesOf(folder, "A:BIG"), before);
  const Outcome last = import(folder, "A:BIG", Header + "LAST,,,,,,,\r\n");
  EXPECT_EQ(last.status, 0) << last.err;
  EXPECT_EQ(last.out, "A:BIG: added 1 piece, record 999.\n"
                      "The files as they were are kept in BIG.DAT.bak, BIG.INF.bak and BIG.KEY.bak.\n");
  EXPECT_EQ(run(folder, {"check", "A:BIG"}).status, 0);
}

TEST(Import, ADryRunTellsWhatItWouldAddAndWritesNothing) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase({Collection[0]}));
  const DatabaseFiles before = filesOf(folder, "A:COINS");
  const Outcome result = import(folder, "A:COINS", Header + "X,,,TOY,,,,\r\nY,,,SHIP,,,,\r\n", {"--dry-run"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "A:COINS: would add 2 pieces, records 2 to 3; new codes: TOY. Nothing was written.\n");
  expectSameFiles(filesOf(folder, "A:COINS"), before);
  EXPECT_EQ(import(folder, "B:NEW", Header, {"--dry-run"}).out, "B:NEW: the file holds no pieces to add.\n");
  EXPECT_FALSE(folder.exists("B:NEW.DAT"));
}

TEST(Import, AFileWithNoRowsMakesTheDatabaseAsTheNamePromptDoes) {
  TempDataFolder folder;
  const Outcome result = import(folder, "A:EMPTY", Header);
  EXPECT_EQ(result.status, 0);
  const DatabaseFiles fresh = programDatabase({});
  EXPECT_EQ(folder.read("A:EMPTY.DAT"), fresh.pieces);
  EXPECT_EQ(folder.read("A:EMPTY.INF"), std::string(320, ' '));
  EXPECT_FALSE(folder.exists("A:EMPTY.KEY"));
}

TEST(Import, ADatabaseInUseIsRefused) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(Collection));
  const DatabaseFiles before = filesOf(folder, "A:COINS");
  PosixFileStore program(folder.path());
  std::unique_ptr<DatabaseLock> held;
  ASSERT_EQ(program.lockDatabase("A:COINS.DAT", false, held), 0);
  const Outcome result = import(folder, "A:COINS", Header + "X,,,,,,,\r\n");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "vitrine: A:COINS is in use by another vitrine\n");
  expectSameFiles(filesOf(folder, "A:COINS"), before);
  held.reset();
  EXPECT_EQ(import(folder, "A:COINS", Header + "X,,,,,,,\r\n").status, 0);
}

TEST(Import, ADamagedDatabaseOrAnUnreadableFileIsRefused) {
  TempDataFolder folder;
  DatabaseFiles damaged = programDatabase(Collection);
  damaged.pieces += std::string(128, ' ');
  writeDatabase(folder, "A:COINS", damaged);
  const Outcome result = import(folder, "A:COINS", Header + "X,,,,,,,\r\n");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "vitrine: A:COINS.DAT is 640 bytes long, but a count of 4 needs 512.\n"
            "vitrine: nothing was imported; vitrine check --repair A:COINS mends the database.\n");
  EXPECT_EQ(folder.read("A:COINS.DAT"), damaged.pieces);

  const Outcome missing = run(folder, {"import", "B:NEW", (folder.path() / "nosuch.csv").string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "vitrine: cannot read " + (folder.path() / "nosuch.csv").string() + ".\n");
}

}  // namespace
}  // namespace vitrine
