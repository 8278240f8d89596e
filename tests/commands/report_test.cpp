// The PDF report read back as a reader sees it: the text by pdftotext, the pages by
// pdfinfo; and the pieces, amounts and totals that it is drawn from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.hpp"
#include "commands/commands.hpp"
#include "commands/document_commands.hpp"
#include "documents/report_contents.hpp"
#include "drawing/drawn_documents.hpp"
#include "host/posix_files.hpp"
#include "reports/fixture.hpp"
#include "reports/reports.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

using testing::commandOutput;
using testing::programDatabase;
using testing::TempDataFolder;
using testing::writeDatabase;

using Pieces = std::vector<std::vector<std::string>>;

// Binary mode keeps the bytes as they are on disk, so that two reads of a PDF can be compared for
// equality. A file that cannot be opened reads as an empty string.
std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

/// `count` pieces in name order, with makers in turn, PC letters in some of them and
/// amounts in cents that add up exactly.
Pieces collection(int count) {
  // The bytes above 0x7F are letters of the PC character set: 0x9A is a capital U with umlaut,
  // 0x90 a capital E with acute, 0x9C the pound sign. The tests look for their Unicode forms in
  // the PDF, which proves the conversion.
  const std::vector<std::string> makers{"M\x9aLLER", "FORD", "CAF\x90 ROYAL",
                                        "\x9c"
                                        "STERLING",
                                        "MATCHBOX"};
  Pieces pieces;
  for (int n = 1; n <= count; ++n) {
    char name[27];
    // The zero padding makes alphabetical order equal to numeric order up to 9999, so piece n is
    // also row n of the table. The name takes 12 bytes and the terminator, well within the buffer.
    std::snprintf(name, sizeof name, "PIECE %04d \x84", n);
    // The value exceeds the cost by exactly 0.50 for each piece, so the appreciation of a
    // collection is half its count: 60.00 for 120 pieces.
    const std::string value = std::to_string(n) + ".50";
    const std::string cost = std::to_string(n);
    pieces.push_back({name, "DESCRIPTION OF " + std::to_string(n),
                      makers[static_cast<std::size_t>(n) % makers.size()], "CAR", "1:43", value, cost,
                      "06/85"});
  }
  return pieces;
}

// The outcome of one report run. The status starts at -1, which no test takes for success, and the
// file is the path that was asked for, whether or not a document was written there.
struct Document {
  int status = -1;
  std::string err;
  std::filesystem::path file;
};

// Each test gets a fixture of its own and with it an empty data folder. A test either calls make,
// which stores the pieces and runs the report, or writes the database itself; run then repeats the
// report on what is stored.
class Report : public ::testing::Test {
 protected:
  // A second call replaces both A:COINS and report.pdf, so an earlier Document then points at the
  // newer file. Read the text and page count of a document before making the next one.
  Document make(const Pieces& pieces, ReportOptions options) {
    writeDatabase(folder, "A:COINS", programDatabase(pieces));
    return run(std::move(options));
  }
  Document run(ReportOptions options) {
    Document doc;
    doc.file = folder.path() / "report.pdf";
    if (options.database.empty()) options.database = "A:COINS";
    // The output file is set here whatever the caller passed. Tests that need another path, or
    // standard output, call runReport or the command line themselves.
    options.outputFile = doc.file.string();
    // A fixed date keeps the "Prepared December 24, 2026" line independent of the day the tests
    // run.
    options.prepared = {2026, 12, 24};
    PosixFileStore files(folder.path());
    std::istringstream in;
    std::ostringstream out, err;
    doc.status = runReport(options, files, CommandEnvironment{folder.path(), in, out, err, DrawnDocuments{}});
    doc.err = err.str();
    return doc;
  }
  // With -layout the columns of a table row stay on one text line, which the tests that look for
  // neighbouring figures or a line end rely on.
  static std::string text(const Document& doc) {
    return commandOutput("pdftotext -layout '" + doc.file.string() + "' - 2>/dev/null");
  }
  // Gives -1 when pdfinfo prints no page count, as for a missing or unreadable file. The 6 is the
  // length of "Pages:", and stoi skips the blanks that follow it.
  static int pages(const Document& doc) {
    const std::string info = commandOutput("pdfinfo '" + doc.file.string() + "' 2>/dev/null");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
  }
  TempDataFolder folder;
};

TEST_F(Report, HundredAndTwentyPiecesAreAllThereWithTheTotals) {
  const Document doc = make(collection(120), {});
  ASSERT_EQ(doc.status, 0) << doc.err;
  const std::string shown = text(doc);
  for (int n = 1; n <= 120; ++n) {
    // The expected name is in UTF-8, where the last letter takes two bytes, while the stored name
    // has the single PC byte 0x84.
    char name[32];
    std::snprintf(name, sizeof name, "PIECE %04d \u00e4", n);
    EXPECT_NE(shown.find(name), std::string::npos) << name;
  }
  // Values n + 0.50 and costs n for n = 1..120.
  EXPECT_NE(shown.find("$7,320.00"), std::string::npos);  // total value
  // The sum of 1 to 120 is 120 * 121 / 2 = 7260, and the 120 halves add 60 to the value.
  EXPECT_NE(shown.find("$7,260.00"), std::string::npos);  // total cost
  EXPECT_NE(shown.find("$60.00"), std::string::npos);     // appreciation
  // 60 / 7260 is 0.826 %, shown with one decimal.
  EXPECT_NE(shown.find("0.8 %"), std::string::npos);
  EXPECT_NE(shown.find("M\u00dcLLER"), std::string::npos);
  EXPECT_NE(shown.find("CAF\u00c9 ROYAL"), std::string::npos);
  EXPECT_NE(shown.find("\u00a3STERLING"), std::string::npos);
  // The page count printed in the footer is held against the number of pages that pdfinfo counts
  // in the file.
  EXPECT_NE(shown.find("Page 1 of " + std::to_string(pages(doc))), std::string::npos);
  EXPECT_NE(shown.find("Prepared December 24, 2026"), std::string::npos);
  EXPECT_NE(shown.find("Database A:COINS"), std::string::npos);
  // Set in DejaVu Sans, embedded, and in no other font.
  const std::string fonts = commandOutput("pdffonts '" + doc.file.string() + "'");
  // Skips the heading of pdffonts: the text begins after the line end that follows the row of
  // dashes. If there is no output, both searches give npos, npos + 1 wraps to 0 and the empty text
  // leaves count at 0, which the last check reports.
  std::istringstream lines(fonts.substr(fonts.find("\n", fonts.find("---")) + 1));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    // The plus sign ends the tag that PDF puts before the name of a font embedded as a subset.
    EXPECT_NE(line.find("+DejaVuSans"), std::string::npos) << line;
    EXPECT_NE(line.find(" yes "), std::string::npos) << line;  // embedded
  }
  EXPECT_GT(count, 0) << fonts;
}

