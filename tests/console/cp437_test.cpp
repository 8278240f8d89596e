#include "console/cp437.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vitrine {
namespace {

struct TextCase {
  const char* what;
  std::string utf8;
  std::string bytes;
  std::optional<char32_t> refused;
  bool notUtf8 = false;
};

class FoldFieldTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FoldFieldTextTest, FoldsAsTheFieldInputDoes) {
  const auto folded = foldFieldText(GetParam().utf8);
  EXPECT_EQ(folded.refused, GetParam().refused);
  EXPECT_EQ(folded.notUtf8, GetParam().notUtf8);
  EXPECT_EQ(folded.bytes, GetParam().bytes);
}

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
    const auto again = foldFieldText(cp437Utf8(*kept));
    EXPECT_FALSE(again.refused) << code;
    EXPECT_EQ(again.bytes, std::string(1, static_cast<char>(*kept))) << code;
  }
}

}  // namespace
}  // namespace vitrine
