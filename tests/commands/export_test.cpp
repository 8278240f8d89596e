// The CSV export: the exact text for awkward fields, the two orders, and the refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.hpp"
#include "commands/commands.hpp"
#include "documents/export_formats.hpp"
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

// Export writes this row even when no piece follows it. Eight labels mean seven commas in each
// row, so a piece with only a name is written as "BOAT,,,,,,,". The row ends in CR LF, as the
// piece rows do.
const std::string Header =
    "Name,Description,Manufactured by,Code,Scale,Current Value,Initial Cost,Purchased (mm/yy)\r\n";

Outcome run(const TempDataFolder& folder, const std::vector<std::string>& args) {
  return runCommand(folder, args);
}

// Commas, quotes, code-page-437 letters above 127 and trailing blanks.
const std::vector<std::vector<std::string>> AwkwardPieces{
    {"BOAT, LARGE", "THE \"QUEEN\" MODEL", "M\x9aLLER", "SHIP", "1:72", "125.50",
     "\x9c"
     "99",
     "07/86"},
    {"ANCHOR", "  OLD  ", "", "", "", "", "", ""},
};
// The code-page bytes 0x9a and 0x9c must come out as Ü and £ in UTF-8. Only the fields with a
// comma or a quote are wrapped, and the quotes inside are doubled. In the pieces above, the pound
// byte is a literal of its own because a hex escape would otherwise take the digits 99 as part of
// itself.
const std::string AwkwardRow1 =
    "\"BOAT, LARGE\",\"THE \"\"QUEEN\"\" MODEL\",M\u00dcLLER,SHIP,1:72,125.50,\u00a399,07/86\r\n";
// The two blanks before OLD stay and the two after it go. Empty fields are written as nothing
// between the commas, not as a pair of quotes.
const std::string AwkwardRow2 = "ANCHOR,  OLD,,,,,,\r\n";

// BOAT is record 1 and ANCHOR record 2, so record order differs from name order here and a wrong
// order would show.
TEST(Export, GivesTheExactCsvInRecordOrder) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(AwkwardPieces));
  const Outcome result = run(folder, {"export", "A:COINS"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, Header + AwkwardRow1 + AwkwardRow2);
  EXPECT_EQ(result.err, "");
}