/// The pages expected: the table's rows at `rowsPerPage` a page (one page when there is
/// none), and the summary on the last of them when a few rows stand there, on a page of
/// its own after a full one. (The summary is some fifteen rows high.)
int expectedInsurancePages(int pieces, Paper paper) {
  // With 25 rows a page, for example: 0 pieces give one page, 25 fill a page and push the summary
  // to a second, and 27 give two pages with 2 rows on the last, where the summary still fits. 10
  // pieces give -1, so callers choose counts that leave at most three rows or a full page at the
  // end.
  const int rows = rowsPerPage(paper);
  // Integer division rounded up: 52 pieces at 25 rows are (52 + 24) / 25 = 3 pages, of which the
  // last holds 52 - 50 = 2 rows. The maximum keeps one page for an empty table.
  const int tablePages = std::max(1, (pieces + rows - 1) / rows);
  const int onLast = pieces - (tablePages - 1) * rows;
  if (onLast <= 3) return tablePages;
  if (onLast == rows) return tablePages + 1;
  return -1;  // either may be right
}

TEST_F(Report, PagesFollowFromTheRowHeight) {
  // A row is two lines of 8 points; a page holds some twenty to thirty of them.
  EXPECT_GE(rowsPerPage(Paper::A4), 20);
  EXPECT_LE(rowsPerPage(Paper::A4), 40);
  EXPECT_LT(rowsPerPage(Paper::Letter), rowsPerPage(Paper::A4));  // Letter is shorter
  const int rows = rowsPerPage(Paper::A4);
  // The counts stand on both sides of each page break: a short single page, an exactly full one,
  // one row over, two full pages, and two rows on a third. Each has a definite answer in
  // expectedInsurancePages.
  for (const int count : {1, 3, rows, rows + 1, 2 * rows, 2 * rows + 2}) {
    SCOPED_TRACE(count);
    const Document doc = make(collection(count), {});
    ASSERT_EQ(doc.status, 0) << doc.err;
    EXPECT_EQ(pages(doc), expectedInsurancePages(count, Paper::A4));
  }
  // However many pieces, the summary ends the report, after the last row.
  const Document all = make(collection(999), {});
  // With -f and no -l, pdftotext reads from the given page to the end, here the last page alone.
  const std::string last =
      commandOutput("pdftotext -f " + std::to_string(pages(all)) + " -layout '" + all.file.string() + "' -");
  EXPECT_NE(last.find("Summary"), std::string::npos);
  EXPECT_NE(last.find("Policy number"), std::string::npos);
  // How many of the 999 rows fall on the last page depends on the row count, so the summary may
  // share that page or need one more. Both results are accepted.
  EXPECT_GE(pages(all), (999 + rows - 1) / rows);
  EXPECT_LE(pages(all), (999 + rows - 1) / rows + 1);
  ReportOptions letter;
  letter.paper = Paper::Letter;
  const int letterRows = rowsPerPage(Paper::Letter);
  // Two rows past a full Letter page must give two pages. The count comes from the Letter row
  // count, as the A4 one would put the break elsewhere.
  const Document doc = make(collection(letterRows + 2), letter);
  EXPECT_EQ(pages(doc), expectedInsurancePages(letterRows + 2, Paper::Letter));
  EXPECT_NE(commandOutput("pdfinfo '" + doc.file.string() + "'").find("612 x 792 pts (letter)"),
            std::string::npos);
}

TEST_F(Report, ARowIsNeverSplitAcrossPages) {
  // One piece more than a page holds puts the last piece alone on page 2. Both lines of the rows
  // beside the break, name and description, are then looked for on the page where the row belongs.
  const int rows = rowsPerPage(Paper::A4);
  const Document doc = make(collection(rows + 1), {});
  const std::string file = "'" + doc.file.string() + "'";
  const std::string first = commandOutput("pdftotext -f 1 -l 1 -layout " + file + " -");
  const std::string second = commandOutput("pdftotext -f 2 -l 2 -layout " + file + " -");
  char last[32], next[32];
  std::snprintf(last, sizeof last, "PIECE %04d", rows);
  std::snprintf(next, sizeof next, "PIECE %04d", rows + 1);
  EXPECT_NE(first.find(last), std::string::npos);
  // The line end in the pattern demands that nothing else is set to the right of the description
  // on its line.
  EXPECT_NE(first.find("DESCRIPTION OF " + std::to_string(rows) + "\n"), std::string::npos) << first;
  EXPECT_EQ(first.find(next), std::string::npos);
  EXPECT_NE(second.find(next), std::string::npos);
  EXPECT_NE(second.find("DESCRIPTION OF " + std::to_string(rows + 1) + "\n"), std::string::npos);
  // Each page of the table repeats the header and the captions.
  EXPECT_NE(second.find("Insurance report"), std::string::npos);
  EXPECT_NE(second.find("Manufactured by"), std::string::npos);
  // The single row left over and the summary share the second page, so the count is 2 and not 3.
  EXPECT_NE(second.find("Page 2 of 2"), std::string::npos);
}

