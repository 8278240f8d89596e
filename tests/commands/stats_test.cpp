// The collection's figures on a small table worked out by hand, as text and as JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

#include "command_run.hpp"
#include "commands/commands.hpp"
#include "commands/document_commands.hpp"
#include "drawing/drawn_documents.hpp"
#include "host/posix_files.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

using testing::Outcome;
using testing::runCommand;

using testing::programDatabase;
using testing::TempDataFolder;
using testing::writeDatabase;

// Costs 10 + 20 + 0 + 2 = 32, values 15 + 35 + 7 + 0 = 57 ("1,250.00" is no number and counts 0).
const std::vector<std::vector<std::string>> SmallTable{
    {"CAR", "", "FORD", "AUTO", "1/24", "15", "10", "06/85"},
    {"LORRY", "", "FORD", "AUTO", "1/43", "35", "20", "07/86"},
    {"VAN", "", "MATCHBOX", "TRUCK", "1/43", "7", "", "01/85"},
    {"BUS", "", "", "TRUCK", "1/24", "1,250.00", "2", "12/86"},
};

// Calls runStats directly, without the command line, on the fixed database A:COINS, so a test must
// write that database into the folder first. The streams are strings: the input is empty, and what
// the command prints comes back with its status as one Outcome.
Outcome stats(const TempDataFolder& folder, StatsFormat format) {
  PosixFileStore files(folder.path());
  std::istringstream in;
  std::ostringstream out, err;
  const int status =
      runStats({"A:COINS", format}, files, CommandEnvironment{folder.path(), in, out, err, DrawnDocuments{}});
  return {status, out.str(), err.str()};
}

// Pins the whole text, spacing included. The maker, code and scale tables run from the largest
// total value down, while the years run in year order: 1985 with $22.00 stands before 1986 with
// $35.00.
TEST(Stats, TextGivesTheFiguresByHandLargestValueFirst) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(SmallTable));
  const Outcome result = stats(folder, StatsFormat::Text);
  EXPECT_EQ(result.status, 0) << result.err;
  // The percentage is (value - cost) / cost, to one decimal: (57 - 32) / 32 = 78.125 gives 78.1
  // for the whole, and (50 - 30) / 30 gives 66.7 for FORD. MATCHBOX has a blank cost, which counts
  // as 0, so a dash stands where a division by zero would be. BUS has no maker and a value that
  // counts as 0, which makes (none) lose the full 100 percent of its $2.00.
  EXPECT_EQ(
      result.out,
      "Collection A:COINS  Pieces  Total cost  Total value  Appreciation\n"
      "Whole collection         4      $32.00       $57.00        78.1 %\n"
      "\n"
      "Manufactured by     Pieces  Total cost  Total value  Appreciation\n"
      "FORD                     2      $30.00       $50.00        66.7 %\n"
      "MATCHBOX                 1       $0.00        $7.00             -\n"
      "(none)                   1       $2.00        $0.00      -100.0 %\n"
      "\n"
      "Code                Pieces  Total cost  Total value  Appreciation\n"
      "AUTO                     2      $30.00       $50.00        66.7 %\n"
      "TRUCK                    2       $2.00        $7.00       250.0 %\n"
      "\n"
      "Scale               Pieces  Total cost  Total value  Appreciation\n"
      "1/43                     2      $20.00       $42.00       110.0 %\n"
      "1/24                     2      $12.00       $15.00        25.0 %\n"
      "\n"
      "Year purchased      Pieces  Total cost  Total value  Appreciation\n"
      "1985                     2      $10.00       $22.00       120.0 %\n"
      "1986                     2      $22.00       $35.00        59.1 %\n"
      "\n"
      "1 amount does not read fully as a number; the figures count it as 0, as vitrine report does\n"
      "(which marks them); the screen's totals read it up to the first character that cannot belong to a "
      "number.\n");
}

