/*
 * Runs the piece listing against a scripted rig and checks the running totals, the screen rows,
 * the printer bytes and the order in which index entries are followed. A test writes a catalogue
 * into the rig's folder, queues the keys the listing will ask for, calls the listing and then
 * inspects the rig and the ListingState it filled. Keys must be queued before the call, because
 * the listing reads them while it runs. The printed* helpers rebuild the hard copy line by line,
 * so their expected text depends on the costs and values of testing::numberedPieces.
 */
#include <gtest/gtest.h>

#include "support/case_names.hpp"

#include <utility>

#include "app/error_trap.hpp"
#include "console/errors.hpp"
#include "reports/fixture.hpp"
#include "reports/locations.hpp"
#include "reports/reports.hpp"

namespace vitrine {
namespace {

using testing::dollars;
using testing::Line;
using testing::padded;
using testing::Piece;
using testing::Rig;

// Choice 6 matches any piece, so what a listing shows depends on the index and the piece file
// alone.
const SearchRequest AllFiles = searchRequestFor(6, "", FixedFieldLabels);

/// Runs one listing; `answer` is the key for the hard-copy question.
ListingEnd runListing(Rig& rig, const std::string& answer, ListingState& state,
                      const SearchRequest& request = AllFiles) {
  // The first key answers the hard-copy question and the return answers "PRESS RETURN:" below the
  // totals. A listing that ends before that prompt would leave the return unread.
  rig.terminal.type(answer + "\r");
  return listSearchResults(rig.program, request, state);
}

// The pairs hold cost first, then value. The amount texts are 13 characters wide and the
// percentage text 6, leading blanks included, because the rows are compared character by
// character.
struct TotalsCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> costAndValue;
  // Put into the state before the listing runs. When the total cost is 0 the percentage can't be
  // computed and this number stays: 12.5 goes in and "  12.5" is shown.
  float startPercent;
  float cost, value, appreciation;
  std::string costText, valueText, appreciationText, percentText;
  bool divisionByZero;
};

void PrintTo(const TotalsCase& c, std::ostream* os) { *os << c.what; }

class ListingTotals : public ::testing::TestWithParam<TotalsCase> {};

// In the case "gains" the costs 10 + 20 give 30 and the values 15 + 35 give 50, so the
// appreciation is 20 and the percentage 20 / 30 = 66.7. In "losses" 25 - 50 gives -25, which is
// -50.0 % of the cost. Text that is no number, and an amount too large for a float, add 0 and
// raise no error.
TEST_P(ListingTotals, AddsUpInListingOrder) {
  const TotalsCase& c = GetParam();
  Rig rig;
  std::vector<Piece> pieces;
  // Piece takes the value before the cost, the reverse of the pair, so the two names are swapped
  // here on purpose.
  for (const auto& [cost, value] : c.costAndValue) pieces.push_back({"P", "", "", "", "", value, cost, ""});
  testing::writeCatalogue(rig, pieces);
  ListingState state;
  state.appreciationPercent = c.startPercent;

  EXPECT_EQ(runListing(rig, "N", state), ListingEnd::BackToSearchMenu);

  EXPECT_FLOAT_EQ(state.totalCost, c.cost);
  EXPECT_FLOAT_EQ(state.totalValue, c.value);
  EXPECT_FLOAT_EQ(state.appreciationValue, c.appreciation);
  EXPECT_FLOAT_EQ(state.pieceTotal, static_cast<float>(pieces.size()));
  using Raised = std::vector<std::pair<int, int>>;
  // A total cost of 0 must raise exactly one error, at the percentage's own location. Comparing
  // the whole list also catches a second error or one raised elsewhere.
  const Raised expectedErrors =
      c.divisionByZero ? Raised{{err::DivisionByZero, loc::ListingPercent}} : Raised{};
  EXPECT_EQ(rig.errors.raised, expectedErrors);

  // Two header rows, four rows a piece, then the totals.
  const int first = 3 + 4 * static_cast<int>(pieces.size());
  // Two pieces put the first totals row at 3 + 4 * 2 = 11 and the prompt at row 15, so the listing
  // still fits the 25 rows without scrolling.
  EXPECT_EQ(rig.row(first), Line().at(50, "TOTAL COST:  " + c.costText).text);
  EXPECT_EQ(rig.row(first + 1), Line().at(50, "TOTAL VALUE: " + c.valueText).text);
  EXPECT_EQ(rig.row(first + 2), Line().at(43, "APPRECIATION VALUE: " + c.appreciationText).text);
  EXPECT_EQ(rig.row(first + 3), Line()
                                    .at(5, " TOTAL # PCS. =  " + std::to_string(pieces.size()))
                                    .at(42, "APPRECIATION PERCENT:      " + c.percentText + " %")
                                    .text);
  EXPECT_EQ(rig.row(first + 4), Line().at(30, "PRESS RETURN:").text);
}

// The table keeps one case a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ListingTotals,
    ::testing::Values(
        TotalsCase{"gains", {{"10", "15"}, {"20", "35"}}, 0, 30, 50, 20,
                   "       $30.00", "       $50.00", "       $20.00", "  66.7", false},
        TotalsCase{"all costs 0", {{"0", "15"}, {"", "35"}}, 0, 0, 50, 50,
                   "        $0.00", "       $50.00", "       $50.00", "   0.0", true},
        TotalsCase{"the percentage keeps its value", {{"0", "15"}}, 12.5f, 0, 15, 15,
                   "        $0.00", "       $15.00", "       $15.00", "  12.5", true},
        TotalsCase{"losses", {{"20", "10"}, {"30", "15"}}, 0, 50, 25, -25,
                   "       $50.00", "       $25.00", "      -$25.00", " -50.0", false},
        TotalsCase{"a cost that is no number counts 0", {{"ABC", "5"}, {"10", "15"}}, 0, 10, 20, 10,
                   "       $10.00", "       $20.00", "       $10.00", " 100.0", false},
        TotalsCase{"cents add up in single precision", {{"0.1", "0.2"}, {"0.2", "0.4"}}, 0, 0.3f, 0.6f, 0.3f,
                   "        $0.30", "        $0.60", "        $0.30", " 100.0", false},
        TotalsCase{"an amount beyond single precision counts 0", {{"10", "1E39"}, {"-1E39", "15"}}, 0, 10, 15, 5,
                   "       $10.00", "       $15.00", "        $5.00", "  50.0", false}), ::vitrine::testing::CaseName{});
