/*
 * Exercises the 40-slot code table as it passes between db.codeTable and the 320-byte A:TEST.INF,
 * as new codes enter it and as it is shown on the screen. The path is openCodeFile, then
 * loadCodeTable or saveCodeTable, then closeAllFiles, because loading and saving need the file
 * open. A slot read from the file is 8 bytes long, while a slot filled by acceptCode holds the
 * text as typed until it is saved and loaded again. Tests build their own StorageRig, so no state
 * passes between them.
 */
#include <gtest/gtest.h>

#include "storage/locations.hpp"
#include "storage_rig.hpp"

namespace vitrine::testing {
namespace {

std::string blankInf() {
  std::string out;
  for (int i = 0; i < 40; ++i) out += std::string(8, ' ');
  return out;
}

/// A code file with the given records, each blank-filled to 8 bytes.
std::string infOf(const std::vector<std::string>& codes) {
  std::string out;
  for (const auto& c : codes) out += pad(c, 8);
  return out;
}

// Leaves the table as loaded from these bytes and no file open, so a test that saves has to open
// the file again. The bytes are written before openCodeFile, which would otherwise create the file
// from the slots in memory.
void loadFrom(StorageRig& rig, const std::string& bytes) {
  rig.folder.write("A:TEST.INF", bytes);
  openCodeFile(rig.p());
  loadCodeTable(rig.p());
  closeAllFiles(rig.p());
}

std::vector<std::string> fullTable() {
  std::vector<std::string> codes;
  for (int i = 1; i <= 40; ++i) codes.push_back("C" + std::to_string(i));
  return codes;
}

TEST(CodeTable, ANewCodeFileReceivesTheFortySlotsInMemory) {
  StorageRig rig;
  openCodeFile(rig.p());
  loadCodeTable(rig.p());
  closeAllFiles(rig.p());
  EXPECT_EQ(rig.inf(), blankInf());
  EXPECT_EQ(rig.p().db.codeTable[0], std::string(8, ' '));
  EXPECT_EQ(rig.p().db.codeTable[39], std::string(8, ' '));
  EXPECT_TRUE(rig.errors.raised.empty());
}

TEST(CodeTable, ANewCodeFileAfterAnotherDatabaseStartsWithItsCodes) {
  StorageRig rig;
  rig.p().db.codeTable[0] = "SHIP";
  rig.p().db.codeTable[1] = "LONGERCODE";
  openCodeFile(rig.p());
  closeAllFiles(rig.p());
  // LONGERCODE is cut to LONGERCO: two records take 16 bytes, and the other 38 slots give the
  // remaining 304 blanks.
  EXPECT_EQ(rig.inf(), "SHIP    LONGERCO" + blankInf().substr(16));
}

TEST(CodeTable, AnExistingCodeFileIsNotRewrittenOnOpening) {
  StorageRig rig;
  const std::string bytes = infOf({"SHIP", "CAR"});
  rig.folder.write("A:TEST.INF", bytes);
  rig.p().db.codeTable[0] = "OTHER";
  openCodeFile(rig.p());
  closeAllFiles(rig.p());
  EXPECT_EQ(rig.inf(), bytes);
}

TEST(CodeTable, LoadingKeepsEightBytesAndReadsMissingRecordsAsZeroBytes) {
  StorageRig rig;
  loadFrom(rig, infOf({"SHIP", "CAR"}) + "TR");
  EXPECT_EQ(rig.p().db.codeTable[0], "SHIP    ");
  EXPECT_EQ(rig.p().db.codeTable[1], "CAR     ");
  // The third record has only 2 of its 8 bytes in the file; the missing 6 come back as zero bytes,
  // not blanks.
  EXPECT_EQ(rig.p().db.codeTable[2], std::string("TR") + zeros(6));
  EXPECT_EQ(rig.p().db.codeTable[3], zeros(8));
  EXPECT_EQ(rig.p().db.codeTable[39], zeros(8));
  // Zero-byte slots are free: a new code goes into the first of them.
  EXPECT_TRUE(acceptCode(rig.p(), "NEW"));
  EXPECT_EQ(rig.p().db.codeTable[3], "NEW");
  EXPECT_TRUE(rig.errors.raised.empty());
}

TEST(CodeTable, SavingWritesEachSlotBlankFilledAndCut) {
  StorageRig rig;
  loadFrom(rig, blankInf());
  ASSERT_TRUE(acceptCode(rig.p(), "AB"));
  ASSERT_TRUE(acceptCode(rig.p(), "ABCDEFGH"));
  openCodeFile(rig.p());
  saveCodeTable(rig.p());
  closeAllFiles(rig.p());
  EXPECT_EQ(rig.inf(), "AB      ABCDEFGH" + blankInf().substr(16));
}

TEST(CodeTable, LoadingAndSavingNeedTheFileOpen) {
  StorageRig rig;
  rig.p().db.codeTable[0] = "KEEP";
  loadCodeTable(rig.p());
  saveCodeTable(rig.p());
  // Each call goes through all 40 records and raises once for each, so 40 read errors are followed
  // by 40 write errors.
  ASSERT_EQ(rig.errors.raised.size(), 80u);
  EXPECT_EQ(rig.errors.raised.front(), std::make_pair(err::BadFileMode, loc::ReadCodeRecord));
  EXPECT_EQ(rig.errors.raised.back(), std::make_pair(err::BadFileMode, loc::WriteCodeRecord));
  EXPECT_EQ(rig.p().db.codeTable[0], "KEEP");
  EXPECT_FALSE(rig.folder.exists("A:TEST.INF"));
}

TEST(CodeTable, AcceptCode) {
  struct Case {
    const char* what;
    std::vector<std::string> file;  // the code file loaded first
    std::string typed;
    bool accepted;
    int changedSlot;  // 1-based; 0 when the table stays as loaded
  };
  std::vector<std::string> inUse{"SHIP", "CAR", "PLANE", "TRAIN", "AB"};
  std::vector<std::string> blankFirst{"", "AB"};
  // The search runs from slot 1 and ends at the first slot that is free or holds the code. With
  // inUse, AB is met in slot 5 before the free slot 6, so nothing changes; with blankFirst, slot 1
  // is free before the AB in slot 2 is reached, and AB is then held twice.
  const Case cases[] = {
      {"empty answer matches a blank slot", {}, "", true, 0},
      {"code held in slot 5", inUse, "AB", true, 0},
      {"trailing blanks do not count", inUse, "AB   ", true, 0},
      {"case counts", inUse, "ab", true, 6},
      {"new code goes into the lowest free slot", inUse, "BUS", true, 6},
      {"free slot before the holder gets the code again", blankFirst, "AB", true, 1},
      {"leading blank is stored", inUse, " X", true, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StorageRig rig;
    std::vector<std::string> file = c.file;
    // Fills up with empty codes, which infOf turns into 8 blanks; without this the missing records
    // would load as zero bytes.
    file.resize(40);
    loadFrom(rig, infOf(file));
    const auto before = rig.p().db.codeTable;
    EXPECT_EQ(acceptCode(rig.p(), c.typed), c.accepted);
    // Looks at the whole table, so a code that lands in a wrong slot or in two slots fails as
    // well.
    for (int n = 1; n <= 40; ++n)
      EXPECT_EQ(rig.p().db.codeTable[n - 1], n == c.changedSlot ? c.typed : before[n - 1]) << n;
    EXPECT_TRUE(rig.clock.pauses.empty());
  }
}

TEST(CodeTable, ACodeBeginningWithABlankLeavesItsSlotFree) {
  StorageRig rig;
  loadFrom(rig, infOf({"SHIP"}) + blankInf().substr(8));
  ASSERT_TRUE(acceptCode(rig.p(), " X"));
  EXPECT_EQ(rig.p().db.codeTable[1], " X");
  // Slot 2 begins with a blank and so still counts as free: Y replaces the " X" there instead of
  // going to slot 3.
  ASSERT_TRUE(acceptCode(rig.p(), "Y"));
  EXPECT_EQ(rig.p().db.codeTable[1], "Y");
  EXPECT_EQ(rig.p().db.codeTable[2], std::string(8, ' '));
}

TEST(CodeTable, AFullTableRefusesNewCodesWithItsMessage) {
  // The empty answer is refused here because it is accepted by matching a blank slot, and C1 to
  // C40 leave none.
  for (const std::string typed : {"NEW", ""}) {
    SCOPED_TRACE("typed '" + typed + "'");
    StorageRig rig;
    loadFrom(rig, infOf(fullTable()));
    rig.con.printAt(23, 1, {std::string(79, '.')});
    const auto before = rig.p().db.codeTable;
    EXPECT_FALSE(acceptCode(rig.p(), typed));
    EXPECT_EQ(rig.p().db.codeTable, before);
    // The 37-character message covers columns 20 to 56 and leaves the dots on both sides; the
    // cursor stays behind it in column 57.
    EXPECT_EQ(rig.row(23),
              std::string(19, '.') + "YOU HAVE USED ALL THE ROOM FOR CODES:" + std::string(23, '.'));
    EXPECT_EQ(rig.screen().row(), 23);
    EXPECT_EQ(rig.screen().column(), 57);
    EXPECT_EQ(rig.clock.pauses, std::vector<int>{1000});
    // A code the table holds is still accepted.
    EXPECT_TRUE(acceptCode(rig.p(), "C40"));
  }
}

TEST(CodeTable, ShowCodesPrintsTheTwoColumnsAndNothingElse) {
  StorageRig rig;
  std::vector<std::string> codes = fullTable();
  codes[0] = "FIRST";
  codes[19] = "TWENTY";
  codes[20] = "TWENTY1";
  codes[39] = "LAST";
  loadFrom(rig, infOf(codes));
  rig.p().db.codeTable[1] = "AB";  // as typed in this run: no blanks added
  for (int r = 1; r <= 25; ++r) rig.con.printAt(r, 1, {std::string(79, '.'), stay});
  // Slots 1 to 20 go to rows 3 to 22 from column 1, slots 21 to 40 to the same rows from column
  // 71: slot 40 lands in row 40 - 18 = 22.
  showCodes(rig.p());
  EXPECT_EQ(rig.cells(2, 1, 8), ".CODES:.");
  EXPECT_EQ(rig.cells(2, 71, 78), ".CODES:.");
  EXPECT_EQ(rig.cells(3, 1, 9), "FIRST   .");
  // Just the two characters of AB are printed, so the dots from column 3 on survive.
  EXPECT_EQ(rig.cells(4, 1, 9), "AB.......");
  EXPECT_EQ(rig.cells(22, 1, 9), "TWENTY  .");
  EXPECT_EQ(rig.cells(3, 70, 80), ".TWENTY1 . ");
  EXPECT_EQ(rig.cells(22, 70, 80), ".LAST    . ");
  EXPECT_EQ(rig.cells(10, 9, 70), std::string(62, '.'));
  EXPECT_EQ(rig.row(1), std::string(79, '.'));
  EXPECT_EQ(rig.row(23), std::string(79, '.'));
  EXPECT_EQ(rig.row(25), std::string(79, '.'));
}

TEST(CodeTable, OnAFreshDatabaseTheColumnsShowBlanks) {
  StorageRig rig;
  openCodeFile(rig.p());
  loadCodeTable(rig.p());
  closeAllFiles(rig.p());
  rig.con.clearScreen();
  showCodes(rig.p());
  EXPECT_EQ(rig.row(2), " CODES:" + std::string(64, ' ') + "CODES:");
  for (int r = 3; r <= 22; ++r) EXPECT_EQ(rig.row(r), "") << r;
}

}  // namespace
}  // namespace vitrine::testing
