/*
 * Chooses stored pieces for an export and turns them into CSV, JSON or a spreadsheet.
 * selectPieces() copies the records out of the database together with sentences on what disagrees
 * in the files, and the writers work from that selection alone. Both text formats append to a
 * PartBuffer, which hands full parts to the caller's function; csvText() and jsonText() are the
 * same writers with a function that joins the parts. Field numbers run from 1 to FieldCount, so
 * arrays are indexed with the number less 1.
 */
#include "documents/export_formats.hpp"

#include <algorithm>

#include "console/numbers.hpp"
#include "console/text.hpp"
#include "documents/exact_amount.hpp"
#include "storage/database_model.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

// CSV text is UTF-8, and this mark at its start lets spreadsheet programs recognise it as such.
const std::string ByteOrderMark = "\xEF\xBB\xBF";

/// The keys of the JSON objects, in field order.
const std::array<const char*, FieldCount> JsonKeys{"name",  "description",   "manufactured_by", "code",
                                                   "scale", "current_value", "initial_cost",    "purchased"};

std::string records(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }
// A stored count can be below 0, so -1 takes the singular as well.
std::string pieces(int n) { return std::to_string(n) + (n == 1 || n == -1 ? " piece" : " pieces"); }

/// What disagrees between the count and the records of the piece file; the number of
/// pieces that can be written in record order.
int checkCount(const StoredDatabase& db, std::vector<std::string>& problems) {
  const std::string path = db.piecePath();
  // When storedPieceCount() gives no count, 0 stands in for it in the comparisons below.
  const int count = storedPieceCount(db).value_or(0);
  // The division gives the records that are there in full and the remainder the bytes of a torn
  // last one, which is reported separately from the count.
  const std::uint64_t whole = db.pieces.size / PieceRecordLength;
  const std::uint64_t torn = db.pieces.size % PieceRecordLength;
  if (count < 0) {
    problems.push_back(path + " counts " + pieces(count) + ", below 0; no piece is written.");
  } else if (static_cast<std::uint64_t>(count) > whole) {
    problems.push_back(path + " counts " + pieces(count) + " but holds " + records(whole) +
                       "; only those are written.");
  } else if (whole > static_cast<std::uint64_t>(std::max(count, 1))) {
    // Because of the max with 1, a count of 0 beside a single whole record is not reported here; a
    // count of 0 beside two records is.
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
  // Leading apostrophes are skipped so that guarding can be undone: '=1 becomes ''=1, and taking
  // one off gives '=1 again. A text that is empty or all apostrophes is no formula.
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
  // The apostrophe comes off only where guardFormula() would have put one, so a name such as 'Tis
  // keeps its own.
  if (text.starts_with('\'') && beginsFormula(text.substr(1))) return std::string(text.substr(1));
  return std::string(text);
}

ExportSelection selectPieces(const StoredDatabase& db, ExportOrder order) {
  ExportSelection selection;
  // The check runs for both orders, so its sentences come before those about the name index.
  const int readable = checkCount(db, selection.problems);
  if (order == ExportOrder::Records) {
    // The max keeps a number below 0 from becoming a huge size in the cast.
    selection.pieces.reserve(static_cast<std::size_t>(std::max(readable, 0)));
    for (int n = 1; n <= readable; ++n) selection.pieces.push_back({n, storedPiece(db, n)});
    return selection;
  }
  // The index decides both the order and which pieces are taken; entries that it cannot use come
  // back as sentences in leftOut, and pieces without an entry as numbers in unindexed.
  const IndexedPieces indexed = indexedPieces(db);
  selection.pieces.reserve(indexed.pieces.size());
  for (const int n : indexed.pieces) selection.pieces.push_back({n, storedPiece(db, n)});
  for (const std::string& problem : indexed.leftOut) selection.problems.push_back(problem);
  // A missing index gets one sentence of its own instead of a list of piece numbers.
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

namespace {

bool needsCsvQuotes(std::string_view text) {
  for (const char c : text)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

/// Adds `prefix` and `text` to `csv` as one field, quoted where it holds a comma, a
/// quote or a line break.
void appendCsvField(std::string& csv, std::string_view prefix, std::string_view text) {
  // Only the text is examined, not the prefix, so a prefix must hold nothing that needs quotes;
  // the callers here pass nothing or an apostrophe.
  if (!needsCsvQuotes(text)) {
    csv += prefix;
    csv += text;
    return;
  }
  csv += '"';
  csv += prefix;
  for (std::size_t from = 0;;) {
    const std::size_t quote = text.find('"', from);
    if (quote == std::string_view::npos) {
      csv += text.substr(from);
      break;
    }
    // Each run is copied up to and including its quote, and the quote is then added once more: 6"
    // gun becomes "6"" gun".
    csv += text.substr(from, quote + 1 - from);
    csv += '"';
    from = quote + 1;
  }
  csv += '"';
}

}  // namespace

void appendJsonString(std::string& json, std::string_view text) {
  constexpr char Hex[] = "0123456789abcdef";
  json += '"';
  std::size_t plain = 0;  // where the text not yet added begins
  for (std::size_t i = 0; i < text.size(); ++i) {
    // As a signed char the bytes of UTF-8 characters beyond ASCII would be negative and pass for
    // control characters.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    // Plain bytes are added as a whole run when an escape interrupts them; the last run is added
    // after the loop.
    json.append(text.data() + plain, i - plain);
    plain = i + 1;
    switch (byte) {
      case '"': json += "\\\""; break;
      case '\\': json += "\\\\"; break;
      case '\b': json += "\\b"; break;
      case '\f': json += "\\f"; break;
      case '\n': json += "\\n"; break;
      case '\r': json += "\\r"; break;
      case '\t': json += "\\t"; break;
      default:
        json += "\\u00";
        // The two hex digits are the high and low half of the byte, so 0x1b ends in 1b after the
        // two zeros.
        json += Hex[byte >> 4];
        json += Hex[byte & 0xF];
    }
  }
  json.append(text.data() + plain, text.size() - plain);
  json += '"';
}

// Only quotes the text; a formula gets no apostrophe here, so a caller that wants one applies
// guardFormula() first.
std::string csvField(std::string_view text) {
  std::string field;
  appendCsvField(field, {}, text);
  return field;
}

namespace {

/// Gathers a text export in parts of about ExportPartBytes for `write`.
class PartBuffer {
 public:
  // The extra 4096 bytes leave room for the piece that takes the text past the part size, so the
  // buffer seldom has to grow.
  explicit PartBuffer(const PartWriter& write) : write_(write) { text_.reserve(ExportPartBytes + 4096); }
  std::string& text() { return text_; }
  /// Hands the text over once a part is full.
  void partDone() {
    // The writers ask this after a whole piece, so a part ends between pieces and may be somewhat
    // longer than ExportPartBytes.
    if (text_.size() >= ExportPartBytes) flush();
  }
  void flush() {
    // The view passed on is valid only during the call, as the text is cleared right after it; the
    // function has to use or copy it at once.
    if (!text_.empty()) write_(text_);
    text_.clear();
  }

 private:
  // Held by reference, so the function must outlive the buffer, as a writer's own parameter does.
  const PartWriter& write_;
  std::string text_;
};

}  // namespace

void writeCsv(const ExportSelection& selection, bool bom, const PartWriter& write) {
  PartBuffer part(write);
  // Refers to the buffer's own string, so text appended here is what partDone() measures and
  // flush() empties.
  std::string& csv = part.text();
  if (bom) csv += ByteOrderMark;
  for (std::size_t f = 0; f < FixedFieldLabels.size(); ++f) {
    if (f > 0) csv += ',';
    appendCsvField(csv, {}, FixedFieldLabels[f]);
  }
  csv += "\r\n";
  for (const ExportedPiece& piece : selection.pieces) {
    for (int f = 1; f <= FieldCount; ++f) {
      if (f > 1) csv += ',';
      const std::string text = cleanField(piece.bytes, f);
      // An amount such as -12.50 begins like a formula but must stay a number, so it gets no
      // apostrophe; the same text in a name field gets one.
      const bool number = isAmountField(f) && readsFullyAsNumber(text);
      appendCsvField(csv, !number && beginsFormula(text) ? "'" : "", text);
    }
    csv += "\r\n";
    part.partDone();
  }
  // Hands over the rest that never filled a part; without it the end of the export would be lost.
  part.flush();
}

std::string csvText(const ExportSelection& selection, bool bom) {
  std::string csv;
  writeCsv(selection, bom, [&csv](std::string_view text) { csv += text; });
  return csv;
}

void writeJson(const ExportSelection& selection, const PartWriter& write) {
  PartBuffer part(write);
  std::string& json = part.text();
  if (selection.pieces.empty()) json += "[]\n";
  for (const ExportedPiece& piece : selection.pieces) {
    // The first piece is recognised by its address, which works because the loop takes references.
    // It opens the array, and each later one begins with the comma that separates it from the
    // piece before.
    json += &piece == &selection.pieces.front() ? "[\n  {\n    \"record\": " : ",\n  {\n    \"record\": ";
    json += std::to_string(piece.record);
    for (int f = 1; f <= FieldCount; ++f) {
      json += ",\n    \"";
      json += JsonKeys[static_cast<std::size_t>(f - 1)];
      json += "\": ";
      appendJsonString(json, cleanField(piece.bytes, f));
    }
    json += "\n  }";
    part.partDone();
  }
  // An empty selection has already written its complete "[]" and must not be closed again.
  if (!selection.pieces.empty()) json += "\n]\n";
  part.flush();
}

std::string jsonText(const ExportSelection& selection) {
  std::string json;
  writeJson(selection, [&json](std::string_view text) { json += text; });
  return json;
}

Sheet sheetOf(const ExportSelection& selection) {
  constexpr double Room = 2, Narrowest = 8, Widest = 50, AmountWidth = 12;
  Sheet sheet;
  sheet.header.assign(FixedFieldLabels.begin(), FixedFieldLabels.end());
  // Widths count characters and start from the labels, one per column; the loop over the pieces
  // only widens them.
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
      // A number cell counts as AmountWidth however long its text is, since the text is not what
      // the cell shows.
      width = std::max(width, cell.number ? AmountWidth : static_cast<double>(characterCount(cell.text)));
      row.push_back(std::move(cell));
    }
  }
  // Room is added before the limits apply: a longest text of 20 characters gives 22, one of 3
  // gives 8 and one of 70 gives 50.
  for (double& width : sheet.widths) width = std::clamp(width + Room, Narrowest, Widest);
  for (int f = 1; f <= FieldCount; ++f) sheet.textColumns.push_back(!isAmountField(f));
  return sheet;
}

}  // namespace vitrine
