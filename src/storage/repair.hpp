#pragma once
// What the repair of a damaged database changes: the piece file filled out or its
// trailing empty records left out, its count set to the pieces it holds, and the name
// index built anew as the sort builds it. It never throws away a byte of a piece.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/stored_database.hpp"

namespace vitrine {

struct RepairPlan {
  /// The length the piece file is to have; a longer file loses only records of zero
  /// bytes, a shorter one is filled with zero bytes.
  std::uint64_t pieceFileSize = 0;
  /// The counter bytes of record 1, as they are to be stored.
  std::string countText;
  int count = 0;
  bool pieceFileChanges = false;
  /// The index file as it is to be, when it changes.
  std::optional<std::vector<std::uint8_t>> index;
  /// One line for each change, in the order they are made.
  std::vector<std::string> lines;

  bool changes() const { return pieceFileChanges || index.has_value(); }
};

/// The repair of `db`. What the check calls whole, the plan leaves as it is: the whole
/// database, or a whole piece file and its index. A damaged piece file keeps every byte
/// of its records: a torn last record
/// is filled out to a whole one (said so, with the fields that are cut short), records
/// of zero bytes after the last piece are left out (no add writes them), the count is
/// set to the records that remain (0 when record 1 alone remains, holds no piece and
/// was not counted; at most 999), and the index is rebuilt for them.
RepairPlan planRepair(const StoredDatabase& db);

}  // namespace vitrine
