/*
 * Checks how endProgram leaves the screen and the files. The closing picture is gone by the time
 * the call returns, so the test copies the screen from the fake clock's pause hook and compares it
 * afterwards.
 */
#include <gtest/gtest.h>

#include "app/shell.hpp"
#include "shell_fixture.hpp"

namespace vitrine::testing {
namespace {

std::vector<std::string> expectedClosingScreen() {
  const std::string diamond = "♦";
  const std::string block = "█";
  std::vector<std::string> rows(Screen::Rows);
  for (int r = 1; r <= 23; ++r) rows[r - 1] = glyphs(79, diamond);
  const std::string left = glyphs(19, diamond);
  const std::string right = glyphs(20, diamond);
  const std::string edge = left + glyphs(40, block) + right;
  const std::string side = left + block + std::string(38, ' ') + block + right;
  rows[9] = edge;
  for (int r = 11; r <= 15; ++r) rows[r - 1] = side;
  // The inside of the box is 38 wide: 11 blanks, 15 letters and blanks of greeting, 12 blanks.
  // With both side blocks that makes 40, and 19 + 40 + 20 diamonds and box fill the 79 columns.
  rows[12] = left + block + std::string(11, ' ') + "HAVE A NICE DAY" + std::string(12, ' ') + block + right;
  rows[15] = edge;
  return rows;
}

TEST(ClosingScreen, DiamondsBehindTheBoxAndTheGreetingDuringThePauseThenBlank) {
  Rig rig;
  rig.con.printAt(25, 1, {"left over", stay});
  std::vector<std::string> duringPause;
  rig.clock.onPause = [&] { duringPause = screenRows(rig); };

  endProgram(rig.program);

  EXPECT_EQ(duringPause, expectedClosingScreen());
  EXPECT_EQ(rig.clock.pauses, std::vector<int>{1500});
  EXPECT_EQ(screenRows(rig), blankScreen());
}

TEST(ClosingScreen, ClosesTheFilesLeftOpen) {
  Rig rig;
  int closes = 0;
  // The counter lives outside the file object, so it can still be read after endProgram has let go
  // of the file.
  rig.program.db.files.piece = std::make_unique<FakeRecordFile>(closes);
  endProgram(rig.program);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(rig.program.db.files.piece, nullptr);
}

}  // namespace
}  // namespace vitrine::testing
