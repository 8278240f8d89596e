#pragma once
// The name index: 30-byte records of a 26-byte name and a 4-byte record number. The
// table of names and record numbers the sort builds, its order, the end entry and the
// empty entry, the bytes of the index file, the one rule by which every reader walks
// it, and the index file of the chosen database as the screens use it.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/database.hpp"
#include "storage/program.hpp"

namespace vitrine {

// The index file of the chosen database, as the screens read and write it
void openIndexFile(Program& p);
void readIndexEntry(Program& p, int k);
/// Writes the index file of the chosen database anew with `records` from record 1 on,
/// at once (a kill leaves the old index or the new one); when its bytes would not
/// change, nothing is written. A failure is raised.
void replaceIndexFile(Program& p, std::span<const IndexBuffer> records);
/// The number (4 bytes) field of the index buffer.
std::string indexEntryNumber(const IndexBuffer& buffer);

// The index as the sort builds it and every reader reads it
struct SortEntry {
  std::string name;
  std::string number;
};
/// The sort's table for pieces 1..count in record order, from position 1 (position 0
/// unused): each piece's name as `nameOf` gives it, and its record number in the
/// integer-to-text form; with room for the end entry and the empty entry.
std::vector<SortEntry> sortTable(int count, const std::function<std::string(int)>& nameOf);

/// The diminishing-gap exchange sort of positions 1..N of `table` (position 0 unused).
void sortEntries(std::vector<SortEntry>& table);

/// The entries of the index for the pieces at positions 1..m of `table` (position 0
/// unused): the end entry and the empty entry join them, all are sorted by name, and
/// the end entry is moved behind the last piece entry, so that every piece comes
/// before it whatever its name.
void sortIndexEntries(std::vector<SortEntry>& table);

/// The index records of a sorted table, from record 1 on.
std::vector<IndexBuffer> indexRecords(const std::vector<SortEntry>& table);

/// One index record: the name and the number left-justified, blank-filled, cut.
IndexBuffer indexRecord(std::string_view name, std::string_view number);

/// The bytes of an index file that holds `records` from record 1 on, followed by what
/// `old` held beyond them (an index is never shortened).
std::vector<std::uint8_t> indexFileImage(std::span<const IndexBuffer> records,
                                         std::span<const std::uint8_t> old);

/// The index records that the sort writes for pieces 1..count of the piece file
/// `pieces` (its bytes from record 1 on; missing bytes read as zero).
std::vector<IndexBuffer> sortedIndexRecords(std::span<const std::uint8_t> pieces, int count);

/// What a reader of the name index takes from the number field of the entry at
/// `position` (from 2), the screens and the documents alike: the piece's record; the
/// end of the list at a number that begins with "*", whose value is 0, or beyond the
/// last position a 16-bit number reaches; or an overflow, which ends the list too (the
/// screens show error 6 there). A piece's record may still lie outside the pieces.
inline constexpr int LastIndexPosition = 32767;
struct IndexStep {
  enum class Kind { Piece, End, Overflow };
  Kind kind = Kind::End;
  int piece = 0;
};
IndexStep indexStep(int position, std::string_view number);

/// The end entry, after the last piece of a sorted index, and the fresh end marker, in
/// record 2 of an index that no sort has written yet.
/// The sort takes the end entry's name as these six letters, so that a piece named
/// ZZZZZZ and 20 blanks sorts after it; the file holds it blank-filled.
inline constexpr std::string_view EndEntryText = "ZZZZZZ";
inline const std::string EndEntryName = std::string(EndEntryText) + std::string(IndexNameWidth - EndEntryText.size(), ' ');
inline const std::string EndEntryNumber = "****";
inline const std::string FreshMarkerName(IndexNameWidth, '\0');
inline const std::string FreshMarkerNumber = "*   ";

}  // namespace vitrine
