#include "console/screen.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vitrine {
namespace {

TEST(Screen, WritingColumn80MovesToNextRow) {
  Screen s;
  s.moveTo(3, 80);
  s.put('X');
  EXPECT_EQ(s.at(3, 80), 'X');
  EXPECT_EQ(s.row(), 4);
  EXPECT_EQ(s.column(), 1);
}

TEST(Screen, LineEndOnRow24And25ScrollsTextAreaOnly) {
  Screen s;
  s.moveTo(1, 1);
  s.put("TOP");
  s.moveTo(25, 1);
  s.put("BOTTOM");
  s.moveTo(24, 5);
  s.lineEnd();
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.rowBytes(1).substr(0, 3), "   ");
  EXPECT_EQ(s.rowBytes(25).substr(0, 6), "BOTTOM");
  s.moveTo(25, 10);
  s.lineEnd();
  // A line end on row 25 returns to row 24 and scrolls as well, hence two scrolls in total.
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.rowBytes(25).substr(0, 6), "BOTTOM");
  EXPECT_EQ(s.scrollCount(), 2u);
}

TEST(Screen, ManyScrollsKeepTheRowsInOrder) {
  // More scrolls than rows: each row holds the line written that many lines ago.
  for (const int lines : {23, 24, 25, 47, 48, 61}) {
    Screen s;
    s.moveTo(25, 1);
    s.put("STATUS");
    s.moveTo(1, 1);
    for (int n = 1; n <= lines; ++n) {
      s.put("L" + std::to_string(n));
      s.lineEnd();
    }
    for (int row = 1; row <= 24; ++row) {
      const int written = lines - 23 + row;  // the line shown on this row, or none yet
      const std::string expected = written >= 1 && written <= lines ? "L" + std::to_string(written) : "";
      // The extra blank keeps L1 from matching L10.
      EXPECT_EQ(s.rowBytes(row).substr(0, expected.size() + 1), expected + " ")
          << lines << " lines, row " << row;
    }
    EXPECT_EQ(s.rowBytes(25).substr(0, 6), "STATUS");
    // Writing after the scrolls checks that single cells and whole rows still agree on which row
    // is which.
    s.set(1, 1, 'A');
    s.set(24, 80, 'Z');
    EXPECT_EQ(s.at(1, 1), 'A');
    EXPECT_EQ(s.rowBytes(24).back(), 'Z');
    s.clear();
    s.put("NEW");
    EXPECT_EQ(s.rowBytes(1).substr(0, 4), "NEW ");
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(s.rowBytes(row), std::string(80, ' ')) << row;
  }
}

TEST(Screen, ControlCodesAct) {
  Screen s;
  s.moveTo(2, 3);
  // Tab stops are eight columns apart, so column 3 goes to 9.
  s.put(9);
  EXPECT_EQ(s.column(), 9);
  s.put(29);
  EXPECT_EQ(s.column(), 8);
  s.put(28);
  EXPECT_EQ(s.column(), 9);
  s.put(13);
  EXPECT_EQ(s.row(), 3);
  EXPECT_EQ(s.column(), 1);
  s.put(7);
  EXPECT_EQ(s.takeBeeps(), 1);
  s.put("AB");
  s.put(12);
  EXPECT_EQ(s.row(), 1);
  // Code 12 must have erased the A written here.
  EXPECT_EQ(s.at(3, 1), ' ');
}

TEST(Screen, ATextRunsOnAcrossRowsAndScrollsWithItsControlCodesInPlace) {
  // From row 23, column 71: 10 glyphs fill row 23, a bell, 85 more fill row 24 and
  // scroll, the rest and a tab land on the new row 24.
  Screen s;
  s.moveTo(23, 71);
  s.put(std::string(10, 'A') + '\a' + std::string(85, 'B') + "CD\tE");
  EXPECT_EQ(s.takeBeeps(), 1);
  EXPECT_EQ(s.scrollCount(), 1u);
  EXPECT_EQ(s.rowBytes(22).substr(70), std::string(10, 'A'));
  EXPECT_EQ(s.rowBytes(23), std::string(80, 'B'));
  EXPECT_EQ(s.rowBytes(24).substr(0, 10), "BBBBBCD E ");
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.column(), 10);
}

TEST(LeadingGlyphs, StopsAtTheFirstControlCodeWhereverItStands) {
  // Glyphs of every kind (blanks, letters, PC letters from 128 up, 255) around a
  // control code at each place of a 20-byte text, and the limit.
  const std::string glyphs = "A \x80z\xff~ \x9a!Az\xe0\x7f 0\xb3yA\x81 ";
  ASSERT_EQ(glyphs.size(), 20u);
  EXPECT_EQ(leadingGlyphs(glyphs, 100), 20u);
  EXPECT_EQ(leadingGlyphs(glyphs, 13), 13u);
  for (std::size_t at = 0; at < glyphs.size(); ++at)
    for (const char control : {'\0', '\a', '\r', '\x1f'}) {
      std::string text = glyphs;
      text[at] = control;
      EXPECT_EQ(leadingGlyphs(text, 100), at) << "code " << int(control) << " at " << at;
    }
}

TEST(Screen, GlyphsShowAsUnicode) {
  Screen s;
  s.put(std::string{'\x04', '\xB0', '\xDB'});
  // Each glyph takes three bytes in UTF-8, so nine bytes hold all three.
  EXPECT_EQ(s.rowText(1).substr(0, 9), "\u2666\u2591\u2588");
}

}  // namespace
}  // namespace vitrine
