/*
 * Reads the bytes of a CSV file into rows of piece fields in PC characters, and gathers the
 * problems, warnings and notes to tell the user. readSpreadsheetRows decodes the bytes to UTF-8,
 * settles the delimiter and the decimal mark, has RowReader match the header to the fields, and
 * then passes it one record after another. Header problems end the reading before the first row,
 * while problems in rows are collected so that one run names many. A refused row adds neither a
 * row nor notes. RowRoomWatch works apart from this on raw chunks, and tells how much of a file is
 * enough to see that it has too many rows.
 */
#include "documents/spreadsheet_rows.hpp"

#include <algorithm>
#include <cstdio>

#include "console/cp437.hpp"
#include "console/numbers.hpp"
#include "console/text.hpp"
#include "documents/csv_reader.hpp"
#include "documents/export_formats.hpp"
#include "storage/piece_search.hpp"

namespace vitrine {

namespace {

const std::string EncodingHint =
    "if the file comes from an older Windows program, --encoding cp1252 reads it";

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The mask keeps the value to two hex digits, so the four characters and the closing NUL fit the
// buffer.
std::string hexByte(unsigned byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02x", byte & 0xFFu);
  return text;
}

std::string codePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// Lines count from 1, by the line ends before offset `at`. This scans from the start of the text,
// so it is called where a problem is reported and not for each character.
int lineAt(std::string_view text, std::size_t at) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

/// What a file that is no CSV text is, from its first bytes.
std::optional<std::string> otherKindOfFile(std::string_view bytes) {
  // The order matters: the signatures of binary workbooks come first, then a UTF-8 byte order mark
  // is passed over so that the XML and JSON tests see the first real character.
  if (bytes.starts_with("PK\x03\x04")) return "an xlsx or ods workbook";
  if (bytes.starts_with("\xD0\xCF\x11\xE0")) return "an xls workbook";
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // Only the first 4096 bytes are searched for the root element. Beyond them the file is called an
  // XML file, and is refused just the same.
  if (bytes.starts_with("<?xml") || bytes.starts_with("<office:document"))
    return bytes.substr(0, 4096).find("<office:document") != std::string_view::npos
               ? "a flat OpenDocument spreadsheet (.fods)"
               : "an XML file";
  const auto first = bytes.find_first_not_of(" \t\r\n");
  // A text whose first character after blanks is a bracket or a brace is taken for JSON, even if
  // it would scan as CSV.
  if (first != std::string_view::npos && (bytes[first] == '[' || bytes[first] == '{')) return "JSON";
  return std::nullopt;
}

DecodedText fromUtf16(std::string_view bytes, bool little) {
  DecodedText out;
  // Puts two bytes together in the file's byte order. It reads at + 1 without a check, so each
  // caller first makes sure that both bytes are there.
  const auto unit = [&](std::size_t at) {
    const auto a = static_cast<unsigned char>(bytes[at]), b = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char32_t>(little ? a | (b << 8) : (a << 8) | b);
  };
  int line = 1;
  // Starts at 2 to pass over the byte order mark, by which decodeCsvBytes chose this function.
  for (std::size_t at = 2; at < bytes.size(); at += 2) {
    if (at + 1 >= bytes.size()) {
      out.problem = "line " + std::to_string(line) + ": the UTF-16 text ends in half a character.";
      return out;
    }
    char32_t cp = unit(at);
    // A high surrogate counts only with a low one after it. The length is tested before the second
    // unit is read, so a high surrogate at the very end falls to the refusal below.
    if (cp >= 0xD800 && cp <= 0xDBFF && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 &&
        unit(at + 2) <= 0xDFFF) {
      // Each surrogate carries ten bits: D83D DE00 gives 10000 + F400 + 200 = U+1F600, all in hex.
      // The extra step of 2, with the loop's own, passes over all four bytes.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      out.problem = "line " + std::to_string(line) + ": a UTF-16 character that is only half there.";
      return out;
    }
    if (cp == '\n') ++line;
    appendUtf8(out.utf8, cp);
  }
  return out;
}

/// The characters that cp1252 has at 128 to 159; 0 where it has none.
constexpr std::array<char32_t, 32> Cp1252High{0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                              0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

DecodedText fromCodePage(std::string_view bytes, TextEncoding encoding) {
  DecodedText out;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    // ASCII is the same in both code pages; only the upper half depends on `encoding`.
    if (byte < 0x80) {
      out.utf8 += static_cast<char>(byte);
    } else if (encoding == TextEncoding::Cp437) {
      out.utf8 += cp437Utf8(byte);
    } else {
      // From 0xA0 on, cp1252 bytes equal their Unicode numbers (0xE9 is U+00E9), so only 0x80 to
      // 0x9F need the table.
      const char32_t cp = byte < 0xA0 ? Cp1252High[byte - 0x80] : byte;
      if (cp == 0) {
        out.problem = "line " + std::to_string(lineAt(bytes, at)) + ": the byte " + hexByte(byte) +
                      " is no character of cp1252.";
        return out;
      }
      appendUtf8(out.utf8, cp);
    }
  }
  return out;
}

/// The delimiter of the header line: the one of comma, semicolon and tab that stands
/// there most often outside quotes; a comma when none does.
char headerDelimiter(std::string_view text) {
  int commas = 0, semicolons = 0, tabs = 0;
  // A doubled quote inside a quoted label flips this twice and so changes nothing. A line end
  // inside quotes does not end the header.
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  // A semicolon must beat the comma outright but wins a tie with the tab. A header
  // "Name;Maker;Value, USD" has two semicolons and one comma, and so is read with semicolons.
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

/// The PC character code whose glyph a character is, for an exact import: every code
/// from 1 to 255, the control codes as the graphic forms that export writes for them.
std::optional<std::uint8_t> pcCodeOfGlyph(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<std::uint8_t>(cp);
  // The search goes through the glyphs, so a graphic form that export wrote for a control code
  // comes back as that code.
  for (int code = 1; code < 256; ++code)
    if (cp437Glyph(static_cast<std::uint8_t>(code)) == cp) return static_cast<std::uint8_t>(code);
  // A raw control character that is no glyph stands for its own code, so that an exact import
  // keeps it.
  if (cp < 0x20 || cp == 0x7F) return static_cast<std::uint8_t>(cp);
  return std::nullopt;
}

// The outcome of an exact conversion. When `refused` is set, `bytes` holds only what came before
// the refused character.
struct FieldBytes {
  std::string bytes;
  std::optional<char32_t> refused;
  bool notUtf8 = false;
};

// Converts without any folding to plain forms and stops at the first character without a PC code.
// Bytes that are not UTF-8 are refused as U+FFFD with `notUtf8` set, which lets the message tell
// the two cases apart.
FieldBytes exactBytes(std::string_view utf8) {
  FieldBytes out;
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t length = 1;
    const std::optional<char32_t> c = decodeUtf8At(utf8, at, length);
    const auto code = c ? pcCodeOfGlyph(*c) : std::nullopt;
    if (!code) {
      out.refused = c.value_or(0xFFFD);
      out.notUtf8 = !c;
      return out;
    }
    out.bytes += static_cast<char>(*code);
    at += length;
  }
  return out;
}

/// Amount text without trailing zeros after its point, and without the point when
/// nothing follows: "16777216.00" gives "16777216".
std::string withoutTrailingZeros(std::string text) {
  const std::string t = trimmed(text);
  // With an exponent the last zeros belong to it: "1.5E10" would become "1.5E1". Without a point
  // the zeros are part of the whole number.
  if (t.find('.') == std::string::npos || t.find_first_of("eEdD") != std::string::npos) return text;
  std::string out = t;
  while (out.back() == '0') out.pop_back();
  // The point found above stops the loop, so `out` is not empty here. "12.50" gives "12.5", and
  // "-.00" shrinks to a bare sign, which becomes "0".
  if (out.back() == '.') out.pop_back();
  return out.empty() || out == "-" || out == "+" ? "0" : out;
}

/// The field whose label or short name a header label is, in any case; 0 for none.
int fieldOfOwnLabel(std::string_view label) {
  // The labels are compared before the short names, both in lower case and without blanks around
  // them.
  const std::string wanted = lowerCase(trimmed(label));
  for (int f = 1; f <= FieldCount; ++f)
    if (wanted == lowerCase(FixedFieldLabels[static_cast<std::size_t>(f - 1)])) return f;
  return fieldNumberOfShortName(wanted);
}

bool isDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isMmYy(std::string_view text) {
  // Tests the shape alone, two digits on each side of a slash; the range of the month is not
  // looked at.
  return text.size() == 5 && isDigits(text.substr(0, 2)) && text[2] == '/' && isDigits(text.substr(3));
}

bool isBlankField(std::string_view text) { return trimmed(text).empty(); }

// Expects digits only and few of them, since nothing here checks for overflow. Its callers test
// the length first.
int numberOf(std::string_view digits) {
  int n = 0;
  for (const char c : digits) n = n * 10 + (c - '0');
  return n;
}

// Takes the last two digits: 1985 gives "85" and 7 gives "07".
std::string twoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

/// A purchase date as people write it, read into the field's mm/yy.
struct DateReading {
  enum class Kind {
    Kept,        // stored as it stands
    Rewritten,   // `mmyy` is the field's form of it
    OutOfRange,  // a four-digit year that mm/yy cannot hold
    TwoWays,     // `mmyy` reads the day first, `other` the month first
  };
  // Kept is the default, so an empty result stands for a text that is no date this reader knows.
  // checkField then warns about it instead of refusing it.
  Kind kind = Kind::Kept;
  std::string mmyy;
  std::string other;
};

/// The digit groups of a date, between one kind of mark (/, - or .); none for another text.
std::optional<std::vector<std::string_view>> dateParts(std::string_view text) {
  std::vector<std::string_view> parts;
  char mark = 0;
  std::size_t start = 0;
  // Runs one step past the end so that the last group is closed like the others.
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at < text.size() && text[at] >= '0' && text[at] <= '9') continue;
    // The first mark sets the kind for the whole text: "5/6-85" is no date.
    if (at < text.size() &&
        (std::string_view("/-.").find(text[at]) == std::string_view::npos || (mark != 0 && text[at] != mark)))
      return std::nullopt;
    // An empty group, as in "5//85", "/85" or an empty text, makes the whole text no date.
    if (at == start) return std::nullopt;
    if (at < text.size()) mark = text[at];
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  return parts;
}

// Tries the forms in turn: a year alone, year and month, month and year, year-month-day, and last
// the forms that end in the year, where day and month may be swapped. The day is checked but not
// kept, as the field has no room for it.
DateReading readPurchaseDate(std::string_view text, DateOrder order) {
  using Kind = DateReading::Kind;
  const auto parts = dateParts(text);
  if (!parts || parts->size() > 3) return {};
  const auto& p = *parts;
  const auto isYear = [](std::string_view s) { return s.size() == 2 || s.size() == 4; };
  // The length is tested before numberOf is called, which keeps long digit groups from overflowing
  // it.
  const auto isMonth = [](std::string_view s) {
    return s.size() <= 2 && numberOf(s) >= 1 && numberOf(s) <= 12;
  };
  const auto isDay = [](std::string_view s) {
    return s.size() <= 2 && numberOf(s) >= 1 && numberOf(s) <= 31;
  };
  std::string_view year, month;
  bool twoWays = false;  // day and month could be swapped, and no order was said
  if (p.size() == 1 && p[0].size() == 4) {
    year = p[0];
  } else if (p.size() == 2 && p[0].size() == 4 && isMonth(p[1])) {
    year = p[0], month = p[1];
  } else if (p.size() == 2 && isMonth(p[0]) && isYear(p[1])) {
    month = p[0], year = p[1];
  } else if (p.size() == 3 && p[0].size() == 4 && isMonth(p[1]) && isDay(p[2])) {
    year = p[0], month = p[1];
  } else if (p.size() == 3 && isYear(p[2]) && isDay(p[0]) && isDay(p[1]) &&
             (isMonth(p[0]) || isMonth(p[1]))) {
    year = p[2];
    // A number above 12 settles the order by itself: 13/5/1985 can only have the day first.
    // `order` decides only when both numbers could be months.
    const bool dayFirst = !isMonth(p[0]) || (isMonth(p[1]) && order == DateOrder::DayMonthYear);
    const bool monthFirst = !isMonth(p[1]) || (isMonth(p[0]) && order == DateOrder::MonthDayYear);
    month = dayFirst ? p[1] : p[0];
    // Equal numbers are no conflict: 5/5/1985 is May either way. 5/6/1985 without an order is
    // reported with both readings.
    twoWays = !dayFirst && !monthFirst && numberOf(p[0]) != numberOf(p[1]);
  } else {
    return {};
  }
  // Only four-digit years are tested, as two digits already are what the field holds. 1949 would
  // be stored as 49 and read back as 2049.
  if (year.size() == 4 && (numberOf(year) < 1950 || numberOf(year) > 2049)) return {Kind::OutOfRange, {}, {}};
  const std::string yy = "/" + twoDigits(numberOf(year));
  // Day first makes the second number the month, so 5/6/1985 gives 06/85 here and 05/85 as the
  // other reading.
  if (twoWays) return {Kind::TwoWays, twoDigits(numberOf(p[1])) + yy, twoDigits(numberOf(p[0])) + yy};
  // A year alone leaves two blanks for the month: "1985" becomes "  /85", which keeps the year in
  // the last two characters, where the year search looks.
  const std::string mmyy = (month.empty() ? "  " : twoDigits(numberOf(month))) + yy;
  // A date already in the field's form is not counted as rewritten: "05/85" is kept, "5/85"
  // becomes "05/85".
  return {mmyy == text ? Kind::Kept : Kind::Rewritten, mmyy, {}};
}

/// The first characters of a text that fit in `width`, cut at a blank where one stands
/// at the cut or within the last 6 characters before it, trailing blanks dropped.
std::string shortenedText(std::string_view text, std::size_t width) {
  // The text must be longer than `width`, as the loop begins by looking at the character just past
  // the cut. With width 8, "Ford Model T" finds its blank 4 characters back and gives "Ford";
  // without a blank in reach the word itself is cut.
  std::size_t cut = width;
  for (std::size_t back = 0; back <= 6 && back < width; ++back) {
    if (text[width - back] == ' ') {
      cut = width - back;
      break;
    }
  }
  std::string kept(text.substr(0, cut));
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  // A start made up of blanks alone would leave nothing, so the plain cut is returned instead.
  return kept.empty() ? std::string(text.substr(0, width)) : kept;
}

/// What to write for a character that no field holds and that has no plain form.
std::optional<std::string_view> writtenInstead(char32_t c) {
  static constexpr std::pair<char32_t, std::string_view> Instead[] = {
      {0x20AC, "EUR"}, {0x2122, "TM"}, {0x00A9, "(C)"}, {0x00AE, "(R)"}, {0x00D7, "x"},  {0x2212, "-"},
      {0x2010, "-"},   {0x2011, "-"},  {0x201E, "\""},  {0x201A, "'"},   {0x2032, "'"},  {0x2033, "\""},
      {0x2022, "*"},   {0x0152, "OE"}, {0x0153, "OE"},  {0x2039, "<"},   {0x203A, ">"},  {0x00BE, "3/4"},
      {0x2044, "/"},   {0x00B3, "3"},  {0x00B9, "1"},   {0x2153, "1/3"}, {0x215B, "1/8"}};
  for (const auto& [character, plain] : Instead)
    if (character == c) return plain;
  return std::nullopt;
}

/// What a row's fields were read as besides their plain text, kept once the row is good.
struct RowNotes {
  int money = 0, plainForms = 0, dates = 0;
  std::string moneyExample, plainFormExample, dateExample;
  std::vector<std::string> shortened;
  std::vector<std::string> warnings;
};

// The example is taken only while the total is still 0, so it comes from the first row that had
// one.
void count(ReadingExample& total, int more, const std::string& example) {
  if (more > 0 && total.count == 0) total.example = example;
  total.count += more;
}

// Holds the match between columns and fields and checks rows against it. matchHeader must have run
// before isEmptyRow or readRow, since both go by the columns it fills in. Results go straight to
// the SpreadsheetRows given to the constructor; the methods that return false for a refused text
// have already added its problem there.
class RowReader {
 public:
  RowReader(const SpreadsheetOptions& options, DecimalMark mark, SpreadsheetRows& out)
      : options_(options), mark_(mark), out_(out) {}

