#include "documents/export_formats.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "console/numbers.hpp"
#include "console/text.hpp"
#include "documents/exact_amount.hpp"
#include "storage/database_model.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

const std::string ByteOrderMark = "\xEF\xBB\xBF";

/// The keys of the JSON objects, in field order.
const std::array<const char*, FieldCount> JsonKeys{"name",  "description",   "manufactured_by", "code",
                                                   "scale", "current_value", "initial_cost",    "purchased"};

std::string records(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }
std::string pieces(int n) { return std::to_string(n) + (n == 1 || n == -1 ? " piece" : " pieces"); }

/// What disagrees between the count and the records of the piece file; the number of
/// pieces that can be written in record order.
int checkCount(const StoredDatabase& db, std::vector<std::string>& problems) {
  const std::string path = db.piecePath();
  const int count = storedPieceCount(db).value_or(0);
  const std::uint64_t whole = db.pieces.size / PieceRecordLength;
  const std::uint64_t torn = db.pieces.size % PieceRecordLength;
  if (count < 0) {
    problems.push_back(path + " counts " + pieces(count) + ", below 0; no piece is written.");
  } else if (static_cast<std::uint64_t>(count) > whole) {
    problems.push_back(path + " counts " + pieces(count) + " but holds " + records(whole) +
                       "; only those are written.");
  } else if (whole > static_cast<std::uint64_t>(std::max(count, 1))) {
    problems.push_back(path + " holds " + records(whole) + " but counts " + pieces(count) +
                       "; the records beyond the count are not written.");
  }
  if (torn != 0) {
    problems.push_back(path + " ends in " + std::to_string(torn) +
                       " bytes that make no whole record; they are not written.");
  }
  // Whatever else makes the piece file damaged is said in the words of the check.
  if (problems.empty())
    for (std::string& line : pieceFileDamage(db)) problems.push_back(std::move(line));
  return readablePieces(db);
}

bool beginsFormula(std::string_view text) {
  const auto first = text.find_first_not_of('\'');
  if (first == std::string_view::npos) return false;
  return std::string_view("=+-@\t\r").find(text[first]) != std::string_view::npos;
}

}  // namespace

bool isAmountField(int field) { return field == field::Value || field == field::Cost; }

std::string guardFormula(std::string_view text) {
  return beginsFormula(text) ? "'" + std::string(text) : std::string(text);
}

std::string unguardFormula(std::string_view text) {
  if (text.starts_with('\'') && beginsFormula(text.substr(1))) return std::string(text.substr(1));
  return std::string(text);
}

ExportSelection selectPieces(const StoredDatabase& db, ExportOrder order) {
  ExportSelection selection;
  const int readable = checkCount(db, selection.problems);
  if (order == ExportOrder::Records) {
    for (int n = 1; n <= readable; ++n) selection.pieces.push_back({n, storedPiece(db, n)});
    return selection;
  }
  const IndexedPieces indexed = indexedPieces(db);
  for (const int n : indexed.pieces) selection.pieces.push_back({n, storedPiece(db, n)});
  for (const std::string& problem : indexed.leftOut) selection.problems.push_back(problem);
  if (!db.index.exists && readable > 0) {
    selection.problems.push_back(db.indexPath() + " does not exist yet, so no piece is in name order.");
  } else if (!indexed.unindexed.empty()) {
    const bool one = indexed.unindexed.size() == 1;
    selection.problems.push_back(pieceNumbersText(indexed.unindexed) + " of " + db.piecePath() +
                                 (one ? " has" : " have") + " no entry in the name index and " +
                                 (one ? "is" : "are") +
                                 " not written in name order; sorting the database (S on the main menu) "
                                 "adds " + (one ? "it." : "them."));
  }
  return selection;
}

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string csvText(const ExportSelection& selection, bool bom) {
  std::string csv = bom ? ByteOrderMark : std::string();
  for (std::size_t f = 0; f < FixedFieldLabels.size(); ++f) {
    if (f > 0) csv += ',';
    csv += csvField(FixedFieldLabels[f]);
  }
  csv += "\r\n";
  for (const ExportedPiece& piece : selection.pieces) {
    for (int f = 1; f <= FieldCount; ++f) {
      if (f > 1) csv += ',';
      const std::string text = cleanField(piece.bytes, f);
      const bool number = isAmountField(f) && readsFullyAsNumber(text);
      csv += csvField(number ? text : guardFormula(text));
    }
    csv += "\r\n";
  }
  return csv;
}

std::string jsonText(const ExportSelection& selection) {
  nlohmann::ordered_json pieces = nlohmann::ordered_json::array();
  for (const ExportedPiece& piece : selection.pieces) {
    nlohmann::ordered_json object;
    object["record"] = piece.record;
    for (int f = 1; f <= FieldCount; ++f)
      object[JsonKeys[static_cast<std::size_t>(f - 1)]] = cleanField(piece.bytes, f);
    pieces.push_back(std::move(object));
  }
  return pieces.dump(2) + "\n";
}

Sheet sheetOf(const ExportSelection& selection) {
  constexpr double Room = 2, Narrowest = 8, Widest = 50, AmountWidth = 12;
  Sheet sheet;
  sheet.header.assign(FixedFieldLabels.begin(), FixedFieldLabels.end());
  for (const std::string& label : sheet.header)
    sheet.widths.push_back(static_cast<double>(characterCount(label)));
  for (const ExportedPiece& piece : selection.pieces) {
    std::vector<SheetCell>& row = sheet.rows.emplace_back();
    for (int f = 1; f <= FieldCount; ++f) {
      SheetCell cell{cleanField(piece.bytes, f), std::nullopt};
      // The double nearest the decimal that the text says: 99.99, not 99.98999786.
      if (isAmountField(f) && readsFullyAsNumber(cell.text))
        cell.number = ExactAmount::ofText(pieceFieldText(piece.bytes, f)).nearestDouble();
      double& width = sheet.widths[static_cast<std::size_t>(f - 1)];
      width = std::max(width, cell.number ? AmountWidth : static_cast<double>(characterCount(cell.text)));
      row.push_back(std::move(cell));
    }
  }
  for (double& width : sheet.widths) width = std::clamp(width + Room, Narrowest, Widest);
  for (int f = 1; f <= FieldCount; ++f) sheet.textColumns.push_back(!isAmountField(f));
  return sheet;
}

}  // namespace vitrine