TEST_F(Report, AmountsThatDoNotReadFullyCountZeroAndAreMarked) {
  // One case a row: a comma in the value; a dollar sign in the value and letters in the cost; a
  // blank inside the digits, which still reads as 1250; and an exponent too large to count. The
  // other fields stay blank to keep them out of the notes.
  const Document doc = make({{"ANCHOR", "", "FORD", "", "", "1,250.00", "10", ""},
                             {"BOAT", "", "FORD", "", "", "$5", "N/A", ""},
                             {"CAR", "", "", "", "", "12 50", "", ""},
                             {"DHOW", "", "", "", "", "1E39", "3.5", ""}},
                            {});
  ASSERT_EQ(doc.status, 0) << doc.err;
  const std::string shown = text(doc);
  // 0 + 0 + 1250 + 0 = 1250 in value, 10 + 0 + 0 + 3.5 in cost.
  EXPECT_NE(shown.find("Total current value"), std::string::npos) << shown;
  EXPECT_NE(shown.find("$1,236.50"), std::string::npos) << shown;  // the appreciation: 1,250 - 13.50
  EXPECT_NE(shown.find("$13.50"), std::string::npos);
  // The asterisk marks an amount that was stored but counted as zero, and sends the reader to the
  // notes checked below.
  EXPECT_NE(shown.find("$0.00 *"), std::string::npos);
  EXPECT_NE(shown.find("$1,250.00"), std::string::npos);  // blanks inside are skipped: no mark
  EXPECT_EQ(shown.find("$1,250.00 *"), std::string::npos);
  EXPECT_NE(shown.find("No. 1, Current Value: stored as \u201c1,250.00\u201d, counted as $0.00."),
            std::string::npos);
  EXPECT_NE(shown.find("No. 2, Initial Cost: stored as \u201cN/A\u201d, counted as $0.00."),
            std::string::npos);
  EXPECT_NE(shown.find("No. 2, Current Value: stored as \u201c$5\u201d, counted as $0.00."),
            std::string::npos);
  EXPECT_NE(
      shown.find(
          "No. 4, Current Value: stored as \u201c1E39\u201d, too large for any amount; counted as $0.00."),
      std::string::npos);
  // Piece 3 gets no note: "12 50" reads to its end once the blank is skipped, and its empty cost
  // is not an unreadable one.
  EXPECT_EQ(shown.find("No. 3,"), std::string::npos);
}

/// The height of the box of each word of the document that is `word`, as pdftotext
/// gives it: the size its text is set in.
std::vector<double> wordHeights(const std::filesystem::path& file, const std::string& word) {
  // The pattern includes the end of the opening tag and the closing tag, so only a whole word
  // matches: "$1.00" is not found inside "$1.005". A word that was broken or left out gives an
  // empty list.
  const std::string boxes = commandOutput("pdftotext -bbox '" + file.string() + "' - 2>/dev/null");
  std::vector<double> heights;
  for (std::size_t at = boxes.find(">" + word + "</word>"); at != std::string::npos;
       at = boxes.find(">" + word + "</word>", at + 1)) {
    // The coordinates are attributes of the tag that opens the word, so the search goes backwards
    // from the text to the nearest tag.
    const std::size_t open = boxes.rfind("<word", at);
    const auto value = [&](const std::string& name) {
      // Skips the attribute's name, the equals sign and the opening quote; stod stops at the
      // closing quote.
      return std::stod(boxes.substr(boxes.find(name + "=\"", open) + name.size() + 2));
    };
    heights.push_back(value("yMax") - value("yMin"));
  }
  return heights;
}

