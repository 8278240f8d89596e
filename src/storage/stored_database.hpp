#pragma once
// The database files as they lie on the disk, read once and read-only: the view that
// export, check, import, report and stats read the records through.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/ports.hpp"
#include "storage/database.hpp"

namespace vitrine {

/// One file as read: its length and its bytes (only the first StoredFileReadLimit bytes
/// of a longer file, which is far more than any count can reach).
struct StoredFile {
  bool exists = false;
  std::uint64_t size = 0;
  std::vector<std::uint8_t> bytes;
};
inline constexpr std::uint64_t StoredFileReadLimit = 8u << 20;

/// The three files of one database. A code or index file that does not exist is marked
/// so; the piece file must exist.
struct StoredDatabase {
  std::string base;  // "A:COINS"
  StoredFile pieces;
  StoredFile codes;
  StoredFile index;

  std::string piecePath() const { return base + ".DAT"; }
  std::string codePath() const { return base + ".INF"; }
  std::string indexPath() const { return base + ".KEY"; }
};

/// The answer of readStoredDatabase when another program was writing the database all
/// the while it was read. No run-time error code.
inline constexpr int DatabaseBeingWritten = -4;

/// Reads the files of the database `base` ("A:COINS") through `openReadOnly`, all of
/// one database: a write that was cut short is finished first (where it cannot be, the
/// answer is the code of why, with the intent file's path in `failedPath`), and files that another
/// program renames while they are read are read again once, else DatabaseBeingWritten.
/// Returns 0, or the error code of the first file that cannot be read, whose
/// drive-form path is then in `failedPath`.
int readStoredDatabase(FileStore& files, std::string_view base, StoredDatabase& db, std::string& failedPath);

/// The piece count as the program reads it: the 4 counter bytes of record 1 through the
/// text-to-number conversion, rounded. Empty when that overflows.
std::optional<std::int16_t> storedPieceCount(const StoredDatabase& db);
/// The counter bytes of record 1 (zero bytes where the file is shorter).
std::string storedCountText(const StoredDatabase& db);
/// Record n (from 1) of the piece file; bytes beyond the end read as zero.
PieceBuffer storedPiece(const StoredDatabase& db, int n);
/// Record k (from 1) of the index file; zero bytes beyond the end or without a file.
IndexBuffer storedIndexRecord(const StoredDatabase& db, int k);

/// One entry of the name index as the listings read it.
struct IndexListEntry {
  int record = 0;                     // index record number, from 2
  std::string name;                   // the 26 name bytes
  std::string number;                 // the 4 number bytes
  std::optional<std::int16_t> piece;  // the number's value
};

/// The index from record 2 up to the record that ends it, by the one rule of indexStep
/// that the screens follow: a number field that begins with "*", a number whose value
/// is 0, or one that overflows (`endsInOverflow`). `end` is that record.
struct IndexList {
  std::vector<IndexListEntry> entries;
  int endRecord = 2;
  IndexBuffer end{};
  bool endsInOverflow = false;
};
IndexList readIndexList(const StoredDatabase& db);

/// A piece field with its trailing blanks and zero bytes removed, as UTF-8.
std::string cleanField(const PieceBuffer& record, int number);
/// The same field's PC bytes with its trailing blanks and zero bytes removed.
std::string_view trimmedFieldBytes(const PieceBuffer& record, int number);
}  // namespace vitrine
