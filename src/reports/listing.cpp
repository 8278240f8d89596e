// The search listing: screen rows, printer blocks, page breaks and the totals.

#include <string>
#include <string_view>

#include "console/errors.hpp"
#include "console/numbers.hpp"
#include "reports/locations.hpp"
#include "reports/report_steps.hpp"
#include "reports/reports.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

// A block is the five lprint calls of printPieceBlock; adding or dropping a printed line there
// means changing this number too.
constexpr float LinesPerBlock = 5;
// This must stay a whole multiple of LinesPerBlock, because breakPageIfFull tests for equality.
constexpr float LinesPerPage = 55;  // 11 blocks

// The rules under headers and between pieces.
constexpr std::string_view DoubleRule =
    "==============================================================================";
constexpr std::string_view SingleRule =
    "------------------------------------------------------------------------------";
// The rules are typed out by hand, so a miscounted character stops the build. At 78 characters
// both stay within the 80 columns of a screen row.
static_assert(DoubleRule.size() == 78 && SingleRule.size() == 78);

// Field numbers run from 1 to 8 and the array from 0 to 7. The number is not checked, so callers
// pass the constants of namespace field.
const std::string& label(const Program& p, int fieldNumber) {
  return p.db.fieldLabels[static_cast<std::size_t>(fieldNumber - 1)];
}

// The result is a view and not a copy, so use it before the next piece is read into the buffer.
std::string_view fieldOf(const Program& p, int fieldNumber) {
  return pieceFieldText(p.db.pieceBuffer, fieldNumber);
}

// Any answer other than Y or y, an empty key included, means no hard copy.
bool askForHardCopy(Program& p) {
  p.con.clearScreen();
  p.con.setCursorShown(12, 25);
  p.con.print({"DO YOU WANT A HARDCOPY? (Y/N) ", stay});
  const std::string key = p.con.readKey();
  return key == "Y" || key == "y";
}

// Shown once for a listing, since the screen has no pages; the printer's counterpart,
// printListingHeader, comes again on each new page.
void showListingHeader(Program& p, const SearchRequest& request) {
  p.con.print({"Report Date: ", p.con.dateText(), col(35), request.searchLabel, "   ", request.searchText});
  p.con.print({DoubleRule});
}

/// The piece's block on the printer; `fileNumber` and `costText` as the screen's row
/// shows them.
void printPieceBlock(Program& p, const ListingState& state, const std::string& fileNumber,
                     const std::string& costText) {
  using namespace field;
  p.con.lprint({label(p, Code), blanks(1), fieldOf(p, Code), col(35), "File# ", fileNumber},
               loc::ListingBlockCode);
  p.con.lprint({label(p, Name), blanks(1), fieldOf(p, Name), blanks(2), label(p, Description), blanks(1),
                fieldOf(p, Description)},
               loc::ListingBlockName);
  p.con.lprint({label(p, Maker), blanks(1), fieldOf(p, Maker), blanks(1), label(p, Scale), blanks(1),
                fieldOf(p, Scale), blanks(2), label(p, Purchased), blanks(1), fieldOf(p, Purchased)},
               loc::ListingBlockMaker);
  // The cost arrives already formatted, while the value is formatted here with totalFormat; the
  // screen row in listPiece uses moneyFormat for it.
  p.con.lprint({blanks(13), label(p, Cost), blanks(1), written(costText), blanks(12),
                label(p, Value), blanks(1), fmt(p.totalFormat, state.pieceValue)},
               loc::ListingBlockAmounts);
  p.con.lprint({SingleRule}, loc::ListingBlockRule);
}

// Called after each printed block. The count climbs 5, 10, 15 and reaches 55 with the eleventh
// block, which starts a new page at once, even when no further piece follows; the totals then
// stand under the new header. Header lines are not counted.
void breakPageIfFull(Program& p, const SearchRequest& request, ListingState& state) {
  state.lineCount += LinesPerBlock;
  if (state.lineCount != LinesPerPage) return;
  // The number goes up before the header is printed, because printListingHeader takes it from the
  // state.
  state.pageNumber += 1;
  p.con.lprint({"\f"}, loc::ListingFormFeed);
  printListingHeader(p, request, state);
  state.lineCount = 0;
}

// The difference is stored before the cost is tested, so it is right even when no percentage can
// be formed. With a cost of 0 and a value of 50 the appreciation is 50, and the percentage stays
// at the 0 of a fresh state.
void computeAppreciation(Program& p, ListingState& state) {
  state.appreciationValue = state.totalValue - state.totalCost;
  if (state.totalCost == 0) {
    // The trap passes a division by zero over; the percentage keeps its value.
    p.con.raise(err::DivisionByZero, loc::ListingPercent);
    return;
  }
  state.appreciationPercent = appreciationPercentOf(state.appreciationValue, state.totalCost);
}