  /// Gives each column of the header its field: the --column choices first, then the
  /// fields' own labels and short names, then the other labels, each for a field that
  /// no column holds yet; the rest are unknown (skipped, or refused).
  bool matchHeader(const CsvRecord& header) {
    // The labels keep their case for the messages; comparisons lower it.
    for (const std::string& cell : header.fields) labels_.push_back(trimmed(cell));
    // Spreadsheets end the header with empty cells for columns that hold nothing.
    while (!labels_.empty() && labels_.back().empty()) labels_.pop_back();
    columns_.assign(labels_.size(), 0);
    decided_.assign(labels_.size(), false);
    // Choices come first, so that a column named with --column holds its field before any label
    // can claim it.
    for (const ColumnChoice& choice : options_.columns) takeChoice(choice);
    const std::string where = "line " + std::to_string(header.line) + ": ";
    // Two passes over the header let a field's own label further right win over another label
    // further left.
    for (const bool own : {true, false})
      for (std::size_t c = 0; c < labels_.size(); ++c)
        if (!decided_[c]) takeLabel(c, own, where);
    // Columns still undecided are reported or skipped only now, when all fields that labels can
    // fill are filled and the choice offered in the message is really free.
    for (std::size_t c = 0; c < labels_.size(); ++c)
      if (!decided_[c]) leaveOut(c, where);
    return out_.problems.empty();
  }

