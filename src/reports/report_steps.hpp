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
/// assignment is abandoned and `previous` is kept. An amount beyond the single-precision
/// range is an infinity of its sign, which the formatted print shows with the overflow
/// mark and the totals leave out (countedAmount).
float amountOf(Program& p, int fieldNumber, float previous, int location);
/// What the totals count of an amount: 0 for one beyond the single-precision range.
float countedAmount(float amount);

}  // namespace vitrine
