#pragma once
// The removal of pieces from a database, planned in memory: the pieces behind a removed
// one move up, each record keeping its own bytes, record 1 holds the new count, and the
// name index is built anew for them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "storage/stored_database.hpp"

namespace vitrine {

struct PieceRemoval {
  /// One sentence for each number that names no piece (or is given twice); nothing is
  /// to be written then.
  std::vector<std::string> problems;
  /// The numbers of the pieces removed, in order, with their records as they were.
  std::vector<int> removed;
  std::vector<PieceBuffer> removedRecords;
  /// Each piece whose number changes: it was piece `from` and is piece `to`.
  struct Move {
    int from = 0;
    int to = 0;
  };
  std::vector<Move> moves;
  /// The pieces left, the piece file that holds them and the index file for them.
  int count = 0;
  std::vector<std::uint8_t> pieces;
  std::vector<std::uint8_t> index;
};

/// Plans the removal of the pieces `numbers` from `db`, whose piece file is whole. The
/// records that stay keep their order and every byte (bytes 117 to 127 too), and record
/// 1's counter gets the new count; with no piece left record 1 is a new database's: 117
/// zero bytes, the count 0 and 7 zero bytes. The index is the sort's over the old one
/// (which is never shortened); with no piece left it holds the empty entry and the end
/// entry, so that no entry names a piece that is gone. The code file stays as it is. A
/// number below 1 or above the count is refused, as is one given twice.
PieceRemoval planPieceRemoval(const StoredDatabase& db, std::span<const int> numbers);

}  // namespace vitrine