// clang-format on

TEST(Listing, TheTrapPassesTheDivisionByZeroOver) {
  // With a cost of 0 the percentage divides by zero while an ErrorTrap stands in for the rig's
  // recording sink. The listing must finish as if nothing had happened.
  Rig rig;
  testing::writeCatalogue(rig, {{"CAR", "", "", "", "", "15", "0", ""}});
  ErrorTrap trap(rig.program);
  // The trap takes over after the catalogue is written and before the listing starts, so it
  // receives what the listing raises.
  rig.con.setErrorSink(trap);
  ListingState state;
  EXPECT_EQ(runListing(rig, "Y", state), ListingEnd::BackToSearchMenu);
  // Both queued keys were read by the listing's own two questions, and it still came to its normal
  // end.
  EXPECT_TRUE(rig.terminal.exhausted());
  EXPECT_FALSE(trap.handlingError());
  // One piece fills rows 3 to 6 and the totals start at row 7, which puts the percentage on row
  // 10.
  EXPECT_EQ(rig.row(10),
            Line().at(5, " TOTAL # PCS. =  1").at(42, "APPRECIATION PERCENT:         0.0 %").text);
  // The printed line has one blank more before the number than the screen row, so the two texts
  // can't share a constant.
  EXPECT_NE(rig.printer.output.find("APPRECIATION PERCENT:          0.0 %"), std::string::npos);
  EXPECT_EQ(testing::screenText(rig).find("ERROR"), std::string::npos);
}

