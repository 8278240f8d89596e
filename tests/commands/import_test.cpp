// The import: the exact round trip with export, a spreadsheet's own CSV, the rows it
// refuses with the files left as they were, the 999 limit and a database in use.
#include <gtest/gtest.h>

#include <random>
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

// Wraps runCommand so that a command which reads no input can leave the last argument out; it then
// gets an empty string as its input.
Outcome run(const TempDataFolder& folder, const std::vector<std::string>& args,
            const std::string& input = "") {
  return runCommand(folder, args, input);
}

// Feeds the CSV text through the command's input: the file argument is "-", which import reads as
// standard input, so no CSV file has to be made in the folder. The options go before the two
// names. Tests that need a real path as the file argument call run directly instead.
Outcome import(const TempDataFolder& folder, const std::string& database, const std::string& csv,
               std::vector<std::string> options = {}) {
  std::vector<std::string> args{"import"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(database);
  args.push_back("-");
  return run(folder, args, csv);
}

// Reads the three files of a database as raw bytes, in the order of the members of DatabaseFiles:
// pieces, codes, index. The folder is read anew at the call, so a result taken before an import
// stays as a snapshot to compare with.
DatabaseFiles filesOf(const TempDataFolder& folder, const std::string& base) {
  const auto read = [&](const std::string& ext) {
    // A missing file reads as "(none)" rather than as empty text, so a comparison can tell a file
    // that was not made from one that was made with nothing in it.
    return folder.exists(base + ext) ? folder.read(base + ext) : std::string("(none)");
  };
  return {read(".DAT"), read(".INF"), read(".KEY")};
}

// Uses EXPECT and not ASSERT, so one failure shows all three comparisons and tells whether the
// pieces, the codes or the index went wrong.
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

// Compares two ways: the export of the copy must equal the first export as text, and the copy's
// three files must equal the original's byte for byte. The second catches what a CSV would not
// show, such as padding or the order of the index.
TEST(Import, TheRoundTripWithExportIsExact) {
  TempDataFolder folder;
  const DatabaseFiles original = programDatabase(Collection);
  writeDatabase(folder, "A:COINS", original);
  const Outcome exported = run(folder, {"export", "A:COINS"});
  ASSERT_EQ(exported.status, 0);

  const Outcome imported = import(folder, "B:COPY", exported.out);
  ASSERT_EQ(imported.status, 0) << imported.err;
  // SHIP is used by pieces 1 and 4 but is named once, and the codes come in the order in which the
  // rows first use them.
  EXPECT_EQ(imported.out, "B:COPY: added 4 pieces, records 1 to 4; new codes: SHIP, TOY.\n");
  EXPECT_EQ(run(folder, {"export", "B:COPY"}).out, exported.out);
  // The files are those that adding the pieces on the form and sorting would leave.
  expectSameFiles(filesOf(folder, "B:COPY"), original);
  EXPECT_EQ(run(folder, {"check", "B:COPY"}).status, 0);
}

/// A database of `count` pieces of any PC bytes, as the form can hold them and more:
/// small letters, control codes, amounts that are no numbers, at most 40 codes.
std::vector<std::vector<std::string>> generatedPieces(unsigned seed, int count) {
  // The standard fixes the sequence of mt19937 for a seed, so a failing seed gives the same pieces
  // on another machine. That is also why pick takes a remainder: the results of the library's
  // distributions may differ between implementations.
  std::mt19937 random(seed);
  // Gives a number from 0 to below - 1, so below must be greater than 0. The slight unevenness of
  // a remainder does not matter for test data.
  const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  // Amounts that are easy to get wrong: a blank, a leading blank, a minus zero, a hexadecimal
  // number, formulas, a currency sign and exponents. The list has 13 entries, and the pick(13)
  // that draws from it must follow when one is added or taken out.
  const std::vector<std::string> amounts{"ABC",  "1,250.00", "125.50", "",      " 7",       "-0",  "1E38",
                                         "&H1F", "0.001",    "$5",     "'=1+2", "=SUM(A1)", "1e39"};
  std::vector<std::vector<std::string>> pieces;
  for (int n = 0; n < count; ++n) {
    std::vector<std::string> fields;
    for (std::size_t f = 0; f < FieldWidths.size(); ++f) {
      std::string text;
      // The + 1 lets the length reach the full width, so both empty fields and fields filled to
      // the last character come up.
      const int length = pick(FieldWidths[f] + 1);
      // Draws bytes from 1 to 255, which leaves out the NUL byte but takes in line ends, quotes
      // and commas, the bytes that a CSV writer has to quote.
      for (int i = 0; i < length; ++i) text += static_cast<char>(1 + pick(255));
      // Field 3 is the Code. Random text here would soon overfill the code table, so the code is
      // blank in about a third of the pieces and otherwise one of C0 to C39, which is 40 different
      // codes, as many as the table holds.
      if (f == 3) text = pick(3) == 0 ? "" : "C" + std::to_string(pick(40));
      // For the two amounts, about half the texts come from the list; the others keep the random
      // bytes drawn above and so are mostly no numbers at all.
      if ((f == 5 || f == 6) && pick(2) == 0) text = amounts[static_cast<std::size_t>(pick(13))];
      fields.push_back(text);
    }
    // About one piece in twenty is wholly blank. A plain import leaves empty rows out, so these
    // check that --exact keeps them and the record numbers do not shift.
    if (pick(20) == 0) fields.assign(FieldWidths.size(), "");
    // About one piece in twenty repeats the piece before it, which a plain import would refuse as
    // a duplicate. The check for an empty list is needed because the first piece has none before
    // it.
    if (pick(20) == 0 && !pieces.empty()) fields = pieces.back();
    pieces.push_back(fields);
  }
  return pieces;
}

/// The first line in which two texts differ, as both have it; empty when they are equal.
std::string firstDifferentLine(const std::string& a, const std::string& b) {
  // Reads both texts line by line in step. The loop runs until both streams have failed, so when
  // one text is longer its further lines are compared with empty strings.
  std::istringstream left(a), right(b);
  for (int line = 1; left || right; ++line) {
    // Both strings must be new in each round: getline leaves its string as it is once the stream
    // has failed, and a line from the round before would then be compared again.
    std::string x, y;
    std::getline(left, x);
    std::getline(right, y);
    if (x != y) return "line " + std::to_string(line) + ":\n" + x + "\n" + y;
  }
  // Reached when no line differs, which does not yet prove the texts equal: "a" and "a\n" give the
  // same lines, since getline drops the line end. The comparison of the whole texts catches that
  // case.
  return a == b ? "" : "the same lines, but not the same bytes";
}

TEST(Import, TheExactRoundTripGivesTheSameExportForAnyDatabase) {
  // Thirty fixed seeds, each with its own folder, so a failure depends on one seed alone and the
  // trace names it.
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    TempDataFolder folder;
    // The number of pieces follows from the seed: seed 1 gives 1 + 7 = 8 pieces, seed 9 gives 1 +
    // 63 % 60 = 4, and seed 17 gives the most, 60. The 1 + keeps the database from being empty.
    writeDatabase(folder, "A:ANY",
                  programDatabase(generatedPieces(seed, 1 + static_cast<int>(seed * 7 % 60))));
    int copy = 0;
    // In record order: pieces of equal names may leave a sort in another order.
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--bom"}}) {
      // Each round imports into a database of its own, COPY1 and then COPY2; a shared one would
      // hold the pieces twice after the second round.
      const std::string target = "B:COPY" + std::to_string(++copy);
      SCOPED_TRACE(target);
      std::vector<std::string> args{"export"};
      args.insert(args.end(), options.begin(), options.end());
      // The database must be the last argument, because the copy is later exported with the same
      // list after args.back() has been replaced.
      args.push_back("A:ANY");
      const Outcome first = run(folder, args);
      ASSERT_EQ(first.status, 0) << first.err;
      // Only --exact is given, also for the export made with --bom, so import has to recognise the
      // byte-order mark by itself.
      const Outcome imported = import(folder, target, first.out, {"--exact"});
      ASSERT_EQ(imported.status, 0) << imported.err;
      args.back() = target;
      // Compares through firstDifferentLine so that a failure prints one pair of lines and not two
      // whole exports of random bytes.
      EXPECT_EQ(firstDifferentLine(run(folder, args).out, first.out), "");
    }
  }
}