  /// A row that a spreadsheet writes for a row cleared with Delete: no field holds
  /// anything. An exact import keeps such rows as pieces.
  bool isEmptyRow(const CsvRecord& record) const {
    if (options_.exact) return false;
    // Only columns with a field count, so a row with text in skipped columns alone is empty. A
    // cell of blanks is not an empty cell here.
    for (std::size_t c = 0; c < record.fields.size() && c < columns_.size(); ++c)
      if (columns_[c] != 0 && !record.fields[c].empty()) return false;
    return true;
  }

  /// Reads a row into the rows or the problems; false for a row that is left out as empty.
  bool readRow(const CsvRecord& record) {
    const std::string line = "line " + std::to_string(record.line);
    // Cells beyond the header are accepted when blank, as spreadsheets may pad rows. The first one
    // with text refuses the row, for its values may have slipped out of their columns.
    for (std::size_t c = columns_.size(); c < record.fields.size(); ++c) {
      if (!isBlankField(record.fields[c])) {
        out_.problems.push_back(line + ": " + std::to_string(record.fields.size()) +
                                " fields, but the header names " + std::to_string(columns_.size()) +
                                " columns.");
        return true;
      }
    }
    if (isEmptyRow(record)) {
      // An empty row is counted for the notes, and the false result keeps it from using up room.
      count(out_.emptyRows, 1, line);
      return false;
    }
    // The row and its notes stay local until every field has passed, so a refused row leaves only
    // its problems behind.
    SpreadsheetRow row{record.line, {}};
    bool good = true;
    RowNotes notes;
    // A row shorter than the header is accepted; the fields it does not reach stay empty.
    for (std::size_t c = 0; c < record.fields.size() && c < columns_.size(); ++c) {
      const int f = columns_[c];
      if (f == 0) continue;
      const std::string label = FixedFieldLabels[static_cast<std::size_t>(f - 1)];
      std::string& bytes = row.fields[static_cast<std::size_t>(f - 1)];
      // The loop goes on after a refusal, so that all the faults of a row are named in one run.
      if (!checkField(f, record.fields[c], line, label, bytes, notes)) good = false;
    }
    // A refused row still returns true: it was a row with content, and readSpreadsheetRows counts
    // it against the room.
    if (!good) return true;
    count(out_.moneyTexts, notes.money, notes.moneyExample);
    count(out_.plainForms, notes.plainForms, notes.plainFormExample);
    count(out_.dates, notes.dates, notes.dateExample);
    for (std::string& s : notes.shortened) out_.shortened.push_back(std::move(s));
    for (std::string& w : notes.warnings) out_.warnings.push_back(std::move(w));
    out_.rows.push_back(std::move(row));
    return true;
  }

