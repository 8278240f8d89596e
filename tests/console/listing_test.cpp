/*
 * Exercises the console's file listing and its date text through a Rig, which supplies the folder,
 * the screen, the clock and the record of raised errors. The listing tests fill the folder with
 * empty files and list one drive and extension, then read cells and cursor back. A successful
 * listing leaves the cursor at column 1 of the next free row; one without a match raises error 53
 * with the caller's location.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/rig.hpp"

namespace vitrine {
namespace {

using testing::Rig;

void makeFiles(Rig& rig, const std::vector<std::string>& names) {
  for (const auto& name : names) rig.folder.write(name, "");
}

TEST(FileListing, NoMatchIsError53AndPrintsNothing) {
  Rig rig;
  makeFiles(rig, {"A:COINS.INF", "A:COINS.KEY", "B:STAMPS.DAT"});
  rig.con.setCursor(4, 1);
  // A holds only other extensions and the DAT file is on B, so drive and extension must both
  // match.
  rig.con.listFiles('A', "DAT", 1990);
  ASSERT_EQ(rig.errors.raised.size(), 1u);
  EXPECT_EQ(rig.errors.raised[0], std::make_pair(53, 1990));
  EXPECT_EQ(rig.row(4), "");
  EXPECT_EQ(rig.screen().row(), 4);
  EXPECT_EQ(rig.screen().column(), 1);
}

TEST(FileListing, DriveNeverUsedIsError53) {
  Rig rig;
  rig.con.listFiles('C', "DAT", 1991);
  ASSERT_EQ(rig.errors.raised.size(), 1u);
  EXPECT_EQ(rig.errors.raised[0].first, 53);
}

TEST(FileListing, OneNameIsPaddedToTwelveAndEndsTheLine) {
  Rig rig;
  rig.errors.throwOnRaise = true;
  makeFiles(rig, {"A:COINS.DAT", "A:COINS.INF"});
  rig.con.setCursor(4, 1);
  rig.con.listFiles('A', "DAT", 1990);
  // COINS padded to eight plus ".DAT" makes twelve cells; the thirteenth is the gap.
  EXPECT_EQ(rig.cells(4, 1, 13), "COINS   .DAT ");
  EXPECT_EQ(rig.row(5), "");
  EXPECT_EQ(rig.screen().row(), 5);
  EXPECT_EQ(rig.screen().column(), 1);
}

TEST(FileListing, SixNamesToARowInFixedColumns) {
  Rig rig;
  rig.errors.throwOnRaise = true;
  makeFiles(rig, {"A:A1.DAT", "A:B22.DAT", "A:C333.DAT", "A:D4444.DAT", "A:E55555.DAT", "A:F666666.DAT",
                  "A:G7777777.DAT", "A:OTHER.INF"});
  rig.con.setCursor(4, 1);
  rig.con.listFiles('A', "DAT", 1990);
  // Fields start 13 columns apart, so the sixth covers columns 66 to 77 and a seventh cannot fit
  // in 80.
  EXPECT_EQ(rig.row(4), "A1      .DAT B22     .DAT C333    .DAT D4444   .DAT E55555  .DAT F666666 .DAT");
  EXPECT_EQ(rig.row(5), "G7777777.DAT");
  EXPECT_EQ(rig.row(6), "");
  EXPECT_EQ(rig.screen().row(), 6);
  EXPECT_EQ(rig.screen().column(), 1);
}

TEST(FileListing, SixNamesEndAtColumn1WithoutAnEmptyRow) {
  Rig rig;
  rig.errors.throwOnRaise = true;
  makeFiles(rig, {"A:N1.DAT", "A:N2.DAT", "A:N3.DAT", "A:N4.DAT", "A:N5.DAT", "A:N6.DAT"});
  rig.con.setCursor(4, 1);
  rig.con.listFiles('A', "DAT", 1990);
  EXPECT_EQ(rig.cells(4, 66, 77), "N6      .DAT");
  // A full row is ended once, so the cursor is on row 5, not 6.
  EXPECT_EQ(rig.screen().row(), 5);
  EXPECT_EQ(rig.screen().column(), 1);
}

TEST(DateText, MonthDayYearWithLeadingZeros) {
  struct Case {
    Date date;
    const char* text;
  };
  for (const auto& c : {Case{{1987, 7, 4}, "07-04-1987"}, Case{{2024, 12, 31}, "12-31-2024"},
                        Case{{2001, 1, 9}, "01-09-2001"}}) {
    Rig rig;
    rig.clock.date = c.date;
    EXPECT_EQ(rig.con.dateText(), c.text);
  }
}

}  // namespace
}  // namespace vitrine
