#pragma once
// The operations on the three database files. Nothing else in the program touches them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/program.hpp"

namespace vitrine {

// Database paths
/// The longest database name; a longer answer is cut to it.
constexpr std::size_t DatabaseNameLength = 8;
/// Sets the paths from a drive letter and a name, as the database choice does.
void setDatabasePaths(Database& db, char drive, std::string_view name);

/// Closes every open database file (flushing what was written). Raises on a flush failure.
void closeAllFiles(Program& p);

// Piece file
void openPieceFile(Program& p);
void refreshPieceCount(Program& p);
void readPieceRecord(Program& p, int n);
void loadWorkingPiece(Program& p);
void storeWorkingPiece(Program& p);
void writePiece(Program& p, int n);
/// The count text of a piece count as the program writes it: the integer-to-text form,
/// blank-filled to the counter's 4 bytes.
std::string countFieldText(int count);
/// The count that the counter bytes hold when it is from 0 to 999 in the program's
/// form; nothing otherwise.
std::optional<int> soundCount(std::string_view countText);
/// Whether the piece file is damaged where an add would write over a piece: a count
/// not in the program's form, or more whole records than the larger of 1 and the
/// count (a piece written whose count was not). Uses the open piece file, or opens it
/// for the look and closes all files again; changes neither the count nor the buffer.
bool pieceFileDamaged(Program& p);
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
void writeIndexEntry(Program& p, int k, std::string_view name, std::string_view number);
/// One index record: the name and the number left-justified, blank-filled, cut.
IndexBuffer indexRecord(std::string_view name, std::string_view number);
/// The bytes of an index file that holds `records` from record 1 on, followed by what
/// `old` held beyond them (an index is never shortened).
std::vector<std::uint8_t> indexFileImage(std::span<const IndexBuffer> records,
                                         std::span<const std::uint8_t> old);
/// Writes the index file anew with `records` from record 1 on, at once (a kill leaves
/// the old index or the new one); `changed` tells whether its bytes changed (when not,
/// nothing is written). 0 or an error code.
int replaceIndexFile(FileStore& files, const std::string& indexPath, std::span<const IndexBuffer> records,
                     bool& changed);
/// The same for the chosen database, with a failure raised.
void replaceIndexFile(Program& p, std::span<const IndexBuffer> records);
/// The name (26 bytes) and number (4 bytes) fields of the index buffer.
std::string indexEntryName(const IndexBuffer& buffer);
std::string indexEntryNumber(const IndexBuffer& buffer);

}  // namespace vitrine