TEST_F(Report, AmountsAreTheDecimalsTypedAndTheTotalsTheirExactSums) {
  // In single precision 150000.35 is 150000.34, 1999999.99 is 2000000, and the three
  // sum to 2150000.5 rather than 2150000.34.
  const Document doc =
      make({{"ANCHOR", "", "ABCDEFGHIJKLMNOPQRST", "WWWWWWWW", "MMMMMMMM", "150000.35", "", "01/99"},
            {"BOAT", "", "FORD", "", "", "1999999.99", "0.001", ""},
            {"CAR", "", "FORD", "", "", "9999999.99", "0.004", ""},
            {"DHOW", "", "", "", "", "&H10", "1.00", ""}},
           {});
  ASSERT_EQ(doc.status, 0) << doc.err;
  EXPECT_EQ(pages(doc), 1) << "the summary stands under a short table";
  const std::string shown = text(doc);
  // The costs add to 1.005, which rounds to 1.01, while rounding each first would give 0.00 + 0.00
  // + 1.00 = 1.00. The appreciation is 12150015.325 before rounding and so ends in .33; taking the
  // printed totals from each other would end in .32. The stored &H10 is hexadecimal and counts 16.
  for (const char* figure : {"$150,000.35", "$1,999,999.99", "$9,999,999.99", "$16.00", "$1.00",
                             "$12,150,016.33",   // 150000.35 + 1999999.99 + 9999999.99 + 16
                             "$1.01",            // 0.001 + 0.004 + 1.00, rounded once
                             "$12,150,015.33"})  // 12150016.33 - 1.005, rounded once
    EXPECT_NE(shown.find(figure), std::string::npos) << figure << "\n" << shown;
  // Each amount is set at the size of the others, and no code, scale or maker is broken.
  const double body = wordHeights(doc.file, "$1.00").at(0);
  // A wide amount must not be set smaller to fit its column, so its box is as high as that of
  // $1.00. A figure that is missing or broken makes at(0) throw, which also fails the test.
  for (const char* wide : {"$9,999,999.99", "$1,999,999.99"})
    EXPECT_NEAR(wordHeights(doc.file, wide).at(0), body, 0.01);
  for (const char* word : {"ABCDEFGHIJKLMNOPQRST", "WWWWWWWW", "MMMMMMMM"})
    EXPECT_FALSE(wordHeights(doc.file, word).empty()) << word;
  // A blank cost is blank, not $0.00 as the rounded 0.001 is.
  const std::size_t row = shown.find("$150,000.35");
  // Takes the line from its start up to the value of ANCHOR. The cost column stands to the left of
  // the value, so a dollar sign in that stretch would be a printed cost.
  EXPECT_EQ(shown.substr(shown.rfind('\n', row), row - shown.rfind('\n', row)).find('$'), std::string::npos);
  EXPECT_NE(shown.find("$0.00    $1,999,999.99"), std::string::npos);

  // stats counts the same pieces to the same cents.
  const testing::Outcome stats = testing::runCommand(folder, {"stats", "A:COINS"});
  // The percentage also rests on the unrounded cost: 12150015.325 / 1.005 * 100 is 1208956748.8.
  // Dividing by the printed 1.01 would give a different figure, and the report must show the same
  // one as stats.
  EXPECT_NE(stats.out.find("Whole collection           4       $1.01  $12,150,016.33    1208956748.8 %"),
            std::string::npos)
      << stats.out;
  EXPECT_NE(shown.find("1208956748.8 %"), std::string::npos);
}

TEST_F(Report, TheInsurersLinesHoldWhatTheCommandLineGives) {
  ReportOptions options;
  // The address is one string with a line end between its lines, and each line is looked for on
  // its own below.
  options.insurer = {"Ada Lovelace", "12 St James's Square\nLondon SW1", "POL-0042"};
  const Document doc = make(collection(2), options);
  ASSERT_EQ(doc.status, 0) << doc.err;
  const std::string shown = text(doc);
  for (const char* line : {"Owner's name", "Ada Lovelace", "12 St James's Square", "London SW1", "POL-0042"})
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  // The same fields given as command line options, on the database that make has just stored, and
  // into a second file so that the first cannot satisfy the check.
  const testing::Outcome fromTheCommandLine =
      testing::runCommand(folder, {"report", "--owner", "Ada Lovelace", "--policy", "P-7", "-o",
                                   (folder.path() / "cl.pdf").string(), "A:COINS"});
  ASSERT_EQ(fromTheCommandLine.status, 0) << fromTheCommandLine.err;
  EXPECT_NE(commandOutput("pdftotext '" + (folder.path() / "cl.pdf").string() + "' -").find("P-7"),
            std::string::npos);
}

TEST_F(Report, TheSummaryHasTheMakersLargestFirstAndTheRestTogether) {
  // Makers M01 to M13, maker k holding pieces of value k each; M01 to M03 are the rest.
  Pieces pieces;
  // Each maker has one piece, worth 100 times its number, so the totals are easy to follow: 100 *
  // (1 + ... + 13) = 9100. The makers are stored smallest first, the reverse of the order the
  // summary must show.
  for (int k = 1; k <= 13; ++k) {
    const std::string maker = std::string("M") + (k < 10 ? "0" : "") + std::to_string(k);
    pieces.push_back({"PIECE " + maker, "", maker, "", "", std::to_string(k * 100), "", ""});
  }
  const Document doc = make(pieces, {});
  const std::string summary = commandOutput("pdftotext -f 2 -l 2 -layout '" + doc.file.string() + "' -");
  EXPECT_NE(summary.find("Value by maker"), std::string::npos) << summary;
  std::size_t at = 0;
  for (int k = 13; k >= 4; --k) {
    const std::string maker = std::string("M") + (k < 10 ? "0" : "") + std::to_string(k);
    // Each search starts where the previous maker was found, so a maker listed before a larger one
    // is not found and the test stops. Ten makers, M13 down to M04, are named before the rest.
    const auto found = summary.find(maker, at);
    ASSERT_NE(found, std::string::npos) << maker;
    at = found;
  }
  EXPECT_NE(summary.find("All other makers (3)", at), std::string::npos);
  // The makers gathered in the last line must not also be named on this page.
  EXPECT_EQ(summary.find("M01"), std::string::npos);
  EXPECT_NE(summary.find("$600.00"), std::string::npos);    // 100 + 200 + 300
  EXPECT_NE(summary.find("$9,100.00"), std::string::npos);  // the total current value
  for (const char* line : {"Owner's name", "Address", "Policy number"}) {
    EXPECT_NE(summary.find(line), std::string::npos) << line;
  }
}

/// A word of a PDF as pdftotext -bbox places it, with its page.
struct PlacedWord {
  int page;
  // In points from the top left corner of the page, so a larger y is lower down.
  double xMin, yMin, xMax, yMax;
  std::string text;
};