TEST(Import, AddsAfterTheLastPieceAndSortsTheIndex) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase({Collection[0], Collection[1]}));
  // The two rows are the third and fourth pieces of Collection as CSV. Its Scale is '=X, so of the
  // two apostrophes in ''=X import must take off one, while '86 keeps the one it has. The literal
  // is split after \x87 because the A that follows would be read as one more hex digit.
  const Outcome result = import(folder, "A:COINS",
                                Header + "=1+2,-DASH,\xc3\x87"
                                         "A VA \xc2\xbd,TOY,''=X,-12,&H10,'86\r\n"
                                         "CAR,,,SHIP,,0.1,1E3,\r\n");
  ASSERT_EQ(result.status, 0) << result.err;
  // SHIP is not among the new codes, although the CAR row uses it, because piece 1 has already put
  // it in the table.
  EXPECT_EQ(result.out,
            "A:COINS: added 2 pieces, records 3 to 4; new codes: TOY.\n"
            "The files as they were are kept in COINS.DAT.bak, COINS.INF.bak and COINS.KEY.bak.\n");
  // The expected files are built from all four pieces at once, so the index must be sorted over
  // old and new pieces together and not merely have the new ones added at its end.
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
  // Compares just the index, which is what these names put to the test. The pieces are added in an
  // order that is not sorted, so an index left in record order would fail.
  EXPECT_EQ(filesOf(folder, "B:COPY").index, programDatabase(pieces).index);
  // A name that sorts after "ZZZZZZ" must still come up in a sorted export, and not be lost behind
  // the end entry.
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
  // The expected pieces show what import does to typed text: small letters become capitals, so the
  // UTF-8 letter \xc3\xbc is stored as the PC byte \x9a, a doubled quote becomes one, and columns
  // the file does not have stay blank.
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
       "line 3, Name: 27 characters, but the field holds 26; --shorten keeps as much as fits."},
      {Header + good + "EURO \xe2\x82\xac,,,,,,,\r\n",
       "line 3, Name: the character \"\xe2\x82\xac\" (U+20AC) is not one a field can hold; write EUR for "
       "\"\xe2\x82\xac\"."},
      {Header + good + "X,,,,,\"12,50\",,\r\n",
       "line 3, Current Value: \"12,50\" holds a comma that groups no thousands; write the amount with a dot "
       "for the decimals, as 12.50, or give --decimal-mark comma to read the comma as the decimal mark."},
      {Header + good + "X,,,,,,5 USD,\r\n",
       "line 3, Initial Cost: \"5 USD\" does not read fully as a number; the screens would count it as 5 "
       "and the documents as 0. Write the number alone, as 12.50."},
      {Header + good + "\"TWO\nLINES\",,,,,,,\r\nY,,,,,,x,\r\n",
       "line 3, Name: a control character (U+000A) that no field can hold.\nvitrine: line 5, Initial Cost: "
       "\"x\" does not read fully as a number; every total would count it as 0. Write "
       "the number alone, as 12.50."},
      {Header + good + "X,,,,,,,,Y\r\n", "line 3: 9 fields, but the header names 8 columns."},
      {Header + good + "X,\"OPEN,,,\r\n", "line 3: a quoted field that is never closed."},
      {Header + good + "X,A\"B,,,\r\n", "line 3: a quote inside a field that does not begin with one."},
      {Header + "BAD \xff,,,,,,,\r\n",
       "line 2 holds bytes that are not UTF-8 (\\xff); if the file comes from an older Windows program, "
       "--encoding cp1252 reads it."},
      {"Name,Price\r\nX,1\r\n", "line 1: the column \"Price\" names no field; --column \"Price=description\" "
                                "reads it as the Description, "
                                "--skip-unknown-columns leaves it out."},
      {"Name,NAME\r\nX,Y\r\n", "line 1: the column \"NAME\" comes twice."},
      {"", "line 1: the file is empty; its first line must name the columns, as export writes them."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    TempDataFolder folder;
    writeDatabase(folder, "A:COINS", programDatabase(Collection));
    const DatabaseFiles before = filesOf(folder, "A:COINS");
    // The dry run comes first and must report the same problems as the real import; just the
    // closing line differs. As neither may write, both can use the same folder.
    for (const bool dryRun : {true, false}) {
      const Outcome result =
          import(folder, "A:COINS", c.csv,
                 dryRun ? std::vector<std::string>{"--dry-run"} : std::vector<std::string>{});
      // Status 1 means that the contents of the CSV were refused. Trouble with the database or
      // with reading the input gives 2, as later tests check.
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "vitrine: " + c.problem + "\nvitrine: nothing " +
                                (dryRun ? "would be imported" : "was imported") + ".\n");
    }
    expectSameFiles(filesOf(folder, "A:COINS"), before);
    // A database that does not exist is not made for a refused file.
    EXPECT_EQ(import(folder, "B:NEW", c.csv).status, 1);
    EXPECT_FALSE(folder.exists("B:NEW.DAT"));
  }
}