// Reads the same table as the text test, so the two formats can be checked against one set of
// sums. Amounts and percentages must be JSON numbers, without dollar signs, and already rounded as
// the text shows them.
TEST(Stats, JsonGivesTheSameFiguresAsNumbers) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(SmallTable));
  const Outcome result = stats(folder, StatsFormat::Json);
  ASSERT_EQ(result.status, 0) << result.err;
  const auto doc = nlohmann::json::parse(result.out);
  EXPECT_EQ(doc["database"], "A:COINS");
  EXPECT_EQ(doc["collection"], nlohmann::json::parse(R"({"pieces": 4, "total_cost": 32.0, "total_value": 57.0,
                                                         "appreciation_percent": 78.1})"));
  // Groups are arrays, not objects keyed by name, because their order is part of the result. The
  // indexes used below rely on it: FORD, MATCHBOX, then the pieces without a maker.
  const auto makers = doc["by_maker"];
  ASSERT_EQ(makers.size(), 3u);
  EXPECT_EQ(makers[0], nlohmann::json::parse(R"({"maker": "FORD", "pieces": 2, "total_cost": 30.0,
                                                 "total_value": 50.0, "appreciation_percent": 66.7})"));
  // No cost: no percentage, rather than the 0.0 of a division left undone.
  EXPECT_EQ(makers[1]["maker"], "MATCHBOX");
  // The text prints a dash here; JSON gives null, so a reader can tell a piece that cost nothing
  // from one whose value stayed equal to its cost.
  EXPECT_TRUE(makers[1]["appreciation_percent"].is_null());
  // JSON keeps the blank name as it is stored; the word (none) belongs to the text alone.
  EXPECT_EQ(makers[2]["maker"], "");
  EXPECT_EQ(makers[2]["appreciation_percent"], -100.0);
  // Years carry their four digits as a string, not a number, since a group may also be named by
  // something that is no year. Index 1 is the later year: (35 - 22) / 22 = 59.09, shown as 59.1.
  EXPECT_EQ(doc["by_year"][1]["year"], "1986");
  EXPECT_EQ(doc["by_year"][1]["appreciation_percent"], 59.1);
  EXPECT_EQ(doc["by_scale"][0]["scale"], "1/43");
  // TRUCK holds VAN with 7 and BUS, whose "1,250.00" adds 0, so the sum is 7.0.
  EXPECT_EQ(doc["by_code"][1]["total_value"], 7.0);
  // Only "1,250.00" is counted here. The blank cost of VAN also adds 0 but is not reported as an
  // amount that failed to read.
  EXPECT_EQ(doc["amounts_not_read_fully"], 1);
}

// The values 1 to 7 differ in each piece, so an order by value would start with 2000 (value 7) and
// then 9X (value 6). The expected list can therefore come only from ordering by year.
TEST(Stats, YearsHaveFourDigitsInYearOrderWithNoneLast) {
  // yy 00-49 are 20yy, 50-99 19yy; a year that is no two digits comes after the years.
  const std::vector<std::vector<std::string>> pieces{
      {"A", "", "", "", "", "1", "", "01/03"}, {"B", "", "", "", "", "2", "", ""},
      {"C", "", "", "", "", "3", "", "05/99"}, {"D", "", "", "", "", "4", "", "02/49"},
      {"E", "", "", "", "", "5", "", "03/50"}, {"F", "", "", "", "", "6", "", "06/9X"},
      {"G", "", "", "", "", "7", "", "11/00"},
  };
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(pieces));
  const Outcome text = stats(folder, StatsFormat::Text);
  // The year table is the last one in the text, so cutting from its heading leaves its rows and
  // whatever follows them. Were the heading missing, substr would throw and the test would fail
  // there.
  const std::string years = text.out.substr(text.out.find("Year purchased"));
  std::vector<std::string> names;
  std::istringstream lines(years);
  // Reads up to the blank line that closes the table and keeps the first word of each line. The
  // heading line is read too, which is why the expected list begins with "Year".
  for (std::string line; std::getline(lines, line) && !line.empty();)
    names.push_back(line.substr(0, line.find(' ')));
  const std::vector<std::string> expected{"Year", "1950", "1999", "2000", "2003", "2049", "9X", "(none)"};
  EXPECT_EQ(names, expected);
  const auto doc = nlohmann::json::parse(stats(folder, StatsFormat::Json).out);
  // Starts with the heading's word so that the list from JSON can be compared with the same
  // expected names as the text.
  std::vector<std::string> json{"Year"};
  for (const auto& year : doc["by_year"]) json.push_back(year["year"]);
  // Only the last entry is translated from blank to (none). A blank year anywhere else in the
  // array would stay blank and fail the comparison, so this also checks that the group without a
  // year comes last.
  json.back() = json.back().empty() ? "(none)" : json.back();
  EXPECT_EQ(json, expected);
}