// The same two pieces as in record order, with the rows exchanged: ANCHOR comes first in the name
// index although it is record 2.
TEST(Export, SortedFollowsTheNameIndex) {
  TempDataFolder folder;
  writeDatabase(folder, "B:COINS", programDatabase(AwkwardPieces));
  const Outcome result = run(folder, {"export", "--sorted", "B:COINS"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, Header + AwkwardRow2 + AwkwardRow1);
}

TEST(Export, SortedStopsWhereTheListingsStop) {
  // Each index ends its list at record 4; the entry behind it must not be exported.
  const struct {
    const char* what;
    // The bytes of the fourth index entry, the one that has to end the list.
    std::string end;
  } ends[] = {
      {"end entry", indexBytes("ZZZZZZ", "****")},
      {"number beginning with *", indexBytes("MAST", "*9")},
      {"number of value 0", indexBytes("MAST", " 0")},
      {"empty entry", indexBytes("", "")},
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(end.what);
    TempDataFolder folder;
    // The pieces come from the usual builder, and only the index is replaced below, so all three
    // records are sound and the count is right.
    DatabaseFiles files = programDatabase({{"ANCHOR"}, {"BOAT"}, {"CAR"}});
    // BOAT stands before ANCHOR, so the expected rows show that export walks the index as it
    // stands and does not sort the names itself. The first entry is empty too, yet it does not end
    // the list; the same empty entry in fourth place does.
    files.index = indexBytes("", "") + indexBytes("BOAT", " 2") + indexBytes("ANCHOR", " 1") + end.end +
                  indexBytes("CAR", " 3");
    writeDatabase(folder, "A:COINS", files);
    // The option follows the database name here and precedes it in other tests; both orders have
    // to work.
    const Outcome result = run(folder, {"export", "A:COINS", "--sorted"});
    // The piece behind the end is left out, and said to be.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, Header + "BOAT,,,,,,,\r\nANCHOR,,,,,,,\r\n");
    // CAR does have an entry in the index bytes, but it lies behind the end, so piece 3 counts as
    // having none.
    EXPECT_EQ(result.err,
              "vitrine: piece 3 of A:COINS.DAT has no entry in the name index and is not written in name order; "
              "sorting the database (S on the main menu) adds it.\n");
  }
}

TEST(Export, SortedGoesOnPastANameBeginningWithZZZZZZ) {
  TempDataFolder folder;
  DatabaseFiles files = programDatabase({{"ANCHOR"}, {"ZZZZZZTOP"}});
  // The third entry begins with the same six letters as the end entry but carries the number " 2".
  // A walk that compared only those letters would stop there and lose the piece; the list ends at
  // the fourth entry, whose number is "****".
  files.index = indexBytes("", "") + indexBytes("ANCHOR", " 1") + indexBytes("ZZZZZZTOP", " 2") +
                indexBytes("ZZZZZZ", "****");
  writeDatabase(folder, "A:COINS", files);
  const Outcome result = run(folder, {"export", "A:COINS", "--sorted"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, Header + "ANCHOR,,,,,,,\r\nZZZZZZTOP,,,,,,,\r\n");
}

// Record order is no fallback: without an index, --sorted writes no piece at all, and status 1
// with the message tells this apart from an empty database.
TEST(Export, SortedWithoutAnIndexGivesOnlyTheHeaderAndSaysWhy) {
  TempDataFolder folder;
  DatabaseFiles files = programDatabase(AwkwardPieces);
  files.index.clear();
  writeDatabase(folder, "A:COINS", files);
  const Outcome result = run(folder, {"export", "--sorted", "A:COINS"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, Header);
  EXPECT_EQ(result.err, "vitrine: A:COINS.KEY does not exist yet, so no piece is in name order.\n");
}

// Having no pieces is no failure, so the status is 0, whereas a missing database gives 2.
TEST(Export, AnEmptyDatabaseGivesOnlyTheHeader) {
  TempDataFolder folder;
  writeDatabase(folder, "C:NEW", programDatabase({}));
  const Outcome result = run(folder, {"export", "C:NEW"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, Header);
}

TEST(Export, DropsTrailingZeroBytesAndShowsInnerOnes) {
  // A record as a new file holds it, with a hand-set count of 1: every field is zero bytes.
  // A second record has zero bytes after a value and one inside it.
  TempDataFolder folder;
  // Built as an ordinary record first; the two replacements below put in as many bytes as they
  // take out, so the record keeps its length and the later fields their places.
  std::string second = pieceBytes({"AB"}, " 1  ");
  // The name fills the first 26 bytes. Its two letters stay and the other 24 bytes become zero,
  // which must be dropped as trailing blanks are.
  second.replace(2, 24, zeros(24));
  // The description starts at byte 26. The length 3 has to be given, because a string made from
  // the bare literal would end at the zero byte. That inner zero is expected as a blank: "C D".
  second.replace(26, 3, std::string("C\0D", 3));
  // The first record is put together by hand: 117 zero bytes, the four-character counter and 7
  // more zero bytes make 128, the length of one record. The counter of 2 takes in both records.
  writeDatabase(folder, "A:RAW", {zeros(117) + " 2  " + zeros(7) + second, "", ""});
  const Outcome result = run(folder, {"export", "A:RAW"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, Header + ",,,,,,,\r\n" + "AB,C D,,,,,,\r\n");
}

TEST(Export, ReadsTheCountAsTheProgramDoes) {
  // The count is the number at the start of the counter text. Over two records, a count
  // of 1 or 0 leaves a record out and 3 names one that is not there: both are reported,
  // and so is a count that is not in the program's form, as the check reports it.
  const struct {
    // The four counter characters of the first record. " 1.6" gives two rows and " 1.4" one, so a
    // fraction is rounded to the nearest whole number; "X1  " starts with no number and "-3  " is
    // below zero, so both give no row.
    const char* counter;
    int rows;
    // Only " 2  " gives 0. "2   " names the right count and both rows are written, but its form
    // alone makes the status 1.
    int status;
  } cases[] = {{" 2  ", 2, 0}, {"2   ", 2, 1}, {" 1.6", 2, 1}, {" 1.4", 1, 1},
               {"X1  ", 0, 1}, {"-3  ", 0, 1}, {" 3  ", 2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter);
    TempDataFolder folder;
    // Only the first record's counter changes from case to case. The second record holds " 1  "
    // throughout, and the number of rows does not follow it.
    writeDatabase(folder, "A:COINS", {pieceBytes({"ONE"}, c.counter) + pieceBytes({"TWO"}, " 1  "), "", ""});
    const Outcome result = run(folder, {"export", "A:COINS"});
    EXPECT_EQ(result.status, c.status);
    // Something must be on standard error exactly when the status is not 0; the text itself is not
    // compared here.
    EXPECT_EQ(result.err.empty(), c.status == 0) << result.err;
    const std::string rows[] = {"ONE,,,,,,,\r\n", "TWO,,,,,,,\r\n"};
    std::string expected = Header;
    // A count of 3 still adds two rows, since only two records are there to write.
    for (int r = 0; r < c.rows; ++r) expected += rows[r];
    EXPECT_EQ(result.out, expected);
  }
}

TEST(Export, ADamagedPieceFileIsReportedAndOnlyItsRecordsWritten) {
  // The count is the counter of the first record, so the cases that need another count build ONE
  // anew and leave TWO and THREE as they are.
  const std::string one = pieceBytes({"ONE"}, " 3  "), two = pieceBytes({"TWO"}, " 1  "),
                    three = pieceBytes({"THREE"}, " 2  ");
  const struct {
    const char* what;
    std::string pieces;
    // Empty in the cases that export in record order; they expect no message about the index,
    // because that order does not need it.
    std::string index;
    std::vector<std::string> args;
    std::string rows;
    // Compared as a whole, so the order of the messages counts as well. In the last case entry 3
    // is SIX, because the empty entry at the front is counted as entry 1; the walk then goes on to
    // TWO, and THREE, which no entry names, is reported after it.
    std::string err;
  } cases[] = {
      {"a count above the records",
       pieceBytes({"ONE"}, " 50 ") + two + three,
       "",
       {"export", "A:COINS"},
       "ONE,,,,,,,\r\nTWO,,,,,,,\r\nTHREE,,,,,,,\r\n",
       "vitrine: A:COINS.DAT counts 50 pieces but holds 3 records; only those are written.\n"},
      {"a count below the records",
       pieceBytes({"ONE"}, " 1  ") + two + three,
       "",
       {"export", "A:COINS"},
       "ONE,,,,,,,\r\n",
       "vitrine: A:COINS.DAT holds 3 records but counts 1 piece; the records beyond the count are not "
       "written.\n"},
      {"a torn last record",
       one + two + three + zeros(10),
       "",
       {"export", "A:COINS"},
       "ONE,,,,,,,\r\nTWO,,,,,,,\r\nTHREE,,,,,,,\r\n",
       "vitrine: A:COINS.DAT ends in 10 bytes that make no whole record; they are not written.\n"},
      {"an index entry beyond the file",
       one + two + three,
       indexBytes("", "") + indexBytes("ONE", " 1") + indexBytes("SIX", " 6") + indexBytes("TWO", " 2") +
           indexBytes("ZZZZZZ", "****"),
       {"export", "--sorted", "A:COINS"},
       "ONE,,,,,,,\r\nTWO,,,,,,,\r\n",
       "vitrine: A:COINS.KEY entry 3 points to piece 6, outside pieces 1 to 3; it is passed over.\n"
       "vitrine: piece 3 of A:COINS.DAT has no entry in the name index and is not written in name order; "
       "sorting the database (S on the main menu) adds it.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataFolder folder;
    writeDatabase(folder, "A:COINS", {c.pieces, "", c.index});
    const Outcome result = run(folder, c.args);
    // Status 1 means that rows were written but something was left out or found wrong; status 2 is
    // kept for runs that export nothing.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, Header + c.rows);
    EXPECT_EQ(result.err, c.err);
  }
}

// Unlike a count of 50 over three records, where the records present are still written, "9E99"
// gives no usable count, so not even the sound record ONE is written. The message quotes the
// counter as stored.
TEST(Export, ACountBeyondAnyNumberIsDamageWithNoPieceWritten) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", {pieceBytes({"ONE"}, "9E99"), "", ""});
  const Outcome result = run(folder, {"export", "A:COINS"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, Header);
  EXPECT_EQ(result.err, "vitrine: A:COINS.DAT holds the piece count as \"9E99\", which is no count.\n");
}

TEST(Export, NeverChangesTheFiles) {
  TempDataFolder folder;
  DatabaseFiles files = programDatabase(AwkwardPieces);
  writeDatabase(folder, "A:COINS", files);
  // The vector type is spelled out in each element because the loop's type can not be deduced from
  // plain nested braces. The check runs without --repair, so it too must leave the files alone.
  for (auto args : {std::vector<std::string>{"export", "A:COINS"},
                    std::vector<std::string>{"export", "--sorted", "A:COINS"},
                    std::vector<std::string>{"check", "A:COINS"}}) {
    // The outcome is ignored on purpose of the comparison below: only the bytes of the three files
    // matter here.
    run(folder, args);
  }
  EXPECT_EQ(folder.read("A:COINS.DAT"), files.pieces);
  EXPECT_EQ(folder.read("A:COINS.INF"), files.codes);
  EXPECT_EQ(folder.read("A:COINS.KEY"), files.index);
}

TEST(Export, AMissingDatabaseIsAnErrorWithNothingOnStandardOutput) {
  TempDataFolder folder;
  for (const char* command : {"export", "check"}) {
    SCOPED_TRACE(command);
    const Outcome result = run(folder, {command, "A:NOSUCH"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // The message names both the database and the path looked for: drive A is the folder A inside
    // the data folder, and the name gets the extension .DAT.
    EXPECT_EQ(result.err, "vitrine: there is no database A:NOSUCH (no file " +
                              (folder.path() / "A" / "NOSUCH.DAT").string() + ").\n");
    // Looking for a database must not create its piece file; otherwise a second run would find
    // one.
    EXPECT_FALSE(folder.exists("A:NOSUCH.DAT"));
  }
}

TEST(Export, RefusesArgumentsThatNameNoDatabase) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(AwkwardPieces));
  const struct {
    std::vector<std::string> args;
    // The sentence without the "vitrine: " before it and the line end after it. For "A:../COINS"
    // the dots are refused before the slash is, so it gets the message about an extension.
    std::string message;
  } cases[] = {
      {{"export"}, "the export command needs a database name, such as A:COINS."},
      {{"export", "COINS"},
       "\"COINS\" is not a database name. Give it as a drive A, B or C, a colon and the name, "
       "such as A:COINS."},
      {{"export", "D:COINS"}, "the drive must be A, B or C, not \"D\"."},
      {{"export", "A:COINS.DAT"}, "give the database name without an extension, such as A:COINS."},
      {{"export", "A:COLLECTION"}, "a database name has at most 8 characters."},
      {{"export", "A:../COINS"}, "give the database name without an extension, such as A:COINS."},
      {{"export", "A:X/COINS"},
       "\"X/COINS\" is no database name: a file name can not hold / \\ : * ? \" < > |."},
      {{"export", "A:COINS", "B:COINS"}, "the export command takes one database name."},
      {{"export", "--all", "A:COINS"}, "the export command has no option --all."},
      {{"check", "--sorted", "A:COINS"}, "the check command has no option --sorted."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome result = run(folder, c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // The sentence, then the command's usage.
    EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), "vitrine: " + c.message + "\n");
    // The usage has to be that of the command given, so the check case must show the usage of
    // check and not of export.
    EXPECT_NE(result.err.find("\nUsage: vitrine " + c.args[0] + " [OPTIONS] DATABASE\n"), std::string::npos)
        << result.err;
  }
}

TEST(Export, AcceptsASmallDriveLetter) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(AwkwardPieces));
  const Outcome result = run(folder, {"export", "a:COINS"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, Header + AwkwardRow1 + AwkwardRow2);
}

TEST(Export, APieceFileThatIsNoRegularFileIsAnErrorAtOnce) {
  // A folder or a FIFO without a writer where the piece file should be: refused, not read
  // or waited on.
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "FIFO" : "folder");
    TempDataFolder folder;
    // Only the parent folder of this path is used: it makes the folder of drive A, without which
    // mkfifo would fail.
    std::filesystem::create_directories(folder.file("A:X").parent_path());
    if (fifo) {
      // An assertion that stops the test, since without the FIFO the runs below would only meet a
      // missing file.
      ASSERT_EQ(::mkfifo(folder.file("A:COINS.DAT").c_str(), 0644), 0);
    } else {
      std::filesystem::create_directories(folder.file("A:COINS.DAT"));
    }
    for (const char* command : {"export", "check"}) {
      // The name is given in small letters while the expected path has capitals, so the name is
      // folded before the file is looked up. Opening a FIFO to read normally blocks until a writer
      // comes, so a plain open would hang this test.
      const Outcome result = run(folder, {command, "A:coins"});
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "vitrine: cannot read " + folder.file("A:COINS.DAT").string() +
                                ": it is a folder, FIFO or device, not a database file.\n");
    }
    // Repair refuses with a message of its own but the same status.
    const Outcome repair = run(folder, {"check", "--repair", "A:COINS"});
    EXPECT_EQ(repair.status, 2);
    EXPECT_EQ(repair.err, "vitrine: A:COINS.DAT is not a regular file, so it is no database.\n");
  }
}

// Only a comma, a quote, a line feed or a carriage return calls for quotes. A leading blank does
// not, and an empty field stays empty.
TEST(Export, CsvFieldsAreQuotedOnlyWhenNeeded) {
  const struct {
    std::string text, csv;
  } cases[] = {
      {"PLAIN", "PLAIN"},
      {"", ""},
      {"A,B", "\"A,B\""},
      {"SAY \"HI\"", "\"SAY \"\"HI\"\"\""},
      {"LINE\nTWO", "\"LINE\nTWO\""},
      {"CR\rHERE", "\"CR\rHERE\""},
      {" LEAD", " LEAD"},
  };
  for (const auto& c : cases) EXPECT_EQ(csvField(c.text), c.csv) << c.text;
}

}  // namespace
}  // namespace vitrine