 private:
  /// The column, from 1, that holds field f; 0 for none.
  int& columnOf(int f) { return columnOf_[static_cast<std::size_t>(f - 1)]; }
  const std::string& labelOfColumn(int column) const { return labels_[static_cast<std::size_t>(column - 1)]; }

  // Sets both directions of the match together, column to field and field to column; they must not
  // drift apart.
  void give(std::size_t c, int f) {
    columns_[c] = f;
    decided_[c] = true;
    columnOf(f) = static_cast<int>(c) + 1;
  }

  // The label is matched without regard to case or outer blanks, and the first such column is
  // taken. `choice.field` must be a field number from 1 up, as columnChoiceOf gives it.
  void takeChoice(const ColumnChoice& choice) {
    const auto at = std::find_if(labels_.begin(), labels_.end(), [&](const std::string& label) {
      return lowerCase(label) == lowerCase(trimmed(choice.label));
    });
    const auto f = static_cast<std::size_t>(choice.field - 1);
    const std::string said = "--column " + quotedInput(choice.label + "=" + std::string(FieldShortNames[f]));
    const auto c = static_cast<std::size_t>(at - labels_.begin());
    // This test must come first: for a label not found, `c` is one past the last column, and the
    // test of `decided_` further down would read outside it.
    if (at == labels_.end()) {
      out_.problems.push_back(said + ": the file has no column " + quotedInput(trimmed(choice.label)) + ".");
    } else if (const int taken = columnOf(choice.field)) {
      out_.problems.push_back(said + ": the column " + quotedInput(labelOfColumn(taken)) + " is the " +
                              FixedFieldLabels[f] + " already.");
    } else if (decided_[c]) {
      out_.problems.push_back(said + ": the column " + quotedInput(*at) + " is given a field already.");
    } else {
      give(c, choice.field);
      // Remembered so that takeLabel can tell a field taken by choice from a label that stands in
      // the header twice.
      chosen_.push_back(c);
    }
  }

