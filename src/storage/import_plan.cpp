/*
 * Turns the rows read for an import, together with a database as read, into the full new contents
 * of its piece, code and index files, or into a list of problems. Nothing is written here: the
 * result is a plan held in memory. The checks run in two stages, first the reading problems and
 * the piece limit, then the code table and repeated rows. File contents are built only when both
 * stages leave no problem, so a plan is either complete or refused as a whole.
 */
#include "storage/import_plan.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "console/cp437.hpp"
#include "console/numbers.hpp"
#include "console/text.hpp"
#include "storage/database_model.hpp"
#include "storage/name_index.hpp"

namespace vitrine {

namespace {

std::string asText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

/// The eight fields of a piece as the piece file holds them, each padded to its width.
std::string paddedFields(const std::array<std::string, FieldCount>& fields) {
  std::string bytes;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    std::string text = fields[f];
    // The resize also cuts a longer text, so rows that differ only beyond a field's width count as
    // the same.
    text.resize(static_cast<std::size_t>(FieldWidths[f]), ' ');
    bytes += text;
  }
  return bytes;
}

// Comparable with paddedFields only while the field widths add up to CountOffset and the fields
// keep their order.
std::string storedFields(const PieceBuffer& record) {
  std::string bytes(record.begin(), record.begin() + CountOffset);
  // The add function pads with blanks; zero bytes of a short record read the same.
  std::replace(bytes.begin(), bytes.end(), '\0', ' ');
  return bytes;
}

/// A row that repeats a stored piece or an earlier row, with the number of that piece.
std::vector<std::string> duplicateRows(const std::vector<PieceRow>& rows, const StoredDatabase& db,
                                       int count) {
  std::vector<std::string> problems;
  std::map<std::string, int> known;  // the fields, and the piece that holds them
  // emplace keeps the first holder, so among equal stored pieces the lowest number is the one
  // reported.
  for (int n = 1; n <= count; ++n) known.emplace(storedFields(storedPiece(db, n)), n);
  std::map<int, int> lineOfPiece;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int number = count + 1 + static_cast<int>(r);
    const auto [at, added] = known.emplace(paddedFields(rows[r].fields), number);
    lineOfPiece[number] = rows[r].line;
    if (added) continue;
    const std::string where = "line " + std::to_string(rows[r].line) + ": ";
    const std::string same =
        at->second <= count
            ? "the same eight fields as piece " + std::to_string(at->second) + ", stored already"
            : "the same eight fields as line " + std::to_string(lineOfPiece[at->second]) +
                  ", which would be piece " + std::to_string(at->second);
    problems.push_back(where + same + "; --allow-duplicates adds it all the same.");
  }
  return problems;
}

}  // namespace

ImportPlan planImport(const ImportRows& read, const StoredDatabase& db, const ImportOptions& options) {
  ImportPlan plan;
  plan.problems = read.problems;
  const bool fresh = !db.pieces.exists || db.pieces.size == 0;
  const int count = fresh ? 0 : storedPieceCount(db).value_or(0);
  const std::vector<PieceRow>& rows = read.rows;
  const int total = count + static_cast<int>(rows.size());
  if (!roomForPieces(count, static_cast<int>(rows.size())) || read.beyondRoomLine) {
    // Index of the first row without room: with 997 pieces and a limit of 999 it is 2, the third
    // row. The max keeps a count above the limit from wrapping to a huge index. When the rows held
    // here all fit, beyondRoomLine supplies the line.
    const std::size_t first = static_cast<std::size_t>(std::max(0, MostPieces - count));
    const int line = first < rows.size() ? rows[first].line : read.beyondRoomLine.value_or(0);
    plan.problems.push_back("from line " + std::to_string(line) + " on, the rows would be pieces " +
                            std::to_string(MostPieces + 1) + " and beyond, more than the " +
                            std::to_string(MostPieces) + " that a database can count (it holds " +
                            std::to_string(count) + ").");
  }
  if (!plan.problems.empty()) return plan;

  CodeSlotTable codes = storedCodeTable(db);
  const CodeSlotTable before = codes;
  for (const PieceRow& row : rows) {
    // A refused code leaves the table unchanged, so later rows with known codes still pass and
    // each refused row gets its own message.
    if (!takeCode(codes, row.fields[field::Code - 1])) {
      plan.problems.push_back("line " + std::to_string(row.line) + ", Code: " +
                              quotedInput(cp437ToUtf8(row.fields[field::Code - 1])) +
                              " is a new code, but the code table already holds 40 other codes.");
    }
  }
  if (!options.allowDuplicates)
    for (std::string& problem : duplicateRows(rows, db, count)) plan.problems.push_back(std::move(problem));
  if (!plan.problems.empty()) return plan;

  plan.firstRecord = count + 1;
  plan.added = static_cast<int>(rows.size());
  // Comparing slots with the copy lists a new code once, however many rows use it.
  for (std::size_t n = 0; n < codes.size(); ++n)
    if (codes[n] != before[n]) plan.newCodes.push_back(cp437ToUtf8(trimmed(codes[n])));
  std::vector<std::array<std::string, FieldCount>> added;
  for (const PieceRow& row : rows) added.push_back(row.fields);
  // Must come before the index, which is sorted from these bytes and so covers the added pieces
  // too.
  const std::vector<std::uint8_t> pieces =
      appendedPieces(fresh ? std::vector<std::uint8_t>() : db.pieces.bytes, added, count);
  plan.pieces = asText(pieces);
  plan.codes = asText(codeFileImage(codes, db.codes.bytes));
  // As the sort: with no piece counted the index stays as it is.
  if (total > 0) plan.index = asText(indexFileImage(sortedIndexRecords(pieces, total), db.index.bytes));
  return plan;
}

}  // namespace vitrine
