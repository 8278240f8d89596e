/*
 * Plays scripted keys into addNewPiece and compares the screen and the exact bytes of the piece
 * and code files. The keys go through eight fields, a confirmation, the write and the question
 * about another piece; a quit or a full file leads to the sort instead, while a damaged file ends
 * the add without one. When a script runs out, the next wait throws ScriptExhausted, which lets a
 * test look at a screen halfway; a second rig then often plays the same steps to the end. Files a
 * test prepares are written before the database is opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/entry.hpp"
#include "entry_rig.hpp"
#include "reports/reports.hpp"

namespace vitrine {
namespace {

using testing::codeFile;
using testing::EntryRig;
using testing::fieldKeys;
using testing::Fields;
using testing::padded;
using testing::record;
using testing::ScriptExhausted;
using testing::zeros;

const Fields Queen{"QUEEN", "SAILING SHIP", "REVELL", "KIT", "1:96", "125.50", "80", "07/85"};
// Typed in small letters and stored in capitals. The amounts "12,5" and " 3.50" are expected back
// just as typed, comma and leading blank included.
const Fields AnchorTyped{"anchor", "iron, small", "smith", "kit", "", "12,5", " 3.50", "01/86"};
const Fields Anchor{"ANCHOR", "IRON, SMALL", "SMITH", "KIT", "", "12,5", " 3.50", "01/86"};

// The piece file of a database without pieces: one record of 117 + 4 + 7 = 128 bytes, zero except
// for the four-byte count.
const std::string NewFile = zeros(117) + " 0  " + zeros(7);
const char* const NoData = "CAN NOT FIND ANY DATA IN THIS FILE:";

// Each slot gets a different code, so a new one finds no room. The added zero keeps the numbers at
// two digits: index 8 gives C09, index 9 gives C10.
std::array<std::string, CodeSlots> fullTable() {
  std::array<std::string, CodeSlots> t;
  for (int i = 0; i < CodeSlots; ++i) t[i] = (i < 9 ? "C0" : "C") + std::to_string(i + 1);
  return t;
}

// Leaves the form waiting in the field after the last one typed: with 3, the code field comes
// next. With 0 the script is empty and the first field waits.
std::string typedUpTo(const Fields& f, int before) {
  std::string keys;
  for (int i = 0; i < before; ++i) keys += f[i] + "\r";
  return keys;
}

/// Fields `first` to 8, each ended with Enter.
std::string typedFrom(const Fields& f, int first) {
  std::string keys;
  // Fields are numbered from 1 and the array from 0, so a first of 5 starts at f[4].
  for (int i = first - 1; i < FieldCount; ++i) keys += f[i] + "\r";
  return keys;
}

TEST(AddPiece, NewPieceFormShowsNumberOneAndTakesFieldsInTurn) {
  EntryRig rig;
  rig.openDatabase();
  rig.terminal.type("QUEEN\r");
  // The script is used up when field 2 asks for input, so the form stays on the screen as it looks
  // at that moment.
  EXPECT_THROW(addNewPiece(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.cells(3, 65, 67), " 1 ");
  EXPECT_EQ(rig.cells(23, 25, 54), "ENTER (Q) AT ANY LINE TO QUIT:");
  // The plus signs show the room left: the name field has 26 places, 5 letters and 21 signs. The
  // blank expected after the 30 signs of field 2 checks where that field ends.
  EXPECT_EQ(rig.cells(7, 37, 62), "QUEEN" + std::string(21, '+'));
  EXPECT_EQ(rig.cells(8, 37, 67), std::string(30, '+') + " ");
  EXPECT_EQ(rig.screen().row(), 8);
  EXPECT_EQ(rig.screen().column(), 37);
}

TEST(AddPiece, AMoneyTextIsStoredAsTheNumberItShowsAndCountsInTheTotals) {
  // "$1,250.00" and "\x9c" "5" (the PC pound sign) in the amount fields.
  const Fields typed{"LINER", "", "", "", "", "$1,250.00", "\x9c"
                                                          "5",
                     "07/85"};
  EntryRig rig;
  rig.openDatabase();
  // Seven fields are answered, so both amounts have been taken and drawn again when the script
  // runs out in field 8.
  rig.terminal.type(typedUpTo(typed, 7));
  EXPECT_THROW(addNewPiece(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.cells(12, 37, 46), "1250.00+++");
  EXPECT_EQ(rig.cells(13, 37, 46), "5+++++++++");
  EXPECT_EQ(rig.screen().row(), 14);

  EntryRig again;
  again.openDatabase();
  again.terminal.type(fieldKeys(typed) + "Y" + "N");
  addNewPiece(again.program);
  // The currency signs and the comma are gone from the stored record too, which is what lets the
  // listing below add up 1250 and 5.
  EXPECT_EQ(again.dat(), record({"LINER", "", "", "", "", "1250.00", "5", "07/85"}, " 1  "));
  ListingState totals;
  again.terminal.type("N\r");
  listSearchResults(again.program, searchRequestFor(6, "", FixedFieldLabels), totals);
  EXPECT_FLOAT_EQ(totals.totalValue, 1250);
  EXPECT_FLOAT_EQ(totals.totalCost, 5);
}

// The first piece replaces the zero-filled record of the empty file instead of following it, so
// the file still holds one record. Its new code takes the first slot of the code file.
TEST(AddPiece, FirstPieceGoesIntoRecordOneWithTheCount) {
  EntryRig rig;
  rig.openDatabase();
  rig.terminal.type(fieldKeys(Queen) + "Y" + "N");
  addNewPiece(rig.program);
  EXPECT_TRUE(rig.terminal.exhausted());
  EXPECT_EQ(rig.dat(), record(Queen, " 1  "));
  std::array<std::string, CodeSlots> codes{};
  codes[0] = "KIT";
  EXPECT_EQ(rig.inf(), codeFile(codes));
  EXPECT_EQ(rig.program.db.pieceCount, 1);
  EXPECT_EQ(rig.cells(20, 30, 51), "WRITITNG DATA TO DISK:");
}

TEST(AddPiece, SecondPieceCarriesRecordOnesOldCounter) {
  EntryRig rig;
  rig.openDatabase();
  // Capital Y starts another piece, small y ends the add.
  rig.terminal.type(fieldKeys(Queen) + "Y" + "Y" + fieldKeys(AnchorTyped) + "Y" + "y");
  addNewPiece(rig.program);
  EXPECT_TRUE(rig.terminal.exhausted());
  // Only record 1 holds the running count, now 2. The new record gets the count that stood in
  // record 1 before this add, which is 1, so the field means nothing as a total in later records.
  EXPECT_EQ(rig.dat(), record(Queen, " 2  ") + record(Anchor, " 1  "));
  EXPECT_EQ(rig.program.db.pieceCount, 2);
  EXPECT_EQ(rig.cells(20, 30, 51), "WRITITNG DATA TO DISK:");
}

TEST(AddPiece, SecondFormShowsTheNextNumber) {
  EntryRig rig;
  rig.openDatabase();
  rig.terminal.type(fieldKeys(Queen) + "Y" + "Y");
  EXPECT_THROW(addNewPiece(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.cells(3, 65, 67), " 2 ");
  // The second form starts empty; the name of the piece just written is not carried over.
  EXPECT_EQ(rig.cells(7, 37, 62), std::string(26, '+'));
}

TEST(AddPiece, QuitInAnyFieldWritesNothingAndSorts) {
  // Odd fields quit with a small q and even ones with a capital Q, so both letters are covered.
  for (int quitAt = 1; quitAt <= FieldCount; ++quitAt) {
    SCOPED_TRACE("quit in field " + std::to_string(quitAt));
    EntryRig rig;
    rig.openDatabase();
    const std::string infBefore = rig.inf();
    // The sort finds no data on the empty database and waits for a key.
    rig.terminal.type(typedUpTo(Queen, quitAt - 1) + (quitAt % 2 ? "q\r" : "Q\r") + "x");
    addNewPiece(rig.program);
    EXPECT_TRUE(rig.terminal.exhausted());
    EXPECT_EQ(rig.dat(), NewFile);
    EXPECT_EQ(rig.inf(), infBefore);
    EXPECT_EQ(rig.cells(12, 24, 58), NoData);
    // The key that leaves the no-data screen is kept as the menu key.
    EXPECT_EQ(rig.program.menuKey, "x");
    // Fields finished before the quit stay in the working piece, but the quit letter itself is not
    // stored: after a quit in field 1 the name is empty.
    EXPECT_EQ(rig.program.db.workingPiece[0], quitAt > 1 ? "QUEEN" : "");
  }
}

TEST(AddPiece, ConfirmationTakesCapitalLettersOnly) {
  EntryRig rig;
  rig.openDatabase();
  // The four keys before the capital Y are passed over without an answer. The later question about
  // another piece differs: a small y ends the add there.
  rig.terminal.type(fieldKeys(Queen) + "yqn?" + "Y" + "N");
  addNewPiece(rig.program);
  EXPECT_TRUE(rig.terminal.exhausted());
  EXPECT_EQ(rig.dat(), record(Queen, " 1  "));
}

TEST(AddPiece, QuitAtConfirmationWritesNothing) {
  EntryRig rig;
  rig.openDatabase();
  // The confirmation takes a single key without Enter. The x then answers the no-data screen of
  // the sort, as after a quit in a field.
  rig.terminal.type(fieldKeys(Queen) + "Q" + "x");
  addNewPiece(rig.program);
  EXPECT_TRUE(rig.terminal.exhausted());
  EXPECT_EQ(rig.dat(), NewFile);
  EXPECT_EQ(rig.cells(12, 24, 58), NoData);
}

TEST(AddPiece, ConfirmationPromptOnBlankedRow) {
  EntryRig rig;
  rig.openDatabase();
  rig.terminal.type(fieldKeys(Queen));
  EXPECT_THROW(addNewPiece(rig.program), ScriptExhausted);
  // The form's quit hint stood on this row in columns 25 to 54, so the blanks on both sides check
  // that the row was cleared. The prompt covers columns 25 to 57 and the cursor waits right behind
  // it.
  EXPECT_EQ(rig.cells(23, 10, 69),
            std::string(15, ' ') + "IS THIS CORRECT? ; (Y/N or Quit):" + std::string(12, ' '));
  EXPECT_EQ(rig.screen().column(), 58);
  EXPECT_TRUE(rig.screen().cursorVisible());
}

TEST(AddPiece, CorrectionAfterNoThenYes) {
  EntryRig rig;
  rig.openDatabase();
  // N leads to the chooser, where a line number with Enter opens that field. After the new text
  // the chooser asks again, and there the script runs out.
  rig.terminal.type(fieldKeys(Queen) + "N" + "2\r" + "new desc\r");
  EXPECT_THROW(addNewPiece(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.cells(23, 15, 60), "ENTER LINE NUMBER TO CHANGE - OR (Q) TO QUIT: ");
  EXPECT_EQ(rig.cells(8, 37, 66), "NEW DESC" + std::string(22, '+'));

  EntryRig full;
  full.openDatabase();
  // This Q only ends the corrections. The confirmation then comes back, and its Y writes the
  // corrected piece.
  full.terminal.type(fieldKeys(Queen) + "N" + "2\r" + "new desc\r" + "Q\r" + "Y" + "N");
  addNewPiece(full.program);
  EXPECT_TRUE(full.terminal.exhausted());
  Fields corrected = Queen;
  corrected[1] = "NEW DESC";
  EXPECT_EQ(full.dat(), record(corrected, " 1  "));
}

TEST(AddPiece, FullCodeTableAsksForTheCodeAgain) {
  EntryRig rig;
  rig.folder.write(EntryRig::Inf, codeFile(fullTable()));
  rig.openDatabase();
  rig.terminal.type(typedUpTo(Queen, 3) + "NEW\r");
  EXPECT_THROW(addNewPiece(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.cells(23, 20, 56), "YOU HAVE USED ALL THE ROOM FOR CODES:");
  EXPECT_EQ(rig.cells(10, 37, 44), std::string(8, '+'));
  // The refused code stays in the working piece although its field is drawn empty again.
  EXPECT_EQ(rig.program.db.workingPiece[3], "NEW");

  EntryRig full;
  full.folder.write(EntryRig::Inf, codeFile(fullTable()));
  full.openDatabase();
  Fields known = Queen;
  known[3] = "C05";
  // NEW is refused, c05 is then accepted in the same field because C05 is in the table, and typing
  // goes on with field 5. The code file stays as it was.
  full.terminal.type(typedUpTo(Queen, 3) + "NEW\r" + "c05\r" + typedFrom(Queen, 5) + "Y" + "N");
  addNewPiece(full.program);
  EXPECT_TRUE(full.terminal.exhausted());
  EXPECT_EQ(full.dat(), record(known, " 1  "));
  EXPECT_EQ(full.inf(), codeFile(fullTable()));
}

// NEW enters the working piece before the table refuses it, and the quit that follows does not put
// C05 back. The later Y therefore writes NEW into the record, while the code file does not gain
// it.
TEST(AddPiece, RefusedCodeStaysInFieldFourAfterQuit) {
  EntryRig rig;
  rig.folder.write(EntryRig::Inf, codeFile(fullTable()));
  rig.openDatabase();
  Fields known = Queen;
  known[3] = "C05";
  // The quit inside the field runs the sort (no data yet: one key), then the
  // chooser asks again.
  rig.terminal.type(fieldKeys(known) + "N" + "4\r" + "NEW\r" + "Q\r" + "x" + "Q\r" + "Y" + "N");
  addNewPiece(rig.program);
  EXPECT_TRUE(rig.terminal.exhausted());
  Fields refused = Queen;
  refused[3] = "NEW";
  EXPECT_EQ(rig.dat(), record(refused, " 1  "));
  EXPECT_EQ(rig.inf(), codeFile(fullTable()));
}

/// A piece file of 999 pieces, as full as its counter allows.
std::string fullPieceFile() {
  std::string bytes;
  for (int n = 1; n <= 999; ++n) {
    Fields f = Queen;
    f[0] = "PIECE " + std::to_string(n);
    // Record 1 carries the count, whose blank and three digits fill the four bytes. The other
    // records end in RESERVE, so the byte comparison after a refused add also covers their last
    // seven bytes.
    bytes += record(f, n == 1 ? " 999" : " 1  ", n == 1 ? zeros(7) : "RESERVE");
  }
  return bytes;
}

TEST(AddPiece, ThousandthPieceRefusedBeforeTheForm) {
  EntryRig rig;
  const std::string before = fullPieceFile();
  rig.folder.write(EntryRig::Dat, before);
  rig.openDatabase();
  ASSERT_EQ(rig.program.db.pieceCount, 999);
  EXPECT_THROW(addNewPiece(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.cells(12, 19, 61), "DATA BASE IS FULL: 999 PIECES IS THE LIMIT:");
  EXPECT_EQ(rig.cells(20, 40, 52), "PRESS RETURN:");
  // Row 7 would show the name field, so a blank row means that the form was not drawn.
  EXPECT_EQ(rig.row(7), "");

  EntryRig full;
  full.folder.write(EntryRig::Dat, before);
  full.openDatabase();
  const std::string infBefore = full.inf();
  full.terminal.type("x");
  // One key leaves the message. The sort still runs afterwards, but neither file changes.
  addNewPiece(full.program);
  EXPECT_TRUE(full.terminal.exhausted());
  EXPECT_EQ(full.dat(), before);
  EXPECT_EQ(full.inf(), infBefore);
  EXPECT_EQ(full.program.db.pieceCount, 999);
  EXPECT_EQ(full.cells(20, 30, 51), "WRITITNG DATA TO DISK:");  // the sort ran
}

TEST(AddPiece, ThousandthPieceRefusedAtWritingWhenTheFileFilledUp) {
  EntryRig rig;
  const std::string before = fullPieceFile();
  rig.folder.write(EntryRig::Dat, before);
  rig.openDatabase();
  // The lower count in memory lets the form open. At the write the count in the file decides, and
  // its 999 refuses the piece.
  rig.program.db.pieceCount = 998;  // the file holds more than last read
  rig.terminal.type(fieldKeys(Queen) + "Y");
  EXPECT_THROW(addNewPiece(rig.program), ScriptExhausted);
  EXPECT_EQ(rig.cells(12, 19, 61), "DATA BASE IS FULL: 999 PIECES IS THE LIMIT:");
  EXPECT_EQ(rig.cells(14, 19, 53), "THIS PIECE WAS NOT WRITTEN TO DISK:");

  EntryRig full;
  full.folder.write(EntryRig::Dat, before);
  full.openDatabase();
  const std::string infBefore = full.inf();
  full.program.db.pieceCount = 998;
  full.terminal.type(fieldKeys(Queen) + "Y" + "x");
  addNewPiece(full.program);
  EXPECT_TRUE(full.terminal.exhausted());
  EXPECT_EQ(full.dat(), before);
  EXPECT_EQ(full.inf(), infBefore);
}

/// Two stored pieces whose piece file is damaged so that an add would write over one.
struct DamageCase {
  const char* what;
  std::string dat;
};

std::vector<DamageCase> damagedFiles() {
  const std::string two = record(Queen, " 2  ") + record(Anchor, " 1  ");
  // Changes the count in a copy of the two records. The lambda returns a string by value, so the
  // result outlives the temporary that replace works on.
  const auto withCount = [&](const std::string& count) {
    return std::string(two).replace(CountOffset, 4, count);
  };
  // A good count is a blank and digits, no higher than 999, and agrees with the whole records in
  // the file. With two records and a count of 1, the next piece would go into record 2 and write
  // over ANCHOR. The torn file ends in 127 bytes of a third record, one short of 128.
  return {
      {"count nan", withCount("nan ")},
      {"count of 0xFF bytes", withCount("\xFF\xFF\xFF\xFF")},
      {"count of zero bytes", withCount(zeros(4))},
      {"count without its sign blank", withCount("2   ")},
      {"negative count", withCount("-1  ")},
      {"a whole record more than counted", withCount(" 1  ")},
      {"count beyond the records", withCount(" 5  ")},
      {"count above 999", withCount("9999")},
      {"torn last record", two + record(Queen, " 2  ").substr(0, 127)},
      {"first piece written, its count not", record(Queen, " 0  ")},
  };
}

// Rows 14, 16 and 20 are compared whole, so the leading blanks fix the column, 18 of them for
// column 19. Without a typed piece row 14 has to be empty.
void expectDamageScreen(const EntryRig& rig, bool pieceTyped) {
  EXPECT_EQ(rig.cells(12, 19, 67), "THE PIECE FILE IS DAMAGED: NO PIECE CAN BE ADDED:");
  EXPECT_EQ(rig.row(14), pieceTyped ? std::string(18, ' ') + "THIS PIECE WAS NOT WRITTEN TO DISK:" : "");
  EXPECT_EQ(rig.row(16), std::string(18, ' ') + "TO MEND IT RUN: vitrine check --repair A:COINS");
  EXPECT_EQ(rig.row(20), std::string(39, ' ') + "PRESS RETURN:");
}

TEST(AddPiece, ADamagedPieceFileIsRefusedAtTheChoiceAndNothingIsWritten) {
  for (const auto& c : damagedFiles()) {
    SCOPED_TRACE(c.what);
    EntryRig rig;
    // Errors are only noted here, so one raised on the damaged bytes does not end the run before
    // the file comparisons below.
    rig.errors.throwOnRaise = false;
    rig.folder.write(EntryRig::Dat, c.dat);
    rig.openDatabase();
    // Read after the database is opened, so that the comparison covers only what the add does.
    const std::string inf = rig.inf();
    rig.terminal.type("x");
    addNewPiece(rig.program);
    expectDamageScreen(rig, false);
    EXPECT_EQ(rig.program.menuKey, "x");
    EXPECT_TRUE(rig.terminal.exhausted());
    EXPECT_EQ(rig.dat(), c.dat);
    EXPECT_EQ(rig.inf(), inf);
    EXPECT_FALSE(rig.folder.exists(EntryRig::Key));  // no sort ran
    EXPECT_FALSE(rig.program.db.files.piece);
  }
}

TEST(AddPiece, APieceFileDamagedWhileThePieceIsTypedIsRefusedAtWriting) {
  for (const auto& c : damagedFiles()) {
    SCOPED_TRACE(c.what);
    EntryRig rig;
    rig.errors.throwOnRaise = false;
    // The add starts on a sound file with one piece, which gets it past the check at the choice
    // and into the form.
    rig.folder.write(EntryRig::Dat, record(Queen, " 1  "));
    rig.openDatabase();
    // Called while the program waits for keys. It puts the damaged file in place once the
    // confirmation is on row 23, after the fields are typed and before the Y that starts the
    // write.
    rig.terminal.onWait = [&] {
      if (rig.row(23).find("IS THIS CORRECT?") != std::string::npos) rig.folder.write(EntryRig::Dat, c.dat);
    };
    rig.terminal.type(fieldKeys(Anchor) + "Y" + "x");
    addNewPiece(rig.program);
    expectDamageScreen(rig, true);
    EXPECT_TRUE(rig.terminal.exhausted());
    // The file equals the damaged bytes exactly, so the refused write added nothing and left the
    // count alone.
    EXPECT_EQ(rig.dat(), c.dat);
  }
}

}  // namespace
}  // namespace vitrine