// The value 1E39 and the cost -1E39 lie outside the range of a float, whose largest number is
// about 3.4E38. The piece is still listed, with a mark in place of each amount, and the next piece
// follows.
TEST(Listing, AnAmountBeyondSinglePrecisionShowsTheOverflowMarkAndTheListingGoesOn) {
  Rig rig;
  testing::writeCatalogue(
      rig, {{"BIG", "", "", "", "", "1E39", "-1E39", ""}, {"SMALL", "", "", "", "", "7", "", ""}});
  ErrorTrap trap(rig.program);
  rig.con.setErrorSink(trap);
  ListingState state;
  EXPECT_EQ(runListing(rig, "Y", state), ListingEnd::BackToSearchMenu);
  EXPECT_TRUE(rig.errors.raised.empty() || rig.errors.raised.front().first != err::Overflow);
  const std::string screen = testing::screenText(rig);
  // The cost stands left of the value. Both marks are right-aligned in fields of 11 characters:
  // the cost ends at column 57 and the value's mark starts at column 72, which leaves 14 blanks
  // between them.
  EXPECT_NE(screen.find("%-$Inf              %$Inf"), std::string::npos) << screen;
  EXPECT_NE(screen.find("SMALL"), std::string::npos);
  EXPECT_EQ(screen.find("ERROR"), std::string::npos);
  EXPECT_NE(rig.printer.output.find("Initial Cost      %-$Inf"), std::string::npos) << rig.printer.output;
  EXPECT_NE(rig.printer.output.find("Current Value         %$Inf"), std::string::npos);
  // The oversized value counted 0, so the total is the 7 of SMALL. Had infinity been added, the
  // total could never have come back to a finite number.
  EXPECT_FLOAT_EQ(state.totalValue, 7);
}

// Guards the type of the running sums. Widening them to double would change the totals that users
// see after many pieces.
TEST(Listing, SumsInSinglePrecision) {
  Rig rig;
  testing::writeCatalogue(rig, std::vector<Piece>(10, Piece{"P", "", "", "", "", "0.1", "0.1", ""}));
  ListingState state;
  runListing(rig, "N", state);
  // Ten single-precision tenths added one by one; a double sum would round to 1.
  EXPECT_EQ(state.totalValue, 1.00000011920928955078125f);
  // EXPECT_EQ is needed here. EXPECT_FLOAT_EQ accepts neighbouring floats, and the expected number
  // is the float next above 1, so it would let an exact 1 pass.
  EXPECT_EQ(state.totalCost, 1.00000011920928955078125f);
  // Cost and value gather the same rounding error, so their difference is exactly 0. The cost
  // isn't 0, so the division goes through without an error.
  EXPECT_EQ(state.appreciationValue, 0.0f);
  EXPECT_EQ(state.appreciationPercent, 0.0f);
  EXPECT_TRUE(rig.errors.raised.empty());
}

// Pins the screen layout of one piece: a rule closes the header on row 2, three rows of fields
// follow, and another rule on row 6 ends the piece.
TEST(Listing, ShowsEachPieceInItsColumns) {
  Rig rig;
  testing::writeCatalogue(rig, {{"CAR", "RED SEDAN", "FORD", "AUTO", "1/24", "15", "10", "06/85"}});
  ListingState state;
  runListing(rig, "N", state);
  EXPECT_EQ(rig.row(1), Line().at(1, "Report Date: 07-04-1987").at(35, "ALL FILES:").text);
  EXPECT_EQ(rig.row(2), std::string(78, '='));
  EXPECT_EQ(rig.row(3), Line().at(35, "File#  1").text);
  EXPECT_EQ(rig.row(4), Line().at(1, "CAR").at(30, "RED SEDAN").at(61, "FORD").text);
  // The cost comes first on this row although the value comes first in the Piece above. Different
  // amounts, 10 and 15, make a swap of the two visible.
  EXPECT_EQ(rig.row(5), Line()
                            .at(1, "1/24")
                            .at(18, "AUTO")
                            .at(34, "06/85")
                            .at(47, dollars("10", 11))
                            .at(66, dollars("15", 11))
                            .text);
  EXPECT_EQ(rig.row(6), std::string(78, '='));
}