  /// A field's own label (`own`) or another label, for column c.
  void takeLabel(std::size_t c, bool own, const std::string& where) {
    const int f = own ? fieldOfOwnLabel(labels_[c]) : fieldOfColumnLabel(labels_[c]);
    if (f == 0) return;
    const int taken = columnOf(f);
    // For a field not yet taken, `taken - 1` wraps round to a number no column has, so the search
    // finds nothing.
    const bool byChoice =
        std::find(chosen_.begin(), chosen_.end(), static_cast<std::size_t>(taken - 1)) != chosen_.end();
    if (own && taken && !byChoice) {
      out_.problems.push_back(where + "the column " + quotedInput(labels_[c]) + " comes twice.");
      // Decided without a field, so that leaveOut does not report the same column again.
      decided_[c] = true;
    } else if (taken) {
      // The column stays undecided, and leaveOut uses this entry to name the column that holds the
      // field. That happens when --column gave the field to another column, or when an own label
      // won over this one.
      namesTaken_.emplace_back(c, taken);
    } else {
      give(c, f);
    }
  }

  /// Column c holds no field: skipped, or refused with what would read it.
  void leaveOut(std::size_t c, const std::string& where) {
    if (options_.skipUnknownColumns) {
      out_.skippedColumns.push_back(quotedInput(labels_[c]));
      return;
    }
    const std::string skip = "--skip-unknown-columns leaves it out.";
    if (labels_[c].empty()) {
      out_.problems.push_back(where + "column " + std::to_string(c + 1) + " has no label; " + skip);
      return;
    }
    // The choice offered is the first field that no column holds.
    const auto free = std::find(columnOf_.begin(), columnOf_.end(), 0);
    std::string choice;
    if (free != columnOf_.end()) {
      const auto f = static_cast<std::size_t>(free - columnOf_.begin());
      choice = "--column " + quotedInput(labels_[c] + "=" + std::string(FieldShortNames[f])) +
               " reads it as the " + FixedFieldLabels[f] + ", ";
    }
    const auto taken =
        std::find_if(namesTaken_.begin(), namesTaken_.end(), [c](const auto& t) { return t.first == c; });
    std::string why = " names no field";
    if (taken != namesTaken_.end()) {
      // The field is read from the column that holds it, as the refused column has none of its
      // own.
      const int f = columns_[static_cast<std::size_t>(taken->second - 1)];
      why = " would be the " + FixedFieldLabels[static_cast<std::size_t>(f - 1)] + ", but the column " +
            quotedInput(labelOfColumn(taken->second)) + " is";
    }
    out_.problems.push_back(where + "the column " + quotedInput(labels_[c]) + why + "; " + choice + skip);
  }

  bool refuse(const std::string& text) {
    out_.problems.push_back(text);
    return false;
  }

  /// Refuses a text that is not UTF-8, or that holds characters no field can hold.
  bool refuseText(const std::string& where, std::string_view text, bool notUtf8Text,
                  const std::vector<char32_t>& refusals) {
    if (notUtf8Text) return refuse(where + quotedInput(text) + " " + notUtf8(text) + ".");
    return refuseCharacters(where, refusals);
  }

  /// Names every character of a field that no field can hold, and what to write for it.
  bool refuseCharacters(const std::string& where, const std::vector<char32_t>& refusals) {
    // `refusals` must not be empty. If its first character is a control character the message
    // names only that one, as it cannot be shown in quotes like the others.
    const char32_t first = refusals.front();
    if (first < 0x20 || first == 0x7F)
      return refuse(where + "a control character (" + codePoint(first) + ") that no field can hold.");
    std::string named, instead;
    const std::size_t n = refusals.size();
    for (std::size_t i = 0; i < n; ++i) {
      const char32_t c = refusals[i];
      std::string shown;
      appendUtf8(shown, c);
      // Joins the names as a sentence does: one alone, "a and b", or "a, b and c".
      named += (i == 0 ? "" : i + 1 == n ? " and " : ", ") + quotedInput(shown) + " (" + codePoint(c) + ")";
      if (const auto plain = writtenInstead(c))
        instead += (instead.empty() ? "; write " : ", ") + std::string(*plain) + " for " + quotedInput(shown);
    }
    return refuse(where +
                  (n == 1 ? "the character " + named + " is not one a field can hold"
                          : "the characters " + named + " are not ones a field can hold") +
                  instead + ".");
  }

