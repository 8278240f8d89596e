#include "commands/piece_import.hpp"

#include <algorithm>
#include <array>
#include <map>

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

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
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

/// The eight fields of a piece as the piece file holds them, each padded to its width.
std::string paddedFields(const std::array<std::string, FieldCount>& fields) {
  std::string bytes;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    std::string text = fields[f];
    text.resize(static_cast<std::size_t>(FieldWidths[f]), ' ');
    bytes += text;
  }
  return bytes;
}

std::string storedFields(const PieceBuffer& record) {
  std::string bytes(record.begin(), record.begin() + CountOffset);
  // The add function pads with blanks; zero bytes of a short record read the same.
  std::replace(bytes.begin(), bytes.end(), '\0', ' ');
  return bytes;
}

/// A row that repeats a stored piece or an earlier row, with the number of that piece.
std::vector<std::string> duplicateRows(const std::vector<SpreadsheetRow>& rows, const StoredDatabase& db,
                                       int count) {
  std::vector<std::string> problems;
  std::map<std::string, int> known;  // the fields, and the piece that holds them
  for (int n = 1; n <= count; ++n) known.emplace(storedFields(storedPiece(db, n)), n);
  std::map<int, int> lineOfPiece;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int number = count + 1 + static_cast<int>(r);
    const auto [at, added] = known.emplace(paddedFields(rows[r].fields), number);
    lineOfPiece[number] = rows[r].line;
    if (added) continue;
    const std::string where = "line " + std::to_string(rows[r].line) + ": ";
    const std::string same = at->second <= count
                                 ? "the same eight fields as piece " + std::to_string(at->second) + ", stored already"
                                 : "the same eight fields as line " + std::to_string(lineOfPiece[at->second]) +
                                       ", which would be piece " + std::to_string(at->second);
    problems.push_back(where + same + "; --allow-duplicates adds it all the same.");
  }
  return problems;
}

/// The piece file after the add function has written each row as the next piece.
std::string addPieces(std::string pieces, const std::vector<SpreadsheetRow>& rows, int count) {
  if (pieces.size() < PieceRecordLength) {
    pieces.assign(PieceRecordLength, '\0');
    pieces.replace(CountOffset, CountWidth, FreshCountText);
  }
  for (const SpreadsheetRow& row : rows) {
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

ImportPlan planImport(const SpreadsheetRows& read, const StoredDatabase& db, const ImportOptions& options) {
  ImportPlan plan;
  plan.problems = read.problems;
  const bool fresh = !db.pieces.exists || db.pieces.size == 0;
  const int count = fresh ? 0 : storedPieceCount(db).value_or(0);
  const std::vector<SpreadsheetRow>& rows = read.rows;
  const int total = count + static_cast<int>(rows.size());
  if (total > HighestCount || read.beyondRoomLine) {
    const std::size_t first = static_cast<std::size_t>(std::max(0, HighestCount - count));
    const int line = first < rows.size() ? rows[first].line : read.beyondRoomLine.value_or(0);
    plan.problems.push_back("from line " + std::to_string(line) + " on, the rows would be pieces " +
                            std::to_string(HighestCount + 1) + " and beyond, more than the " +
                            std::to_string(HighestCount) + " that a database can count (it holds " +
                            std::to_string(count) + ").");
  }
  if (!plan.problems.empty()) return plan;

  CodeTableSlots codes = loadCodes(db);
  const CodeTableSlots before = codes;
  for (const SpreadsheetRow& row : rows) {
    if (!codes.accept(row.fields[field::Code - 1])) {
      plan.problems.push_back("line " + std::to_string(row.line) + ", Code: \"" +
                              cp437ToUtf8(row.fields[field::Code - 1]) +
                              "\" is a new code, but the code table already holds 40 other codes.");
    }
  }
  if (!options.allowDuplicates)
    for (std::string& problem : duplicateRows(rows, db, count)) plan.problems.push_back(std::move(problem));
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
