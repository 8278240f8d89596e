#pragma once
// The rows of a CSV file as a spreadsheet writes it, read into the eight fields of a
// piece: the text's encoding and delimiter, the header's column names, and each field
// checked as the form would take it (or kept as export wrote it, for an exact import).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/text.hpp"
#include "storage/database.hpp"
#include "storage/import_plan.hpp"

namespace vitrine {

enum class TextEncoding { Utf8, Cp1252, Cp437 };

/// The text of a CSV file in UTF-8: a UTF-8 byte-order mark passed over, UTF-16 with its
/// mark turned into UTF-8, cp1252 and cp437 read as those code pages. `problem` says, in
/// one sentence, why the bytes are no CSV text: a workbook or JSON, bytes that are not
/// UTF-8.
struct DecodedText {
  std::string utf8;
  std::optional<std::string> problem;
};
DecodedText decodeCsvBytes(std::string_view bytes, TextEncoding encoding);

/// The encoding that --encoding names (utf-8, cp1252, cp437, in any case), if any.
std::optional<TextEncoding> encodingNamed(std::string_view name);

/// The field (1 to 8) that a header label names: a field's label or short name in any
/// case, or one of the names spreadsheets give the columns ("Purchased", "Bought",
/// "Manufacturer", "Current value", "Initial cost"); 0 for none.
int fieldOfColumnLabel(std::string_view label);

/// An amount as a spreadsheet writes money: a currency sign ($, £, €, ¥) before or after
/// the number, commas that group thousands ("$1,250.00", "12,500"); the number as the
/// field stores it ("1250.00", "12500"). Empty when the text is no such money text.
std::optional<std::string> plainMoneyText(std::string_view text);

struct SpreadsheetOptions {
  TextEncoding encoding = TextEncoding::Utf8;
  /// Every row and field as export wrote it: no fold, amounts kept as text, every PC
  /// character, empty rows kept.
  bool exact = false;
  bool skipUnknownColumns = false;
  /// Reading stops once this many rows are read and one more is found.
  int rowRoom = MostPieces;
};

/// A row of the file: its line and its eight fields as PC bytes, as an import takes it.
using SpreadsheetRow = PieceRow;

/// The rows, the problems and where reading stopped beyond the room (as the import's
/// plan takes them), and what else is worth saying.
struct SpreadsheetRows : ImportRows {
  /// One sentence for each thing taken as it is but worth knowing.
  std::vector<std::string> warnings;
  std::vector<std::string> skippedColumns;  // quoted as messages quote input
  int moneyTexts = 0;                       // amounts read from money texts
  int emptyRows = 0;                        // rows without any field, left out
};

/// Reads the rows of a CSV file given as its bytes; its first record names the columns.
SpreadsheetRows readSpreadsheetRows(std::string_view bytes, const SpreadsheetOptions& options);

/// Follows the bytes of a CSV file as they are read, so that the reading can stop once
/// the file holds more rows than there is room for: it counts the lines that hold
/// anything but delimiters, blanks and quotes, outside quoted fields. It never counts
/// more rows than readSpreadsheetRows takes, and it does not follow UTF-16 or a file
/// whose unknown columns are skipped (a row of those alone is no row).
class RowRoomWatch {
 public:
  explicit RowRoomWatch(const SpreadsheetOptions& options);
  /// Takes the next bytes of the file; once the room is passed, the length of the file's
  /// beginning that holds the header, the rows of the room and one row more.
  std::optional<std::size_t> take(std::string_view bytes);

 private:
  int linesToKeep_;
  bool following_;
  bool started_ = false;
  bool quoted_ = false;
  bool lineHolds_ = false;
  int lines_ = 0;
  std::size_t read_ = 0;
};

}  // namespace vitrine
