// The insurance report: every indexed piece with its current value, and the total.

#include <string>

#include "reports/locations.hpp"
#include "reports/report_steps.hpp"
#include "reports/reports.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

constexpr float PageFull = 50;  // lineCount starts at 1: 49 pieces a page

// Field numbers start at 1, the label array at 0.
const std::string& label(const Program& p, int fieldNumber) {
  return p.db.fieldLabels[static_cast<std::size_t>(fieldNumber - 1)];
}

// Takes the text from the shared piece buffer, so it describes whichever record that holds at the
// moment of the call.
std::string_view fieldOf(const Program& p, int fieldNumber) {
  return pieceFieldText(p.db.pieceBuffer, fieldNumber);
}

/// The printer warning; false when the user cancels with a capital Q.
bool confirmPrinterReady(Program& p) {
  p.con.printAt(10, 20, {"BE SURE THE PRINTER IS ON AND READY"});
  p.con.printAt(12, 20, {"OR THE COMPUTER KEYBOARD WILL NOT FUNCTION:"});
  p.con.printAt(14, 20, {"THIS SECTION IS USED FOR A HARD COPY ONLY:"});
  p.con.printAt(24, 55, {"PRESS RETURN: or (Quit):", stay});
  p.menuKey = p.con.readKey();
  // The warning is cleared for either answer, before the key is judged.
  p.con.clearScreen();
  return p.menuKey != "Q";
}

void listInsuredPiece(Program& p, float pieceValue) {
  using namespace field;
  p.con.print({fieldOf(p, Name), blanks(2), fieldOf(p, Maker), blanks(6), fieldOf(p, Code), blanks(2),
               fmt(p.moneyFormat, pieceValue)});
}

// The paper line starts with the record number, which the screen line leaves out; the name follows
// from column 7.
void printInsuredPiece(Program& p, int recordNumber, float pieceValue) {
  using namespace field;
  p.con.lprint({num(static_cast<float>(recordNumber)), col(7), fieldOf(p, Name), blanks(2), fieldOf(p, Maker),
                blanks(2), fieldOf(p, Code), blanks(2), fmt(p.moneyFormat, pieceValue)},
               loc::InsuranceLine);
}

// Screen and paper both get a rule and the total, in totalFormat rather than the moneyFormat of
// the rows. Only the paper has a further line between the two.
void showAndPrintTotal(Program& p, float total) {
  p.con.print({repeat(78, '=')});
  p.con.print({col(50), "TOTAL VALUE: ", fmt(p.totalFormat, total)});
  p.con.lprint({repeat(78, '=')}, loc::InsuranceTotalRule);
  p.con.lprint(std::vector<PrintItem>{}, loc::InsuranceTotalGap);
  p.con.lprint({col(50), "TOTAL VALUE:  ", fmt(p.totalFormat, total)}, loc::InsuranceTotal);
}

}  // namespace

// Writes to both outputs: the title and page number go to paper only, the captions to both. The
// paper captions make room for FILE#, so the maker stands at column 32 there and at 29 on the
// screen. As this runs again at each page break, the captions also reappear within the screen
// list.
void printInsuranceHeader(Program& p, float pageNumber) {
  using namespace field;
  p.con.lprint({"PAGE: ", num(pageNumber), col(25), "INSURANCE REPORT:  ", p.con.dateText()},
               loc::InsuranceHeaderTitle);
  p.con.lprint({repeat(78, '=')}, loc::InsuranceHeaderRule);
  p.con.print({label(p, Name), col(29), label(p, Maker), col(55), label(p, Code), col(66), label(p, Value)});
  p.con.lprint({"FILE#", col(10), label(p, Name), col(32), label(p, Maker), col(58), label(p, Code), col(65),
                label(p, Value)},
               loc::InsuranceHeaderCaptions);
  p.con.lprint({repeat(78, '=')}, loc::InsuranceHeaderUnderline);
  p.con.print({repeat(80, '=')});
}

// Lists each piece on the screen and on paper in a single pass over the index, adding up the total
// on the way. With no pieces it closes the files and returns before asking about the printer.
void printInsuranceReport(Program& p) {
  p.con.clearScreen();
  float insuranceTotal = 0;
  float lineCount = 1;
  float pageNumber = 1;
  // Lives outside the loop because amountOf is handed the value of the piece before.
  float pieceValue = 0;
  openPieceFile(p);
  if (p.db.pieceCount <= 0) {
    closeAllFiles(p);
    return;
  }
  if (!confirmPrinterReady(p)) return;
  p.con.printAt(1, 25, {"INSURANCE REPORT:  ", p.con.dateText()});
  p.con.print({repeat(79, '=')});
  printInsuranceHeader(p, pageNumber);
  openIndexFile(p);
  // Follows the index, not the order of the records in the piece file, and ends at the first
  // position that gives no record.
  for (int position = FirstIndexEntry;; ++position) {
    const auto record = indexedRecord(p, position);
    if (!record) break;
    // Must come before the calls below, which take the name, maker and code from the piece buffer.
    readPieceRecord(p, *record);
    pieceValue = amountOf(p, field::Value, pieceValue, loc::InsurancePieceValue);
    listInsuredPiece(p, pieceValue);
    // The total adds what countedAmount makes of the value, while the rows show the value itself.
    insuranceTotal += countedAmount(pieceValue);
    printInsuredPiece(p, *record, pieceValue);
    lineCount += 1;
    // Comparing floats for equality works here because lineCount only takes small whole numbers.
    // The 49th piece brings it to 50 and starts page 2 at once, so a report of exactly 49 pieces
    // has its total under a second header.
    if (lineCount == PageFull) {
      pageNumber += 1;
      p.con.lprint({"\f"}, loc::InsuranceFormFeed);
      printInsuranceHeader(p, pageNumber);
      lineCount = 1;
    }
  }
  showAndPrintTotal(p, insuranceTotal);
  // The job ends with its last line, so that the printer prints it while the screen waits.
  p.con.endPrintJob(loc::InsuranceEndPrintJob);
  p.con.printAt(24, 60, {"PRESS RETURN:", stay});
  p.menuKey = p.con.readKey();
}

}  // namespace vitrine