std::vector<PlacedWord> placedWords(const std::filesystem::path& pdf) {
  const std::string html = commandOutput("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null");
  std::vector<PlacedWord> words;
  int page = 0;
  // Matches either the start of a page or a whole word. The page alternative captures nothing, and
  // the empty first group tells the two apart in the loop.
  const std::regex item(
      R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), item); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m[1].length() == 0) {
      // Pages are counted as their tags go by, so words get the number of the page they follow,
      // beginning with 1.
      ++page;
      continue;
    }
    words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
  }
  return words;
}

// The lines for the insurer grow with the address, up to six lines: each address line on
// a rule of its own above the policy number, no word drawn over another; a seventh line
// is refused and no document is written.
TEST_F(Report, TheAddressBlockGrowsWithTheAddress) {
  // The third address has the full six lines, with carriage returns and a line end after the last.
  // Neither may count as a line more, or the report would be refused.
  const struct {
    std::string address;
    std::vector<std::string> firstWords;
  } cases[] = {
      {"12 Rue de la Façade\n75001 Paris", {"12", "75001"}},
      {"12 Rue de la Façade\nBâtiment B\n75001 Paris\nFrance", {"12", "Bâtiment", "75001", "France"}},
      {"Flat 3\r\n12 Rue de la Façade\r\nBâtiment B\r\nEscalier C\r\n75001 Paris\r\nFrance\r\n",
       {"Flat", "12", "Bâtiment", "Escalier", "75001", "France"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    ReportOptions options;
    options.insurer = {"Ada Lovelace", c.address, "P-0042"};
    const Document doc = make(collection(12), options);
    ASSERT_EQ(doc.status, 0) << doc.err;
    const std::vector<PlacedWord> words = placedWords(doc.file);
    ASSERT_FALSE(words.empty());
    for (std::size_t i = 0; i < words.size(); ++i) {
      for (std::size_t j = i + 1; j < words.size(); ++j) {
        const PlacedWord& a = words[i];
        const PlacedWord& b = words[j];
        // Two boxes overlap when they share more than half a point in both directions. Boxes that
        // merely touch pass: one from 10 to 20 and one from 19.8 to 30 share only 0.2 points.
        const bool over = a.page == b.page && a.xMin < b.xMax - 0.5 && b.xMin < a.xMax - 0.5 &&
                          a.yMin < b.yMax - 0.5 && b.yMin < a.yMax - 0.5;
        EXPECT_FALSE(over) << "\"" << a.text << "\" and \"" << b.text << "\" overlap on page " << a.page;
      }
    }
    // The first word of each line, in order down the page, the policy number below them.
    const auto below = [&](const std::string& text, double y) {
      // Gives the top of the first matching word lower than y, or -1 when there is none, which the
      // assertions after each call turn into a failure.
      for (const PlacedWord& w : words)
        if (w.text == text && w.yMin > y) return w.yMin;
      return -1.0;
    };
    // The first line stands beside its label, a little higher.
    double y = below("Address", 0) - 3;
    // The three points taken off let the first address line, which stands slightly above its
    // label, be found below the bound. A missing label gives -1 - 3 = -4 and stops here.
    ASSERT_GT(y, 0);
    for (const std::string& word : c.firstWords) {
      const double at = below(word, y);
      ASSERT_GT(at, y) << word;
      // The next word must start more than a point lower, so two address lines set on one rule do
      // not pass.
      y = at + 1;
    }
    EXPECT_GT(below("P-0042", y), y);
  }

  ReportOptions seven;
  seven.insurer.address = "1\n2\n3\n4\n5\n6\n7";
  // The loop above left its last document at this path, which would make the final check fail
  // however the refusal went.
  std::filesystem::remove(folder.path() / "report.pdf");
  const Document refused = make(collection(3), seven);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "vitrine: the address has 7 lines, and the insurance report has room for 6; join some "
            "of them.\n");
  EXPECT_FALSE(std::filesystem::exists(refused.file));
}

TEST_F(Report, TheListingHasItsTotalsAndNoSummaryPage) {
  ReportOptions listing;
  listing.kind = ReportKind::Listing;
  const Document doc = make(
      {{"CAR", "", "FORD", "", "", "15", "10", ""}, {"VAN", "", "FORD", "", "", "35", "20", ""}}, listing);
  ASSERT_EQ(doc.status, 0) << doc.err;
  EXPECT_EQ(pages(doc), 1);
  const std::string shown = text(doc);
  // The values add to 50 and the costs to 30, so the appreciation is 20 and 20 / 30 is 66.7 %.
  for (const char* figure :
       {"$30.00", "$50.00", "$20.00", "66.7 %", "Number of pieces", "All pieces in name order"}) {
    EXPECT_NE(shown.find(figure), std::string::npos) << figure;
  }
  EXPECT_EQ(shown.find("Value by maker"), std::string::npos);
}

TEST_F(Report, SaysSoWhenThereIsNothingToList) {
  Document doc = make({}, {});
  ASSERT_EQ(doc.status, 0) << doc.err;
  // An empty table still takes one page, and the summary stands on it, so one page is expected.
  EXPECT_EQ(pages(doc), expectedInsurancePages(0, Paper::A4));
  EXPECT_NE(text(doc).find("The database holds no piece."), std::string::npos);
}

// A search that picks nothing writes no document, as find prints nothing: status 1,
// the reason on standard error, and the file of an earlier report left as it was.
TEST_F(Report, ASearchThatPicksNothingWritesNoDocument) {
  ReportOptions ford;
  ford.kind = ReportKind::Listing;
  ford.search = "maker=FORD";
  Document doc = make({{"CAR", "", "FORD", "", "", "15", "10", ""}}, ford);
  ASSERT_EQ(doc.status, 0) << doc.err;
  // Keeps the bytes of a successful listing to show later that the search without a result did not
  // touch them.
  const std::string earlier = readFile(doc.file);
  ASSERT_NE(text(doc).find("CAR"), std::string::npos);

  ReportOptions nothing = ford;
  nothing.search = "maker=NOBODY";
  // Calls run and not make, so the database is the same and only the search differs. The output
  // path is the same too, which is what puts the earlier file at risk.
  doc = run(nothing);
  EXPECT_EQ(doc.status, 1);
  EXPECT_EQ(doc.err, "vitrine: --search \"maker=NOBODY\" finds no piece of A:COINS, so no document was written.\n"
                     "vitrine: the search compares the whole field; vitrine find A:COINS \"NOBODY\" looks in "
                     "any part of every field.\n");
  EXPECT_EQ(readFile(doc.file), earlier);
  // The same run again with no earlier file: none may be created, not even an empty one.
  std::filesystem::remove(doc.file);
  EXPECT_EQ(run(nothing).status, 1);
  EXPECT_FALSE(std::filesystem::exists(doc.file));
}

TEST_F(Report, ASearchThatPicksNothingSaysSoAndWhatCapitalsWouldPick) {
  writeDatabase(folder, "A:COINS",
                programDatabase({{"CAR", "", "DINKY TOYS", "", "", "15", "10", "06/85"},
                                 {"VAN", "", "MATCHBOX", "", "", "35", "20", "07/86"},
                                 {"BUS", "", "DINKY TOYS", "", "", "7", "", "01/85"}}));
  const std::string file = (folder.path() / "out.pdf").string();
  // The capitals are suggested only when they would match: "Dinky Toys" in capitals is a whole
  // maker field, but "dinky" in capitals is still only part of one and gets the advice to use
  // find. The pieces named are record numbers in file order, so BUS is 3 although it comes first
  // by name. An empty message stands for a search that succeeds.
  const struct {
    const char* search;
    std::string err;
  } cases[] = {
      {"maker=Dinky Toys",
       "vitrine: --search \"maker=Dinky Toys\" finds no piece of A:COINS, so no document was written.\n"
       "vitrine: the screens store texts in capitals: --search \"maker=DINKY TOYS\" picks pieces 1 and 3.\n"},
      {"name=van", "vitrine: --search \"name=van\" finds no piece of A:COINS, so no document was written.\n"
                   "vitrine: the screens store texts in capitals: --search \"name=VAN\" picks piece 2.\n"},
      {"maker=DINKY",
       "vitrine: --search \"maker=DINKY\" finds no piece of A:COINS, so no document was written.\n"
       "vitrine: the search compares the whole field; vitrine find A:COINS \"DINKY\" looks in any part of "
       "every field.\n"},
      {"maker=dinky",
       "vitrine: --search \"maker=dinky\" finds no piece of A:COINS, so no document was written.\n"
       "vitrine: the search compares the whole field; vitrine find A:COINS \"dinky\" looks in any part of "
       "every field.\n"},
      {"maker=DINKY TOYS", ""},
      {"year=85", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    std::istringstream none;
    std::ostringstream out, err;
    const std::vector<std::string> args{"report", "--listing", "--search", c.search, "-o", file, "A:COINS"};
    const int status =
        runCommandLine(args, CommandEnvironment{folder.path(), none, out, err, DrawnDocuments{}, false});
    // A message and status 1 go together, as do silence and status 0.
    EXPECT_EQ(status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(err.str(), c.err);
  }
}

// The search menu's choices and the command's FIELD=TEXT for the same search.
struct SearchCase {
  // The first digit picks the field: 1 the name, 2 the maker, 3 the code, 4 the scale, 5 the year;
  // 6 takes every piece. The text to look for follows, closed by Return, except after 6, which
  // takes no text.
  const char* keys;  // typed on the search menu after the choice
  const char* option;
};

/// The record numbers that the search menu's hard copy lists, in order.
std::vector<int> listedBySearchMenu(const Pieces& pieces, const std::string& keys) {
  testing::Rig rig;
  std::vector<testing::Piece> catalogue;
  for (const auto& f : pieces) catalogue.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
  testing::writeCatalogue(rig, catalogue);
  // The whole session is typed ahead, because searchPieces runs the menu to its end in one call.
  // The keys added here complete the search and leave the menu.
  rig.terminal.type(keys + "Y\rQ");
  searchPieces(rig.program);
  std::vector<int> records;
  const std::string& out = rig.printer.output;
  for (auto at = out.find("File# "); at != std::string::npos; at = out.find("File# ", at + 1)) {
    // The 6 is the length of "File# ", and stoi reads the number after it, whatever follows on the
    // line.
    records.push_back(std::stoi(out.substr(at + 6)));
  }
  return records;
}

std::vector<int> pickedByReport(const Pieces& pieces, const std::string& option) {
  TempDataFolder folder;
  std::vector<testing::Piece> catalogue;
  for (const auto& f : pieces) catalogue.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
  folder.write("A:TEST.DAT", testing::pieceFile(catalogue));
  // The index lists the pieces in record order without sorting them, so the callers give them in
  // name order to have an index as the program would sort it.
  folder.write("A:TEST.KEY", testing::indexFile(testing::indexInRecordOrder(catalogue)));
  PosixFileStore files(folder.path());
  StoredDatabase db;
  std::string failed;
  // A plain expectation, as the asserting form returns without a value and cannot be used in a
  // function that gives a result.
  EXPECT_EQ(readStoredDatabase(files, "A:TEST", db, failed), 0);
  // An empty option stands for choice 6 of the menu, the one that takes every piece; a given
  // option replaces this request.
  SearchRequest request = searchRequestFor(6, "", FixedFieldLabels);
  if (!option.empty()) {
    std::string problem;
    const auto picked = searchRequestFromOption(option, problem);
    EXPECT_TRUE(picked) << problem;
    if (picked) request = *picked;
  }
  std::vector<int> records;
  for (const ReportPiece& piece : gatherReport(db, ReportKind::Listing, request).pieces)
    records.push_back(piece.record);
  return records;
}

TEST(ReportSearch, PicksWhatTheSearchMenuPicks) {
  // In name order, so that the index lists them in record order.
  const Pieces pieces{
      {"ANCHOR", "", "FORD", "AUTO", "1/24", "1", "1", "06/85"},
      {"BUS", "", "FORD MOTOR CO", "AUTO", "1/43", "2", "2", "07/86"},
      {"CAR", "", " FORD", "TRUCK", "1/24", "3", "3", "1985"},
      {"DHOW", "", "Ford", "truck", "1/43", "4", "4", "12/85"},
      {"M\x9aLLER WAGEN", "", "M\x9aLLER", "AUTO", "", "5", "5", "85"},
      {"VAN", "", "", "", "", "6", "6", ""},
  };
  // The makers differ in case, in a leading blank and in a longer name, so a search that ignored
  // one of these would pick too many. An empty text is tried on the maker, the capital letter with
  // umlaut is given in Unicode on the report's side and as the PC byte on the menu's, and the
  // field name MAKER may be in capitals.
  const SearchCase cases[] = {
      {"2FORD\r", "maker=FORD"},
      {"2ford\r", "maker=ford"},
      {"2Ford\r", "maker=Ford"},
      {"2 FORD\r", "maker= FORD"},
      {"2\r", "maker="},
      {"2M\x9aLLER\r", "MAKER=M\u00dcLLER"},
      {"1M\x9aLLER WAGEN\r", "name=M\u00dcLLER WAGEN"},
      {"1CAR\r", "name=CAR"},
      {"3AUTO\r", "code=AUTO"},
      {"3truck\r", "code=truck"},
      {"41/24\r", "scale=1/24"},
      {"5 85\r", "year=85"},
      {"51985\r", "year=1985"},
      {"56/85\r", "year=6/85"},
      {"55\r", "year=5"},
      {"6", ""},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.option);
    // The lists are compared in order, not only by content, so the report must also print the
    // pieces in the order of the menu.
    EXPECT_EQ(pickedByReport(pieces, c.option), listedBySearchMenu(pieces, c.keys));
  }
  // States the result outright, since comparing two lists would also pass if both were empty. FORD
  // picks neither "FORD MOTOR CO", " FORD" nor "Ford".
  EXPECT_EQ(pickedByReport(pieces, "maker=FORD"), (std::vector<int>{1}));
  // The other fields by their short names, the whole field compared as for the name.
  EXPECT_EQ(pickedByReport(pieces, "value=3"), (std::vector<int>{3}));
  EXPECT_EQ(pickedByReport(pieces, "COST=5"), (std::vector<int>{5}));
  EXPECT_EQ(pickedByReport(pieces, "purchased=1985"), (std::vector<int>{3}));
  // The purchase date is compared as a whole, so 85 picks only the piece stored as "85". The year
  // search with the same text picks 06/85 and 12/85 instead, as the last line of this test shows.
  EXPECT_EQ(pickedByReport(pieces, "purchased=85"), (std::vector<int>{5}));
  // An empty text picks nothing here, although the description of every piece is blank.
  EXPECT_EQ(pickedByReport(pieces, "description="), (std::vector<int>{}));
  EXPECT_EQ(pickedByReport(pieces, "year=85"), (std::vector<int>{1, 4}));
}

TEST_F(Report, RefusesWhatItCannotDo) {
  writeDatabase(folder, "A:COINS", programDatabase(collection(2)));
  PosixFileStore files(folder.path());
  // The options are given by position: database, kind, search, paper and output file, then two
  // that keep their defaults. A field added to ReportOptions before the last of these shifts the
  // values, so the table must follow it.
  const struct {
    const char* what;
    ReportOptions options;
    std::string sentence;
    bool terminal = false;
  } cases[] = {
      {"terminal",
       {"A:COINS", ReportKind::Insurance, {}, Paper::A4, "", {}, {}},
       "vitrine: a PDF is not for the terminal; name a file with -o FILE or send the output to one.\n",
       true},
      {"unknown field",
       {"A:COINS", ReportKind::Listing, "colour=RED", Paper::A4, "", {}, {}},
       "vitrine: --search takes FIELD=TEXT, where FIELD is name, description, maker, code, scale, value, "
       "cost, "
       "purchased or year (such as "
       "maker=FORD).\n"},
      {"no equals sign",
       {"A:COINS", ReportKind::Listing, "FORD", Paper::A4, "", {}, {}},
       "vitrine: --search takes FIELD=TEXT, where FIELD is name, description, maker, code, scale, value, "
       "cost, "
       "purchased or year (such as "
       "maker=FORD).\n"},
      {"letter outside the PC set",
       {"A:COINS", ReportKind::Listing, "maker=\u20ac", Paper::A4, "", {}, {}},
       "vitrine: the search text \"\u20ac\" holds a character that no field can hold, so no piece can match "
       "it.\n"},
      {"search without listing",
       {"A:COINS", ReportKind::Insurance, "maker=FORD", Paper::A4, "", {}, {}},
       "vitrine: --search picks the pieces of a --listing.\n"},
      {"no database",
       {"B:NONE", ReportKind::Insurance, {}, Paper::A4, "", {}, {}},
       "vitrine: there is no database B:NONE (no file " + folder.file("B:NONE.DAT").string() + ").\n"},
      {"unwritable file",
       {"A:COINS", ReportKind::Insurance, {}, Paper::A4, (folder.path() / "no" / "r.pdf").string(), {}, {}},
       "vitrine: cannot write " + (folder.path() / "no" / "r.pdf").string() +
           ": there is no such file or folder.\n"},
      {"a file of the database",
       {"A:COINS", ReportKind::Insurance, {}, Paper::A4, folder.file("A:coins.dat").string(), {}, {}},
       "vitrine: -o " + folder.file("A:coins.dat").string() +
           " names a file of a database (NAME.DAT, .INF, .KEY, .LCK, .JNL or a .bak copy); nothing was written.\n"},
  };
  // Each refusal must give status 2, exactly one message, and nothing on standard output, so that
  // a redirected run does not leave part of a document behind.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(runReport(c.options, files,
                        CommandEnvironment{folder.path(), in, out, err, DrawnDocuments{}, c.terminal}),
              2);
    EXPECT_EQ(err.str(), c.sentence);
    EXPECT_EQ(out.str(), "");
  }
}

