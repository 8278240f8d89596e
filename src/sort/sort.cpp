// The sort: rebuilds the name index from the piece file, in memory, by name.
#include "sort/sort.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "console/numbers.hpp"
#include "sort/locations.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

/// The names and record numbers of every piece, 1 to the piece count, in record
/// order. Position 0 is not used.
std::vector<SortEntry> loadEntries(Program& p) {
  std::vector<SortEntry> table(1);
  // Room for the pieces, the end entry and the empty entry.
  table.reserve(static_cast<std::size_t>(std::max<int>(p.db.pieceCount, 0)) + 3);
  for (int r = 1; r <= p.db.pieceCount; ++r) {
    readPieceRecord(p, r);
    table.push_back({pieceField(p.db.pieceBuffer, field::Name), numberText(static_cast<float>(r))});
  }
  return table;
}

void showNoData(Program& p) {
  p.con.clearScreen();
  p.con.printAt(12, 24, {"CAN NOT FIND ANY DATA IN THIS FILE:"}, loc::NoDataFirstLine);
  p.con.print({""});
  p.con.printAt(14, 25, {"PLEASE CHECK FOR PROPER DATA DISK:"}, loc::NoDataSecondLine);
  p.con.printAt(20, 40, {"PRESS RETURN:", stay}, loc::NoDataPrompt);
  p.menuKey = p.con.readKey();
  closeAllFiles(p);
}

}  // namespace

void sortMainFiles(Program& p) {
  p.con.clearScreen();
  p.con.printAt(4, 28, {"SORT FOR INVENTORY PROGRAM:"}, loc::SortTitle);
  p.con.printAt(6, 25, {"  PLEASE WAIT WHILE I SORT DATA:"}, loc::SortPleaseWait);

  openPieceFile(p);
  // A damaged file is left as it is, and so is its index: a count beyond the records
  // would name records that hold no piece.
  if (pieceFileDamaged(p)) {
    showDamagedPieceFile(p, RefusedWork::Sort);
    return;
  }
  if (p.db.pieceCount <= 0) {
    showNoData(p);
    return;
  }
  p.con.printAt(8, 34, {"LOADING ARRAY:"}, loc::SortLoading);
  std::vector<SortEntry> table = loadEntries(p);
  closeAllFiles(p);

  p.con.printAt(12, 30, {"SORTING DATA IN ARRAY:"}, loc::SortSorting);
  sortIndexEntries(table);
  p.con.printAt(16, 35, {"END OF SORT:"}, loc::SortEnd);
  p.con.printAt(20, 30, {"WRITITNG DATA TO DISK:"}, loc::SortWriting);

  replaceIndexFile(p, indexRecords(table));
  closeAllFiles(p);
}

}  // namespace vitrine
