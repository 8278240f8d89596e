/*
 * Plans the removal of pieces in memory, without writing a file. The numbers are checked first,
 * and one refused number leaves a plan with problems alone. Otherwise the kept records are copied
 * in order, closing the gaps, and the count and the name index are made anew from the result.
 */
#include "storage/piece_removal.hpp"

#include <algorithm>
#include <set>

#include "storage/database_model.hpp"
#include "storage/name_index.hpp"

namespace vitrine {

namespace {

std::string range(const StoredDatabase& db, int count) {
  if (count <= 0) return db.base + " holds no pieces.";
  if (count == 1) return "the only piece of " + db.base + " is piece 1.";
  return "the pieces of " + db.base + " are 1 to " + std::to_string(count) + ".";
}

/// The numbers to remove, each once, in order; a sentence for each one refused.
std::set<int> chosenPieces(const StoredDatabase& db, std::span<const int> numbers, int count,
                           std::vector<std::string>& problems) {
  std::set<int> chosen;
  for (const int n : numbers) {
    if (n < 1 || n > count) {
      problems.push_back("there is no piece " + std::to_string(n) + ": " + range(db, count));
    } else if (!chosen.insert(n).second) {
      problems.push_back("piece " + std::to_string(n) + " is given twice.");
    }
  }
  return chosen;
}

void setCount(std::vector<std::uint8_t>& pieces, int count) { setCountBytes(pieces, countFieldText(count)); }

}  // namespace

PieceRemoval planPieceRemoval(const StoredDatabase& db, std::span<const int> numbers) {
  PieceRemoval plan;
  const int count = std::max<int>(0, storedPieceCount(db).value_or(0));
  const std::set<int> chosen = chosenPieces(db, numbers, count, plan.problems);
  if (numbers.empty()) plan.problems.push_back("no piece is named to be removed.");
  if (!plan.problems.empty()) return plan;

  for (int n = 1; n <= count; ++n) {
    const PieceBuffer record = storedPiece(db, n);
    if (chosen.contains(n)) {
      plan.removed.push_back(n);
      plan.removedRecords.push_back(record);
      continue;
    }
    const int to = ++plan.count;
    // With piece 2 of 4 removed, 3 moves to 2 and 4 to 3; piece 1 keeps its number and gets no
    // move.
    if (to != n) plan.moves.push_back({n, to});
    plan.pieces.insert(plan.pieces.end(), record.begin(), record.end());
  }
  // A file without pieces still needs record 1 to hold the count.
  if (plan.count == 0) plan.pieces.assign(PieceRecordLength, 0);
  // Set after the copying, since record 1 may now be another piece or carry the old count; the
  // index is then sorted from these final bytes.
  setCount(plan.pieces, plan.count);
  plan.index = indexFileImage(sortedIndexRecords(plan.pieces, plan.count), db.index.bytes);
  return plan;
}

}  // namespace vitrine