/// The pieces of a database as export writes them, without the header line.
std::string exportedRows(const TempDataFolder& folder, const std::string& database) {
  // Cuts at the first CRLF, which ends the header line, and keeps the rest, so the database must
  // exist and export must succeed for there to be a header to cut.
  const std::string csv = run(folder, {"export", database}).out;
  return csv.substr(csv.find("\r\n") + 2);
}

TEST(Import, WhatSpreadsheetsWrite) {
  // Each file as Calc, Excel or a collector's own sheet writes it, and the pieces it
  // gives (as export writes them) or the message that refuses it.
  const std::string utf16 = std::string("\xFF\xFE") + [] {
    // Builds UTF-16 with the low byte first, as the mark \xFF\xFE announces: each character is its
    // own byte and then a zero byte. This works because the text has no character above U+00FF;
    // \xFC becomes the unit U+00FC.
    std::string units;
    for (const char c : std::string("Name;Maker\r\nZ\xFCRICH;Br\xFC\r\n")) {
      units += c;
      units += '\0';
    }
    return units;
  }();
  // The table keeps one case a line.
  // clang-format off
  const struct {
    // The text converts from a C string where it is a plain literal and so ends at the first NUL:
    // the workbook case gives import five bytes, from PK to \x14. The UTF-16 case is built as a
    // std::string and keeps its zero bytes.
    std::string csv;
    std::vector<std::string> options;
    // Also decides which checks a case gets: empty text means that import must refuse the file, so
    // a case that succeeds has to list its rows here.
    std::string pieces;   // when imported
    // Given without its prefix, "A:SHEET: " for a summary or "vitrine: " for a problem. In the
    // money case the count of 4 is $1,250.00, £12.50, 12,500 and 3 €.
    std::string message;  // the summary, or the first problem
  } cases[] = {
      {"Name;Current Value;Initial cost\r\nBOAT;12.50;3\r\n", {}, "BOAT,,,,,12.50,3,\r\n",
       "added 1 piece, record 1."},
      {"name\tvalue\tbought\nBOAT\t1\t07/86\n", {}, "BOAT,,,,,1,,07/86\r\n", "added 1 piece, record 1."},
      {"sep=;\r\nName;Description\r\nA,B;C\r\n", {}, "\"A,B\",C,,,,,,\r\n", "added 1 piece, record 1."},
      {"NAME,MANUFACTURER,Code,Scale,Current value,Initial Cost,Purchased,,\r\nX,Y,C,1:43,1,2,01/99,,\r\n",
       {}, "X,,Y,C,1:43,1,2,01/99\r\n", "added 1 piece, record 1; new codes: C."},
      {"Name,Maker\r\nZ\xFCrich,Caf\xE9\r\n", {"--encoding", "cp1252"}, "Z\xC3\x9CRICH,,CAF\xC3\x89,,,,,\r\n",
       "added 1 piece, record 1."},
      {"Name\r\n\x81\r\n", {"--encoding", "cp437"}, "\xC3\x9C,,,,,,,\r\n", "added 1 piece, record 1."},
      {utf16, {}, "Z\xC3\x9CRICH,,BR\xC3\x9C,,,,,\r\n", "added 1 piece, record 1."},
      {"Name,Value,Cost\r\nA,\"$1,250.00\",\u00a312.50\r\nB,\"12,500\",3 \xE2\x82\xAC\r\n", {},
       "A,,,,,1250.00,12.50,\r\nB,,,,,12500,3,\r\n",
       "added 2 pieces, records 1 to 2; 4 amounts read from money texts (the first: line 2, Current Value: "
       "\"$1,250.00\" as 1250.00)."},
      {"Name,Value\r\nA,16777216.00\r\nB,123456789.50\r\n", {}, "",
       "line 3, Current Value: 12 characters, but the field holds 10."},
      {"Name,Value\r\nA,16777216.00\r\n", {}, "A,,,,,16777216,,\r\n", "added 1 piece, record 1."},
      {"Name,Value\r\nA,1\r\n,\r\n,\r\nB,2\r\n", {}, "A,,,,,1,,\r\nB,,,,,2,,\r\n",
       "added 2 pieces, records 1 to 2; 2 empty rows left out (the first: line 3)."},
      {"Name,Price,Remarks\r\nA,1,x\r\n", {"--skip-unknown-columns"}, "A,,,,,,,\r\n",
       "added 1 piece, record 1; columns skipped: \"Price\", \"Remarks\"."},
      {"Name,\x1b[31mRED\r\nA,1\r\n", {}, "",
       "line 1: the column \"\\x1b[31mRED\" names no field; --column \"\\x1b[31mRED=description\" reads it as "
       "the Description, --skip-unknown-columns leaves it out."},
      {"Name,Value\r\nA," + std::string(60, '9') + "\r\n", {}, "",
       "line 2, Current Value: 60 characters, but the field holds 10."},
      {"Name,Value\r\nA,X" + std::string(50, 'Y') + "\r\n", {}, "",
       "line 2, Current Value: 51 characters, but the field holds 10."},
      {"Name,Cost\r\nA,12\x1b[2J\r\n", {}, "",
       "line 2, Initial Cost: a control character (U+001B) that no field can hold."},
      {"Name\r\nA\xC2\x9B" "2J\r\n", {}, "", "line 2, Name: the character \"\\xc2\\x9b\" (U+009B) is not one a field can hold."},
      {"Name,Cost\r\nA,1X\r\n", {}, "",
       "line 2, Initial Cost: \"1X\" does not read fully as a number; the screens would count it as 1 and "
       "the documents as 0. Write the number alone, as 12.50."},
      {"PK\x03\x04\x14\0\0\0", {}, "",
       "the file is an xlsx or ods workbook, not CSV text; save it as CSV (comma-separated values) and import "
       "that."},
      {"[\n  {\"name\": \"A\"}\n]\n", {}, "",
       "the file is JSON, not CSV text; save it as CSV (comma-separated values) and import that."},
      {"Name,Value\r\nA,1\r\nA,1\r\n", {}, "",
       "line 3: the same eight fields as line 2, which would be piece 1; --allow-duplicates adds it all the "
       "same."},
      {"Name,Value\r\nA,1\r\nA,1\r\n", {"--allow-duplicates"}, "A,,,,,1,,\r\nA,,,,,1,,\r\n",
       "added 2 pieces, records 1 to 2."},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.csv);
    TempDataFolder folder;
    const Outcome result = import(folder, "A:SHEET", c.csv, c.options);
    if (c.pieces.empty()) {
      EXPECT_EQ(result.status, 1);
      // Compares the first line of the errors alone, so a case need not repeat the closing line or
      // further problems.
      EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "vitrine: " + c.message);
      EXPECT_FALSE(folder.exists("A:SHEET.DAT"));
    } else {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.out, "A:SHEET: " + c.message + "\n");
      EXPECT_EQ(exportedRows(folder, "A:SHEET"), c.pieces);
    }
  }
}