  /// An amount's text in the form the field stores; false when it is refused.
  bool readAmount(std::string& text, const std::string& where, RowNotes& notes) {
    // Money texts are rewritten to a plain number, and texts that read two ways are refused. Most
    // other texts pass unchanged, as checkField still tests whether they read fully as a number.
    const AmountReading reading = readAmountText(text, mark_);
    using Kind = AmountReading::Kind;
    if (reading.kind == Kind::Money) {
      // The example is made before `text` is replaced, since it shows both forms.
      if (notes.money++ == 0)
        notes.moneyExample = where + ": " + quotedInput(trimmed(text)) + " as " + reading.plain;
      text = reading.plain;
    } else if (reading.kind == Kind::TwoWays) {
      const std::string decimal = shownAmount(reading.plain), grouped = shownAmount(reading.grouped);
      const bool point = mark_ == DecimalMark::Point;
      return refuse(where + ": " + quotedInput(trimmed(text)) + " reads two ways, as " + decimal + " or as " +
                    grouped + "; --decimal-mark " + (point ? "comma" : "point") + " reads it as " + decimal +
                    ", and " + grouped + " is written without the " + (point ? "comma." : "dot."));
    } else if (reading.kind == Kind::NoAmount && text.find(',') != std::string::npos) {
      // With the comma already the decimal mark, the advice to set that option would not help, so
      // this case has a message of its own.
      if (mark_ == DecimalMark::Comma)
        return refuse(where + ": " + quotedInput(text) +
                      " reads as no amount: its commas and dots neither group thousands in threes nor end in "
                      "one decimal mark.");
      // The text is tried again with the other mark, and the option is offered only if it would
      // then read as money.
      const AmountReading comma = readAmountText(text, DecimalMark::Comma);
      const std::string option = comma.kind == Kind::Money
                                     ? ", or give --decimal-mark comma to read the comma as the decimal mark"
                                     : "";
      return refuse(
          where + ": " + quotedInput(text) +
          " holds a comma that groups no thousands; write the amount with a dot for the decimals, as "
          "12.50" +
          option + ".");
    }
    return true;
  }

  /// A purchase date in the field's mm/yy; false when it is refused.
  bool readDate(std::string& bytes, const std::string& where, RowNotes& notes) {
    const std::string text = trimmed(bytes);
    const DateReading date = readPurchaseDate(text, options_.dateOrder);
    using Kind = DateReading::Kind;
    if (date.kind == Kind::OutOfRange)
      return refuse(
          where + ": " + quotedInput(text) +
          " has a year that mm/yy cannot hold: it reads 50 to 99 as 1950 to 1999 and 00 to 49 as 2000 "
          "to 2049.");
    if (date.kind == Kind::TwoWays)
      return refuse(where + ": " + quotedInput(text) + " reads two ways, as " + date.mmyy +
                    " (day first) or as " + date.other +
                    " (month first); --date-order dmy or --date-order mdy says which.");
    if (date.kind == Kind::Rewritten) {
      // Only the first date of a row makes an example; the later ones are just counted.
      if (notes.dates++ == 0) notes.dateExample = where + ": " + quotedInput(text) + " as " + date.mmyy;
      bytes = date.mmyy;
    }
    return true;
  }