// Without a hard copy the listing waits 400 milliseconds after each piece so that it can be read;
// with one it doesn't wait at all. The answers are small letters here and capitals in other tests,
// so both forms are covered.
TEST(Listing, ScreenOnlyPausesAfterEachPieceAndShowsWhatTheHardCopyShows) {
  const auto pieces = testing::numberedPieces(3);
  Rig screenOnly;
  testing::writeCatalogue(screenOnly, pieces);
  ListingState a;
  runListing(screenOnly, "n", a);
  EXPECT_EQ(screenOnly.clock.pauses, (std::vector<int>{400, 400, 400}));
  EXPECT_TRUE(screenOnly.printer.output.empty());

  Rig hardCopy;
  testing::writeCatalogue(hardCopy, pieces);
  ListingState b;
  runListing(hardCopy, "y", b);
  EXPECT_TRUE(hardCopy.clock.pauses.empty());
  EXPECT_FALSE(hardCopy.printer.output.empty());
  // Printing must not alter the screen. Three pieces end with the prompt on row 19, so both
  // screens hold the whole listing.
  EXPECT_EQ(testing::screenText(screenOnly), testing::screenText(hardCopy));
}

/// The five printer lines of piece i of testing::numberedPieces.
std::string printedBlock(int i) {
  // Piece 7 becomes "07" and piece 11 stays "11", as in the names and dates of the numbered
  // pieces. The costs and values below use the plain number, i and 2 * i.
  const std::string two = (i < 10 ? "0" : "") + std::to_string(i);
  return Line()
             .at(1, "Code")
             .at(6, padded("C" + two, 8))
             .at(35, "File#  " + std::to_string(i) + " ")
             .printed() +
         Line()
             .at(1, "Name")
             .at(6, padded("PIECE " + two, 26))
             .at(34, "Description")
             .at(46, padded("DESCRIPTION " + two, 30))
             .printed() +
         Line()
             .at(1, "Manufactured by")
             .at(17, padded("MAKER " + two, 20))
             .at(38, "Scale")
             .at(44, padded("1/" + two, 8))
             .at(54, "Purchased (mm/yy)")
             .at(72, two + "/85")
             .printed() +
         Line()
             .at(14, "Initial Cost")
             .at(27, dollars(std::to_string(i), 11))
             .at(50, "Current Value")
             .at(64, dollars(std::to_string(2 * i), 13))
             .printed() +
         std::string(78, '-') + "\r\n";
}

// The header takes two printer lines, and "ALL FILES: " keeps its trailing blank because the empty
// search text would follow it.
std::string printedHeader(int page) {
  return Line()
             .at(1, "PAGE:  " + std::to_string(page) + " ")
             .at(20, "ALL FILES: ")
             .at(55, "Report Date: 07-04-1987")
             .printed() +
         std::string(78, '=') + "\r\n";
}

// Fits numbered pieces only. There the value is twice the cost, so the appreciation equals the
// cost and the percentage is 100.0; that is why `cost` is printed twice. The three empty lines at
// the end belong to the report.
std::string printedTotals(int pieces, const std::string& cost, const std::string& value) {
  return std::string(78, '=') + "\r\n" + Line().at(50, "TOTAL COST:   " + dollars(cost, 13)).printed() +
         Line().at(50, "TOTAL VALUE:  " + dollars(value, 13)).printed() +
         Line().at(43, "APPRECIATION VALUE:  " + dollars(cost, 13)).printed() +
         Line()
             .at(5, "TOTAL # PCS. =  " + std::to_string(pieces) + " ")
             .at(42, "APPRECIATION PERCENT:        100.0 %")
             .printed() +
         "\r\n\r\n\r\n";
}

// A header of 2 lines and 11 blocks of 5 make 57 lines, after which the page is full. The form
// feed comes straight after the eleventh block, even though only totals are left to print.
TEST(HardCopy, ElevenPiecesFillPageOneAndTheTotalsGoToPageTwo) {
  Rig rig;
  testing::writeCatalogue(rig, testing::numberedPieces(11));
  ListingState state;
  runListing(rig, "Y", state);
  std::string expected = printedHeader(1);
  for (int i = 1; i <= 11; ++i) expected += printedBlock(i);
  // The costs 1 to 11 add up to 66 and the values to twice that, 132.
  expected += "\f\r\n" + printedHeader(2) + printedTotals(11, "66", "132");
  EXPECT_EQ(rig.printer.output, expected);
  EXPECT_FLOAT_EQ(state.pageNumber, 2);
  // The count is back at 0 although page two already carries a header and the totals.
  EXPECT_FLOAT_EQ(state.lineCount, 0);
}