// The two sums are put out before computeAppreciation runs, so they are already shown when a total
// cost of 0 raises its error.
void showAndPrintTotals(Program& p, ListingState& state) {
  p.con.print({col(50), "TOTAL COST:  ", fmt(p.totalFormat, state.totalCost)});
  p.con.print({col(50), "TOTAL VALUE: ", fmt(p.totalFormat, state.totalValue)});
  if (state.hardCopy) {
    p.con.lprint({DoubleRule}, loc::ListingTotalsRule);
    p.con.lprint({col(50), "TOTAL COST:   ", fmt(p.totalFormat, state.totalCost)}, loc::ListingTotalCost);
    p.con.lprint({col(50), "TOTAL VALUE:  ", fmt(p.totalFormat, state.totalValue)}, loc::ListingTotalValue);
  }
  computeAppreciation(p, state);
  if (state.hardCopy) {
    p.con.lprint({col(43), "APPRECIATION VALUE:  ", fmt(p.totalFormat, state.appreciationValue)},
                 loc::ListingAppreciation);
    p.con.lprint({col(5), "TOTAL # PCS. = ", num(state.pieceTotal), col(42),
                  "APPRECIATION PERCENT:       ", fmt(p.percentFormat, state.appreciationPercent), " %"},
                 loc::ListingPiecesPercent);
    for (int i = 0; i < 3; ++i) p.con.lprint(std::vector<PrintItem>{}, loc::ListingTrailingLines);
  }
  p.con.print({col(43), "APPRECIATION VALUE: ", fmt(p.totalFormat, state.appreciationValue)});
  p.con.print({col(5), " TOTAL # PCS. = ", num(state.pieceTotal), col(42),
               "APPRECIATION PERCENT:      ", fmt(p.percentFormat, state.appreciationPercent), " %"});
}

}  // namespace

// Prints page 1's header from listSearchResults and the later ones from breakPageIfFull, which
// sends the form feed first.
void printListingHeader(Program& p, const SearchRequest& request, const ListingState& state) {
  p.con.lprint({"PAGE: ", num(state.pageNumber), col(20), request.searchLabel, " ", request.searchText,
                col(55), "Report Date: ", p.con.dateText()},
               loc::ListingHeaderTitle);
  p.con.lprint({DoubleRule}, loc::ListingHeaderRule);
}

// The piece must already be in the record buffer; recordNumber is only shown, not used to read
// anything. The state's last amounts go in as the fallback of amountOf, so a failed conversion
// shows and counts the amount held from before.
void listPiece(Program& p, ListingState& state, int recordNumber) {
  using namespace field;
  state.pieceCost = amountOf(p, Cost, state.pieceCost, loc::ListingPieceCost);
  state.pieceValue = amountOf(p, Value, state.pieceValue, loc::ListingPieceValue);
  // The File# as a number prints (its text and a blank), and the cost, are made once
  // for the screen and the printer.
  const std::string fileNumber = numberText(static_cast<float>(recordNumber)) + " ";
  const std::string costText = formatNumber(p.moneyFormat, state.pieceCost);
  p.con.print({col(35), "File# ", fileNumber});
  // Row 2 fills all 80 columns, so the Scale starts the next row within the same print.
  p.con.print({fieldOf(p, Name), blanks(3), fieldOf(p, Description), blanks(1), fieldOf(p, Maker),
               fieldOf(p, Scale), blanks(9), fieldOf(p, Code), blanks(8), fieldOf(p, Purchased), blanks(8),
               written(costText), blanks(8), fmt(p.moneyFormat, state.pieceValue)});
  // countedAmount gives 0 for an infinite amount. Added as it is, one infinity would swallow the
  // whole sum and every later addition.
  state.totalValue += countedAmount(state.pieceValue);
  state.totalCost += countedAmount(state.pieceCost);
  if (state.hardCopy) printPieceBlock(p, state, fileNumber, costText);
}

// Needs a fresh ListingState, because the sums and counts are added to and not reset here. The
// walk follows the name index, so pieces appear in index order, and each record is read into the
// shared buffer before it is matched and listed.
ListingEnd listSearchResults(Program& p, const SearchRequest& request, ListingState& state) {
  state.hardCopy = askForHardCopy(p);
  p.con.clearScreen();
  if (state.hardCopy) printListingHeader(p, request, state);
  openPieceFile(p);
  // With no piece stored, the index is not opened, and neither totals nor a prompt appear; the
  // caller learns of it from the result.
  if (p.db.pieceCount <= 0) return ListingEnd::NoPieces;
  openIndexFile(p);
  showListingHeader(p, request);
  // The end of the index list ends this loop, not the piece count, so a piece without an index
  // entry is not listed.
  for (int position = FirstIndexEntry;; ++position) {
    const auto record = indexedRecord(p, position);
    if (!record) break;
    readPieceRecord(p, *record);
    // Skipping here keeps pieces that do not match out of the sums, the piece total and the page
    // count alike.
    if (!pieceMatches(request, p.db.pieceBuffer)) continue;
    listPiece(p, state, *record);
    state.pieceTotal += 1;
    if (state.hardCopy) {
      breakPageIfFull(p, request, state);
    } else {
      // Without a hard copy, the pause gives time to read each piece before the next one scrolls
      // in.
      p.con.pause(400);
    }
    p.con.print({DoubleRule});
  }
  showAndPrintTotals(p, state);
  // The job ends with its last line, so that the printer prints it while the screen waits.
  if (state.hardCopy) p.con.endPrintJob(loc::ListingEndPrintJob);
  p.con.print({col(30), "PRESS RETURN:", stay});
  p.menuKey = p.con.readKey();
  return ListingEnd::BackToSearchMenu;
}

}  // namespace vitrine