  // Turns one cell into the bytes of field `f`; false when it is refused. The steps build on one
  // another: plain forms, then amounts, then PC characters, then dates and shortening, and only
  // after these the length. An exact import leaves after its own conversion and length check.
  bool checkField(int f, const std::string& cell, const std::string& line, const std::string& label,
                  std::string& bytes, RowNotes& notes) {
    const std::string where = line + ", " + label;
    const auto width = static_cast<std::size_t>(FieldWidths[static_cast<std::size_t>(f - 1)]);
    std::string text = unguardFormula(cell);
    if (options_.exact) {
      const FieldBytes exact = exactBytes(text);
      if (exact.refused) return refuseText(where + ": ", text, exact.notUtf8, {*exact.refused});
      bytes = exact.bytes;
      if (bytes.size() > width)
        return refuse(where + ": " + std::to_string(bytes.size()) + " characters, but the field holds " +
                      std::to_string(width) + ".");
      return true;
    }
    if (const PlainForms plain = withPlainForms(text); plain.count > 0) {
      if (notes.plainForms++ == 0)
        notes.plainFormExample = where + ": " + quotedInput(text) + " as " + quotedInput(plain.utf8);
      text = plain.utf8;
    }
    if (isAmountField(f) && !isBlankField(text) && !readAmount(text, where, notes)) return false;
    // Widths count PC characters, so the length can be judged only from here on: an accented
    // letter takes two bytes in UTF-8 but one in the field.
    const PcText folded = foldFieldText(text);
    if (!folded.whole()) return refuseText(where + ": ", text, folded.notUtf8, folded.refusals);
    bytes = folded.bytes;
    // The length before any zeros are dropped or the date rewritten, so that a message gives the
    // count the user can find in the file.
    const std::size_t typed = bytes.size();
    // A spreadsheet writes more decimals than were typed ("16777216.00"); those zeros go.
    if (isAmountField(f) && typed > width) bytes = withoutTrailingZeros(bytes);
    // Dates are rewritten before the length is tested: "1985-05-12" has ten characters but is
    // stored as the five of "05/85".
    if (f == field::Purchased && !isBlankField(bytes) && !readDate(bytes, where, notes)) return false;
    // Fields from Value on are not shortened, for a cut amount would be a different number.
    if (bytes.size() > width && f < field::Value && options_.shorten) {
      bytes = shortenedText(bytes, width);
      notes.shortened.push_back(where + ": " + quotedInput(cp437ToUtf8(bytes)));
    }
    if (bytes.size() > width)
      return refuse(where + ": " + std::to_string(typed) + " characters, but the field holds " +
                    std::to_string(width) + (f < field::Value ? "; --shorten keeps as much as fits." : "."));
    // Refuses what amountIn would count as 0 in the documents although something is stored, so
    // that such amounts do not enter through an import.
    if (isAmountField(f) && !isBlankField(bytes) && !readsFullyAsNumber(bytes)) {
      const NumberValue number = textToNumber(bytes);
      if (number.overflow)
        return refuse(where + ": " + quotedInput(text) +
                      " is beyond the largest amount the program can count (about 3.4E+38).");
      const std::string counted = number.value == 0
                                      ? "every total would count it as 0"
                                      : "the screens would count it as " + trimmed(numberText(number.value)) +
                                            " and the documents as 0";
      return refuse(where + ": " + quotedInput(text) + " does not read fully as a number; " + counted +
                    ". Write the number alone, as 12.50.");
    }
    // The second test looks at the untrimmed bytes, because "  /85", the form of a year alone,
    // would lose its blanks and fail the first.
    if (f == field::Purchased && !isBlankField(bytes) && !isMmYy(trimmed(bytes)) &&
        !(bytes.size() == 5 && bytes.starts_with("  /") && isDigits(bytes.substr(3)))) {
      // Padded to the field's width first, so that the warning quotes the characters the year
      // search will see: "May" ends in two blanks.
      std::string stored = bytes;
      stored.resize(width, ' ');
      notes.warnings.push_back(
          where + ": " + quotedInput(text) + " is not mm/yy; it is kept as it is, and the year search " +
          "reads its last two characters, " + quotedInput(cp437ToUtf8(stored.substr(3))) + ".");
    }
    return true;
  }

  // Both `options_` and `out_` are references, so what they refer to must outlive the reader.
  const SpreadsheetOptions& options_;
  DecimalMark mark_;
  SpreadsheetRows& out_;
  std::vector<std::string> labels_;  // of the header's columns, blanks around them dropped
  std::vector<int> columns_;         // the field of each column, 0 for none
  std::vector<bool> decided_;        // whether a column has its field, or is refused
  // The reverse of `columns_`: the column of each field, counted from 1 so that 0 can mean none.
  std::array<int, FieldCount> columnOf_{};
  std::vector<std::size_t> chosen_;                      // the columns that --column names
  std::vector<std::pair<std::size_t, int>> namesTaken_;  // a column, and the column that holds its field
};

}  // namespace

std::optional<TextEncoding> encodingNamed(std::string_view name) {
  const std::string n = lowerCase(name);
  if (n == "utf-8" || n == "utf8") return TextEncoding::Utf8;
  if (n == "cp1252" || n == "windows-1252") return TextEncoding::Cp1252;
  if (n == "cp437") return TextEncoding::Cp437;
  return std::nullopt;
}

DecodedText decodeCsvBytes(std::string_view bytes, TextEncoding encoding) {
  // Workbooks and the like are recognised before any decoding, so that the user hears what the
  // file is instead of a complaint about its characters.
  if (const auto kind = otherKindOfFile(bytes))
    return {
        {},
        "the file is " + *kind + ", not CSV text; save it as CSV (comma-separated values) and import that."};
  // A byte order mark outranks the encoding asked for, here and for UTF-8 below.
  if (bytes.starts_with("\xFF\xFE")) return fromUtf16(bytes, true);
  if (bytes.starts_with("\xFE\xFF")) return fromUtf16(bytes, false);
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    encoding = TextEncoding::Utf8;
  }
  if (encoding != TextEncoding::Utf8) return fromCodePage(bytes, encoding);
  if (const auto at = firstNonUtf8(bytes))
    return {{},
            "line " + std::to_string(lineAt(bytes, *at)) + " " + notUtf8(bytes) + "; " + EncodingHint + "."};
  return {std::string(bytes), std::nullopt};
}

int fieldOfColumnLabel(std::string_view label) {
  // The fields' own names go first, so an entry among the other labels cannot take one over.
  if (const int f = fieldOfOwnLabel(label)) return f;
  const std::string wanted = lowerCase(trimmed(label));
  for (const KnownColumnLabel& other : OtherColumnLabels)
    if (wanted == other.label) return other.field;
  return 0;
}

std::optional<ColumnChoice> columnChoiceOf(std::string_view argument) {
  // The last equals sign divides the argument, so that a column label may hold one: "A=B=maker"
  // names the column "A=B".
  const std::size_t is = argument.rfind('=');
  if (is == std::string_view::npos || trimmed(argument.substr(0, is)).empty()) return std::nullopt;
  const int field = fieldNumberOfShortName(trimmed(argument.substr(is + 1)));
  if (field == 0) return std::nullopt;
  return ColumnChoice{std::string(argument.substr(0, is)), field};
}