TEST_F(Report, GoesToStandardOutputAndSaysWhatTheIndexLeavesOut) {
  // Three pieces, of which the index holds two: the third was added after the sort.
  testing::DatabaseFiles files = programDatabase(collection(3));
  // Builds the index by hand in place of the complete one: a blank entry first, the names of
  // records 1 and 2, and the closing ZZZZZZ entry. Record 3 is in the piece file but has no entry.
  files.index = testing::indexBytes("", "") + testing::indexBytes("PIECE 0001", " 1") +
                testing::indexBytes("PIECE 0002", " 2") + testing::indexBytes("ZZZZZZ", "****");
  writeDatabase(folder, "A:COINS", files);
  PosixFileStore store(folder.path());
  std::istringstream in;
  std::ostringstream out, err;
  ReportOptions options;
  options.database = "A:COINS";
  // The document is written without the piece, and the status says it lacks one.
  EXPECT_EQ(runReport(options, store, CommandEnvironment{folder.path(), in, out, err, DrawnDocuments{}}), 1);
  EXPECT_TRUE(out.str().starts_with("%PDF-"));
  EXPECT_EQ(
      err.str(),
      "vitrine: 1 piece has no entry in the name index of A:COINS and is not in the report; sorting the "
      "database (S on the main menu) adds them.\n");
  // The summary says so too, as its figures leave that piece out and stats does not.
  const auto file = folder.path() / "left-out.pdf";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before pdftotext opens it.
  std::ofstream(file, std::ios::binary) << out.str();
  EXPECT_NE(commandOutput("pdftotext -layout '" + file.string() + "' -")
                .find("1 piece of the piece file is not in the name index and so not in this report"),
            std::string::npos);
}