TEST(Import, ARowThatRepeatsAStoredPieceNamesIt) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(Collection));
  const Outcome again = import(folder, "A:COINS", run(folder, {"export", "A:COINS"}).out);
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(
      again.err.substr(0, again.err.find('\n')),
      "vitrine: line 2: the same eight fields as piece 1, stored already; --allow-duplicates adds it all "
      "the same.");
}

TEST(Import, APurchasedThatIsNotMmYyIsTakenWithAWarning) {
  TempDataFolder folder;
  // The field is 5 characters wide, so "78/3" is stored with a blank at its end and its last two
  // characters are "3 ". "SPR78" fills the field and gives "78". The third row is a proper mm/yy
  // and must bring no warning.
  const Outcome result = import(folder, "A:NEW", "Name,Purchased\r\nA,SPR78\r\nB,78/3\r\nC,07/86\r\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      result.err,
      "vitrine: line 2, Purchased (mm/yy): \"SPR78\" is not mm/yy; it is kept as it is, and the year search "
      "reads its last two characters, \"78\".\n"
      "vitrine: line 3, Purchased (mm/yy): \"78/3\" is not mm/yy; it is kept as it is, and the year search "
      "reads its last two characters, \"3 \".\n");
}

TEST(Import, InputIsBoundedAndNamedInWords) {
  TempDataFolder folder;
  const struct {
    // The inputs of 17 MiB lie just above the limit of 16 MiB, once as line ends and once as NUL
    // bytes, so the limit must hold whatever the bytes are.
    std::string input;
    std::string message;
  } cases[] = {
      {std::string(17u << 20, '\n'),
       "standard input holds more than 16 MiB, far more than the 999 pieces a database can count; nothing of "
       "it was imported."},
      {std::string(17u << 20, '\0'),
       "standard input holds more than 16 MiB, far more than the 999 pieces a database can count; nothing of "
       "it was imported."},
      {"Name\r\n" + std::string(4000, 'y') + "\n",
       "line 2, Name: 4000 characters, but the field holds 26; --shorten keeps as much as fits."},
      // What yes writes: reading stops after a thousand rows.
      {[] {
         std::string lines;
         // Five million rows of two bytes are 10,000,000 bytes, less than 16 MiB, so the size
         // limit does not apply and the message is about the header "y".
         for (int n = 0; n < 5'000'000; ++n) lines += "y\n";
         return lines;
       }(),
       "line 1: the column \"y\" names no field; --column \"y=name\" reads it as the Name, "
       "--skip-unknown-columns leaves it out."},
  };
  for (const auto& c : cases) {
    const Outcome result = import(folder, "A:X", c.input);
    // A message that begins with "line" is about the contents and gives status 1; input that is
    // too large to take gives 2.
    EXPECT_EQ(result.status, c.message.starts_with("line") ? 1 : 2);
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "vitrine: " + c.message);
  }
  std::string rows = "Name\n";
  for (int n = 0; n < 5000; ++n) rows += "P" + std::to_string(n) + "\n";
  const Outcome many = import(folder, "A:X", rows);
  EXPECT_EQ(many.err,
            "vitrine: from line 1001 on, the rows would be pieces 1000 and beyond, more than the 999 that a "
            "database can count (it holds 0).\nvitrine: nothing was imported.\n");
  const Outcome folderGiven = run(folder, {"import", "A:X", folder.path().string()});
  EXPECT_EQ(folderGiven.err,
            "vitrine: " + folder.path().string() + " is a folder; import takes a CSV file.\n");
}

