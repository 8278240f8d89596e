#pragma once
// Finding a text anywhere in a piece's fields, whatever its case: what `vitrine find`
// asks of each piece.

#include <string_view>

#include "storage/database.hpp"

namespace vitrine {

/// The field number that stands for every field.
inline constexpr int AnyField = 0;

/// Whether field `fieldNumber` (1-8, or AnyField) of the piece holds `folded` in any
/// part of it. `folded` is a text as foldFieldText leaves it (PC bytes, small letters
/// made capitals); the stored field is folded the same way before it is compared, and
/// its filler (trailing blanks and zero bytes) is not part of it. An empty text is in
/// every field.
bool pieceHoldsText(const PieceBuffer& piece, std::string_view folded, int fieldNumber = AnyField);

}  // namespace vitrine
