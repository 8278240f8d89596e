/*
 * Runs single curses events, either a character or a function-key code, through decodeKey and
 * compares the resulting code and scan values with a table, where some events must give no key.
 * The codes of the Ctrl-arrow keys come in as a separate argument because they are not curses
 * constants. Two further tests cover a default set of those codes and the round trip between the
 * upper 128 character codes and their glyphs.
 */
#include "host/key_decoder.hpp"

#include <cctype>

#include "console/cp437.hpp"

// Has to come before curses.h, which reads it while being included to decide whether the
// wide-character functions are declared.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <gtest/gtest.h>

#include <string>

namespace vitrine {
namespace {

// Codes that the terminal description gives the Ctrl-arrow keys; made up, as they are
// at run time.
constexpr ExtendedKeys Extended{.ctrlEnd = 530, .ctrlHome = 535, .ctrlLeft = 545, .ctrlRight = 560};

// The text in what serves as both the failure message and the test name, so two rows must still
// differ once their punctuation has become underscores. An empty expected means that the input
// must give no key.
struct KeyCase {
  const char* what;
  TerminalInput input;
  std::optional<Key> expected;
};

TerminalInput ch(std::uint32_t c) { return TerminalInput::character(c); }
TerminalInput fk(int k) { return TerminalInput::keyCode(static_cast<std::uint32_t>(k)); }

class KeyDecoding : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoding, GivesTheProgramsKey) {
  const KeyCase& c = GetParam();
  const auto got = decodeKey(c.input, Extended);
  // An ASSERT, because the lines below dereference expected, which is only allowed once both sides
  // are known to hold a key.
  ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
  if (got) {
    EXPECT_EQ(got->code, c.expected->code) << c.what;
    EXPECT_EQ(got->scan, c.expected->scan) << c.what;
  }
}

// The value 127 has two roles here: as an input byte it is Backspace and gives 8, while as a
// result it is the start-over code that Ctrl-U (21) gives. Function keys follow 58 + n, so F1 is
// 59 and F10 is 68.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyDecoding,
    ::testing::Values(
        KeyCase{"letter", ch('a'), charKey('a')}, KeyCase{"capital", ch('Q'), charKey('Q')},
        KeyCase{"blank", ch(' '), charKey(' ')}, KeyCase{"tilde", ch('~'), charKey('~')},
        KeyCase{"Enter in raw mode", ch('\r'), charKey(13)},
        KeyCase{"keypad Enter", fk(KEY_ENTER), charKey(13)},
        KeyCase{"Ctrl-J stays a line feed", ch('\n'), charKey(10)}, KeyCase{"Tab", ch('\t'), charKey(9)},
        KeyCase{"Esc", ch(27), charKey(27)}, KeyCase{"Ctrl-C", ch(3), charKey(3)},
        KeyCase{"Ctrl-A", ch(1), charKey(1)}, KeyCase{"Ctrl-E", ch(5), charKey(5)},
        KeyCase{"Ctrl-R", ch(18), charKey(18)},
        KeyCase{"Ctrl-U is the start-over code", ch(21), charKey(127)},
        KeyCase{"Backspace from terminfo", fk(KEY_BACKSPACE), charKey(8)},
        KeyCase{"Backspace as DEL byte", ch(127), charKey(8)},
        KeyCase{"Backspace as Ctrl-H", ch(8), charKey(8)}, KeyCase{"Ins", fk(KEY_IC), specialKey(scan::Ins)},
        KeyCase{"Del", fk(KEY_DC), specialKey(scan::Del)},
        KeyCase{"Home", fk(KEY_HOME), specialKey(scan::Home)},
        KeyCase{"End", fk(KEY_END), specialKey(scan::End)},
        KeyCase{"keypad End", fk(KEY_C1), specialKey(scan::End)},
        KeyCase{"Page Up", fk(KEY_PPAGE), specialKey(scan::PageUp)},
        KeyCase{"Page Down", fk(KEY_NPAGE), specialKey(scan::PageDown)},
        KeyCase{"Up", fk(KEY_UP), specialKey(scan::Up)},
        KeyCase{"Down", fk(KEY_DOWN), specialKey(scan::Down)},
        KeyCase{"Left", fk(KEY_LEFT), specialKey(scan::Left)},
        KeyCase{"Right", fk(KEY_RIGHT), specialKey(scan::Right)},
        KeyCase{"Ctrl-End", fk(530), specialKey(scan::CtrlEnd)},
        KeyCase{"Ctrl-Home", fk(535), specialKey(scan::CtrlHome)},
        KeyCase{"Ctrl-Left", fk(545), specialKey(scan::CtrlLeft)},
        KeyCase{"Ctrl-Right", fk(560), specialKey(scan::CtrlRight)},
        KeyCase{"F1", fk(KEY_F(1)), specialKey(59)}, KeyCase{"F5", fk(KEY_F(5)), specialKey(63)},
        KeyCase{"F10", fk(KEY_F(10)), specialKey(68)}, KeyCase{"e acute", ch(0xE9), charKey(130)},
        KeyCase{"pound sign", ch(0xA3), charKey(156)}, KeyCase{"light shade", ch(0x2591), charKey(176)},
        KeyCase{"full block", ch(0x2588), charKey(219)}, KeyCase{"no-break space", ch(0xA0), charKey(255)},
        // A glyph that stands for a control code must not act as an editing key.
        KeyCase{"house glyph is not Ctrl-Backspace", ch(0x2302), std::nullopt},
        KeyCase{"smiley glyph is not Ctrl-A", ch(0x263A), std::nullopt},
        KeyCase{"euro sign is not in the set", ch(0x20AC), std::nullopt},
        KeyCase{"CJK character", ch(0x4E2D), std::nullopt},
        KeyCase{"mouse event", fk(KEY_MOUSE), std::nullopt},
        KeyCase{"resize is no key", fk(KEY_RESIZE), std::nullopt}),
    [](const ::testing::TestParamInfo<KeyCase>& row) {
      std::string name;
      for (const char* p = row.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(KeyDecoding, UndefinedExtendedKeysMatchNothing) {
  const ExtendedKeys none;
  // 530 is Ctrl-End in Extended, so the refusal here comes from the default set alone.
  EXPECT_FALSE(decodeKey(fk(530), none).has_value());
  EXPECT_EQ(decodeKey(fk(KEY_END), none), specialKey(scan::End));
}

TEST(PcCharacterSet, EveryUpperCodeRoundTripsThroughItsGlyph) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int code = 128; code < 256; ++code) {
    const auto glyph = cp437Glyph(static_cast<std::uint8_t>(code));
    EXPECT_EQ(pcCodeOf(glyph), static_cast<std::uint8_t>(code)) << code;
  }
}

}  // namespace
}  // namespace vitrine
