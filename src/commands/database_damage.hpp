#pragma once
// The damage that find and remove refuse or report: the one rule of storage for a piece
// file that the program would not have written.

#include <string>
#include <vector>

#include "storage/stored_database.hpp"

namespace vitrine {

/// One sentence for each thing that makes the piece file damaged; empty when whole.
std::vector<std::string> pieceFileDamage(const StoredDatabase& db);

}  // namespace vitrine
