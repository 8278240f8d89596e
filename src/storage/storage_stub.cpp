// Placeholder until the storage operations land.
#include <stdexcept>

#include "storage/storage.hpp"

namespace vitrine {
namespace { [[noreturn]] void notYet(const char* what) { throw std::logic_error(std::string(what) + ": not built yet"); } }
// Throws std::logic_error with the function's own name in the text, here "closeAllFiles: not built
// yet". The Program is never touched, so the parameters of these functions stay unnamed.
void closeAllFiles(Program&) { notYet("closeAllFiles"); }
void openPieceFile(Program&) { notYet("openPieceFile"); }
void refreshPieceCount(Program&) { notYet("refreshPieceCount"); }
void readPieceRecord(Program&, int) { notYet("readPieceRecord"); }
void loadWorkingPiece(Program&) { notYet("loadWorkingPiece"); }
void storeWorkingPiece(Program&) { notYet("storeWorkingPiece"); }
void writePiece(Program&, int) { notYet("writePiece"); }
// A function with a result needs no return statement here: notYet is [[noreturn]] and leaves by
// exception, so control never reaches the closing brace.
std::string pieceField(const PieceBuffer&, int) { notYet("pieceField"); }
void openCodeFile(Program&) { notYet("openCodeFile"); }
void loadCodeTable(Program&) { notYet("loadCodeTable"); }
void saveCodeTable(Program&) { notYet("saveCodeTable"); }
void showCodes(Program&) { notYet("showCodes"); }
// Throws instead of answering false, so a caller can't take the call for a refused code.
bool acceptCode(Program&, const std::string&) { notYet("acceptCode"); }
void openIndexFile(Program&) { notYet("openIndexFile"); }
void readIndexEntry(Program&, int) { notYet("readIndexEntry"); }
void writeIndexEntry(Program&, int, std::string_view, std::string_view) { notYet("writeIndexEntry"); }
std::string indexEntryName(const IndexBuffer&) { notYet("indexEntryName"); }
std::string indexEntryNumber(const IndexBuffer&) { notYet("indexEntryNumber"); }
}  // namespace vitrine
