#pragma once
// The rules of a database's files that every reader and writer shares, the screens and
// the commands alike: the piece count, what makes a piece file damaged, the code table,
// the records of new pieces and the limit of 999 pieces.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/database.hpp"
#include "storage/stored_database.hpp"

namespace vitrine {

// The piece count
/// The count text of a piece count as the program writes it: the integer-to-text form,
/// blank-filled to the counter's 4 bytes.
std::string countFieldText(int count);
/// The count as the program reads the counter bytes: their text-to-number value,
/// rounded; empty when that overflows.
std::optional<std::int16_t> readPieceCount(std::string_view countText);
/// The count that the counter bytes hold when it is from 0 to 999 in the program's
/// form; nothing otherwise.
std::optional<int> soundCount(std::string_view countText);
/// The counter bytes of a record 1: the one reading of them.
std::string countTextOf(const PieceBuffer& first);
/// Stores counter bytes in record 1 of a piece file's bytes (which hold a whole
/// record 1): the one writing of them, which setCountText also takes.
void setCountBytes(std::span<std::uint8_t> pieceFile, std::string_view countText);
/// Whether `more` pieces still fit after `count` under the limit of 999.
bool roomForPieces(int count, int more = 1);

// Damage
/// Whether the eight fields of a record hold anything but blanks and zero bytes.
bool fieldsHoldPiece(const PieceBuffer& record);
/// What is wrong with a piece file of `size` bytes whose record 1 is `first` (zero
/// bytes where the file is shorter), one sentence each, naming the file `path`; empty
/// when it is as the program writes it. The piece file is damaged when the count text
/// is not in the program's form, the count is below 0 or above 999, the file holds
/// more whole records than the larger of 1 and the count or fewer than the count, its
/// last record is torn, or the count is 0 while record 1 holds a piece. A file of no
/// bytes lacks its record 1: an open writes it, so the add and import take it as new.
std::vector<std::string> pieceFileDamage(std::string_view path, std::uint64_t size, const PieceBuffer& first);
/// The same for a piece file as read.
std::vector<std::string> pieceFileDamage(const StoredDatabase& db);
/// The damage that keeps pieces from being added: that of pieceFileDamage, but none for
/// a database without a piece file or with one of no bytes (it is new).
std::vector<std::string> damageBeforeAdding(const StoredDatabase& db);
/// The pieces that a reader takes from the file: records 1 to the count, but no record
/// that the file does not hold whole (none for a count below 0 or beyond any number).
int readablePieces(const StoredDatabase& db);
/// The pieces that a document in name order takes: the name index read by the one rule
/// of the screens (readIndexList), each entry's piece when it is one of the readable
/// pieces. `leftOut` says, one sentence each, where the index ends early (a number that
/// overflows) and which entries lead to no piece a reader takes; `unindexed` are the
/// readable pieces that no entry leads to.
struct IndexedPieces {
  std::vector<int> pieces;
  std::vector<int> unindexed;
  std::vector<std::string> leftOut;
};
IndexedPieces indexedPieces(const StoredDatabase& db);
/// "piece 3", "pieces 2 and 7", "pieces 4 to 6"; runs of three and more as ranges.
std::string pieceNumbersText(const std::vector<int>& sortedNumbers);
/// Stored bytes shown in quotes: printable ASCII as it is, anything else as \xNN.
std::string quotedBytes(std::string_view bytes);

// The code table
using CodeSlotTable = std::array<std::string, CodeSlots>;
/// Whether a code is taken into the table: it is there (compared as 8 characters filled
/// with blanks), or it has gone into the lowest free slot as typed. False when the
/// table has no free slot left; the table is then unchanged.
bool takeCode(CodeSlotTable& table, const std::string& code);
/// The codes that the table holds: its slots that are not free.
int takenCodes(const CodeSlotTable& table);
/// The table as the program loads it from the code file of `db`. A code file that is
/// missing or empty is first filled with 40 blank slots, as its first open does.
CodeSlotTable storedCodeTable(const StoredDatabase& db);
/// The code file holding `table`, one slot a record, with what `old` held after the
/// 40 records (the file is never shortened).
std::vector<std::uint8_t> codeFileImage(const CodeSlotTable& table, std::span<const std::uint8_t> old);

// New pieces
/// The record of a new piece: record 1's counter and reserved bytes (the buffer holds
/// record 1 when a piece is added) under the eight fields, each cut to its width. The
/// first piece of a file carries its own count of 1, so that one write stores both.
PieceBuffer newPieceRecord(const PieceBuffer& first, const std::array<std::string, FieldCount>& fields,
                           int record);
/// Stores a count in the counter bytes of a record 1.
void setCountText(PieceBuffer& first, int count);
/// A new piece that is record 1 carries its own count of 1, so that one write stores
/// the piece and its count and no kill leaves it uncounted; other records are left.
void countFirstPiece(PieceBuffer& record, int n);
/// The piece file `pieces` (none or a whole record 1 on) with `added` written after its
/// `count` pieces as the add writes them: each record, then the count in record 1 (the
/// first piece of a file holds its count of 1 already, so it is one write).
std::vector<std::uint8_t> appendedPieces(std::vector<std::uint8_t> pieces,
                                         const std::vector<std::array<std::string, FieldCount>>& added,
                                         int count);

}  // namespace vitrine
