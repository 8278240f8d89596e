// Placeholder until data entry lands.
#include <stdexcept>

#include "entry/entry.hpp"

namespace vitrine {
namespace { [[noreturn]] void notYet(const char* what) { throw std::logic_error(std::string(what) + ": not built yet"); } }
// Needs no return statement, as notYet is [[noreturn]]: the call leaves by a std::logic_error that
// reads "readField: not built yet", and the other functions here do the same with their own names.
std::string readField(Program&, int, int, int) { notYet("readField"); }
void drawPieceForm(Program&) { notYet("drawPieceForm"); }
void showPieceValues(Program&) { notYet("showPieceValues"); }
void addNewPiece(Program&) { notYet("addNewPiece"); }
bool enterPieceField(Program&, int) { notYet("enterPieceField"); }
ChangeEnd changeExistingPiece(Program&) { notYet("changeExistingPiece"); }
void chooseLineToChange(Program&) { notYet("chooseLineToChange"); }
}  // namespace vitrine
