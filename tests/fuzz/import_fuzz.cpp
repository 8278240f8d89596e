// The import over arbitrary file bytes: no crash, and either every row is taken and
// the new files are whole, or there are problems and nothing at all is built to write.
#include <cstdint>
#include <string>

#include "documents/spreadsheet_rows.hpp"
#include "fuzz_check.hpp"
#include "storage/import_plan.hpp"

namespace {

/// A database of two pieces as the program writes them.
vitrine::StoredDatabase twoPieces() {
  const auto record = [](const std::string& name, const std::string& count) {
    std::string r = name;
    r.resize(117, ' ');
    r += count;
    r.resize(128, '\0');
    return r;
  };
  const std::string pieces = record("BOAT", " 2  ") + record("ANCHOR", " 1  ");
  vitrine::StoredDatabase db;
  db.base = "A:FUZZ";
  db.pieces = {true, pieces.size(), {pieces.begin(), pieces.end()}};
  const std::string codes = "SHIP" + std::string(316, ' ');
  db.codes = {true, codes.size(), {codes.begin(), codes.end()}};
  return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vitrine::fuzz::require;
  static const vitrine::StoredDatabase db = twoPieces();
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The first byte chooses how the rows are read: exact or as typed, the encoding, and
  // the options of how amounts, dates and long texts are read.
  vitrine::SpreadsheetOptions options;
  options.exact = size > 0 && (data[0] & 1) != 0;
  options.encoding =
      size > 0 && (data[0] & 2) != 0 ? vitrine::TextEncoding::Cp1252 : vitrine::TextEncoding::Utf8;
  options.skipUnknownColumns = size > 0 && (data[0] & 4) != 0;
  options.shorten = size > 0 && (data[0] & 8) != 0;
  if (size > 0 && (data[0] & 16) != 0)
    options.decimalMark = (data[0] & 32) != 0 ? vitrine::DecimalMark::Comma : vitrine::DecimalMark::Point;
  if (size > 0 && (data[0] & 64) != 0)
    options.dateOrder =
        (data[0] & 128) != 0 ? vitrine::DateOrder::DayMonthYear : vitrine::DateOrder::MonthDayYear;
  options.rowRoom = 997;
  const vitrine::SpreadsheetRows rows = vitrine::readSpreadsheetRows(text, options);
  for (const vitrine::SpreadsheetRow& row : rows.rows)
    for (std::size_t f = 0; f < row.fields.size(); ++f)
      require(row.fields[f].size() <= static_cast<std::size_t>(vitrine::FieldWidths[f]), "fields fit");
  const vitrine::ImportPlan plan = vitrine::planImport(rows, db, {});
  if (!plan.problems.empty()) {
    require(plan.added == 0 && plan.pieces.empty() && plan.codes.empty() && !plan.index,
            "a refused file leaves nothing to write");
    return 0;
  }
  const int count = plan.firstRecord - 1 + plan.added;
  require(plan.firstRecord == 3, "new pieces follow the last one");
  require(count <= 999, "no more than 999 pieces");
  require(plan.pieces.size() == 128u * static_cast<std::size_t>(count),
          "the piece file holds every piece whole");
  require(plan.pieces.substr(0, 4) == "BOAT" && plan.pieces.substr(128, 6) == "ANCHOR", "old pieces kept");
  require(plan.codes.size() == 320 && plan.codes.substr(0, 8) == "SHIP    ",
          "the code table whole, its codes kept");
  require(plan.index.has_value(), "the index is rebuilt");
  return 0;
}
