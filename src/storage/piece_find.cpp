#include "storage/piece_find.hpp"

#include <string>

#include "console/cp437.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

/// A stored field as the masked field input would have stored it: each character folded,
/// and those that no field takes (zero bytes, control codes) left as they are.
std::string foldedField(const PieceBuffer& piece, int fieldNumber) {
  std::string_view stored = pieceFieldText(piece, fieldNumber);
  const auto last = stored.find_last_not_of(std::string_view(" \0", 2));
  stored = stored.substr(0, last == std::string_view::npos ? 0 : last + 1);
  std::string folded;
  folded.reserve(stored.size());
  for (const char c : stored) {
    const auto code = static_cast<std::uint8_t>(c);
    folded += static_cast<char>(foldFieldCharacter(code).value_or(code));
  }
  return folded;
}

}  // namespace

bool pieceHoldsText(const PieceBuffer& piece, std::string_view folded, int fieldNumber) {
  for (int f = 1; f <= FieldCount; ++f) {
    if (fieldNumber != AnyField && f != fieldNumber) continue;
    if (foldedField(piece, f).find(folded) != std::string::npos) return true;
  }
  return false;
}

}  // namespace vitrine
