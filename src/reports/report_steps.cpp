#include "reports/report_steps.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "console/numbers.hpp"
#include "reports/locations.hpp"
#include "storage/storage.hpp"

namespace vitrine {

std::optional<int> indexedRecord(Program& p, int position) {
  // Index positions are 16-bit record numbers; a walk never goes past the last one.
  if (position > std::numeric_limits<std::int16_t>::max()) return std::nullopt;
  readIndexEntry(p, position);
  const std::string number = indexEntryNumber(p.db.indexBuffer);
  if (!number.empty() && number.front() == '*') return std::nullopt;
  const auto record = p.con.toInteger(number, loc::IndexRecordNumber);
  // A name is no end: a piece may be named ZZZZZZ or ZZZZZZTOP. The end entry ends
  // the list by its number.
  if (!record || *record == 0) return std::nullopt;
  return *record;
}

float amountOf(Program& p, int fieldNumber, float previous, int location) {
  const std::string_view text = pieceFieldText(p.db.pieceBuffer, fieldNumber);
  // One amount too large for any total would otherwise stop every listing of the
  // collection with an overflow and a restart.
  if (textToNumber(text).overflow) {
    const auto sign = text.find_first_not_of(" \t\n");
    const bool negative = sign != std::string_view::npos && text[sign] == '-';
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  }
  const auto value = p.con.toNumber(text, location);
  return value ? *value : previous;
}

float countedAmount(float amount) { return std::isinf(amount) ? 0.0f : amount; }

}  // namespace vitrine