TEST(Import, EveryBadRowIsReported) {
  TempDataFolder folder;
  const Outcome result = import(folder, "A:NEW", Header + "A,,,,,x,,\r\nB,,,,,,,\r\nC,,,,,,,1234567\r\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vitrine: line 2, Current Value: \"x\" does not read fully as a number; every total "
                        "would count it as 0. "
                        "Write the number alone, as 12.50.\n"
                        "vitrine: line 4, Purchased (mm/yy): 7 characters, but the field holds 5.\n"
                        "vitrine: nothing was imported.\n");
}

// Makes rows for from to to, both included, with a name and a code of their own: 7 gives
// "P7,,,C7,,,,". The three commas put the code in the fourth column of Header.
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
  // This refusal must come first and leave no database behind, so that the next import starts at
  // piece 1. The rows there have no code and so meet the limit on pieces, not the one on codes.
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
      "vitrine: from line 3 on, the rows would be pieces 1000 and beyond, more than the 999 that a database "
      "can count (it holds 998).\n"
      "vitrine: nothing was imported.\n");
  expectSameFiles(filesOf(folder, "A:BIG"), before);
  // One row alone fills the last place, record 999, which shows that the limit itself is allowed.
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
  // SHIP is stored with piece 1, so TOY is the one new code, and the records are counted on from
  // that piece.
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
  // A code table without codes is 320 blanks, not an empty file.
  EXPECT_EQ(folder.read("A:EMPTY.INF"), std::string(320, ' '));
  // With no pieces there is nothing to index, so no index file is made.
  EXPECT_FALSE(folder.exists("A:EMPTY.KEY"));
}

