/*
 * Runs the insurance report on a small database A:TEST and compares the printer bytes and screen
 * rows with text built column by column. The helpers give the expected paper form: a header for
 * each page, a line for each piece and the closing total. The screen has its own columns and rule
 * widths, so its rows are spelled out in the tests. Every case starts from a fresh rig, and the
 * keys must be typed before the report is called, since it runs to its end in one call. A full
 * report waits twice, at the printer warning and at the last prompt; a wait without a key throws
 * ScriptExhausted.
 */
#include <gtest/gtest.h>

#include "reports/fixture.hpp"
#include "reports/reports.hpp"

namespace vitrine {
namespace {

using testing::dollars;
using testing::Line;
using testing::padded;
using testing::Rig;

// The date is a literal, so the tests rely on the rig's clock standing at that day. Both rules are
// 78 wide here, while the screen draws 79 and 80 around its headings.
std::string printedHeader(int page) {
  return Line()
             .at(1, "PAGE:  " + std::to_string(page) + " ")
             .at(25, "INSURANCE REPORT:  07-04-1987")
             .printed() +
         std::string(78, '=') + "\r\n" +
         Line()
             .at(1, "FILE#")
             .at(10, "Name")
             .at(32, "Manufactured by")
             .at(58, "Code")
             .at(65, "Current Value")
             .printed() +
         std::string(78, '=') + "\r\n";
}

/// The printer line of piece i of testing::numberedPieces.
std::string printedPiece(int i) {
  // Names carry two digits but the file number does not: piece 7 is "PIECE 07" with number " 7 "
  // and, at twice its number, a value of $14.00. The padding fills each printed field to its full
  // width, so the amount takes columns 67 to 77.
  const std::string two = (i < 10 ? "0" : "") + std::to_string(i);
  return Line()
      .at(1, " " + std::to_string(i) + " ")
      .at(7, padded("PIECE " + two, 26))
      .at(35, padded("MAKER " + two, 20))
      .at(57, padded("C" + two, 8))
      .at(67, dollars(std::to_string(2 * i), 11))
      .printed();
}

/// The total lines under an amount of 13 characters.
std::string printedTotal(const std::string& amount) {
  // The amount has to be 13 characters already, as nothing is padded here. Paper has an empty line
  // between the rule and the total; the screen has none.
  return std::string(78, '=') + "\r\n\r\n" + Line().at(50, "TOTAL VALUE:  " + amount).printed();
}

TEST(InsuranceReport, AnEmptyDatabaseReturnsBeforeTheWarning) {
  Rig rig;
  testing::chooseTestDatabase(rig);
  // No files were written at all, and any wait for a key would end the test with ScriptExhausted.
  printInsuranceReport(rig.program);  // reads no key: the script is empty
  EXPECT_TRUE(rig.printer.output.empty());
  EXPECT_EQ(testing::screenText(rig), std::string(25, '\n'));
}

TEST(InsuranceReport, WarnsThatThePrinterMustBeReady) {
  Rig rig;
  testing::writeCatalogue(rig, testing::numberedPieces(1));
  // With no key typed, the first wait throws and leaves the warning on the screen for the checks
  // below.
  EXPECT_THROW(printInsuranceReport(rig.program), testing::ScriptExhausted);
  EXPECT_EQ(rig.row(10), Line().at(20, "BE SURE THE PRINTER IS ON AND READY").text);
  EXPECT_EQ(rig.row(11), "");
  EXPECT_EQ(rig.row(12), Line().at(20, "OR THE COMPUTER KEYBOARD WILL NOT FUNCTION:").text);
  EXPECT_EQ(rig.row(13), "");
  EXPECT_EQ(rig.row(14), Line().at(20, "THIS SECTION IS USED FOR A HARD COPY ONLY:").text);
  EXPECT_EQ(rig.row(24), Line().at(55, "PRESS RETURN: or (Quit):").text);
  EXPECT_TRUE(rig.printer.output.empty());
}

TEST(InsuranceReport, OnlyCapitalQCancels) {
  struct Case {
    std::string keys;
    bool prints;
  };
  // In the printing cases the first key passes the warning and the second answers the last prompt.
  // An exhausted script shows that no key was left over, so a small q is taken as an ordinary key
  // and not as a cancel.
  for (const Case& c : {Case{"Q", false}, Case{"q\r", true}, Case{"\r\r", true}, Case{"x\r", true}}) {
    Rig rig;
    testing::writeCatalogue(rig, testing::numberedPieces(2));
    rig.terminal.type(c.keys);
    printInsuranceReport(rig.program);
    EXPECT_TRUE(rig.terminal.exhausted()) << c.keys;
    EXPECT_EQ(!rig.printer.output.empty(), c.prints) << c.keys;
    if (!c.prints) {
      EXPECT_EQ(testing::screenText(rig), std::string(25, '\n'));
    }
  }
}

TEST(InsuranceReport, ShowsTheSamePiecesOnTheScreen) {
  Rig rig;
  // VAN leaves several fields empty and has a value with one decimal, which must come out as
  // $1,250.50 in the 11-character amount.
  testing::writeCatalogue(rig, {{"CAR", "RED", "FORD", "AUTO", "1/24", "15", "10", "06/85"},
                                {"VAN", "", "DODGE", "TRUCK", "", "1250.5", "", ""}});
  rig.terminal.type("\r\r");
  printInsuranceReport(rig.program);
  EXPECT_EQ(rig.row(1), Line().at(25, "INSURANCE REPORT:  07-04-1987").text);
  EXPECT_EQ(rig.row(2), std::string(79, '='));
  EXPECT_EQ(rig.row(3),
            Line().at(1, "Name").at(29, "Manufactured by").at(55, "Code").at(66, "Current Value").text);
  EXPECT_EQ(rig.row(4), std::string(80, '='));
  EXPECT_EQ(rig.row(5), "");
  EXPECT_EQ(rig.row(6), Line().at(1, "CAR").at(29, "FORD").at(55, "AUTO").at(65, dollars("15", 11)).text);
  EXPECT_EQ(rig.row(7), Line().at(1, "VAN").at(29, "DODGE").at(55, "TRUCK").at(65, "  $1,250.50").text);
  EXPECT_EQ(rig.row(8), std::string(78, '='));
  // 15 + 1250.5 = 1265.5, in a 13-character amount. One blank follows the colon on the screen but
  // two on paper, so the two total lines cannot share one expected text.
  EXPECT_EQ(rig.row(9), Line().at(50, "TOTAL VALUE:     $1,265.50").text);
  EXPECT_EQ(rig.row(24), Line().at(60, "PRESS RETURN:").text);
  EXPECT_EQ(rig.printer.output, printedHeader(1) +
                                    Line()
                                        .at(1, " 1 ")
                                        .at(7, padded("CAR", 26))
                                        .at(35, padded("FORD", 20))
                                        .at(57, padded("AUTO", 8))
                                        .at(67, dollars("15", 11))
                                        .printed() +
                                    Line()
                                        .at(1, " 2 ")
                                        .at(7, padded("VAN", 26))
                                        .at(35, padded("DODGE", 20))
                                        .at(57, padded("TRUCK", 8))
                                        .at(67, "  $1,250.50")
                                        .printed() +
                                    printedTotal("    $1,265.50"));
}

TEST(InsuranceReport, AnAmountBeyondSinglePrecisionCountsZeroWithTheOverflowMark) {
  Rig rig;
  // 1E39 lies above the single-precision limit of about 3.4E38. The piece is still listed, with
  // the mark filling the 11-character amount, no error is raised, and the total is CAR's 15 alone.
  testing::writeCatalogue(
      rig, {{"BIG", "", "FORD", "", "", "1E39", "", ""}, {"CAR", "", "", "", "", "15", "", ""}});
  rig.terminal.type("\r\r");
  printInsuranceReport(rig.program);
  EXPECT_TRUE(rig.errors.raised.empty());
  EXPECT_EQ(rig.row(6), Line().at(1, "BIG").at(29, "FORD").at(65, "      %$Inf").text);
  EXPECT_EQ(rig.row(9), Line().at(50, "TOTAL VALUE:        $15.00").text);
  // Cutting off the 66 leading blanks leaves the mark and its line end, so this finds the mark at
  // the end of a printed line without checking its column.
  EXPECT_NE(rig.printer.output.find(Line().at(67, "      %$Inf").printed().substr(66)), std::string::npos);
}

TEST(InsuranceReport, FortyNinePiecesFillAPage) {
  struct Case {
    int pieces;
    std::string total;
  };
  // Values are twice the piece number, so the totals are 49 * 50 = 2,450 and 50 * 51 = 2,550.
  for (const Case& c : {Case{49, "2,450"}, Case{50, "2,550"}}) {
    Rig rig;
    testing::writeCatalogue(rig, testing::numberedPieces(c.pieces));
    rig.terminal.type("\r\r");
    printInsuranceReport(rig.program);
    std::string expected = printedHeader(1);
    for (int i = 1; i <= 49; ++i) expected += printedPiece(i);
    // The new page starts as soon as the 49th piece is printed, whether or not another follows.
    // With exactly 49 pieces, page 2 holds only the header and the total.
    expected += "\f\r\n" + printedHeader(2);
    for (int i = 50; i <= c.pieces; ++i) expected += printedPiece(i);
    expected += printedTotal(dollars(c.total, 13));
    EXPECT_EQ(rig.printer.output, expected) << c.pieces;
  }
}

// A printer command prints a job when its input ends: the job ends with the total,
// before the last "PRESS RETURN:" waits, and nothing is printed after it.
TEST(InsuranceReport, TheJobEndsWithItsTotalBeforeTheLastPrompt) {
  Rig rig;
  testing::writeCatalogue(rig, testing::numberedPieces(3));
  rig.terminal.type("\r\r");
  std::vector<std::pair<int, std::string>> atWaits;  // jobs ended, bytes handed over
  // Called at each wait for a key, so it records what the printer had received at that moment,
  // which the output after the return could not show.
  rig.terminal.onWait = [&] {
    atWaits.emplace_back(rig.printer.jobsEnded, rig.printer.output.substr(0, rig.printer.handedOver));
  };
  printInsuranceReport(rig.program);
  ASSERT_EQ(atWaits.size(), 2u);
  EXPECT_EQ(atWaits[0], std::make_pair(0, std::string()));  // the warning
  std::string report = printedHeader(1);
  for (int i = 1; i <= 3; ++i) report += printedPiece(i);
  report += printedTotal(dollars("12", 13));
  EXPECT_EQ(atWaits[1], std::make_pair(1, report));
  // Equal to the text handed over at the last prompt, so answering that prompt printed nothing
  // more. The total is 2 + 4 + 6 = 12.
  EXPECT_EQ(rig.printer.output, report);
}

TEST(InsuranceReport, ListsOnlyIndexedPieces) {
  Rig rig;
  testing::chooseTestDatabase(rig);
  std::vector<testing::Piece> pieces;
  // The names become records 1, 2 and 3, each worth 1. The character ^ comes after Z in ASCII,
  // which puts ^BOAT behind ZZZZZZ.
  for (const char* name : {"CAR", "^BOAT", "BUS"}) pieces.push_back({name, "", "", "", "", "1", "", ""});
  rig.folder.write("A:TEST.DAT", testing::pieceFile(pieces));
  // BUS was added after the last sort; ^BOAT sorts behind the end entry.
  rig.folder.write("A:TEST.KEY", testing::indexFile({{"CAR", " 1"}, testing::EndEntry, {"^BOAT", " 2"}}));
  rig.terminal.type("\r\r");
  printInsuranceReport(rig.program);
  EXPECT_NE(rig.printer.output.find("CAR"), std::string::npos);
  EXPECT_EQ(rig.printer.output.find("BOAT"), std::string::npos);
  EXPECT_EQ(rig.printer.output.find("BUS"), std::string::npos);
  // $1.00 and not $3.00: pieces that are not listed must stay out of the sum as well.
  EXPECT_NE(rig.printer.output.find("TOTAL VALUE:          $1.00"), std::string::npos) << rig.printer.output;
}

}  // namespace
}  // namespace vitrine
