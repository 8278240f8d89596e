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

int lineAt(std::string_view text, std::size_t at) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

/// What a file that is no CSV text is, from its first bytes.
std::optional<std::string> otherKindOfFile(std::string_view bytes) {
  if (bytes.starts_with("PK\x03\x04")) return "an xlsx or ods workbook";
  if (bytes.starts_with("\xD0\xCF\x11\xE0")) return "an xls workbook";
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const auto first = bytes.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && (bytes[first] == '[' || bytes[first] == '{')) return "JSON";
  return std::nullopt;
}

DecodedText fromUtf16(std::string_view bytes, bool little) {
  DecodedText out;
  const auto unit = [&](std::size_t at) {
    const auto a = static_cast<unsigned char>(bytes[at]), b = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char32_t>(little ? a | (b << 8) : (a << 8) | b);
  };
  int line = 1;
  for (std::size_t at = 2; at < bytes.size(); at += 2) {
    if (at + 1 >= bytes.size()) {
      out.problem = "line " + std::to_string(line) + ": the UTF-16 text ends in half a character.";
      return out;
    }
    char32_t cp = unit(at);
    if (cp >= 0xD800 && cp <= 0xDBFF && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 &&
        unit(at + 2) <= 0xDFFF) {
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
    if (byte < 0x80) {
      out.utf8 += static_cast<char>(byte);
    } else if (encoding == TextEncoding::Cp437) {
      out.utf8 += cp437Utf8(byte);
    } else {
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
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

/// The PC character code whose glyph a character is, for an exact import: every code
/// from 1 to 255, the control codes as the graphic forms that export writes for them.
std::optional<std::uint8_t> pcCodeOfGlyph(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<std::uint8_t>(cp);
  for (int code = 1; code < 256; ++code)
    if (cp437Glyph(static_cast<std::uint8_t>(code)) == cp) return static_cast<std::uint8_t>(code);
  if (cp < 0x20 || cp == 0x7F) return static_cast<std::uint8_t>(cp);
  return std::nullopt;
}

struct FieldBytes {
  std::string bytes;
  std::optional<char32_t> refused;
  bool notUtf8 = false;
};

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
  if (t.find('.') == std::string::npos || t.find_first_of("eEdD") != std::string::npos) return text;
  std::string out = t;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out.empty() || out == "-" || out == "+" ? "0" : out;
}

bool isMmYy(std::string_view text) {
  return text.size() == 5 && std::isdigit(static_cast<unsigned char>(text[0])) &&
         std::isdigit(static_cast<unsigned char>(text[1])) && text[2] == '/' &&
         std::isdigit(static_cast<unsigned char>(text[3])) &&
         std::isdigit(static_cast<unsigned char>(text[4]));
}

bool isBlankField(std::string_view text) { return trimmed(text).empty(); }

class RowReader {
 public:
  RowReader(const SpreadsheetOptions& options, SpreadsheetRows& out) : options_(options), out_(out) {}

  bool matchHeader(const CsvRecord& header) {
    std::vector<std::string> cells = header.fields;
    // Spreadsheets end the header with empty cells for columns that hold nothing.
    while (!cells.empty() && trimmed(cells.back()).empty()) cells.pop_back();
    std::array<bool, FieldCount> seen{};
    const std::string where = "line " + std::to_string(header.line) + ": ";
    for (const std::string& cell : cells) {
      const std::string label = trimmed(cell);
      const int field = fieldOfColumnLabel(label);
      if (field == 0 && options_.skipUnknownColumns) {
        out_.skippedColumns.push_back(quotedInput(label));
      } else if (field == 0) {
        out_.problems.push_back(where + "the column " + quotedInput(label) +
                                " names no field (name, description, maker, code, scale, value, cost, "
                                "purchased, or the labels export writes); --skip-unknown-columns leaves "
                                "such columns out.");
      } else if (seen[static_cast<std::size_t>(field - 1)]) {
        out_.problems.push_back(where + "the column " + quotedInput(label) + " comes twice.");
      } else {
        seen[static_cast<std::size_t>(field - 1)] = true;
      }
      columns_.push_back(field);
    }
    return out_.problems.empty();
  }

  /// A row that a spreadsheet writes for a row cleared with Delete: no field holds
  /// anything. An exact import keeps such rows as pieces.
  bool isEmptyRow(const CsvRecord& record) const {
    if (options_.exact) return false;
    for (std::size_t c = 0; c < record.fields.size() && c < columns_.size(); ++c)
      if (columns_[c] != 0 && !record.fields[c].empty()) return false;
    return true;
  }

  /// Reads a row into the rows or the problems; false for a row that is left out as empty.
  bool readRow(const CsvRecord& record) {
    const std::string line = "line " + std::to_string(record.line);
    for (std::size_t c = columns_.size(); c < record.fields.size(); ++c) {
      if (!isBlankField(record.fields[c])) {
        out_.problems.push_back(line + ": " + std::to_string(record.fields.size()) +
                                " fields, but the header names " + std::to_string(columns_.size()) +
                                " columns.");
        return true;
      }
    }
    if (isEmptyRow(record)) {
      out_.emptyRows += 1;
      return false;
    }
    SpreadsheetRow row{record.line, {}};
    bool good = true;
    int money = 0;
    std::vector<std::string> warnings;
    for (std::size_t c = 0; c < record.fields.size() && c < columns_.size(); ++c) {
      const int f = columns_[c];
      if (f == 0) continue;
      const std::string where = line + ", " + FixedFieldLabels[static_cast<std::size_t>(f - 1)] + ": ";
      std::string& bytes = row.fields[static_cast<std::size_t>(f - 1)];
      if (!checkField(f, record.fields[c], where, bytes, money, warnings)) good = false;
    }
    if (!good) return true;
    out_.moneyTexts += money;
    for (std::string& w : warnings) out_.warnings.push_back(std::move(w));
    out_.rows.push_back(std::move(row));
    return true;
  }

 private:
  bool refuse(const std::string& text) {
    out_.problems.push_back(text);
    return false;
  }

  bool refuseText(const std::string& where, std::string_view text, bool notUtf8Text,
                  std::optional<char32_t> refused) {
    if (notUtf8Text) return refuse(where + quotedInput(text) + " " + notUtf8(text) + ".");
    return refuseCharacter(where, *refused);
  }

  bool refuseCharacter(const std::string& where, char32_t refused) {
    if (refused < 0x20 || refused == 0x7F)
      return refuse(where + "a control character (" + codePoint(refused) + ") that no field can hold.");
    std::string shown;
    appendUtf8(shown, refused);
    return refuse(where + "the character " + quotedInput(shown) + " (" + codePoint(refused) +
                  ") is not one a field can hold.");
  }

  bool checkField(int f, const std::string& cell, const std::string& where, std::string& bytes, int& money,
                  std::vector<std::string>& warnings) {
    const int width = FieldWidths[static_cast<std::size_t>(f - 1)];
    std::string text = unguardFormula(cell);
    if (options_.exact) {
      const FieldBytes exact = exactBytes(text);
      if (exact.refused) return refuseText(where, text, exact.notUtf8, exact.refused);
      bytes = exact.bytes;
      if (bytes.size() > static_cast<std::size_t>(width))
        return refuse(where + std::to_string(bytes.size()) + " characters, but the field holds " +
                      std::to_string(width) + ".");
      return true;
    }
    if (isAmountField(f) && !isBlankField(text)) {
      if (const auto plain = plainMoneyText(trimmed(text))) {
        text = *plain;
        money += 1;
      } else if (text.find(',') != std::string::npos) {
        return refuse(where + quotedInput(text) +
                      " holds a comma that groups no thousands; write the amount with a dot for the "
                      "decimals, as 12.50.");
      }
    }
    const PcText folded = foldFieldText(text);
    if (!folded.whole()) return refuseText(where, text, folded.notUtf8, folded.refused);
    bytes = folded.bytes;
    const std::size_t typed = bytes.size();
    // A spreadsheet writes more decimals than were typed ("16777216.00"); those zeros go.
    if (isAmountField(f) && typed > static_cast<std::size_t>(width)) bytes = withoutTrailingZeros(bytes);
    if (bytes.size() > static_cast<std::size_t>(width))
      return refuse(where + std::to_string(typed) + " characters, but the field holds " +
                    std::to_string(width) + ".");
    if (isAmountField(f) && !isBlankField(bytes) && !readsFullyAsNumber(bytes)) {
      const NumberValue number = textToNumber(bytes);
      if (number.overflow)
        return refuse(where + quotedInput(text) +
                      " is beyond the largest amount the program can count (about 3.4E+38).");
      const std::string counted = number.value == 0
                                      ? "every total would count it as 0"
                                      : "the screens would count it as " + trimmed(numberText(number.value)) +
                                            " and the documents as 0";
      return refuse(where + quotedInput(text) + " does not read fully as a number; " + counted +
                    ". Write the number alone, as 12.50.");
    }
    if (f == field::Purchased && !isBlankField(bytes) && !isMmYy(trimmed(bytes))) {
      std::string stored = bytes;
      stored.resize(static_cast<std::size_t>(width), ' ');
      warnings.push_back(
          where + quotedInput(text) + " is not mm/yy; it is kept as it is, and the year search " +
          "reads its last two characters, " + quotedInput(cp437ToUtf8(stored.substr(3))) + ".");
    }
    return true;
  }

  const SpreadsheetOptions& options_;
  SpreadsheetRows& out_;
  std::vector<int> columns_;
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
  if (const auto kind = otherKindOfFile(bytes))
    return {
        {},
        "the file is " + *kind + ", not CSV text; save it as CSV (comma-separated values) and import that."};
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

namespace {

/// The column labels that spreadsheets give the fields, in small letters, beside the
/// fields' own labels and short names.
struct ColumnLabel {
  std::string_view label;
  int field;
};
constexpr ColumnLabel SpreadsheetColumnLabels[] = {{"bought", field::Purchased},
                                                   {"manufacturer", field::Maker},
                                                   {"current value", field::Value},
                                                   {"initial cost", field::Cost}};

}  // namespace

int fieldOfColumnLabel(std::string_view label) {
  const std::string wanted = lowerCase(label);
  for (int f = 1; f <= FieldCount; ++f)
    if (wanted == lowerCase(FixedFieldLabels[static_cast<std::size_t>(f - 1)])) return f;
  if (const int f = fieldNumberOfShortName(wanted)) return f;
  for (const ColumnLabel& other : SpreadsheetColumnLabels)
    if (wanted == other.label) return other.field;
  return 0;
}

std::optional<std::string> plainMoneyText(std::string_view text) {
  static constexpr std::string_view Signs[] = {"$", "\xC2\xA3", "\xE2\x82\xAC", "\xC2\xA5"};
  std::string_view rest = text;
  std::string sign;
  if (rest.starts_with('-') || rest.starts_with('+')) {
    sign = rest.substr(0, 1);
    rest.remove_prefix(1);
  }
  bool currency = false;
  const auto takeSign = [&](bool front) {
    for (const std::string_view s : Signs) {
      if (front ? rest.starts_with(s) : rest.ends_with(s)) {
        front ? rest.remove_prefix(s.size()) : rest.remove_suffix(s.size());
        currency = true;
        return;
      }
    }
  };
  takeSign(true);
  if (!currency) takeSign(false);
  while (rest.starts_with(' ')) rest.remove_prefix(1);
  while (rest.ends_with(' ')) rest.remove_suffix(1);
  if (sign.empty() && (rest.starts_with('-') || rest.starts_with('+'))) {
    sign = rest.substr(0, 1);
    rest.remove_prefix(1);
  }
  // Digits, in groups of three after the first where commas stand, then the decimals.
  const std::size_t point = rest.find('.');
  const std::string_view whole = rest.substr(0, point);
  const std::string_view decimals = point == std::string_view::npos ? "" : rest.substr(point + 1);
  const auto allDigits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if ((whole.empty() && decimals.empty()) || !allDigits(decimals)) return std::nullopt;
  const bool grouped = whole.find(',') != std::string_view::npos;
  std::string digits;
  std::size_t start = 0;
  for (std::size_t group = 0; !whole.empty(); ++group) {
    const std::size_t comma = whole.find(',', start);
    const std::string_view part =
        whole.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (!allDigits(part) || part.empty() || (group == 0 ? part.size() > 3 && grouped : part.size() != 3))
      return std::nullopt;
    digits += part;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (!currency && !grouped) return std::nullopt;
  return sign + digits + (point == std::string_view::npos ? "" : "." + std::string(decimals));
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
  if (text.size() >= 5 && lowerCase(text.substr(0, 4)) == "sep=" &&
      (text.size() == 5 || text[5] == '\r' || text[5] == '\n')) {
    delimiter = text[4];
    text.replace(0, 5, "");
  }
  if (delimiter == 0) delimiter = headerDelimiter(text);
  CsvScanner scanner(text, delimiter);
  CsvRecord record;
  RowReader reader(options, out);
  if (!scanner.next(record)) {
    out.problems.push_back(scanner.problem().value_or(
        "line 1: the file is empty; its first line must name the columns, as export writes them."));
    return out;
  }
  if (!reader.matchHeader(record)) return out;
  // Reading stops at the first row beyond the room, so that no more of the file is kept.
  int rows = 0;
  while (scanner.next(record)) {
    if (rows >= options.rowRoom && !reader.isEmptyRow(record)) {
      out.beyondRoomLine = record.line;
      return out;
    }
    if (reader.readRow(record)) ++rows;
  }
  if (scanner.problem()) out.problems.push_back(*scanner.problem());
  return out;
}

RowRoomWatch::RowRoomWatch(const SpreadsheetOptions& options)
    // An Excel "sep=" line, the header, the rows of the room and one beyond.
    : linesToKeep_(options.rowRoom + 3), following_(!options.skipUnknownColumns) {}

std::optional<std::size_t> RowRoomWatch::take(std::string_view bytes) {
  if (!started_ && !bytes.empty()) {
    started_ = true;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) following_ = false;
  }
  if (!following_) return std::nullopt;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (c == '"') {
      quoted_ = !quoted_;
    } else if (c == '\n' && !quoted_) {
      if (lineHolds_ && ++lines_ == linesToKeep_) return read_ + at + 1;
      lineHolds_ = false;
    } else if (std::string_view(",;\t \r").find(c) == std::string_view::npos) {
      lineHolds_ = true;
    }
  }
  read_ += bytes.size();
  return std::nullopt;
}

}  // namespace vitrine