TEST_F(Report, TheCommandLineTakesItsOptions) {
  writeDatabase(folder, "A:COINS",
                programDatabase({{"CAR", "", "FORD", "", "", "15", "10", ""},
                                 {"VAN", "", "MATCHBOX", "", "", "35", "20", ""}}));
  // Stands in for the fixture's run within this test and goes through the command line parser
  // instead of filling in the options directly.
  const auto run = [&](std::vector<std::string> args) {
    std::ostringstream out, err;
    std::istringstream none;
    const int status =
        runCommandLine(args, CommandEnvironment{folder.path(), none, out, err, DrawnDocuments{}, false});
    // The error text is followed by the first five bytes of standard output. A document written
    // with -o thus leaves this empty, one sent to standard output gives "%PDF-", and a mistake
    // gives its message.
    return Document{status, err.str() + out.str().substr(0, 5), folder.path() / "out.pdf"};
  };
  const std::string file = (folder.path() / "out.pdf").string();
  // The paper is given in capitals and the database in small letters, and both must be accepted.
  Document doc =
      run({"report", "--listing", "--search", "maker=MATCHBOX", "--paper", "LETTER", "-o", file, "a:coins"});
  ASSERT_EQ(doc.status, 0) << doc.err;
  EXPECT_NE(commandOutput("pdfinfo '" + file + "'").find("(letter)"), std::string::npos);
  const std::string shown = text(doc);
  EXPECT_NE(shown.find("VAN"), std::string::npos);
  EXPECT_EQ(shown.find("CAR"), std::string::npos);
  EXPECT_NE(shown.find("Manufactured by: \u201cMATCHBOX\u201d"), std::string::npos);
  // Without -o the document goes to standard output (not a terminal here).
  EXPECT_EQ(run({"report", "A:COINS"}).err, "%PDF-");
  const struct {
    std::vector<std::string> args;
    std::string sentence;
  } mistakes[] = {
      {{"report", "A:COINS", "--search", "maker=FORD"}, "vitrine: --search requires --listing.\n"},
      {{"report", "A:COINS", "--listing", "--insurance"}, "vitrine: --insurance excludes --listing.\n"},
      {{"report", "A:COINS", "--paper", "a5"}, "vitrine: --paper: a5 not in {a4,letter}.\n"},
      {{"report"}, "vitrine: the report command needs a database name, such as A:COINS.\n"},
      {{"report", "D:COINS"}, "vitrine: the drive must be A, B or C, not \"D\".\n"},
  };
  for (const auto& m : mistakes) {
    SCOPED_TRACE(m.sentence);
    const Document wrong = run(m.args);
    EXPECT_EQ(wrong.status, 2);
    // Only the beginning is compared, as more text may follow the sentence.
    EXPECT_TRUE(wrong.err.starts_with(m.sentence)) << wrong.err;
  }
}

}  // namespace
}  // namespace vitrine
