#pragma once
// The operations on the three database files. Nothing else in the program touches them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/database_model.hpp"
#include "storage/index_image.hpp"
#include "storage/program.hpp"

namespace vitrine {

// Database paths
/// The longest database name; a longer answer is cut to it.
constexpr std::size_t DatabaseNameLength = 8;
/// Sets the paths from a drive letter and a name, as the database choice does.
void setDatabasePaths(Database& db, char drive, std::string_view name);

/// Why a database name (PC bytes, as typed) is not taken, by its first 8 characters as
/// the name prompt looks at them.
enum class NameFault {
  None,
  Empty,              // nothing typed: the prompt asks again
  Extension,          // a dot: the prompt starts again from the drive
  FileNameCharacter,  // one of / \ : * ? " < > |, which no PC file name holds
};
NameFault databaseNameFault(std::string_view name);
/// The reason for a fault in words, for the command line ("" for None).
std::string_view nameFaultReason(NameFault fault);
/// The characters that no PC file name holds.
inline constexpr std::string_view FileNameForbidden = "/\\:*?\"<>|";

/// Closes every open database file (flushing what was written). Raises on a flush failure.
void closeAllFiles(Program& p);

// Piece file
void openPieceFile(Program& p);
void refreshPieceCount(Program& p);
void readPieceRecord(Program& p, int n);
void loadWorkingPiece(Program& p);
void storeWorkingPiece(Program& p);
void writePiece(Program& p, int n);
/// Whether the piece file is damaged by the one rule of pieceFileDamage (a new file of
/// no bytes is not: its open writes record 1). Uses the open piece file, or opens it
/// for the look and closes all files again; changes neither the count nor the buffer.
bool pieceFileDamaged(Program& p);
/// What the damage screen says cannot be done on a damaged piece file.
enum class RefusedWork { Add, Change, Sort };
/// The screen that says the piece file is damaged, what cannot be done, that a typed
/// piece was not written, and how the file is mended; waits for a key. All files are
/// closed first.
void showDamagedPieceFile(Program& p, RefusedWork refused, bool pieceTyped = false);
/// Field `number` (1-8) of a piece record at its full stored width.
std::string pieceField(const PieceBuffer& buffer, int number);
/// The same field as a view of the buffer, valid while the buffer holds that record.
std::string_view pieceFieldText(const PieceBuffer& buffer, int number);

// Code table
void openCodeFile(Program& p);
void loadCodeTable(Program& p);
void saveCodeTable(Program& p);
void showCodes(Program& p);
/// Whether the code is in the table or has been stored in a free slot; shows the
/// refusal message when the table is full.
bool acceptCode(Program& p, const std::string& code);

// Name index
void openIndexFile(Program& p);
void readIndexEntry(Program& p, int k);
/// Writes the index file of the chosen database anew with `records` from record 1 on,
/// at once (a kill leaves the old index or the new one); when its bytes would not
/// change, nothing is written. A failure is raised.
void replaceIndexFile(Program& p, std::span<const IndexBuffer> records);
/// The number (4 bytes) field of the index buffer.
std::string indexEntryNumber(const IndexBuffer& buffer);

}  // namespace vitrine
