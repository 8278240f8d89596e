#include "commands/piece_import.hpp"

#include <algorithm>
#include <array>

#include "commands/integrity_check.hpp"
#include "console/cp437.hpp"
#include "console/numbers.hpp"
#include "documents/export_formats.hpp"
#include "sort/sort.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

inline constexpr int HighestCount = 999;
const std::string FreshCountText = " 0  ";

std::string asText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string codePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

/// For each column of the file, the field it holds (1 to 8); problems for the others.
std::vector<int> matchHeader(const CsvRecord& header, std::vector<std::string>& problems) {
  std::vector<int> fields;
  std::array<bool, FieldCount> seen{};
  for (const std::string& cell : header.fields) {
    const std::string label = trimmed(cell);
    int field = 0;
    for (int f = 1; f <= FieldCount; ++f)
      if (lowered(label) == lowered(FixedFieldLabels[static_cast<std::size_t>(f - 1)])) field = f;
    const std::string where = "line " + std::to_string(header.line) + ": ";
    if (field == 0) {
      problems.push_back(where + "the column \"" + label +
                         "\" is none of Name, Description, Manufactured by, "
                         "Code, Scale, Current Value, Initial Cost, Purchased (mm/yy).");
    } else if (seen[static_cast<std::size_t>(field - 1)]) {
      problems.push_back(where + "the column \"" + label + "\" comes twice.");
    } else {
      seen[static_cast<std::size_t>(field - 1)] = true;
    }
    fields.push_back(field);
  }
  return fields;
}

/// The code table as acceptCode keeps it: slots of up to 8 bytes.
struct CodeTableSlots {
  std::array<std::string, CodeSlots> slots{};

  static bool isFree(const std::string& slot) {
    return slot.empty() || static_cast<unsigned char>(slot[0]) <= ' ';
  }
  static std::string padded(std::string text) {
    text.resize(CodeRecordLength, ' ');
    return text;
  }
  /// Whether the code is taken: found, or put into the lowest free slot.
  bool accept(const std::string& code) {
    const std::string wanted = padded(code);
    for (std::string& slot : slots) {
      if (padded(slot) == wanted) return true;
      if (isFree(slot)) {
        slot = code;
        return true;
      }
    }
    return false;
  }
};

CodeTableSlots loadCodes(const StoredDatabase& db) {
  CodeTableSlots table;
  const bool filled = db.codes.exists && db.codes.size > 0;
  for (std::size_t n = 0; n < table.slots.size(); ++n) {
    std::string slot(CodeRecordLength, filled ? '\0' : ' ');
    for (std::size_t i = 0; i < CodeRecordLength; ++i) {
      const std::size_t at = n * CodeRecordLength + i;
      if (filled && at < db.codes.bytes.size()) slot[i] = static_cast<char>(db.codes.bytes[at]);
    }
    table.slots[n] = slot;
  }
  return table;
}

std::string savedCodes(const CodeTableSlots& table, const StoredDatabase& db) {
  std::string bytes;
  for (const std::string& slot : table.slots)
    bytes += CodeTableSlots::padded(slot).substr(0, CodeRecordLength);
  // The program never shortens the file.
  if (db.codes.bytes.size() > bytes.size()) bytes += asText(db.codes.bytes).substr(bytes.size());
  return bytes;
}

/// A row's eight fields as PC bytes, or the problems that keep it out.
struct CheckedRow {
  int line = 0;
  std::array<std::string, FieldCount> fields{};
  bool good = true;
};

CheckedRow checkRow(const CsvRecord& record, const std::vector<int>& columns, CodeTableSlots& codes,
                    std::vector<std::string>& problems) {
  CheckedRow row{record.line, {}, true};
  const std::string line = "line " + std::to_string(record.line);
  if (record.fields.size() > columns.size()) {
    problems.push_back(line + ": " + std::to_string(record.fields.size()) + " fields, but the header names " +
                       std::to_string(columns.size()) + " columns.");
    row.good = false;
    return row;
  }
  for (std::size_t c = 0; c < record.fields.size(); ++c) {
    const int f = columns[c];
    if (f == 0) continue;
    const std::string& label = FixedFieldLabels[static_cast<std::size_t>(f - 1)];
    const std::string where = line + ", " + label + ": ";
    const std::string text = unguardFormula(record.fields[c]);
    const FoldedField folded = foldFieldText(text);
    const int width = FieldWidths[static_cast<std::size_t>(f - 1)];
    if (folded.refused) {
      const char32_t refused = *folded.refused;
      if (refused == 0xFFFD) {
        problems.push_back(where + "bytes that are not UTF-8.");
      } else if (refused < 0x20 || refused == 0x7F) {
        problems.push_back(where + "a control character (" + codePoint(refused) +
                           ") that no field can hold.");
      } else {
        problems.push_back(where + "the character \"" + utf8Of(refused) + "\" (" + codePoint(refused) +
                           ") is not one a field can hold.");
      }
      row.good = false;
    } else if (folded.bytes.size() > static_cast<std::size_t>(width)) {
      problems.push_back(where + std::to_string(folded.bytes.size()) + " characters, but the field holds " +
                         std::to_string(width) + ".");
      row.good = false;
    } else if (isAmountField(f) && trimmed(folded.bytes) != "" && !readsFullyAsNumber(folded.bytes)) {
      std::string value = numberText(textToNumber(folded.bytes).value);
      problems.push_back(where + "\"" + text + "\" does not read fully as a number; it would count as " +
                         trimmed(value) + " in every total.");
      row.good = false;
    }
    row.fields[static_cast<std::size_t>(f - 1)] = folded.bytes;
  }
  if (row.good && !codes.accept(row.fields[field::Code - 1])) {
    problems.push_back(line + ", Code: \"" + cp437ToUtf8(row.fields[field::Code - 1]) +
                       "\" is a new code, but the code table already holds 40 other codes.");
    row.good = false;
  }
  return row;
}

