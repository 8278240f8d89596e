#pragma once
#include "storage/program.hpp"

namespace vitrine {

/// Start-up, the main menu loop, restarts and the closing screen; returns the exit
/// status when the program ends.
int startProgram(Program& p);

/// How the main menu was left.
enum class MenuExit {
  SwitchDatabase,  // "G": back to the restart point and a new choice of database
  Ended,           // the closing screen has been shown
};
/// Draws the main menu and runs its key loop.
MenuExit showMainMenu(Program& p);

/// What the main menu does after the choice handling.
enum class MenuStep {
  Redraw,    // a function ran: draw the menu again
  AskAgain,  // not a choice: ask again at the same place, without redrawing
  Ended,     // the closing screen has been shown
};
/// The choice handling for `p.menuKey` (without the "G" test of the key loop).
MenuStep dispatchMenuChoice(Program& p);

/// The closing screen; the program ends after it.
void endProgram(Program& p);

}  // namespace vitrine
