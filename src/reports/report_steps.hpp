#pragma once
// Steps shared by the listing and the insurance report: the walk of the name index
// and the amounts of a piece.

#include <optional>

#include "storage/program.hpp"

namespace vitrine {

/// The first index record a report reads; record 1 is never read.
inline constexpr int FirstIndexEntry = 2;

/// Reads index entry `position` and gives the record number of its piece, or nothing
/// when the list has ended there.
std::optional<int> indexedRecord(Program& p, int position);

/// The amount in a stored field as a number; when the conversion fails the
/// assignment is abandoned and `previous` is kept.
float amountOf(Program& p, int fieldNumber, float previous, int location);

}  // namespace vitrine
