#include "console/screen.hpp"

#include <gtest/gtest.h>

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
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.rowBytes(25).substr(0, 6), "BOTTOM");
  EXPECT_EQ(s.scrollCount(), 2u);
}

TEST(Screen, ControlCodesAct) {
  Screen s;
  s.moveTo(2, 3);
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
  EXPECT_EQ(s.at(3, 1), ' ');
}

TEST(Screen, GlyphsShowAsUnicode) {
  Screen s;
  s.put(std::string{'\x04', '\xB0', '\xDB'});
  EXPECT_EQ(s.rowText(1).substr(0, 9), "\u2666\u2591\u2588");
}

}  // namespace
}  // namespace vitrine