namespace {

std::string plural(int n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string counted(const ReadingExample& read, const std::string& one, const std::string& many,
                    const std::string& what) {
  if (read.count == 0) return "";
  return "; " + plural(read.count, one, many) + " " + what + " (" + (read.count == 1 ? "" : "the first: ") +
         read.example + ")";
}

}  // namespace

std::string readingNotes(const SpreadsheetRows& rows) {
  std::string text =
      counted(rows.moneyTexts, "amount", "amounts", "read from money texts") +
      counted(rows.plainForms, "field", "fields", "with typographic characters written plainly") +
      counted(rows.dates, "date", "dates", "written as mm/yy") +
      counted(rows.emptyRows, "empty row", "empty rows", "left out");
  if (!rows.shortened.empty()) {
    text += "; " + plural(static_cast<int>(rows.shortened.size()), "field", "fields") + " shortened:";
    for (std::size_t i = 0; i < rows.shortened.size(); ++i) text += (i ? "; " : " ") + rows.shortened[i];
  }
  if (!rows.skippedColumns.empty()) {
    text += rows.skippedColumns.size() == 1 ? "; column skipped:" : "; columns skipped:";
    for (std::size_t i = 0; i < rows.skippedColumns.size(); ++i)
      text += (i ? ", " : " ") + rows.skippedColumns[i];
  }
  return text;
}

SpreadsheetRows readSpreadsheetRows(std::string_view bytes, const SpreadsheetOptions& options) {
  SpreadsheetRows out;
  const DecodedText decoded = decodeCsvBytes(bytes, options.encoding);
  if (decoded.problem) {
    out.problems.push_back(*decoded.problem);
    return out;
  }
  std::string text = decoded.utf8;
  // Excel's first line "sep=;" names the delimiter; the line is left out of the records.
  char delimiter = 0;
  // Only a first line with nothing after the delimiter counts, so a header that merely begins with
  // "sep=" is kept as a header.
  if (text.size() >= 5 && lowerCase(text.substr(0, 4)) == "sep=" &&
      (text.size() == 5 || text[5] == '\r' || text[5] == '\n')) {
    delimiter = text[4];
    // The line end is left in place, so the line numbers in messages still match the file.
    text.replace(0, 5, "");
  }
  if (delimiter == 0) delimiter = headerDelimiter(text);
  CsvScanner scanner(text, delimiter);
  CsvRecord record;
  // Without a choice by the user the delimiter decides: files divided by semicolons are taken to
  // write 12,50 and the others 12.50.
  const DecimalMark mark =
      options.decimalMark.value_or(delimiter == ';' ? DecimalMark::Comma : DecimalMark::Point);
  RowReader reader(options, mark, out);
  if (!scanner.next(record)) {
    out.problems.push_back(scanner.problem().value_or(
        "line 1: the file is empty; its first line must name the columns, as export writes them."));
    return out;
  }
  if (!reader.matchHeader(record)) return out;
  // Reading stops at the first row beyond the room, so that no more of the file is kept.
  int rows = 0;
  while (scanner.next(record)) {
    // Empty rows beyond the room do not end the reading, so trailing cleared rows do no harm. With
    // room for 3, the fourth row with content sets `beyondRoomLine`.
    if (rows >= options.rowRoom && !reader.isEmptyRow(record)) {
      out.beyondRoomLine = record.line;
      return out;
    }
    if (reader.readRow(record)) ++rows;
  }
  // The scanner stops in the same way at the end of the text and at a fault, so its problem must
  // be asked for after the loop.
  if (scanner.problem()) out.problems.push_back(*scanner.problem());
  return out;
}

// Lines are not followed when unknown columns are skipped: a line with text only in such columns
// is an empty row to the reader, and counting it would stop the reading too early.
RowRoomWatch::RowRoomWatch(const SpreadsheetOptions& options)
    // An Excel "sep=" line, the header, the rows of the room and one beyond.
    : linesToKeep_(options.rowRoom + 3), following_(!options.skipUnknownColumns) {}

// Takes the file in chunks and returns, once enough lines have been seen, how many bytes from the
// start of the file hold them; nothing until then. Quotes, line state and counts carry over
// between calls, so the chunks must come in order and without gaps.
std::optional<std::size_t> RowRoomWatch::take(std::string_view bytes) {
  if (!started_ && !bytes.empty()) {
    started_ = true;
    // In UTF-16 each character takes two bytes or more, so counting single bytes as characters
    // would not find the lines correctly.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) following_ = false;
  }
  if (!following_) return std::nullopt;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (c == '"') {
      quoted_ = !quoted_;
    } else if (c == '\n' && !quoted_) {
      // Only lines that hold something are counted, since empty rows use no room. With 100 bytes
      // in earlier chunks and the line end at offset 19 of this one, the result is 120.
      if (lineHolds_ && ++lines_ == linesToKeep_) return read_ + at + 1;
      // Reached only outside quotes, so a record that spans several lines counts once.
      lineHolds_ = false;
    } else if (std::string_view(",;\t \r").find(c) == std::string_view::npos) {
      lineHolds_ = true;
    }
  }
  read_ += bytes.size();
  return std::nullopt;
}

}  // namespace vitrine