// The hard copy is a job of its own that ends with its last line, before the listing's
// "PRESS RETURN:" waits.
TEST(HardCopy, TheJobEndsWithItsLastLineBeforeThePrompt) {
  Rig rig;
  testing::writeCatalogue(rig, testing::numberedPieces(2));
  std::vector<std::pair<int, std::size_t>> atWaits;  // jobs ended, bytes handed over
  // The hook notes the printer's state each time the terminal waits for a key. It holds references
  // to `rig` and `atWaits`, so both must outlive the listing.
  rig.terminal.onWait = [&] { atWaits.emplace_back(rig.printer.jobsEnded, rig.printer.handedOver); };
  ListingState state;
  runListing(rig, "Y", state);
  const std::string expected =
      printedHeader(1) + printedBlock(1) + printedBlock(2) + printedTotals(2, "3", "6");
  EXPECT_EQ(rig.printer.output, expected);
  // back() on an empty vector is undefined, so the test has to stop here if no wait was noted.
  ASSERT_FALSE(atWaits.empty());
  // The last wait is the one for "PRESS RETURN:". By then one job has ended and the byte count
  // equals the whole report, so nothing is held back until the key comes.
  EXPECT_EQ(atWaits.back(), std::make_pair(1, expected.size()));
}

// The piece after a page break goes below the new header, and the totals follow on the same page.
// The costs 1 to 12 add up to 78, the values to 156.
TEST(HardCopy, TheTwelfthPieceStandsOnPageTwoAboveTheTotals) {
  Rig rig;
  testing::writeCatalogue(rig, testing::numberedPieces(12));
  ListingState state;
  runListing(rig, "Y", state);
  std::string expected = printedHeader(1);
  for (int i = 1; i <= 11; ++i) expected += printedBlock(i);
  expected += "\f\r\n" + printedHeader(2) + printedBlock(12) + printedTotals(12, "78", "156");
  EXPECT_EQ(rig.printer.output, expected);
}

// The text starts at column 20 and "Name " takes 5 columns, so 30 characters end at column 54 and
// the date still fits at 55. With 31 characters column 55 is taken, and the date moves down a line
// but keeps its column.
TEST(HardCopy, ALongSearchTextPushesTheDateToTheNextLine) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
  const std::string date = "Report Date: 07-04-1987";
  const Case cases[] = {
      {thirty, Line().at(1, "PAGE:  1 ").at(20, "Name " + thirty).at(55, date).printed()},
      {thirty + "5",
       Line().at(1, "PAGE:  1 ").at(20, "Name " + thirty + "5").printed() + Line().at(55, date).printed()},
  };
  for (const auto& c : cases) {
    Rig rig;
    testing::chooseTestDatabase(rig);
    // The header is printed on its own, so this needs a chosen database but no pieces and no keys.
    printListingHeader(rig.program, searchRequestFor(1, c.text, FixedFieldLabels), ListingState{});
    EXPECT_EQ(rig.printer.output, c.expected + std::string(78, '=') + "\r\n") << c.text;
  }
}

TEST(Listing, AnEmptyDatabaseEndsTheSearchAfterTheHeader) {
  Rig rig;
  testing::writeCatalogue(rig, {});
  // Without a piece there are no totals and no "PRESS RETURN:", so one key is enough and
  // runListing, which adds a return, isn't used.
  rig.terminal.type("Y");
  ListingState state;
  EXPECT_EQ(listSearchResults(rig.program, AllFiles, state), ListingEnd::NoPieces);
  // The header is already on paper when the listing finds that there is nothing to list. The
  // screen, in contrast, ends up blank.
  EXPECT_EQ(rig.printer.output, printedHeader(1));
  EXPECT_EQ(testing::screenText(rig), std::string(25, '\n'));
}

