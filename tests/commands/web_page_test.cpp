// export --format html: the page of a small fixture byte for byte, its options, a damaged
// database and a search that picks nothing, and the date of SOURCE_DATE_EPOCH.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.hpp"
#include "commands/commands.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

using testing::Outcome;
using testing::pieceBytes;
using testing::programDatabase;
using testing::runCommand;
using testing::TempDataFolder;
using testing::writeDatabase;

/// Sets an environment variable for the life of the object, as it was before after it.
class ScopedVariable {
 public:
  // A null value removes the variable for the object's life. The old value is copied into a string
  // before the change, because setenv may invalidate the pointer that getenv returned.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) before_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Runs on any way out of the scope, including the early return of a failed ASSERT, so a changed
  // date cannot leak into a later test. A variable that was unset is removed again, not left
  // blank.
  ~ScopedVariable() {
    if (before_)
      setenv(name_, before_->c_str(), 1);
    else
      unsetenv(name_);
  }
  // A copy would restore the variable a second time, perhaps after another object had changed it.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Kept as a pointer, not copied, so the name must outlive the object; string literals do.
  const char* name_;
  // Empty means the variable was not set, which differs from set to an empty string.
  std::optional<std::string> before_;
};

// The characters that HTML reads as markup, PC letters (Ü, £, é), a blank value and a
// cost that reads as no number; three decimals in a value.
const std::vector<std::vector<std::string>> ThreePieces{
    {"FISH & CHIPS <BIG>", "SAID \"HI\" 'THERE'", "M\x9aLLER", "BOAT", "1:72", "125.50",
     "\x9c"
     "99",
     "07/86"},
    {"<IMG SRC=X ONERROR=X()>", "<script>X()</script>", "FORD", "AUTO", "1/43", "", "10", "01/03"},
    {"CAF\x82", "", "FORD", "AUTO", "1/24", "35.005", "20", ""},
};

// Found from this source's own path as the compiler was given it, so the test needs the source
// tree at run time, and a relative path holds only from the same working folder.
const std::filesystem::path Golden =
    std::filesystem::path(__FILE__).parent_path() / "golden" / "three_pieces.html";

