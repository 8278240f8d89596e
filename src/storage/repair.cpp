#include "storage/repair.hpp"

#include <algorithm>

#include "storage/database_model.hpp"
#include "storage/name_index.hpp"
#include "storage/integrity_check.hpp"

namespace vitrine {

namespace {

std::uint64_t recordsOf(std::uint64_t bytes) { return (bytes + PieceRecordLength - 1) / PieceRecordLength; }

/// Whether record n (from 1) holds only zero bytes, as far as the file holds it.
bool zeroRecord(const StoredDatabase& db, std::uint64_t n) {
  const auto from = static_cast<std::size_t>((n - 1) * PieceRecordLength);
  const std::size_t to = std::min(db.pieces.bytes.size(), from + PieceRecordLength);
  return std::all_of(db.pieces.bytes.begin() + static_cast<std::ptrdiff_t>(from),
                     db.pieces.bytes.begin() + static_cast<std::ptrdiff_t>(to),
                     [](std::uint8_t b) { return b == 0; });
}

/// The records that the repair keeps: every one with a byte of a piece, record 1
/// always. Trailing records of zero bytes are looked for only in a file read whole.
std::uint64_t keptRecords(const StoredDatabase& db) {
  std::uint64_t records = std::max<std::uint64_t>(1, recordsOf(db.pieces.size));
  if (db.pieces.bytes.size() == db.pieces.size)
    while (records > 1 && zeroRecord(db, records)) --records;
  return records;
}

/// The count for the kept records: all of them, up to 999. Record 1 alone counts as a
/// piece when it holds one or was counted as one.
int plannedCount(const StoredDatabase& db, std::uint64_t records) {
  if (records > 1) return static_cast<int>(std::min<std::uint64_t>(records, MostPieces));
  const PieceBuffer first = storedPiece(db, 1);
  return fieldsHoldPiece(first) || soundCount(countTextOf(first)) == 1 ? 1 : 0;
}

/// The name of the first field that a record cut after `held` bytes lacks in part.
std::optional<std::string> firstCutField(std::uint64_t held) {
  for (int f = 0; f < FieldCount; ++f) {
    const auto i = static_cast<std::size_t>(f);
    if (static_cast<std::uint64_t>(FieldOffsets[i] + FieldWidths[i]) > held) return FixedFieldLabels[i];
  }
  return std::nullopt;
}

std::string filledLine(const StoredDatabase& db) {
  const std::uint64_t record = recordsOf(db.pieces.size);
  const std::uint64_t held = db.pieces.size % PieceRecordLength;
  std::string line = "Filled record " + std::to_string(record) + " of " + db.piecePath() +
                     " out to a whole record: it held " + std::to_string(held) + " bytes";
  if (const auto field = firstCutField(held))
    return line + ", so its fields from " + *field + " on are cut short.";
  return line + "; its eight fields are whole.";
}

}  // namespace

RepairPlan planRepair(const StoredDatabase& db) {
  RepairPlan plan;
  plan.pieceFileSize = db.pieces.size;
  plan.countText = storedCountText(db);
  // What the check calls whole is left byte for byte: the piece file, and the index
  // unless the pieces change under it.
  const bool piecesDamaged = !pieceFileDamage(db).empty();
  if (!piecesDamaged && checkNameIndex(db).empty()) return plan;

  const std::string dat = db.piecePath();
  const std::uint64_t records = piecesDamaged ? keptRecords(db) : db.pieces.size / PieceRecordLength;
  plan.pieceFileSize = records * PieceRecordLength;
  plan.count = piecesDamaged ? plannedCount(db, records) : readablePieces(db);
  plan.countText = piecesDamaged ? countFieldText(plan.count) : storedCountText(db);
  const std::string oldCount = storedCountText(db);
  plan.pieceFileChanges = plan.pieceFileSize != db.pieces.size || plan.countText != oldCount;

  if (db.pieces.size == 0)
    plan.lines.push_back("Wrote record 1 of " + dat + ", which the file lacked, with no piece in it.");
  else if (db.pieces.size % PieceRecordLength != 0 && recordsOf(db.pieces.size) == records)
    plan.lines.push_back(filledLine(db));
  if (const std::uint64_t held = recordsOf(db.pieces.size); held > records) {
    const std::uint64_t left = held - records;
    plan.lines.push_back("Left out " + std::to_string(left) + (left == 1 ? " record" : " records") +
                         " of zero bytes after record " + std::to_string(records) + " of " + dat +
                         ": no add writes such records, so they hold no piece.");
  }
  if (records > MostPieces) {
    plan.lines.push_back(dat + " holds " + std::to_string(records) +
                         " records; only the first 999 can be counted.");
  }
  if (plan.countText != oldCount) {
    plan.lines.push_back("Set the piece count of " + dat + " to " + std::to_string(plan.count) + " (it was " +
                         quotedBytes(oldCount) + ").");
  }

  // The index that the sort builds for the pieces as they will be. With no piece it is
  // the empty entry and the end entry, so that no entry names a piece that is gone.
  std::vector<std::uint8_t> pieces = db.pieces.bytes;
  pieces.resize(static_cast<std::size_t>(std::min<std::uint64_t>(plan.pieceFileSize, StoredFileReadLimit)),
                0);
  setCountBytes(pieces, plan.countText);
  std::vector<std::uint8_t> image = indexFileImage(sortedIndexRecords(pieces, plan.count), db.index.bytes);
  if (!db.index.exists || image != db.index.bytes) {
    plan.lines.push_back("Rebuilt the name index " + db.indexPath() + " with " + std::to_string(plan.count) +
                         (plan.count == 1 ? " piece." : " pieces."));
    plan.index = std::move(image);
  }
  return plan;
}

}  // namespace vitrine
