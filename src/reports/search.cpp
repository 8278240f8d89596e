// The search menu and the request it hands to the listing.

#include <string>

#include "reports/locations.hpp"
#include "reports/reports.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

constexpr char Shade = '\xB0';

// Turns the 1-based field number into an index, so field 1 reads fieldLabels[0].
const std::string& labelOf(const Program& p, int fieldNumber) {
  return p.db.fieldLabels[static_cast<std::size_t>(fieldNumber - 1)];
}

// The edges are 40 wide and cover columns 20 to 59. The sides are 2 wide, so the right one starts
// at column 58 to end flush with them.
void drawMenuFrame(Program& p) {
  const std::string edge = repeat(40, Shade);
  const std::string side = repeat(2, Shade);
  p.con.printAt(3, 20, {edge, stay});
  for (int row = 3; row <= 20; ++row) p.con.printAt(row, 20, {side, stay});
  p.con.printAt(20, 20, {edge, stay});
  for (int row = 20; row >= 3; --row) p.con.printAt(row, 58, {side, stay});
}

void drawSearchMenu(Program& p) {
  p.con.printAt(2, 34, {"SEARCH MENU:"});
  int row = 5;
  // Choices 1 to 5 land on rows 5, 7, 9, 11 and 13, which leaves row 15 for choice 6.
  for (int choice = 1; choice < AllPiecesChoice; ++choice, row += 2) {
    p.con.printAt(row, 25, {"(" + std::to_string(choice) + ") = ", labelOf(p, searchFieldOf(choice))});
  }
  p.con.printAt(15, 25, {"(6) = Print All Files:"});
  p.con.printAt(17, 25, {"(Q) = Return To Main Menu:"});
  drawMenuFrame(p);
  // Row 20 is the bottom edge of the frame, so this text must be printed after the frame or the
  // edge would cover it.
  p.con.printAt(20, 45, {"by Dolvaran:"});
  showCodes(p);
}

/// Reads keys until one of the choices 1 to 6, or 0 for Q or q.
int readSearchChoice(Program& p) {
  for (;;) {
    p.con.setCursorShown(22, 34);
    p.con.print({"ENTER CHOICE:", stay});
    p.menuKey = p.con.readKey();
    if (p.menuKey == "Q" || p.menuKey == "q") return 0;
    // A failed conversion or a number outside 1 to 6 goes round the loop and asks again.
    const auto value = p.con.toNumber(p.menuKey, loc::SearchChoiceValue);
    if (value && *value >= 1 && *value <= AllPiecesChoice) return static_cast<int>(*value);
  }
}

std::string readSearchText(Program& p, int choice) {
  p.con.clearScreen();
  const int fieldNumber = searchFieldOf(choice);
  if (fieldNumber == field::Code) showCodes(p);
  p.con.setCursorShown(12, 30);
  p.con.print({labelOf(p, fieldNumber), "   ", stay});
  return p.con.readLine();
}

}  // namespace

void searchPieces(Program& p) {
  for (;;) {
    p.con.clearScreen();
    // The listing leaves its files open, so they are closed here before the next round.
    closeAllFiles(p);
    // Declared inside the loop so that each search starts with zero totals and page 1.
    ListingState state;
    drawSearchMenu(p);
    const int choice = readSearchChoice(p);
    if (choice == 0) return;
    // Stays empty when all pieces are chosen, as no search text is asked for then.
    std::string text;
    if (choice != AllPiecesChoice) text = readSearchText(p, choice);
    const SearchRequest request = searchRequestFor(choice, text, p.db.fieldLabels);
    p.con.clearScreen();
    if (listSearchResults(p, request, state) == ListingEnd::NoPieces) return;
  }
}

}  // namespace vitrine