// Byte 9A is the PC's Ü and must leave as UTF-8 in both formats.
TEST(Stats, PcLettersComeOutAsUnicodeAndCentsAsTheTypedDecimalRounds) {
  TempDataFolder folder;
  // 0.015 is the decimal typed and rounds to two cents (the screen's single precision
  // would make it one); 2.675 to 2.68.
  writeDatabase(folder, "A:COINS", programDatabase({{"A", "", "M\x9aLLER", "", "", "0.015", "2.675", ""}}));
  // The percentage comes from the amounts as typed, not from the rounded ones: (0.015 - 2.675) /
  // 2.675 is -99.4 percent, whereas 0.02 against 2.68 would give -99.3. The column padding counts
  // Ü as one letter although it takes two bytes in UTF-8.
  const Outcome text = stats(folder, StatsFormat::Text);
  EXPECT_NE(text.out.find("M\u00dcLLER                   1       $2.68        $0.02       -99.4 %\n"),
            std::string::npos)
      << text.out;
  const auto doc = nlohmann::json::parse(stats(folder, StatsFormat::Json).out);
  EXPECT_EQ(doc["by_maker"][0]["maker"], "M\u00dcLLER");
  // 2.675 has no exact binary form and lies slightly below the half cent as a double, so plain
  // rounding of the double could give 2.67. The JSON figures must agree with the cents in the
  // text.
  EXPECT_EQ(doc["by_maker"][0]["total_value"], 0.02);
  EXPECT_EQ(doc["by_maker"][0]["total_cost"], 2.68);
}

// An existing database without pieces is a valid answer with zero totals, while a name without a
// file is an error with status 2.
TEST(Stats, AnEmptyDatabaseHasNoGroupsAndAMissingOneIsRefused) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase({}));
  const auto doc = nlohmann::json::parse(stats(folder, StatsFormat::Json).out);
  EXPECT_EQ(doc["collection"]["pieces"], 0);
  // No pieces means a cost of 0, so the rule for a missing percentage applies to the whole
  // collection as well.
  EXPECT_TRUE(doc["collection"]["appreciation_percent"].is_null());
  EXPECT_TRUE(doc["by_maker"].empty());

  PosixFileStore files(folder.path());
  std::istringstream in;
  std::ostringstream out, err;
  // Calls runStats itself because the stats helper can only ask for A:COINS. The message names the
  // path of the file looked for, and nothing may reach the output.
  EXPECT_EQ(runStats({"B:NONE", StatsFormat::Text}, files,
                     CommandEnvironment{folder.path(), in, out, err, DrawnDocuments{}}),
            2);
  EXPECT_EQ(err.str(),
            "vitrine: there is no database B:NONE (no file " + folder.file("B:NONE.DAT").string() + ").\n");
  EXPECT_EQ(out.str(), "");
}

TEST(Stats, TheCommandLineTakesTheFormatInEitherCase) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(SmallTable));
  // Goes through runCommandLine, unlike the tests above, so the parsing of options and names is
  // covered too. Fresh streams for each call keep one run's output out of the next.
  const auto run = [&](std::vector<std::string> args) {
    std::ostringstream out, err;
    std::istringstream none;
    const int status =
        runCommandLine(args, CommandEnvironment{folder.path(), none, out, err, DrawnDocuments{}, false});
    return Outcome{status, out.str(), err.str()};
  };
  // Checks three things at once: the option may stand before the database name, its value may be
  // in capitals, and a lower-case database name opens A:COINS.
  const Outcome json = run({"stats", "--format", "JSON", "a:coins"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(nlohmann::json::parse(json.out)["collection"]["pieces"], 4);
  // Without --format the text comes out.
  EXPECT_TRUE(run({"stats", "A:COINS"}).out.starts_with("Collection A:COINS"));
  const Outcome wrong = run({"stats", "A:COINS", "--format", "xml"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_TRUE(wrong.err.starts_with("vitrine: --format: xml not in {text,json}.\n")) << wrong.err;
}

}  // namespace
}  // namespace vitrine