/// The piece file after the add function has written each row as the next piece.
std::string addPieces(std::string pieces, const std::vector<CheckedRow>& rows, int count) {
  if (pieces.size() < PieceRecordLength) {
    pieces.assign(PieceRecordLength, '\0');
    pieces.replace(CountOffset, CountWidth, FreshCountText);
  }
  for (const CheckedRow& row : rows) {
    const int n = ++count;
    std::string record = pieces.substr(0, PieceRecordLength);  // the buffer holds record 1
    for (int f = 0; f < FieldCount; ++f) {
      std::string text = row.fields[static_cast<std::size_t>(f)];
      text.resize(static_cast<std::size_t>(FieldWidths[static_cast<std::size_t>(f)]), ' ');
      record.replace(static_cast<std::size_t>(FieldOffsets[static_cast<std::size_t>(f)]), text.size(), text);
    }
    const auto at = static_cast<std::size_t>(n - 1) * PieceRecordLength;
    if (pieces.size() < at + PieceRecordLength) pieces.resize(at + PieceRecordLength, '\0');
    pieces.replace(at, PieceRecordLength, record);
    pieces.replace(CountOffset, CountWidth, countFieldText(n));
  }
  return pieces;
}

/// The name index as the sort writes it over `oldIndex`; none when no piece is counted
/// (the sort's no-data case, where the index stays as it is).
std::optional<std::string> sortedIndex(const std::string& pieces, int count, const std::string& oldIndex) {
  if (count <= 0) return std::nullopt;
  std::vector<SortEntry> table(1);
  for (int r = 1; r <= count; ++r) {
    const std::size_t at = static_cast<std::size_t>(r - 1) * PieceRecordLength;
    table.push_back({pieces.substr(at, FieldWidths[0]), numberText(static_cast<float>(r))});
  }
  sortIndexEntries(table);
  const std::vector<std::uint8_t> old(oldIndex.begin(), oldIndex.end());
  return asText(indexFileImage(indexRecords(table), old));
}

}  // namespace

std::vector<std::string> damageBeforeAdding(const StoredDatabase& db) {
  std::vector<std::string> damage;
  if (!db.pieces.exists || db.pieces.size == 0) return damage;
  const std::optional<std::int16_t> count = storedPieceCount(db);
  if (!count || *count < 0 || storedCountText(db) != countFieldText(*count)) {
    damage.push_back(db.piecePath() + " holds its piece count in a form the program does not write.");
    return damage;
  }
  const std::uint64_t expected =
      std::uint64_t{PieceRecordLength} * static_cast<std::uint64_t>(std::max<int>(1, *count));
  if (db.pieces.size != expected) {
    damage.push_back(db.piecePath() + " is " + std::to_string(db.pieces.size) +
                     " bytes long, but a count of " + std::to_string(*count) + " needs " +
                     std::to_string(expected) + ".");
  }
  return damage;
}

ImportPlan planImport(const CsvText& csv, const StoredDatabase& db) {
  ImportPlan plan;
  if (csv.problem) {
    plan.problems.push_back(*csv.problem);
    return plan;
  }
  if (csv.records.empty()) {
    plan.problems.push_back(
        "line 1: the file is empty; its first line must name the columns, as export writes them.");
    return plan;
  }
  const std::vector<int> columns = matchHeader(csv.records.front(), plan.problems);
  if (!plan.problems.empty()) return plan;

  const bool fresh = !db.pieces.exists || db.pieces.size == 0;
  const int count = fresh ? 0 : storedPieceCount(db).value_or(0);
  CodeTableSlots codes = loadCodes(db);
  const CodeTableSlots before = codes;
  std::vector<CheckedRow> rows;
  for (std::size_t r = 1; r < csv.records.size(); ++r)
    rows.push_back(checkRow(csv.records[r], columns, codes, plan.problems));

  const int total = count + static_cast<int>(rows.size());
  if (total > HighestCount) {
    const std::size_t first = static_cast<std::size_t>(std::max(0, HighestCount - count));
    plan.problems.push_back("lines " + std::to_string(rows[first].line) + " to " +
                            std::to_string(rows.back().line) + ": pieces " +
                            std::to_string(HighestCount + 1) + " to " + std::to_string(total) +
                            " would be more than the 999 that a database can count.");
  }
  if (!plan.problems.empty()) return plan;

  plan.firstRecord = count + 1;
  plan.added = static_cast<int>(rows.size());
  for (std::size_t n = 0; n < codes.slots.size(); ++n)
    if (codes.slots[n] != before.slots[n]) plan.newCodes.push_back(cp437ToUtf8(trimmed(codes.slots[n])));
  plan.pieces = addPieces(fresh ? std::string() : asText(db.pieces.bytes), rows, count);
  plan.codes = savedCodes(codes, db);
  plan.index = sortedIndex(plan.pieces, total, asText(db.index.bytes));
  return plan;
}

}  // namespace vitrine
