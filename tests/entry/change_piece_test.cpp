/*
 * Runs changeExistingPiece on a database of three pieces, with the keys scripted in advance. The
 * path goes from the piece number to the form, then through the line chooser and the confirmation
 * to the question about another piece. The ChangeEnd returned tells the caller whether to show the
 * main menu or to act on the key in menuKey. The piece file is compared as a whole, so a write
 * that touches a neighbouring record, or a counter or reserved byte, shows as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "entry/entry.hpp"
#include "entry_rig.hpp"

namespace vitrine {
namespace {

using testing::codeFile;
using testing::EntryRig;
using testing::Fields;
using testing::padded;
using testing::record;
using testing::ScriptExhausted;
using testing::zeros;

const Fields Boat{"BOAT", "SLOOP", "REVELL", "KIT", "1:96", "125.50", "80", "07/85"};
const Fields Anchor{"ANCHOR", "IRON", "SMITH", "CAST", "", "12.5", "3.50", "01/86"};
const Fields Car{"CAR", "RACER", "DINKY", "CAST", "1:43", "40", "12", "11/87"};

// Each record keeps counter and reserved bytes of its own, so that a record written
// from the wrong buffer shows.
const std::string Record1 = record(Boat, " 3  ");
const std::string Record2 = record(Anchor, " 1  ", "REC2RSV");
const std::string Record3 = record(Car, " 2  ", "REC3RSV");

// The files are written before openDatabase, because it loads the piece count and the code table
// from them. Two code slots are taken, which leaves the third as the next free one.
struct ChangeRig : EntryRig {
  ChangeRig() {
    folder.write(Dat, Record1 + Record2 + Record3);
    std::array<std::string, CodeSlots> codes{};
    codes[0] = "KIT";
    codes[1] = "CAST";
    folder.write(Inf, codeFile(codes));
    openDatabase();
    program.menuKey = "4";  // as the main menu leaves it
  }

  bool screenBlank() const {
    for (int r = 1; r <= 25; ++r)
      if (!row(r).empty()) return false;
    return true;
  }
};

// `field` counts from 1, as on the form. The fields are passed by value, so the shared constants
// stay unchanged.
Fields with(Fields f, int field, const std::string& value) {
  f[field - 1] = value;
  return f;
}

TEST(ChangePiece, FirstScreenAsksForTheNumber) {
  ChangeRig rig;
  EXPECT_THROW(changeExistingPiece(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.cells(8, 25, 57), "FILES START AT #1 AND END AT # 3 ");
  EXPECT_EQ(rig.cells(10, 30, 47), "ENTER (Q) TO QUIT:");
  EXPECT_EQ(rig.cells(12, 30, 46), "FILE # TO EDIT = ");
  EXPECT_EQ(rig.screen().row(), 12);
  // The prompt takes columns 30 to 46, and the cursor waits directly behind it.
  EXPECT_EQ(rig.screen().column(), 47);
}

TEST(ChangePiece, HalfRoundsUpToPieceThreeOnTheForm) {
  ChangeRig rig;
  rig.terminal.type("2.5\r");
  EXPECT_THROW(changeExistingPiece(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.cells(3, 65, 67), " 3 ");
  // A stored field is shown with the blanks it was saved with, not with the plus signs of an empty
  // form.
  EXPECT_EQ(rig.cells(7, 37, 63), padded("CAR", 26) + " ");
  EXPECT_EQ(rig.cells(13, 37, 46), padded("12", 10));
  EXPECT_EQ(rig.cells(7, 13, 22), "( 1 )=Name");
  EXPECT_EQ(rig.cells(23, 15, 60), "ENTER LINE NUMBER TO CHANGE - OR (Q) TO QUIT: ");
}

TEST(ChangePiece, HalfRoundsUpToPieceThreeAndWritesIt) {
  ChangeRig rig;
  rig.terminal.type("2.5\r"
                    "1\r"
                    "truck\r"
                    "Q\r"
                    "Y"
                    "n");
  EXPECT_EQ(changeExistingPiece(rig.program), ChangeEnd::ToMainMenu);
  EXPECT_TRUE(rig.terminal.exhausted());
  EXPECT_EQ(rig.dat(), Record1 + Record2 + record(with(Car, 1, "TRUCK"), " 2  ", "REC3RSV"));
  EXPECT_EQ(rig.program.db.pieceCount, 3);
}

// The limits 1 and 8 apply to the number as typed: 0.7 would round to 1 and 8.4 to 8, yet both are
// refused. An accepted number is then rounded, with halves going up.
TEST(ChangePiece, LineNumberRangeTestedBeforeRounding) {
  ChangeRig rig;
  // 0.7, 8.4, a small q, a word and an empty line ask again; 2.6 is line 3, 7.5 line 8.
  rig.terminal.type("1\r"
                    "0.7\r"
                    "8.4\r"
                    "q\r"
                    "abc\r"
                    "\r"
                    "2.6\r"
                    "maker\r"
                    "7.5\r"
                    "12/99\r"
                    "Q\r"
                    "Y"
                    "n");
  EXPECT_EQ(changeExistingPiece(rig.program), ChangeEnd::ToMainMenu);
  EXPECT_TRUE(rig.terminal.exhausted());
  // Piece 1's counter is the piece count and survives.
  EXPECT_EQ(rig.dat(), record(with(with(Boat, 3, "MAKER"), 8, "12/99"), " 3  ") + Record2 + Record3);
}

TEST(ChangePiece, EnterAtOnceEmptiesTheField) {
  ChangeRig rig;
  rig.terminal.type("2\r"
                    "2\r"
                    "\r"
                    "Q\r"
                    "Y"
                    "n");
  EXPECT_EQ(changeExistingPiece(rig.program), ChangeEnd::ToMainMenu);
  // Field 2 is written as blanks; the old IRON is not kept as a default.
  EXPECT_EQ(rig.dat(), Record1 + record(with(Anchor, 2, ""), " 1  ", "REC2RSV") + Record3);
}

// With three pieces, 0, 4, -1 and 3.6 lie outside the range, and a word or an empty line is
// refused in the same way. Numbers as large as 1E30 must end here too, without an error. The
// caller gets back the "4" that the main menu left, along with a cleared screen.
TEST(ChangePiece, NumberOutsideTheRangeHandsBackTheMenuKey) {
  for (const char* typed : {"0", "4", "-1", "3.6", "abc", "", "99999", "1E30"}) {
    SCOPED_TRACE(std::string("typed '") + typed + "'");
    ChangeRig rig;
    rig.terminal.type(std::string(typed) + "\r");
    EXPECT_EQ(changeExistingPiece(rig.program), ChangeEnd::DispatchMenuKey);
    EXPECT_EQ(rig.program.menuKey, "4");
    EXPECT_TRUE(rig.screenBlank());
    EXPECT_EQ(rig.dat(), Record1 + Record2 + Record3);
  }
}

TEST(ChangePiece, QuitAtTheNumberReturnsToTheMenu) {
  // Both letters quit at this prompt, whereas the line chooser takes a small q as a wrong answer
  // and asks again.
  for (const char* typed : {"Q", "q"}) {
    ChangeRig rig;
    rig.terminal.type(std::string(typed) + "\r");
    EXPECT_EQ(changeExistingPiece(rig.program), ChangeEnd::ToMainMenu) << typed;
  }
}

TEST(ChangePiece, EmptyDatabaseReturnsToTheMenu) {
  EntryRig rig;
  rig.openDatabase();
  EXPECT_THROW(changeExistingPiece(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.cells(8, 25, 57), "FILES START AT #1 AND END AT # 0 ");

  EntryRig empty;
  empty.openDatabase();
  empty.terminal.type("1\r");
  // With a count of 0 even piece 1 is out of range, but the way out is the main menu and not the
  // menu key.
  EXPECT_EQ(changeExistingPiece(empty.program), ChangeEnd::ToMainMenu);
  EXPECT_TRUE(empty.terminal.exhausted());
}

TEST(ChangePiece, EditAnotherAsksOnClearedScreen) {
  ChangeRig rig;
  rig.terminal.type("2\r"
                    "Q\r"
                    "Y");
  EXPECT_THROW(changeExistingPiece(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.cells(12, 25, 51), "EDIT ANOTHER FILE:  (Y/N): ");
  EXPECT_EQ(rig.screen().column(), 52);
  EXPECT_TRUE(rig.screen().cursorVisible());
  // Row 3 showed the piece number on the form; it is empty once the screen has been cleared.
  EXPECT_EQ(rig.row(3), "");
}

TEST(ChangePiece, InvalidNumberAfterSmallYHandsBackThatY) {
  ChangeRig rig;
  rig.terminal.type("2\r"
                    "Q\r"
                    "Y"
                    "y"
                    "7\r");
  EXPECT_EQ(changeExistingPiece(rig.program), ChangeEnd::DispatchMenuKey);
  EXPECT_TRUE(rig.terminal.exhausted());
  // The answer to the question about another piece is stored in menuKey over the menu's "4". The
  // 7, out of range, therefore hands back "y".
  EXPECT_EQ(rig.program.menuKey, "y");
  EXPECT_TRUE(rig.screenBlank());
}

TEST(ChangePiece, QuitThenYesWritesThePieceBackUnchanged) {
  ChangeRig rig;
  // Small letters ask again; N runs the chooser once more.
  rig.terminal.type("2\r"
                    "Q\r"
                    "q"
                    "n"
                    "y"
                    "x"
                    "N"
                    "Q\r"
                    "Y"
                    "n");
  EXPECT_EQ(changeExistingPiece(rig.program), ChangeEnd::ToMainMenu);
  EXPECT_TRUE(rig.terminal.exhausted());
  // Even an unchanged piece is written back, so its counter and reserved bytes must come through
  // as they were.
  EXPECT_EQ(rig.dat(), Record1 + Record2 + Record3);
}

TEST(ChangePiece, QuitAtConfirmationWritesNothing) {
  ChangeRig rig;
  rig.terminal.type("2\r"
                    "1\r"
                    "changed\r"
                    "Q\r"
                    "Q");
  EXPECT_EQ(changeExistingPiece(rig.program), ChangeEnd::ToMainMenu);
  EXPECT_TRUE(rig.terminal.exhausted());
  // The new name had reached the working piece, but nothing goes to disk before Y.
  EXPECT_EQ(rig.dat(), Record1 + Record2 + Record3);
}

TEST(ChangePiece, ConfirmationPromptOnBlankedRow) {
  ChangeRig rig;
  rig.terminal.type("2\r"
                    "Q\r");
  EXPECT_THROW(changeExistingPiece(rig.program), ScriptExhausted);
  // The chooser's prompt began at column 15 and this one begins at column 24, so without blanking
  // the row the start of the old text would remain in front of it.
  EXPECT_EQ(rig.cells(23, 1, 80),
            std::string(23, ' ') + "IS THIS CORRECT: (Y/N): (Q) TO QUIT: " + std::string(20, ' '));
}

TEST(ChangePiece, QuitInsideAFieldSortsAndKeepsTheRecordsOwnBytes) {
  for (int n : {1, 2}) {
    SCOPED_TRACE("piece " + std::to_string(n));
    ChangeRig rig;
    // Name changed, then a quit inside field 3: the sort reads every record (the
    // last one, record 3, stays in its buffer) and closes the files.
    rig.terminal.type(std::to_string(n) + "\r" + "1\r" + "changed\r" + "3\r" + "q\r" + "Q\r" + "Y" + "n");
    EXPECT_EQ(changeExistingPiece(rig.program), ChangeEnd::ToMainMenu);
    EXPECT_TRUE(rig.terminal.exhausted());
    // If the write took the bytes left in the buffer by the sort, the piece would carry record 3's
    // " 2  " and REC3RSV. Piece 1 would then also lose the piece count of 3.
    const std::string expected =
        n == 1 ? record(with(Boat, 1, "CHANGED"), " 3  ") + Record2 + Record3
               : Record1 + record(with(Anchor, 1, "CHANGED"), " 1  ", "REC2RSV") + Record3;
    EXPECT_EQ(rig.dat(), expected);
    // The index file is the trace that the sort ran.
    EXPECT_TRUE(rig.folder.exists(EntryRig::Key));
    EXPECT_EQ(rig.program.db.pieceCount, 3);
  }
}

TEST(ChangePiece, ChooserGoesOnOnTheSortsScreenAfterAFieldQuit) {
  ChangeRig rig;
  rig.terminal.type("2\r"
                    "3\r"
                    "q\r");
  EXPECT_THROW(changeExistingPiece(rig.program), ScriptExhausted);
  // The form is not drawn again: the chooser's prompt appears on row 23 below the sort's heading.
  EXPECT_EQ(rig.cells(4, 28, 54), "SORT FOR INVENTORY PROGRAM:");
  EXPECT_EQ(rig.cells(23, 15, 60), "ENTER LINE NUMBER TO CHANGE - OR (Q) TO QUIT: ");
  // The abandoned field keeps its stored text, padded to its width of 20, and the q does not
  // replace it.
  EXPECT_EQ(rig.program.db.workingPiece[2], padded("SMITH", 20));
}

TEST(ChangePiece, CodeAcceptedDuringTheChangeIsSaved) {
  ChangeRig rig;
  rig.terminal.type("2\r"
                    "4\r"
                    "newcode\r"
                    "Q\r"
                    "Y"
                    "n");
  EXPECT_EQ(changeExistingPiece(rig.program), ChangeEnd::ToMainMenu);
  std::array<std::string, CodeSlots> codes{};
  codes[0] = "KIT";
  codes[1] = "CAST";
  // KIT and CAST hold the first two slots, so the new code goes into the third, in capitals like
  // the field itself.
  codes[2] = "NEWCODE";
  EXPECT_EQ(rig.inf(), codeFile(codes));
  EXPECT_EQ(rig.dat(), Record1 + record(with(Anchor, 4, "NEWCODE"), " 1  ", "REC2RSV") + Record3);
}

}  // namespace
}  // namespace vitrine
