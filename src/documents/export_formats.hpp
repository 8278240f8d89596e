#pragma once
// The pieces that an export writes, chosen from the stored files with what disagrees in
// them, and written as CSV, JSON or a spreadsheet.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/sheet.hpp"
#include "storage/stored_database.hpp"

namespace vitrine {

enum class ExportOrder { Records, NameIndex };

struct ExportedPiece {
  int record = 0;
  PieceBuffer bytes{};
};

struct ExportSelection {
  std::vector<ExportedPiece> pieces;
  /// One sentence for each thing in the files that disagrees; such pieces are left out.
  std::vector<std::string> problems;
};

/// Records 1 to the piece count, or the entries of the name index in its order; only
/// records that the piece file holds whole.
ExportSelection selectPieces(const StoredDatabase& db, ExportOrder order);

/// Whether a field holds an amount (Current Value, Initial Cost).
bool isAmountField(int field);
/// A text that a spreadsheet would run as a formula (it begins with =, +, -, @, a tab or
/// a CR, after any apostrophes) with an apostrophe before it; other texts as they are.
std::string guardFormula(std::string_view text);
/// Takes off the apostrophe that guardFormula put before a text.
std::string unguardFormula(std::string_view text);

/// One CSV field: quoted when it holds a comma, a quote, CR or LF; quotes doubled.
std::string csvField(std::string_view text);
/// The header row of the field labels, then one row per piece; CR LF line ends, and the
/// UTF-8 byte-order mark first when `bom`.
std::string csvText(const ExportSelection& selection, bool bom);
/// An array of one object per piece.
std::string jsonText(const ExportSelection& selection);

/// Where a text export goes as it is made, in parts of about ExportPartBytes, so that an
/// export written out needs no room for all of it.
using PartWriter = std::function<void(std::string_view)>;
inline constexpr std::size_t ExportPartBytes = 16 * 1024;
/// csvText and jsonText in parts.
void writeCsv(const ExportSelection& selection, bool bom, const PartWriter& write);
void writeJson(const ExportSelection& selection, const PartWriter& write);
/// Adds a UTF-8 text to `json` as a JSON string: quotes, backslashes and control
/// characters escaped, all else as it is.
void appendJsonString(std::string& json, std::string_view text);
/// Text cells, and number cells for the amounts that read fully as numbers.
Sheet sheetOf(const ExportSelection& selection);

}  // namespace vitrine