namespace vitrine {
namespace {

TEST(ExportOutput, AFileOfADatabaseIsNeverWrittenOver) {
  testing::TempDataFolder folder;
  testing::writeDatabase(folder, "A:EO", testing::programDatabase({{"BOAT", "", "", "", "", "", "", ""}}));
  // A second database, because the files of any database are refused as a target, not just those
  // of the one exported.
  testing::writeDatabase(folder, "B:OTHER", testing::programDatabase({}));
  const std::string pieces = folder.read("A:EO.DAT");
  const std::filesystem::path outside = folder.path() / "link.csv";
  // The name link.csv looks harmless; the refusal has to come from what the link points to.
  std::filesystem::create_symlink(folder.file("B:OTHER.KEY"), outside);
  // The targets also cover a name in small letters, a lock file and a .bak copy that do not exist
  // yet, and a path that reaches the piece file by way of "..".
  for (const std::string& target :
       {folder.file("A:EO.DAT").string(), folder.file("A:eo.inf").string(), folder.file("A:EO.LCK").string(),
        folder.file("A:EO.DAT.bak").string(), outside.string(),
        (folder.path() / "B" / ".." / "A" / "EO.DAT").string()}) {
    SCOPED_TRACE(target);
    for (const char* format : {"csv", "json", "xlsx"}) {
      const testing::Outcome refused =
          testing::runCommand(folder, {"export", "--format", format, "-o", target, "A:EO"});
      EXPECT_EQ(refused.status, 2);
      // The target is repeated as it was typed, not as the path it resolves to.
      EXPECT_EQ(refused.err, "vitrine: -o " + target +
                                 " names a file of a database (NAME.DAT, .INF, .KEY, .LCK, .JNL or a .bak copy); "
                                 "nothing was written.\n");
    }
  }
  EXPECT_EQ(folder.read("A:EO.DAT"), pieces);
  // These two targets did not exist before, so a refusal that came only after opening the output
  // would leave them behind.
  EXPECT_FALSE(folder.exists("A:EO.LCK"));
  EXPECT_FALSE(folder.exists("A:EO.DAT.bak"));
}

TEST(ExportOutput, ReplacesTheFileWholeKeepingItsModeAndAnyLinkToIt) {
  testing::TempDataFolder folder;
  testing::writeDatabase(folder, "A:EO", testing::programDatabase({{"BOAT", "", "", "", "", "", "", ""}}));
  const std::filesystem::path real = folder.path() / "real.csv";
  const std::filesystem::path link = folder.path() / "link.csv";
  // Far longer than the export of one piece, so any old bytes left behind the new text would show.
  // The stream is a temporary and is closed at the end of the statement.
  std::ofstream(real) << std::string(52899, 'x');
  std::filesystem::permissions(real,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_symlink(real, link);
  // The output is given through the link, so the new text must land in real.csv while link.csv
  // stays a link.
  const testing::Outcome done = testing::runCommand(folder, {"export", "-o", link.string(), "A:EO"});
  ASSERT_EQ(done.status, 0) << done.err;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  std::ifstream in(real, std::ios::binary);
  // The file must hold the same bytes as the export to standard output; it is opened in binary so
  // that CR LF is compared as written.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            testing::runCommand(folder, {"export", "A:EO"}).out);
  EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::vector<std::string> names;
  // Listing the folder shows that no helper file stays behind. The names are sorted first because
  // a directory is read in no fixed order.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "link.csv", "real.csv"}));
  // A device is written in place.
  EXPECT_EQ(testing::runCommand(folder, {"export", "-o", "/dev/null", "A:EO"}).status, 0);
}

}  // namespace
}  // namespace vitrine