TEST(Import, ADatabaseInUseIsRefused) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(Collection));
  const DatabaseFiles before = filesOf(folder, "A:COINS");
  // A second store on the same folder plays the other vitrine that has the database open.
  PosixFileStore program(folder.path());
  std::unique_ptr<DatabaseLock> held;
  ASSERT_EQ(program.lockDatabase("A:COINS.DAT", false, held), 0);
  const Outcome result = import(folder, "A:COINS", Header + "X,,,,,,,\r\n");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "vitrine: A:COINS is in use by another vitrine\n");
  expectSameFiles(filesOf(folder, "A:COINS"), before);
  // Gives up the lock, after which the same import must succeed. It stores the row X that the next
  // import repeats.
  held.reset();
  EXPECT_EQ(import(folder, "A:COINS", Header + "X,,,,,,,\r\n").status, 0);

  // Rows are judged only against the database as read under the lock: a row that the
  // open database already holds is not refused as a duplicate while it is in use.
  ASSERT_EQ(program.lockDatabase("A:COINS.DAT", false, held), 0);
  // Status 2 and the message about use are what matter here: had the row been compared with the
  // stored pieces, it would be refused as a duplicate with status 1.
  const Outcome again = import(folder, "A:COINS", Header + "X,,,,,,,\r\n");
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.err, "vitrine: A:COINS is in use by another vitrine\n");
}

