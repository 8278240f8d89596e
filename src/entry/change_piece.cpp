// Changing a stored piece: chosen by number, shown on the form, corrected line by
// line with the line chooser and written back into its own record.

#include <optional>
#include <string>

#include "console/numbers.hpp"
#include "entry/entry.hpp"
#include "entry/entry_steps.hpp"
#include "entry/locations.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

/// The piece number typed, rounded; empty when it does not fit a 16-bit number
/// (such a number counts as beyond the last piece).
std::optional<int> typedPieceNumber(Program& p, const std::string& text) {
  const auto value = p.con.toNumber(text, loc::ChangeNumberValue);
  if (!value) return std::nullopt;
  const auto rounded = roundToInteger(static_cast<double>(*value));
  if (!rounded) return std::nullopt;
  return *rounded;
}

std::string askPieceNumber(Program& p) {
  p.con.clearScreen();
  p.con.printAt(8, 25, {"FILES START AT #1 AND END AT #", num(p.db.pieceCount)}, loc::ChangeRange);
  p.con.printAt(10, 30, {"ENTER (Q) TO QUIT:"}, loc::ChangeQuitHint);
  p.con.setCursorShown(12, 30, loc::ChangeNumberPrompt);
  p.con.print({"FILE # TO EDIT = ", stay});
  return p.con.readLine();
}

enum class Verdict { Write, Quit };

/// The question after the corrections; "N" runs the chooser again. `sorted` is set
/// when a sort ran inside the chooser.
Verdict confirmChange(Program& p, bool& sorted) {
  for (;;) {
    p.con.printAt(23, 1, {blanks(79)}, loc::ChangeConfirmBlank);
    p.con.setCursorShown(23, 24, loc::ChangeConfirmPrompt);
    p.con.print({"IS THIS CORRECT: (Y/N): (Q) TO QUIT: ", stay});
    p.menuKey = p.con.readKey();
    if (p.menuKey == "Q") return Verdict::Quit;
    if (p.menuKey == "Y") return Verdict::Write;
    if (p.menuKey == "N") sorted = runLineChooser(p) || sorted;
  }
}

/// Writes the working piece back as record n with record n's own counter and
/// reserved bytes. After a sort the file was closed and the buffer reused, so the
/// file is opened again and record n read afresh first.
void writeChangedPiece(Program& p, int n, bool sorted) {
  p.con.clearScreen();
  p.con.printAt(12, 25, {"WRITING CORRECTED FILE TO DISK"}, loc::ChangeWriting);
  if (sorted) {
    openPieceFile(p);
    readPieceRecord(p, n);
  }
  storeWorkingPiece(p);
  writePiece(p, n);
  closeAllFiles(p);
  // A code accepted during the change is kept in the code file as well.
  openCodeFile(p);
  saveCodeTable(p);
  closeAllFiles(p);
}

bool wantsAnotherEdit(Program& p) {
  p.con.clearScreen();
  p.con.setCursorShown(12, 25, loc::ChangeAnother);
  p.con.print({"EDIT ANOTHER FILE:  (Y/N): ", stay});
  p.menuKey = p.con.readKey();
  return p.menuKey == "Y" || p.menuKey == "y";
}

}  // namespace

ChangeEnd changeExistingPiece(Program& p) {
  for (;;) {
    // A damaged file offers no piece to change: a count beyond the records would let
    // the change write records that no add wrote.
    if (pieceFileDamaged(p)) {
      showDamagedPieceFile(p, RefusedWork::Change);
      return ChangeEnd::ToMainMenu;
    }
    const std::string answer = askPieceNumber(p);
    if (answer == "Q" || answer == "q") return ChangeEnd::ToMainMenu;
    p.con.clearScreen();
    const auto n = typedPieceNumber(p, answer);
    if (p.db.pieceCount <= 0) return ChangeEnd::ToMainMenu;
    if (!n || *n < 1 || *n > p.db.pieceCount) return ChangeEnd::DispatchMenuKey;

    drawPieceForm(p);
    openPieceFile(p);
    readPieceRecord(p, *n);
    loadWorkingPiece(p);
    showPieceNumber(p, *n);
    showPieceValues(p);
    bool sorted = runLineChooser(p);
    if (confirmChange(p, sorted) == Verdict::Quit) return ChangeEnd::ToMainMenu;
    writeChangedPiece(p, *n, sorted);
    if (!wantsAnotherEdit(p)) return ChangeEnd::ToMainMenu;
  }
}

bool runLineChooser(Program& p) {
  bool sorted = false;
  for (;;) {
    p.con.printAt(23, 1, {blanks(79)}, loc::ChooserBlank);
    p.con.setCursorShown(23, 15, loc::ChooserPrompt);
    p.con.print({"ENTER LINE NUMBER TO CHANGE - OR (Q) TO QUIT: ", stay});
    const std::string answer = p.con.readLine();
    if (answer == "Q") {
      return sorted;
    }
    // The range is tested on the value as typed, the line chosen by its rounding.
    const auto value = p.con.toNumber(answer, loc::ChooserLineValue);
    if (!value || *value < 1 || *value > FieldCount) continue;
    const auto line = roundToInteger(static_cast<double>(*value));
    if (!enterPieceField(p, *line)) sorted = true;
  }
}

}  // namespace vitrine
