/*
 * Turns a parsed CSV table into the complete new contents of a database's piece, code and index
 * files, without writing them. planImport matches the header to the fields, then has checkRow fold
 * and test the rows one after another against a single code table, so an earlier row can take the
 * slot that a later one needs. Both helpers add to the plan's list of problems rather than stop at
 * the first, so that one run reports many mistakes. The file contents are built only while that
 * list is empty, which makes the import all or nothing.
 */
#include "commands/piece_import.hpp"

#include <algorithm>
#include <array>

#include "console/cp437.hpp"
#include "console/numbers.hpp"
#include "documents/export_formats.hpp"
#include "storage/database_model.hpp"
#include "storage/index_image.hpp"

namespace vitrine {

namespace {

std::string asText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Changes A to Z alone, whatever the locale; other bytes, such as those of UTF-8 letters, stay as
// they are.
std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

// Takes off spaces, not tabs. Text of spaces alone gives an empty string and returns early, since
// the length below needs a character that is not a space.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: U+20AC gives E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string codePoint(char32_t c) {
  // Sixteen characters leave room to spare: even eight hex digits with "U+" and the closing zero
  // take 11.
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

/// For each column of the file, the field it holds (1 to 8); problems for the others.
std::vector<int> matchHeader(const CsvRecord& header, std::vector<std::string>& problems) {
  // Gets one entry for every column, 0 for an unknown one, so that a cell's position in a row is
  // also its index here.
  std::vector<int> fields;
  std::array<bool, FieldCount> seen{};
  for (const std::string& cell : header.fields) {
    // Blanks around a label and its case do not count: " scale " is the column Scale.
    const std::string label = trimmed(cell);
    int field = 0;
    for (int f = 1; f <= FieldCount; ++f)
      if (lowered(label) == lowered(FixedFieldLabels[static_cast<std::size_t>(f - 1)])) field = f;
    const std::string where = "line " + std::to_string(header.line) + ": ";
    if (field == 0) {
      problems.push_back(where + "the column \"" + label +
                         "\" is none of Name, Description, Manufactured by, "
                         "Code, Scale, Current Value, Initial Cost, Purchased (mm/yy).");
    } else if (seen[static_cast<std::size_t>(field - 1)]) {
      problems.push_back(where + "the column \"" + label + "\" comes twice.");
    } else {
      seen[static_cast<std::size_t>(field - 1)] = true;
    }
    fields.push_back(field);
  }
  return fields;
}

/// A row's eight fields as PC bytes, or the problems that keep it out.
struct CheckedRow {
  int line = 0;
  std::array<std::string, FieldCount> fields{};
  // Turns false on the first problem, but checking goes on to the row's other cells.
  bool good = true;
};

// Folds the cells of one row into their fields and tests them. A field whose column the header
// lacks, or whose cell the row lacks, stays empty. A good row also takes its code in codes, which
// changes the table for the rows after it.
CheckedRow checkRow(const CsvRecord& record, const std::vector<int>& columns, CodeSlotTable& codes,
                    std::vector<std::string>& problems) {
  CheckedRow row{record.line, {}, true};
  const std::string line = "line " + std::to_string(record.line);
  // Must come before the loop, which looks up columns[c] for every cell. A row with fewer cells
  // than the header is accepted.
  if (record.fields.size() > columns.size()) {
    problems.push_back(line + ": " + std::to_string(record.fields.size()) + " fields, but the header names " +
                       std::to_string(columns.size()) + " columns.");
    row.good = false;
    return row;
  }
  for (std::size_t c = 0; c < record.fields.size(); ++c) {
    const int f = columns[c];
    // planImport stops on an unknown column before it checks rows; the test keeps f - 1 from
    // becoming an index of -1.
    if (f == 0) continue;
    const std::string& label = FixedFieldLabels[static_cast<std::size_t>(f - 1)];
    const std::string where = line + ", " + label + ": ";
    const std::string text = unguardFormula(record.fields[c]);
    const FoldedField folded = foldFieldText(text);
    const int width = FieldWidths[static_cast<std::size_t>(f - 1)];
    if (folded.refused) {
      const char32_t refused = *folded.refused;
      // U+FFFD is the character that decoders put in place of bytes they cannot read, so the
      // message speaks of bytes and not of a character.
      if (refused == 0xFFFD) {
        problems.push_back(where + "bytes that are not UTF-8.");
      } else if (refused < 0x20 || refused == 0x7F) {
        problems.push_back(where + "a control character (" + codePoint(refused) +
                           ") that no field can hold.");
      } else {
        problems.push_back(where + "the character \"" + utf8Of(refused) + "\" (" + codePoint(refused) +
                           ") is not one a field can hold.");
      }
      // The width is measured on the folded PC bytes, one to a character, not on the UTF-8 text,
      // where an accented letter takes two bytes or more.
      row.good = false;
    } else if (folded.bytes.size() > static_cast<std::size_t>(width)) {
      problems.push_back(where + std::to_string(folded.bytes.size()) + " characters, but the field holds " +
                         std::to_string(width) + ".");
      row.good = false;
    } else if (isAmountField(f) && trimmed(folded.bytes) != "" && !readsFullyAsNumber(folded.bytes)) {
      std::string value = numberText(textToNumber(folded.bytes).value);
      problems.push_back(where + "\"" + text + "\" does not read fully as a number; it would count as " +
                         trimmed(value) + " in every total.");
      row.good = false;
    }
    row.fields[static_cast<std::size_t>(f - 1)] = folded.bytes;
  }
  // Only a row that is good so far takes a code; a refused one must not use up a slot and make a
  // later row look like one code too many.
  if (row.good && !takeCode(codes, row.fields[field::Code - 1])) {
    problems.push_back(line + ", Code: \"" + cp437ToUtf8(row.fields[field::Code - 1]) +
                       "\" is a new code, but the code table already holds 40 other codes.");
    row.good = false;
  }
  return row;
}

}  // namespace

// Leaves db unchanged; the caller does the writing. On any problem it returns before the file
// contents are filled in.
ImportPlan planImport(const CsvText& csv, const StoredDatabase& db) {
  ImportPlan plan;
  if (csv.problem) {
    plan.problems.push_back(*csv.problem);
    return plan;
  }
  if (csv.records.empty()) {
    plan.problems.push_back(
        "line 1: the file is empty; its first line must name the columns, as export writes them.");
    return plan;
  }
  const std::vector<int> columns = matchHeader(csv.records.front(), plan.problems);
  if (!plan.problems.empty()) return plan;

  // A missing piece file and an empty one are treated alike: numbering starts at 1 and no old
  // bytes are carried over.
  const bool fresh = !db.pieces.exists || db.pieces.size == 0;
  const int count = fresh ? 0 : storedPieceCount(db).value_or(0);
  CodeSlotTable codes = storedCodeTable(db);
  // A copy from before the rows, so that the slots they filled can be found below by comparison.
  const CodeSlotTable before = codes;
  std::vector<CheckedRow> rows;
  for (std::size_t r = 1; r < csv.records.size(); ++r)
    rows.push_back(checkRow(csv.records[r], columns, codes, plan.problems));

  const int total = count + static_cast<int>(rows.size());
  if (!roomForPieces(count, static_cast<int>(rows.size()))) {
    // Index of the first row without room. With 990 pieces, 12 rows and a limit of 999 it is 9:
    // the tenth row would be piece 1000, and the message names pieces 1000 to 1002.
    const std::size_t first = static_cast<std::size_t>(std::max(0, MostPieces - count));
    plan.problems.push_back("lines " + std::to_string(rows[first].line) + " to " +
                            std::to_string(rows.back().line) + ": pieces " + std::to_string(MostPieces + 1) +
                            " to " + std::to_string(total) +
                            " would be more than the 999 that a database can count.");
  }
  if (!plan.problems.empty()) return plan;

  plan.firstRecord = count + 1;
  plan.added = static_cast<int>(rows.size());
  for (std::size_t n = 0; n < codes.size(); ++n)
    if (codes[n] != before[n]) plan.newCodes.push_back(cp437ToUtf8(trimmed(codes[n])));
  std::vector<std::array<std::string, FieldCount>> added;
  for (const CheckedRow& row : rows) added.push_back(row.fields);
  // Built before the index, which is sorted from these bytes and so covers old and new pieces
  // together.
  const std::vector<std::uint8_t> pieces =
      appendedPieces(fresh ? std::vector<std::uint8_t>() : db.pieces.bytes, added, count);
  plan.pieces = asText(pieces);
  plan.codes = asText(codeFileImage(codes, db.codes.bytes));
  // As the sort: with no piece counted the index stays as it is.
  if (total > 0) plan.index = asText(indexFileImage(sortedIndexRecords(pieces, total), db.index.bytes));
  return plan;
}

}  // namespace vitrine
