#pragma once
#include <string>

#include "storage/program.hpp"

namespace vitrine {

/// The masked field input: "+" marks, case folding, Ctrl-Backspace (Ctrl-U on a
/// terminal) to start the field again, Backspace.
std::string readField(Program& p, int row, int column, int width);

/// Field n of the piece form stands on row FormFirstRow + n from FormValueColumn on,
/// as wide as the record's field n.
inline constexpr int FormFirstRow = 6;
inline constexpr int FormValueColumn = 37;

/// The framed piece form with captions, date line, database name and code columns.
void drawPieceForm(Program& p);
/// The eight fields of the working piece on the form.
void showPieceValues(Program& p);
/// The piece number at row 3, column 65, printed as a number.
void showPieceNumber(Program& p, int number);

/// Choice 1 of the main menu.
void addNewPiece(Program& p);
/// Reads and stores field n; false when the user quit with Q (the sort has run).
bool enterPieceField(Program& p, int n);

/// How the change function hands back to the main menu.
enum class ChangeEnd {
  ToMainMenu,       // the menu closes all files and draws itself again
  DispatchMenuKey,  // the menu's choice handling continues with the current menuKey
};
/// Choice 4 of the main menu.
ChangeEnd changeExistingPiece(Program& p);

}  // namespace vitrine
