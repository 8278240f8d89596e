// The sort: rebuilds the name index from the piece file, in memory, by name.
#include "sort/sort.hpp"

#include <vector>

#include "sort/locations.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

/// The names and record numbers of every piece, 1 to the piece count, in record
/// order, each name read from its record.
std::vector<SortEntry> loadEntries(Program& p) {
  return sortTable(p.db.pieceCount, [&p](int r) {
    readPieceRecord(p, r);
    return pieceField(p.db.pieceBuffer, field::Name);
  });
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
