#include "app/shell.hpp"

#include "app/database_choice.hpp"
#include "app/error_trap.hpp"
#include "app/locations.hpp"
#include "entry/entry.hpp"
#include "reports/reports.hpp"
#include "sort/sort.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

constexpr char LightShade = '\xB0';
constexpr char DarkShade = '\xB2';
constexpr char Diamond = '\x04';
constexpr char FullBlock = '\xDB';

/// Keeps the trap installed while the program runs and puts back the sink that was
/// there before, so the console never points at a trap that is gone.
class InstalledTrap {
 public:
  InstalledTrap(Console& con, ErrorSink& trap) : con_(con), previous_(con.errors()) {
    con_.setErrorSink(trap);
  }
  ~InstalledTrap() { con_.setErrorSink(previous_); }
  InstalledTrap(const InstalledTrap&) = delete;
  InstalledTrap& operator=(const InstalledTrap&) = delete;

 private:
  Console& con_;
  ErrorSink& previous_;
};

/// Start-up from the restart point on: the choice of database, the labels, the
/// files and code table of the chosen database, the print formats.
void startAtRestartPoint(Program& p) {
  // The function-key line is never drawn: row 25 stays blank.
  p.con.clearScreen();
  chooseDatabase(p);
  p.db.fieldLabels = FixedFieldLabels;
  openPieceFile(p);
  openCodeFile(p);
  loadCodeTable(p);
  closeAllFiles(p);
  p.moneyFormat = "$$##,###.##";
  p.totalFormat = "$$,###,###.##";
  p.percentFormat = "####.#";
}

/// One frame: top, left side downwards, bottom, right side upwards; sides two wide.
void drawFrame(Console& con, int top, int bottom, int left, int right, char shade) {
  const std::string edge = repeat(right - left + 1, shade);
  const std::string side = repeat(2, shade);
  con.printAt(top, left, {edge});
  for (int r = top + 1; r < bottom; ++r) con.printAt(r, left, {side});
  con.printAt(bottom, left, {edge});
  for (int r = bottom - 1; r > top; --r) con.printAt(r, right - 1, {side});
}

void drawMainMenu(Program& p) {
  static constexpr const char* Choices[] = {"(1) = ADD NEW PIECE",          "(2) = SEARCH AND HARDCOPYS",
                                            "(3) = INSURANCE REPORT",       "(4) = CHANGE EXISTING FILE",
                                            "(5) = REVIEW ALL FILES",       "(S) = SORT MAIN FILES",
                                            "(G) = GET ANOTHER DATA BASE:", "(Q) = END PROGRAM"};
  p.con.clearScreen();
  int row = 5;
  for (const char* choice : Choices) {
    p.con.printAt(row, 27, {choice});
    row += 2;
  }
  drawFrame(p.con, 4, 20, 10, 69, LightShade);
  drawFrame(p.con, 2, 22, 6, 73, DarkShade);
  p.con.printAt(4, 30, {blanks(3), p.db.pieceFilePath, blanks(4)});
  p.con.printAt(20, 52, {"  by Dolvaran  "});
}

void askMenuChoice(Program& p) {
  p.con.setCursorShown(24, 60);
  p.con.print({"YOUR CHOICE:", stay});
  p.menuKey = p.con.readKey();
}

/// After every function: no file stays open and the print job is over.
void afterFunction(Program& p) {
  closeAllFiles(p);
  p.con.endPrintJob(loc::EndPrintJob);
}

}  // namespace

int startProgram(Program& p) {
  ErrorTrap trap(p);
  const InstalledTrap installed(p.con, trap);
  bool restarted = false;
  for (;;) {
    try {
      // A print job that the restart cut off ends before the database is chosen anew.
      if (restarted) {
        restarted = false;
        p.con.endPrintJob(loc::EndPrintJob);
      }
      startAtRestartPoint(p);
      if (showMainMenu(p) == MenuExit::Ended) return 0;
    } catch (const RestartSignal&) {
      // Every operation in progress is abandoned; go on at the restart point.
      restarted = true;
    }
  }
}

MenuExit showMainMenu(Program& p) {
  for (;;) {
    drawMainMenu(p);
    MenuStep step = MenuStep::AskAgain;
    while (step == MenuStep::AskAgain) {
      askMenuChoice(p);
      if (p.menuKey == "G") return MenuExit::SwitchDatabase;
      step = dispatchMenuChoice(p);
    }
    if (step == MenuStep::Ended) return MenuExit::Ended;
  }
}

MenuStep dispatchMenuChoice(Program& p) {
  for (;;) {
    const std::string& key = p.menuKey;
    if (key == "S" || key == "s") {
      sortMainFiles(p);
      afterFunction(p);
      return MenuStep::Redraw;
    }
    if (key == "Q" || key == "q") {
      endProgram(p);
      return MenuStep::Ended;
    }
    const auto value = p.con.toNumber(key, loc::MenuChoiceValue);
    if (!value || *value < 1 || *value > 5) return MenuStep::AskAgain;

    p.con.clearScreen();
    bool dispatchAgain = false;
    switch (static_cast<int>(*value)) {
      case 1: addNewPiece(p); break;
      case 2: searchPieces(p); break;
      case 3: printInsuranceReport(p); break;
      case 4: dispatchAgain = changeExistingPiece(p) == ChangeEnd::DispatchMenuKey; break;
      default: reviewAllPieces(p); break;
    }
    afterFunction(p);
    // The change function hands its last key back to the choice handling.
    if (!dispatchAgain) return MenuStep::Redraw;
  }
}

void endProgram(Program& p) {
  p.con.clearScreen();
  closeAllFiles(p);
  p.db.lock.reset();  // the database is free while the closing screen stands
  const std::string diamonds = repeat(79, Diamond);
  for (int line = 0; line < 24; ++line) p.con.print({diamonds});

  const std::string edge = repeat(40, FullBlock);
  const std::string side = std::string(1, FullBlock) + repeat(38, ' ') + FullBlock;
  p.con.printAt(10, 20, {edge});
  for (int r = 11; r <= 15; ++r) p.con.printAt(r, 20, {side});
  p.con.printAt(16, 20, {edge});
  p.con.printAt(13, 32, {"HAVE A NICE DAY"});
  p.con.pause(1500);
  p.con.clearScreen();
}

}  // namespace vitrine
