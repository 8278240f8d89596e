/*
 * Checks how text becomes the code page 437 bytes a field stores. A table drives foldFieldText
 * through accepted, refused and malformed texts, and a loop sends each code that
 * foldFieldCharacter keeps through cp437Utf8 and back. The remaining tests cover withPlainForms,
 * whose result can then be folded, and the list of refused characters.
 */
#include "console/cp437.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vitrine {
namespace {

struct TextCase {
  const char* what;
  std::string utf8;
  // Only what precedes the first refused or malformed character: "A\tB" gives "A", without the B.
  std::string bytes;
  std::optional<char32_t> refused;
  // Malformed input is reported here and leaves refused empty, as there is no character to name.
  // The bytes C1 81 are an overlong form of "A" and count as malformed.
  bool notUtf8 = false;
};

class FoldFieldTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FoldFieldTextTest, FoldsAsTheFieldInputDoes) {
  const auto folded = foldFieldText(GetParam().utf8);
  EXPECT_EQ(folded.refused, GetParam().refused);
  EXPECT_EQ(folded.notUtf8, GetParam().notUtf8);
  EXPECT_EQ(folded.bytes, GetParam().bytes);
}

// The what text becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, FoldFieldTextTest,
    ::testing::Values(TextCase{"plain_ascii", "Gold coin {1}", "GOLD COIN [1]", std::nullopt},
                      TextCase{"pc_letters", "Müller Café ½ £ âñ", "M\x9aLLER CAF\x90 \xab \x9c \x83\xa5",
                               std::nullopt},
                      TextCase{"empty", "", "", std::nullopt}, TextCase{"euro_refused", "10 €", "10 ", U'€'},
                      TextCase{"oe_ligature_refused", "œuvre", "", U'œ'},
                      TextCase{"no_break_space_refused", "A\u00a0B", "A", U'\u00a0'},
                      TextCase{"control_code_refused", "A\tB", "A", U'\t'},
                      TextCase{"house_glyph_refused", "\u2302", "", U'\u2302'},
                      TextCase{"latin1_byte_is_not_utf8", "Caf\xe9", "CAF", std::nullopt, true},
                      TextCase{"overlong_form_is_not_utf8", "\xc1\x81", "", std::nullopt, true},
                      TextCase{"cut_sequence_is_not_utf8", "A\xc3", "A", std::nullopt, true}),
    [](const ::testing::TestParamInfo<TextCase>& c) { return std::string(c.param.what); });

TEST(Cp437, EveryStoredByteGoesBackToTheTextItCameFrom) {
  for (int code = 32; code < 255; ++code) {
    const auto kept = foldFieldCharacter(static_cast<std::uint8_t>(code));
    if (!kept) continue;
    // A kept byte must fold to itself, so the comparison is with *kept and not with code, which
    // folding may change.
    const auto again = foldFieldText(cp437Utf8(*kept));
    EXPECT_FALSE(again.refused) << code;
    EXPECT_EQ(again.bytes, std::string(1, static_cast<char>(*kept))) << code;
  }
}

// The count is of characters replaced, not of bytes written: the ellipsis becomes three points but
// adds one.
TEST(Cp437, TypographicCharactersAndLoneCapitalsAreWrittenInTheirPlainForms) {
  const struct {
    const char* utf8;
    const char* plain;
    int count;
    const char* stored;  // as a field keeps it
  } cases[] = {
      {"\u201cQUEEN\u201d", "\"QUEEN\"", 2, "\"QUEEN\""},
      {"\u2018TIS \u2019", "'TIS '", 2, "'TIS '"},
      {"1930\u20131939 \u2014 NEW\u2026", "1930-1939 - NEW...", 3, "1930-1939 - NEW..."},
      {"A\u00a0B\u202fC", "A B C", 2, "A B C"},
      {"NO\u00cbL \u0178 \u00c2\u00ca\u00ce\u00d4\u00db", "NO\u00ebL \u00ff \u00e2\u00ea\u00ee\u00f4\u00fb",
       7, "NO\x89L \x98 \x83\x88\x8c\x93\x96"},
      {"\u00c0\u00c8\u00cc\u00d2\u00d9\u00c1\u00cd\u00d3\u00da\u00cf",
       "\u00e0\u00e8\u00ec\u00f2\u00f9\u00e1\u00ed\u00f3\u00fa\u00ef", 10,
       "\x85\x8a\x8d\x95\x97\xa0\xa1\xa2\xa3\x8b"},
      // Capitals the set has, and characters without a plain form, stay.
      {"\u00c9\u00c4 10 \u20ac", "\u00c9\u00c4 10 \u20ac", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    const PlainForms plain = withPlainForms(c.utf8);
    EXPECT_EQ(plain.utf8, c.plain);
    EXPECT_EQ(plain.count, c.count);
    // The last row still holds a euro sign, which folding refuses, so its empty stored text skips
    // this check.
    if (*c.stored) {
      EXPECT_EQ(foldFieldText(plain.utf8).bytes, c.stored);
    }
  }
}

TEST(Cp437, EveryRefusedCharacterIsNamedOnce) {
  // The euro sign occurs twice but is listed once, and the later characters show that refusals are
  // collected past the first one.
  const PcText folded = foldFieldText("\u20ac1 \u2122 \u20ac \u2713");
  EXPECT_EQ(folded.refused, U'\u20ac');
  EXPECT_EQ(folded.refusals, (std::vector<char32_t>{U'\u20ac', U'\u2122', U'\u2713'}));
}

}  // namespace
}  // namespace vitrine
