#pragma once
// The piece file of the chosen database as the screens use it: 128-byte records,
// record 1 also holding the piece count as text.

#include <string>
#include <string_view>

#include "storage/program.hpp"

namespace vitrine {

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

}  // namespace vitrine
