// Adding a new piece: the eight field entry steps in turn, the confirmation with its
// corrections, the write after the last piece, and the sort on every way out.

#include <string>

#include "console/cp437.hpp"
#include "console/money_text.hpp"
#include "entry/entry.hpp"
#include "entry/entry_steps.hpp"
#include "entry/locations.hpp"
#include "sort/sort.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

bool databaseFull(const Program& p) { return !roomForPieces(p.db.pieceCount); }

/// Says that no piece can be added, waits for a key and leaves through the sort.
void refuseFullDatabase(Program& p, bool pieceTyped) {
  closeAllFiles(p);
  p.con.clearScreen();
  p.con.printAt(12, 19, {"DATA BASE IS FULL: 999 PIECES IS THE LIMIT:"}, loc::AddFullMessage);
  if (pieceTyped) p.con.printAt(14, 19, {"THIS PIECE WAS NOT WRITTEN TO DISK:"}, loc::AddFullMessage);
  p.con.printAt(20, 40, {"PRESS RETURN:", stay}, loc::AddFullPress);
  p.menuKey = p.con.readKey();
  sortAfterQuit(p);
}

/// The question after the last field; true for "Y", false for "Q".
bool confirmNewPiece(Program& p) {
  for (;;) {
    p.con.printAt(23, 10, {blanks(60)}, loc::AddConfirmBlank);
    p.con.setCursorShown(23, 25, loc::AddConfirmPrompt);
    p.con.print({"IS THIS CORRECT? ; (Y/N or Quit):", stay});
    p.menuKey = p.con.readKey();
    if (p.menuKey == "Q") return false;
    if (p.menuKey == "Y") return true;
    if (p.menuKey == "N") runLineChooser(p);
  }
}

/// Writes the working piece after the last one and saves the code table; false when
/// the piece file has no room left (nothing written, the sort has run).
bool writeNewPiece(Program& p) {
  p.con.clearScreen();
  p.con.printAt(12, 25, {"WRITING FILE TO DISK"}, loc::AddWriting);
  openPieceFile(p);
  if (pieceFileDamaged(p)) {
    showDamagedPieceFile(p, RefusedWork::Add, true);
    return false;
  }
  if (databaseFull(p)) {
    refuseFullDatabase(p, true);
    return false;
  }
  const int record = p.db.pieceCount + 1;
  storeWorkingPiece(p);
  writePiece(p, record);
  openCodeFile(p);
  saveCodeTable(p);
  closeAllFiles(p);
  return true;
}

bool wantsAnother(Program& p) {
  p.con.clearScreen();
  p.con.printAt(12, 25, {"WRITE ANOTHER FILE? (Y/N):", stay}, loc::AddAnother);
  p.menuKey = p.con.readKey();
  return p.menuKey == "Y";
}

}  // namespace

void sortAfterQuit(Program& p) {
  closeAllFiles(p);
  sortMainFiles(p);
}

namespace {

/// An amount typed as a money text ("$1,250.00") in the plain form that the totals read
/// ("1250.00"), shown in its field with "+" marks to the field's width; any other text
/// as typed.
std::string typedAmount(Program& p, int n, const std::string& typed) {
  const AmountReading reading = readAmountText(cp437ToUtf8(typed), DecimalMark::Point);
  if (reading.kind != AmountReading::Kind::Money) return typed;
  const int row = FormFirstRow + n;
  const int length = static_cast<int>(reading.plain.size());
  p.con.printAt(row, FormValueColumn, {reading.plain + repeat(FieldWidths[n - 1] - length, '+'), stay},
                loc::AddAmountShown);
  p.con.setCursorShown(row, FormValueColumn + length, loc::AddAmountCursor);
  return reading.plain;
}

}  // namespace

bool enterPieceField(Program& p, int n) {
  for (;;) {
    std::string text = readField(p, FormFirstRow + n, FormValueColumn, FieldWidths[n - 1]);
    if (text == "Q") {
      sortAfterQuit(p);
      return false;
    }
    if (n == field::Value || n == field::Cost) text = typedAmount(p, n, text);
    p.db.workingPiece[n - 1] = text;
    // A new code with no free slot left is refused: the field is asked again.
    if (n == field::Code && !acceptCode(p, text)) continue;
    return true;
  }
}

void addNewPiece(Program& p) {
  for (;;) {
    if (pieceFileDamaged(p)) {
      showDamagedPieceFile(p, RefusedWork::Add);
      return;
    }
    if (databaseFull(p)) {
      refuseFullDatabase(p, false);
      return;
    }
    drawPieceForm(p);
    p.con.printAt(23, 25, {"ENTER (Q) AT ANY LINE TO QUIT:"}, loc::AddQuitHint);
    showPieceNumber(p, p.db.pieceCount + 1);
    for (int n = 1; n <= FieldCount; ++n)
      if (!enterPieceField(p, n)) return;
    if (!confirmNewPiece(p)) {
      sortAfterQuit(p);
      return;
    }
    if (!writeNewPiece(p)) return;
    if (!wantsAnother(p)) {
      p.con.clearScreen();
      sortAfterQuit(p);
      return;
    }
    p.con.clearScreen();
  }
}

}  // namespace vitrine