TEST(Import, ADamagedDatabaseOrAnUnreadableFileIsRefused) {
  TempDataFolder folder;
  DatabaseFiles damaged = programDatabase(Collection);
  // One record of 128 blanks too many: the count still says 4 pieces, which need 4 * 128 = 512
  // bytes, but the file now has 640.
  damaged.pieces += std::string(128, ' ');
  writeDatabase(folder, "A:COINS", damaged);
  const Outcome result = import(folder, "A:COINS", Header + "X,,,,,,,\r\n");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "vitrine: A:COINS.DAT is 640 bytes long, but a count of 4 needs 512.\n"
            "vitrine: nothing was imported; vitrine check --repair A:COINS mends the database.\n");
  // Import points to the repair but must not do any of it, so the damaged bytes stay as they are.
  EXPECT_EQ(folder.read("A:COINS.DAT"), damaged.pieces);
  const Outcome dry = import(folder, "A:COINS", Header + "X,,,,,,,\r\n", {"--dry-run"});
  EXPECT_EQ(dry.status, 2);
  EXPECT_NE(dry.err.find("vitrine: nothing would be imported; vitrine check --repair"), std::string::npos)
      << dry.err;

  // Calls run directly because the file argument must be a path; the import helper passes "-".
  const Outcome missing = run(folder, {"import", "B:NEW", (folder.path() / "nosuch.csv").string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "vitrine: cannot read " + (folder.path() / "nosuch.csv").string() + ".\n");
}

}  // namespace
}  // namespace vitrine
