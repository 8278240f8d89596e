// The one UTF-8 reader and the one quoting of input: one table of byte sequences and
// what they read as.
#include "console/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vitrine {
namespace {

// The length is expected for broken sequences as well, where the character is empty: it tells how
// many bytes belong to the broken piece.
struct DecodeCase {
  const char* what;
  std::string bytes;
  std::optional<char32_t> character;
  std::size_t length;
};

class DecodeUtf8 : public ::testing::TestWithParam<DecodeCase> {};

// A broken sequence covers its lead byte and the continuation bytes that follow: E2 82 before an A
// has length 2 and leaves the A to be read next.
TEST_P(DecodeUtf8, ReadsOneCharacterOrNone) {
  // No case expects 0, so a reader that leaves the length unset fails.
  std::size_t length = 0;
  EXPECT_EQ(decodeUtf8At(GetParam().bytes, 0, length), GetParam().character);
  EXPECT_EQ(length, GetParam().length);
}

// Overlong forms fit the bit pattern but are refused: C1 8D would unpack to 4D, the letter M,
// which has a one-byte form. The literal before the "A" is split because a hex escape would take
// the A as another digit.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DecodeUtf8,
    ::testing::Values(DecodeCase{"ascii", "A", U'A', 1}, DecodeCase{"two_bytes", "\u00e9x", U'\u00e9', 2},
                      DecodeCase{"three_bytes", "\u2302", U'\u2302', 3},
                      DecodeCase{"four_bytes", "\U0001F600", U'\U0001F600', 4},
                      DecodeCase{"overlong_two", "\xC1\x8D", std::nullopt, 2},
                      DecodeCase{"overlong_nul", "\xC0\x80", std::nullopt, 2},
                      DecodeCase{"overlong_three", "\xE0\x81\x8D", std::nullopt, 3},
                      DecodeCase{"overlong_four", "\xF0\x80\x81\x8D", std::nullopt, 4},
                      DecodeCase{"surrogate", "\xED\xB0\x80", std::nullopt, 3},
                      DecodeCase{"beyond_unicode", "\xF4\x90\x80\x80", std::nullopt, 4},
                      DecodeCase{"cut_short_at_end", "\xE2\x82", std::nullopt, 2},
                      DecodeCase{"cut_short_before_a_letter", "\xE2\x82"
                                                              "A",
                                 std::nullopt, 2},
                      DecodeCase{"lone_continuation", "\x80", std::nullopt, 1},
                      DecodeCase{"no_lead_byte", "\xFF", std::nullopt, 1}),
    [](const ::testing::TestParamInfo<DecodeCase>& c) { return std::string(c.param.what); });

// Only the first broken sequence is named, although FF follows. The position counts bytes from 0,
// so "ab" puts it at 2.
TEST(Text, NotUtf8NamesTheFirstBrokenBytes) {
  EXPECT_EQ(notUtf8("ok \xC1\x8D and \xFF"), "holds bytes that are not UTF-8 (\\xc1\\x8d)");
  EXPECT_EQ(firstNonUtf8("caf\u00e9"), std::nullopt);
  EXPECT_EQ(firstNonUtf8("ab\xE2\x82"), 2u);
}

// C2 9B is valid UTF-8 but a control character, so it is escaped byte by byte. The cut counts
// characters, not bytes: 39 letters and two accented ones make 41, and the last gives way to the
// dots.
TEST(Text, QuotedInputEscapesControlsAndCutsAtFortyCharacters) {
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"plain", "\"plain\""},
      {"\x1b[31mred", "\"\\x1b[31mred\""},
      {"tab\there\r\n", "\"tab\\x09here\\x0d\\x0a\""},
      {"c1 \xC2\x9B", "\"c1 \\xc2\\x9b\""},
      {"broken \xC1\x8D", "\"broken \\xc1\\x8d\""},
      {"\u00e9t\u00e9", "\"\u00e9t\u00e9\""},
      {std::string(40, 'x'), "\"" + std::string(40, 'x') + "\""},
      {std::string(41, 'x'), "\"" + std::string(40, 'x') + "...\""},
      {std::string(39, 'x') + "\u00e9\u00e9", "\"" + std::string(39, 'x') + "\u00e9...\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quotedInput(c.text), c.quoted) << c.text;
  // A path is escaped the same way but never cut.
  const std::string path = "/home/" + std::string(60, 'p') + "/\x1b";
  EXPECT_EQ(quotedPath(path), "\"/home/" + std::string(60, 'p') + "/\\x1b\"");
}

// The eight characters take eleven bytes, two for the accented capital and three for the last
// sign. Lowering leaves the accented capital as it is.
TEST(Text, CountsCharactersAndLowersAsciiCapitalsOnly) {
  EXPECT_EQ(characterCount(""), 0u);
  EXPECT_EQ(characterCount("M\u00dcNZEN \u2302"), 8u);
  EXPECT_EQ(characterCount("\xC1\x8D"), 1u);  // a broken sequence is one
  EXPECT_EQ(lowerCase("CSV \u00c9Z"), "csv \u00c9z");
}

}  // namespace
}  // namespace vitrine
