/*
 * Walks the name index one entry at a time and turns stored amounts into numbers. A walk calls
 * indexedRecord with rising positions until it gives nothing, reading each named piece into the
 * record buffer, where amountOf finds its text. Sums then take the amount through countedAmount,
 * which drops the infinities amountOf can give.
 */
#include "reports/report_steps.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "console/errors.hpp"
#include "console/numbers.hpp"
#include "reports/locations.hpp"
#include "storage/name_index.hpp"
#include "storage/storage.hpp"

namespace vitrine {

std::optional<int> indexedRecord(Program& p, int position) {
  if (position > LastIndexPosition) return std::nullopt;
  readIndexEntry(p, position);
  const IndexStep step = indexStep(position, indexEntryNumber(p.db.indexBuffer));
  // If the raise returns, the next line ends the list here, as for any entry that names no piece.
  if (step.kind == IndexStep::Kind::Overflow) p.con.raise(err::Overflow, loc::IndexRecordNumber);
  if (step.kind != IndexStep::Kind::Piece) return std::nullopt;
  return step.piece;
}

float amountOf(Program& p, int fieldNumber, float previous, int location) {
  const std::string_view text = pieceFieldText(p.db.pieceBuffer, fieldNumber);
  // One amount too large for any total would otherwise stop every listing of the
  // collection with an overflow and a restart.
  if (textToNumber(text).overflow) {
    const auto sign = text.find_first_not_of(" \t\n");
    // Only the first character after blanks, tabs and newlines decides the sign.
    const bool negative = sign != std::string_view::npos && text[sign] == '-';
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  }
  const auto value = p.con.toNumber(text, location);
  return value ? *value : previous;
}

float countedAmount(float amount) { return std::isinf(amount) ? 0.0f : amount; }

}  // namespace vitrine