// A listing follows the index and not the piece file. Two pieces are stored here but no index, so
// a new index file is made and nothing is counted.
TEST(Listing, AFreshIndexListsNothing) {
  Rig rig;
  testing::chooseTestDatabase(rig);
  rig.folder.write("A:TEST.DAT", testing::pieceFile(testing::numberedPieces(2)));
  ListingState state;
  runListing(rig, "N", state);
  EXPECT_FLOAT_EQ(state.pieceTotal, 0);
  EXPECT_TRUE(rig.folder.exists("A:TEST.KEY"));
  // With no piece rows the totals come straight after the two header rows.
  EXPECT_EQ(rig.row(3), Line().at(50, "TOTAL COST:          $0.00").text);
}

// The index is given as pairs of name and record number in file order, and `listed` names the
// pieces that should be printed, in the same order.
struct WalkCase {
  const char* what;
  std::vector<testing::IndexRecord> index;
  std::vector<std::string> listed;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.what; }

class IndexWalk : public ::testing::TestWithParam<WalkCase> {};

// The walk ends at a number beginning with "*", at an empty entry or at the end of the file,
// whichever comes first. With CAR 1, VAN *2, BUS 5 it stops at VAN, so BUS is never reached. The
// name plays no part: "ZZZZZZZ TRUCK" with number 4 is listed like any other.
TEST_P(IndexWalk, GoesToTheFirstEndOfTheList) {
  const WalkCase& c = GetParam();
  Rig rig;
  testing::chooseTestDatabase(rig);
  // Records: 1 CAR, 2 VAN, 3 [BOX, 4 ZZZZZZZ TRUCK, 5 BUS (added after the last sort).
  std::vector<Piece> pieces;
  for (const char* name : {"CAR", "VAN", "[BOX", "ZZZZZZZ TRUCK", "BUS"})
    pieces.push_back({name, "", "", "", "", "1", "1", ""});
  rig.folder.write("A:TEST.DAT", testing::pieceFile(pieces));
  // The index is written directly and not made by a sort, so it can hold orders and gaps that a
  // sort wouldn't produce.
  rig.folder.write("A:TEST.KEY", testing::indexFile(c.index));
  ListingState state;
  runListing(rig, "Y", state);

  std::vector<std::string> listed;
  const std::string& out = rig.printer.output;
  // Names are read from the hard copy, where each stands behind the label "Name "; the screen rows
  // carry no such label. None of the test names contains the label, so a hit is always the start
  // of a name.
  for (std::size_t at = out.find("Name "); at != std::string::npos; at = out.find("Name ", at + 1)) {
    // The name starts 5 characters after the label and fills 26 columns; its padding is cut off
    // below so it can be compared with the plain names.
    std::string name = out.substr(at + 5, 26);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    listed.push_back(name);
  }
  EXPECT_EQ(listed, c.listed) << c.what;
}

// The table keeps one case a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexWalk,
    ::testing::Values(
        WalkCase{"names behind the end entry", {{"CAR", " 1"}, {"VAN", " 2"}, testing::EndEntry, {"[BOX", " 3"},
                                                {"ZZZZZZZ TRUCK", " 4"}},
                 {"CAR", "VAN"}},
        WalkCase{"a name beginning with ZZZZZZ is no end",
                 {{"CAR", " 1"}, {"ZZZZZZZ TRUCK", " 4"}, {"VAN", " 2"}, testing::EndEntry},
                 {"CAR", "ZZZZZZZ TRUCK", "VAN"}},
        WalkCase{"a number beginning with *", {{"CAR", " 1"}, {"VAN", "*2"}, {"BUS", " 5"}}, {"CAR"}},
        WalkCase{"an empty entry", {{"CAR", " 1"}, {"", ""}, {"VAN", " 2"}}, {"CAR"}},
        WalkCase{"the end of the file", {{"VAN", " 2"}, {"CAR", " 1"}}, {"VAN", "CAR"}},
        WalkCase{"a piece added after the last sort", {{"CAR", " 1"}, {"VAN", " 2"}, testing::EndEntry}, {"CAR", "VAN"}},
        WalkCase{"the fresh end marker", {{std::string(26, '\0'), "*"}}, {}}), ::vitrine::testing::CaseName{});
// clang-format on

}  // namespace
}  // namespace vitrine