// Reads in binary so that line ends are compared as they are. A file that cannot be opened gives
// an empty string, so a missing golden page shows up as a difference and not as an error of its
// own.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WebPage, TheThreePieceFixtureGivesTheGoldenPage) {
  TempDataFolder folder;
  writeDatabase(folder, "A:CARS", programDatabase(ThreePieces));
  // The page states a date, so it must be fixed or the bytes would change from day to day.
  // 1798934400 is 20821 days of 86400 seconds, the start of January 3, 2027 in UTC.
  const ScopedVariable epoch("SOURCE_DATE_EPOCH", "1798934400");
  // The owner's name holds an apostrophe and an ampersand, so the golden page covers the escaping
  // of options as well as of stored fields.
  const Outcome result =
      runCommand(folder, {"export", "--format", "html", "--owner", "Ann O'Hara & Co", "A:CARS"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Nothing is reported although one cost reads as no number: such an amount does not make the
  // export fail.
  EXPECT_EQ(result.err, "");
  // VITRINE_UPDATE_GOLDEN=1 writes the page made as the new golden page, to be read over.
  if (std::getenv("VITRINE_UPDATE_GOLDEN")) std::ofstream(Golden, std::ios::binary) << result.out;
  EXPECT_EQ(result.out, fileText(Golden)) << "the page differs from " << Golden;
}

// Without --title the page is named after the database, in both the title and the heading. A title
// given is escaped like any other text.
TEST(WebPage, StatesTheTitleAndTheDateOfSourceDateEpoch) {
  TempDataFolder folder;
  writeDatabase(folder, "A:CARS", programDatabase(ThreePieces));
  const struct {
    const char* epoch;
    std::vector<std::string> options;
    std::vector<std::string> holds;
  } cases[] = {
      {"0",
       {},
       {"<title>A:CARS</title>", "<h1>A:CARS</h1>", "<time datetime=\"1970-01-01\">January 1, 1970</time>"}},
      {"1798934400", {"--title", "<My> cars"}, {"<title>&lt;My&gt; cars</title>", "January 3, 2027"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.epoch);
    // Lives for one pass of the loop and restores the variable before the next case sets its own.
    const ScopedVariable epoch("SOURCE_DATE_EPOCH", c.epoch);
    std::vector<std::string> args{"export", "--format", "html"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("A:CARS");
    const Outcome result = runCommand(folder, args);
    ASSERT_EQ(result.status, 0) << result.err;
    for (const std::string& text : c.holds) EXPECT_NE(result.out.find(text), std::string::npos) << text;
    // None of the cases gives --owner, so the page must leave the label out altogether and not
    // print it with nothing behind it.
    EXPECT_EQ(result.out.find("Owner:"), std::string::npos);
  }
  // A value that is no number is refused with status 2 and no page, and does not fall back to
  // today's date.
  const ScopedVariable epoch("SOURCE_DATE_EPOCH", "yesterday");
  const Outcome result = runCommand(folder, {"export", "--format", "html", "A:CARS"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(
      result.err,
      "vitrine: SOURCE_DATE_EPOCH is \"yesterday\", not a count of seconds since 1970, so the document's "
      "date is unknown.\n");
}

TEST(WebPage, SortedAndSearchPickThePiecesAsTheOtherDocumentsDo) {
  TempDataFolder folder;
  writeDatabase(folder, "A:CARS", programDatabase(ThreePieces));
  const struct {
    std::vector<std::string> options;
    // An anchor keeps the piece's number in the database, whatever the order or the search: with
    // --sorted the page starts at p2, and with year=86 the only row is p1. Links to a piece
    // therefore hold across differently sorted pages.
    std::vector<std::string> rows;  // the anchors, in order
    // The count is of the pieces picked, not of those in the database, and one piece takes the
    // singular.
    const char* pieces;
  } cases[] = {
      {{}, {"p1", "p2", "p3"}, "3 pieces of A:CARS"},
      {{"--sorted"}, {"p2", "p3", "p1"}, "3 pieces of A:CARS"},
      {{"--search", "maker=FORD"}, {"p2", "p3"}, "2 pieces of A:CARS"},
      {{"--sorted", "--search", "maker=FORD"}, {"p2", "p3"}, "2 pieces of A:CARS"},
      {{"--search", "year=86"}, {"p1"}, "1 piece of A:CARS"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"export", "--format", "html"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("A:CARS");
    SCOPED_TRACE(::testing::PrintToString(args));
    const Outcome result = runCommand(folder, args);
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> rows;
    // Collects the ids in page order. The searched mark is 8 characters long, so an id starts at
    // at + 8 and runs to the next quotation mark. Rows without an id, such as the total, are
    // passed over.
    for (auto at = result.out.find("<tr id=\""); at != std::string::npos;
         at = result.out.find("<tr id=\"", at + 1))
      rows.push_back(result.out.substr(at + 8, result.out.find('"', at + 8) - at - 8));
    EXPECT_EQ(rows, c.rows);
    EXPECT_NE(result.out.find(c.pieces), std::string::npos);
  }
}

TEST(WebPage, ASearchThatPicksNothingWritesNoFile) {
  TempDataFolder folder;
  writeDatabase(folder, "A:CARS", programDatabase(ThreePieces));
  const std::string file = (folder.path() / "cars.html").string();
  // The search tells capitals from small letters, so ford picks nothing although FORD is stored.
  // The second message comes from trying the text in capitals, which would pick pieces 2 and 3.
  const Outcome result =
      runCommand(folder, {"export", "--format", "html", "--search", "maker=ford", "-o", file, "A:CARS"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "vitrine: --search \"maker=ford\" finds no piece of A:CARS, so no document was written.\n"
            "vitrine: the screens store texts in capitals: --search \"maker=FORD\" picks pieces 2 and 3.\n");
  // The refusal must come before the file is opened, or an empty page would be left behind.
  EXPECT_FALSE(std::filesystem::exists(file));
}

// The page is still written in full for the records that exist, but the status is 1 so that a
// script notices the damage.
TEST(WebPage, ADamagedDatabaseGivesThePiecesEveryReaderTakesAndSaysSo) {
  TempDataFolder folder;
  // The count says 5, the file holds 2 records.
  writeDatabase(folder, "A:CARS",
                {pieceBytes({"ONE", "", "", "", "", "10", "5"}, " 5  ") +
                     pieceBytes({"TWO", "", "", "", "", "20", "5"}, " 1  "),
                 "", ""});
  const Outcome result = runCommand(folder, {"export", "--format", "html", "A:CARS"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vitrine: A:CARS.DAT counts 5 pieces but holds 2 records; only those are written.\n");
  // The rows end with the records really there: p2 exists, and no blank row stands for the three
  // missing pieces.
  EXPECT_NE(result.out.find("<tr id=\"p2\">"), std::string::npos);
  EXPECT_EQ(result.out.find("<tr id=\"p3\">"), std::string::npos);
  // The totals cover the two records read: costs 5 + 5 = 10 and values 10 + 20 = 30, with the cost
  // in the first column.
  EXPECT_NE(
      result.out.find("<th scope=\"row\">All pieces</th><td class=\"n\">2</td><td class=\"n\">$10.00</td>"
                      "<td class=\"n\">$30.00</td>"),
      std::string::npos);
}

// An option that does not fit the chosen format is refused, not ignored. The first and third cases
// give no --format, which shows that the page is not the default.
TEST(WebPage, ThePageOptionsAreForThePageOnly) {
  TempDataFolder folder;
  writeDatabase(folder, "A:CARS", programDatabase(ThreePieces));
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"export", "--title", "X", "A:CARS"}, "--title is for the web page (--format html) only."},
      {{"export", "--format", "json", "--owner", "X", "A:CARS"},
       "--owner is for the web page (--format html) only."},
      {{"export", "--search", "maker=FORD", "A:CARS"}, "--search is for the web page (--format html) only."},
      {{"export", "--format", "html", "--search", "colour=RED", "A:CARS"}, "--search takes FIELD=TEXT"},
      {{"export", "--format", "html", "--bom", "A:CARS"}, "--bom is for CSV only."},
      {{"export", "--format", "pdf", "A:CARS"},
       "the export command writes csv, json, xlsx or html, not \"pdf\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const Outcome result = runCommand(folder, c.args);
    // Each case is a mistake in the arguments, so the status is 2 and nothing reaches the output,
    // even though the database itself is good.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
}

// With the date fixed, nothing else in the PDF may vary between runs, such as a random identifier
// or the name of the output file.
TEST(WebPage, TheReportPdfIsMadeAgainByteForByteOnTheDateOfSourceDateEpoch) {
  TempDataFolder folder;
  writeDatabase(folder, "A:CARS", programDatabase(ThreePieces));
  const ScopedVariable epoch("SOURCE_DATE_EPOCH", "1798934400");
  // Two different names, so the second run cannot overwrite the first and make the comparison
  // empty of meaning.
  const std::string first = (folder.path() / "first.pdf").string(),
                    second = (folder.path() / "second.pdf").string();
  // Both runs must succeed before their files are read, since two missing files would both read as
  // empty and compare equal.
  ASSERT_EQ(runCommand(folder, {"report", "-o", first, "A:CARS"}).status, 0);
  ASSERT_EQ(runCommand(folder, {"report", "-o", second, "A:CARS"}).status, 0);
  const std::string pdf = fileText(first);
  EXPECT_EQ(pdf, fileText(second));
  EXPECT_NE(pdf.find("/CreationDate (20270103000000Z)"), std::string::npos)
      << "the creation date is the epoch's day";
}

}  // namespace
}  // namespace vitrine
