// The slide show of every stored piece in record order.

#include <string>

#include "entry/entry.hpp"
#include "reports/reports.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

constexpr int ShowPause = 1500;

/// Holds the show after a key; false when the user quits with Q or q.
bool continueAfterPause(Program& p) {
  p.con.setCursorShown(22, 30);
  p.con.print({"RETURN TO CONTINUE--(Q) TO QUIT:", stay});
  const std::string answer = p.con.readKey();
  if (answer == "Q" || answer == "q") return false;
  p.con.printAt(22, 10, {blanks(60)});
  return true;
}

}  // namespace

void reviewAllPieces(Program& p) {
  {
    // The form comes with the first piece, in one frame.
    const Console::FramesHeld held(p.con);
    p.con.clearScreen();
    drawPieceForm(p);
    p.con.printAt(1, 30, {"REVIEWING ALL FILES"});
    p.con.printAt(2, 29, {"PRESS ANY KEY TO PAUSE:"});
    openPieceFile(p);
  }
  const int count = p.db.pieceCount;
  if (count <= 0) return;
  for (int record = 1; record <= count; ++record) {
    {
      // The piece is shown by the pause after it, in one frame.
      const Console::FramesHeld held(p.con);
      p.con.printAt(3, 65, {num(static_cast<float>(record))});
      readPieceRecord(p, record);
      loadWorkingPiece(p);
      showPieceValues(p);
    }
    // A key ends the pause at once; it is then found by the poll.
    p.con.pauseUnlessKey(ShowPause);
    if (p.con.pollKey().empty()) continue;
    if (!continueAfterPause(p)) return;
  }
  closeAllFiles(p);
  p.con.setCursorShown(22, 30);
  p.con.print({"END OF FILES: PRESS RETURN:", stay});
  p.menuKey = p.con.readKey();
}

}  // namespace vitrine
