#include <gtest/gtest.h>

#include <string>

#include "entry/entry.hpp"
#include "support/rig.hpp"

namespace vitrine {
namespace {

using testing::Rig;

const std::string Shade = "\u2591";

std::string shades(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += Shade;
  return s;
}

struct FormRig : Rig {
  FormRig() {
    errors.throwOnRaise = true;
    program.db.fieldLabels = FixedFieldLabels;
    program.db.pieceFilePath = "A:TOYS.DAT";
    program.db.codeTable[0] = "COIN";
    program.db.codeTable[19] = "TWENTY";
    program.db.codeTable[20] = "STAMP   ";
    program.db.codeTable[39] = "LAST";
  }
};

TEST(PieceForm, BoxWithDatabaseNameOverTopEdge) {
  FormRig rig;
  drawPieceForm(rig.program);
  EXPECT_EQ(rig.cells(5, 10, 69), shades(20) + "   A:TOYS.DAT    " + shades(23));
  EXPECT_EQ(rig.cells(16, 10, 69), shades(60));
  for (int r = 6; r <= 15; ++r) {
    EXPECT_EQ(rig.cells(r, 10, 12), shades(2) + " ") << "row " << r;
    EXPECT_EQ(rig.cells(r, 67, 70), " " + shades(2) + " ") << "row " << r;
  }
}

TEST(PieceForm, CaptionsDateLineAndCodeColumns) {
  FormRig rig;
  drawPieceForm(rig.program);
  EXPECT_EQ(rig.cells(7, 12, 23), " ( 1 )=Name ");
  EXPECT_EQ(rig.cells(8, 13, 29), "( 2 )=Description");
  EXPECT_EQ(rig.cells(10, 13, 22), "( 4 )=Code");
  EXPECT_EQ(rig.cells(14, 12, 36), " ( 8 )=Purchased (mm/yy) ");
  EXPECT_EQ(rig.cells(3, 10, 63), "Todays Date:07-04-1987" + std::string(23, ' ') + "File# -  ");

  EXPECT_EQ(rig.cells(2, 1, 8), " CODES: ");
  EXPECT_EQ(rig.cells(2, 72, 77), "CODES:");
  EXPECT_EQ(rig.cells(3, 1, 5), "COIN ");
  EXPECT_EQ(rig.cells(22, 1, 6), "TWENTY");
  EXPECT_EQ(rig.cells(3, 71, 78), "STAMP   ");
  EXPECT_EQ(rig.cells(22, 71, 74), "LAST");

  // Nothing below row 22 and no scrolling.
  for (int r = 23; r <= 25; ++r) EXPECT_EQ(rig.row(r), "") << "row " << r;
  EXPECT_EQ(rig.screen().scrollCount(), 0u);
}

TEST(PieceForm, ValuesOverwriteEarlierPieceAndNumberAtRow3) {
  FormRig rig;
  drawPieceForm(rig.program);
  auto& piece = rig.program.db.workingPiece;
  piece = {"A VERY LONG NAME OF A SHIP",
           "DESCRIPTION THIRTY CHARACTERS.",
           "MAKER",
           "CODE",
           "1:96",
           "125.50",
           "80",
           "07/85"};
  showPieceValues(rig.program);
  EXPECT_EQ(rig.cells(8, 37, 68), "DESCRIPTION THIRTY CHARACTERS. " + Shade);

  // A stored piece holds its full field widths, blanks included.
  piece = {std::string(26, ' '),       "SHORT" + std::string(25, ' '),
           "X" + std::string(19, ' '), "C" + std::string(7, ' '),
           std::string(8, ' '),        "1" + std::string(9, ' '),
           std::string(10, ' '),       "01/80"};
  piece[0].replace(0, 3, "BOA");
  showPieceValues(rig.program);
  showPieceNumber(rig.program, 12);
  EXPECT_EQ(rig.cells(7, 36, 63), " BOA" + std::string(24, ' '));
  EXPECT_EQ(rig.cells(8, 37, 66), "SHORT" + std::string(25, ' '));
  EXPECT_EQ(rig.cells(14, 37, 42), "01/80 ");
  EXPECT_EQ(rig.cells(3, 55, 69), "File# -    12  ");
  EXPECT_EQ(rig.cells(3, 66, 67), "12");
  EXPECT_EQ(rig.screen().scrollCount(), 0u);
}

}  // namespace
}  // namespace vitrine
