#pragma once
// The rows of a CSV file as a spreadsheet writes it, read into the eight fields of a
// piece: the text's encoding and delimiter, the header's column names, and each field
// checked as the form would take it (or kept as export wrote it, for an exact import).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/money_text.hpp"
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

/// The labels that name a field's column besides the field's own label and short name,
/// as spreadsheets and collectors' own sheets have them; case and surrounding blanks are
/// ignored. A label that names a field that another column names already counts as
/// unknown.
struct KnownColumnLabel {
  std::string_view label;
  int field;
};
inline constexpr KnownColumnLabel OtherColumnLabels[] = {
    {"model", field::Name},
    {"model name", field::Name},
    {"item", field::Name},
    {"title", field::Name},
    {"notes", field::Description},
    {"details", field::Description},
    {"condition", field::Description},
    {"manufacturer", field::Maker},
    {"brand", field::Maker},
    {"make", field::Maker},
    {"category", field::Code},
    {"type", field::Code},
    {"group", field::Code},
    {"size", field::Scale},
    {"worth", field::Value},
    {"estimated value", field::Value},
    {"price paid", field::Cost},
    {"paid", field::Cost},
    {"purchase price", field::Cost},
    {"bought", field::Purchased},
    {"date bought", field::Purchased},
    {"bought on", field::Purchased},
    {"acquired", field::Purchased},
    {"date acquired", field::Purchased},
    {"purchase date", field::Purchased},
};

/// The field (1 to 8) that a header label names: the field's label or short name, or one
/// of the other labels above, in any case; 0 for none.
int fieldOfColumnLabel(std::string_view label);

/// What --column LABEL=FIELD says: the column so labelled holds the field of that short
/// name (name, description, maker, code, scale, value, cost, purchased).
struct ColumnChoice {
  std::string label;
  int field = 0;
};
/// The choice that a --column argument gives; none when it is not LABEL=FIELD with one of
/// the eight short names.
std::optional<ColumnChoice> columnChoiceOf(std::string_view argument);

/// How a date with its day is read where day and month could be swapped.
enum class DateOrder { Unsaid, DayMonthYear, MonthDayYear };

struct SpreadsheetOptions {
  TextEncoding encoding = TextEncoding::Utf8;
  /// Every row and field as export wrote it: no fold, amounts kept as text, every PC
  /// character, empty rows kept.
  bool exact = false;
  bool skipUnknownColumns = false;
  /// Reading stops once this many rows are read and one more is found.
  int rowRoom = MostPieces;
  /// How the amounts' commas and dots are read; unsaid, with a decimal comma in a
  /// semicolon file (as decimal-comma spreadsheets write them) and a point in others.
  std::optional<DecimalMark> decimalMark;
  DateOrder dateOrder = DateOrder::Unsaid;
  /// A text field longer than its room keeps as much as fits, rather than refusing.
  bool shorten = false;
  std::vector<ColumnChoice> columns;
};

/// How many fields were read in another form than they stood, with the first of them.
struct ReadingExample {
  int count = 0;
  std::string example;  // line 2: "€12.50" as 12.50
};

/// A row of the file: its line and its eight fields as PC bytes, as an import takes it.
using SpreadsheetRow = PieceRow;

/// The rows, the problems and where reading stopped beyond the room (as the import's
/// plan takes them), and what else is worth saying.
struct SpreadsheetRows : ImportRows {
  /// One sentence for each thing taken as it is but worth knowing.
  std::vector<std::string> warnings;
  std::vector<std::string> skippedColumns;  // quoted as messages quote input
  ReadingExample moneyTexts;                // amounts read from money texts
  ReadingExample plainForms;                // fields with typographic characters
  ReadingExample dates;                     // purchase dates written as mm/yy
  ReadingExample emptyRows;                 // rows without any field, left out
  std::vector<std::string> shortened;       // line 3, Name: "THE QUEEN MARY LARGE"
};

/// Reads the rows of a CSV file given as its bytes; its first record names the columns.
SpreadsheetRows readSpreadsheetRows(std::string_view bytes, const SpreadsheetOptions& options);

/// What the reading left out or read in another form than it stood, for the summary of
/// an import: "; 1 amount read from money texts (line 2: "€12.50" as 12.50)", each part
/// begun with "; ".
std::string readingNotes(const SpreadsheetRows& rows);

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
