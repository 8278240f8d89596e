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

const SortEntry EndEntry{"ZZZZZZ", "****"};
const SortEntry EmptyEntry{"", ""};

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

/// The end entry is the one entry of six characters: every piece name has 26.
bool isEndEntry(const SortEntry& entry) {
  return entry.name == EndEntry.name && entry.number == EndEntry.number;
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

void sortEntries(std::vector<SortEntry>& table) {
  if (table.size() < 2) return;
  const std::size_t count = table.size() - 1;
  for (std::size_t gap = count / 2; gap > 0; gap /= 2) {
    const std::size_t last = count - gap;
    for (std::size_t start = 1; start <= last; ++start) {
      // Sift back in steps of the gap until a name comes before its partner; equal
      // names are exchanged too, which decides the order of equal names in the index.
      std::size_t i = start;
      while (!(table[i].name < table[i + gap].name)) {
        std::swap(table[i], table[i + gap]);
        if (i <= gap) break;
        i -= gap;
      }
    }
  }
}

void sortIndexEntries(std::vector<SortEntry>& table) {
  table.push_back(EndEntry);
  table.push_back(EmptyEntry);
  sortEntries(table);
  const auto end = std::find_if(table.begin() + 1, table.end(), isEndEntry);
  std::rotate(end, end + 1, table.end());
}

std::vector<IndexBuffer> indexRecords(const std::vector<SortEntry>& table) {
  std::vector<IndexBuffer> records;
  records.reserve(table.size());
  for (std::size_t k = 1; k < table.size(); ++k)
    records.push_back(indexRecord(table[k].name, table[k].number));
  return records;
}

void sortMainFiles(Program& p) {
  p.con.clearScreen();
  p.con.printAt(4, 28, {"SORT FOR INVENTORY PROGRAM:"}, loc::SortTitle);
  p.con.printAt(6, 25, {"  PLEASE WAIT WHILE I SORT DATA:"}, loc::SortPleaseWait);

  openPieceFile(p);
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
