/*
 * Builds the piece, code and index files in memory by replaying the additions one by one, then
 * lets a test write them to a data folder. Texts are cut or blank-filled to fixed widths, so each
 * record can be found by its number times the record length.
 */
#include "support/stored_database.hpp"

#include <algorithm>

#include "storage/database.hpp"

namespace vitrine::testing {

namespace {

std::string padded(std::string_view text, int width) {
  std::string out(text.substr(0, static_cast<std::size_t>(width)));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

/// The counter text of a count as the program stores it: " 7  ".
std::string countText(int count) { return padded(" " + std::to_string(count), CountWidth); }

// Compares bytes as unsigned, so those from 0x80 up sort after the letters even where char is
// signed.
bool byteOrder(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

}  // namespace

std::string pieceBytes(const std::vector<std::string>& fields, std::string_view counter) {
  std::string record;
  // Fields not given become blanks, and those beyond the table of widths are ignored.
  for (std::size_t f = 0; f < FieldWidths.size(); ++f)
    record += padded(f < fields.size() ? fields[f] : std::string(), FieldWidths[f]);
  record += padded(counter, CountWidth);
  record += zeros(ReservedWidth);
  return record;
}

std::string indexBytes(std::string_view name, std::string_view number) {
  return padded(name, IndexNameWidth) + padded(number, IndexNumberWidth);
}

DatabaseFiles programDatabase(const std::vector<std::vector<std::string>>& pieces) {
  DatabaseFiles files;
  const int count = static_cast<int>(pieces.size());
  // A new file: record 1 holds zero bytes and the count 0.
  files.pieces = zeros(CountOffset) + countText(0) + zeros(ReservedWidth);
  std::vector<std::string> codes;
  for (int n = 1; n <= count; ++n) {
    // A new piece carries the counter of record 1 as it was before the addition.
    const std::string record = pieceBytes(pieces[static_cast<std::size_t>(n - 1)], countText(n - 1));
    // Piece 1 overwrites the empty first record; each later one starts exactly at the end of the
    // string, where replace appends.
    files.pieces.replace(static_cast<std::size_t>(n - 1) * PieceRecordLength, PieceRecordLength, record);
    // Must follow the record, since piece 1 brings a count of 0 into the same bytes. After three
    // pieces, record 1 holds 3, record 2 holds 1 and record 3 holds 2.
    files.pieces.replace(CountOffset, CountWidth, countText(n));
    const auto& fields = pieces[static_cast<std::size_t>(n - 1)];
    // A blank code matches the first free slot and takes none.
    const std::string code = padded(fields.size() >= 4 ? fields[3] : "", CodeRecordLength);
    // Codes are compared after padding, so a repeated code takes one slot, in order of first use.
    if (code != std::string(CodeRecordLength, ' ') &&
        std::find(codes.begin(), codes.end(), code) == codes.end())
      codes.push_back(code);
  }
  // Fills the unused slots with blanks and drops codes beyond the last slot.
  codes.resize(CodeSlots, std::string(CodeRecordLength, ' '));
  for (const std::string& code : codes) files.codes += code;

  if (count == 0) return files;  // never sorted: no index file yet
  std::vector<std::pair<std::string, std::string>> entries;
  for (int n = 1; n <= count; ++n)
    entries.emplace_back(
        files.pieces.substr(static_cast<std::size_t>(n - 1) * PieceRecordLength, IndexNameWidth),
        countText(n));
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return byteOrder(a.first, b.first); });
  // The sorted entries sit between a blank record and the closing "ZZZZZZ" one, so three pieces
  // give five records.
  files.index = indexBytes("", "");
  for (const auto& [name, number] : entries) files.index += indexBytes(name, number);
  files.index += indexBytes("ZZZZZZ", "****");
  return files;
}

void writeDatabase(const TempDataFolder& folder, std::string_view base, const DatabaseFiles& files) {
  const std::string name(base);
  folder.write(name + ".DAT", files.pieces);
  // An empty part is skipped, which leaves a file already in the folder as it was.
  if (!files.codes.empty()) folder.write(name + ".INF", files.codes);
  if (!files.index.empty()) folder.write(name + ".KEY", files.index);
}

}  // namespace vitrine::testing
