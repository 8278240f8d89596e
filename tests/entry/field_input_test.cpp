#include <gtest/gtest.h>

#include <string>

#include "entry/entry.hpp"
#include "support/rig.hpp"

namespace vitrine {
namespace {

using namespace std::string_literals;
using testing::Rig;

constexpr int Row = 10;
constexpr int Column = 37;

struct FieldCase {
  const char* what;
  std::string keys;  // one byte per key
  int width;
  std::string result;
  std::string shown;  // the field's cells and the one after it
  int cursorColumn;
};

class ReadFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ReadFieldTest, ReturnsTextAndLeavesRow) {
  const FieldCase& c = GetParam();
  Rig rig;
  rig.errors.throwOnRaise = true;
  rig.terminal.type(c.keys);

  EXPECT_EQ(readField(rig.program, Row, Column, c.width), c.result);

  EXPECT_EQ(rig.cells(Row, Column, Column + c.width), c.shown);
  EXPECT_EQ(rig.screen().row(), Row);
  EXPECT_EQ(rig.screen().column(), c.cursorColumn);
  EXPECT_TRUE(rig.screen().cursorVisible());
  EXPECT_TRUE(rig.terminal.exhausted());
  // The field's keys share the single-key prompts' variable; Enter was the last.
  EXPECT_EQ(rig.program.menuKey, "\r");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ReadFieldTest,
    ::testing::Values(FieldCase{"small_q_is_the_quit_answer", "q\r", 8, "Q", "Q+++++++ ", 38},
                      FieldCase{"capital_q", "Q\r", 8, "Q", "Q+++++++ ", 38},
                      FieldCase{"enter_first_gives_empty_text", "\r", 8, "", "++++++++ ", 37},
                      FieldCase{"ninth_key_refused", "ABCDEFGHI\r", 8, "ABCDEFGH", "ABCDEFGH ", 45},
                      FieldCase{"full_field_still_erases", "ABCDEFGHIJ\bZ\r", 8, "ABCDEFGZ", "ABCDEFGZ ", 45},
                      FieldCase{"backspace_erases_last", "AB\bC\r", 8, "AC", "AC++++++ ", 39},
                      FieldCase{"backspace_to_empty_and_beyond", "AB\b\b\bX\r", 8, "X", "X+++++++ ", 38},
                      FieldCase{"del_restarts_field",
                                "ABC\x7f"
                                "D\r",
                                8, "D", "D+++++++ ", 38},
                      FieldCase{"code_0_tab_escape_refused",
                                "\0\t\x1b"
                                "A\r"s,
                                8, "A", "A+++++++ ", 38},
                      FieldCase{"grave_accent_kept", "`\r", 8, "`", "`+++++++ ", 38},
                      FieldCase{"pc_letter_shown_as_its_capital", "\x81\r", 8, "\x9a", "\u00dc+++++++ ", 38},
                      FieldCase{"code_255_refused",
                                "\xff"
                                "B\r",
                                8, "B", "B+++++++ ", 38},
                      FieldCase{"width_counts_pc_letters", "\x82\x82\x82\x82\x82\x82\x82\x82\x82\r", 8,
                                std::string(8, '\x90'), "\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9 ",
                                45},
                      FieldCase{"braces_fold_to_brackets", "{|}~\r", 8, "[\\]^", "[\\]^++++ ", 41},
                      FieldCase{"blanks_kept_anywhere", "  a b\r", 8, "  A B", "  A B+++ ", 42},
                      FieldCase{"width_one", "xy\r", 1, "X", "X ", 38}),
    [](const ::testing::TestParamInfo<FieldCase>& c) { return std::string(c.param.what); });

// What a field stores for each kind of typed character (one PC code per key).
struct StoredCase {
  const char* what;
  std::string typed;
  std::string stored;
};

class TypedCharacterTest : public ::testing::TestWithParam<StoredCase> {};

TEST_P(TypedCharacterTest, FieldStoresTheFoldedBytes) {
  Rig rig;
  rig.errors.throwOnRaise = true;
  rig.terminal.type(GetParam().typed + "\r");
  EXPECT_EQ(readField(rig.program, Row, Column, 30), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, TypedCharacterTest,
    ::testing::Values(
        StoredCase{"ascii_small_letters_become_capitals", "abz AZ 09`@_", "ABZ AZ 09`@_"},
        StoredCase{"braces_bar_tilde_fold_to_brackets", "{|}~", "[\\]^"},
        // ç ü é ä å æ ö ñ become Ç Ü É Ä Å Æ Ö Ñ
        StoredCase{"pc_letters_with_capitals", "\x87\x81\x82\x84\x86\x91\x94\xa4",
                   "\x80\x9a\x90\x8e\x8f\x92\x99\xa5"},
        StoredCase{"pc_capitals_kept", "\x80\x9a\x90\x8e\x8f\x92\x99\xa5",
                   "\x80\x9a\x90\x8e\x8f\x92\x99\xa5"},
        // â à ê ë ï á í ó ú ÿ ß
        StoredCase{"letters_without_capitals_kept", "\x83\x85\x88\x89\x8b\xa0\xa1\xa2\xa3\x98\xe1",
                   "\x83\x85\x88\x89\x8b\xa0\xa1\xa2\xa3\x98\xe1"},
        // ½ £ ¥ ° and frame and block glyphs, up to 254
        StoredCase{"signs_kept", "\xab\x9c\x9d\xf8\xc9\xcd\xdb\xfe", "\xab\x9c\x9d\xf8\xc9\xcd\xdb\xfe"},
        StoredCase{"muller_cafe_half", "M\x81ller Caf\x82 \xab", "M\x9aLLER CAF\x90 \xab"},
        StoredCase{"control_codes_and_255_refused",
                   "A\x01\x1a\x1b\xff"
                   "B",
                   "AB"}),
    [](const ::testing::TestParamInfo<StoredCase>& c) { return std::string(c.param.what); });

TEST(ReadField, MarksCoverOnlyTheFieldsRoom) {
  Rig rig;
  rig.program.con.printAt(Row, 30, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ"});
  rig.terminal.type("\r");
  EXPECT_EQ(readField(rig.program, Row, Column, 5), "");
  EXPECT_EQ(rig.cells(Row, 30, 45), "ABCDEFG+++++MNOP");
}

TEST(ReadField, BackspacePutsMarkBackAndCursorOnIt) {
  Rig rig;
  rig.terminal.type("ABC\b");
  EXPECT_THROW(readField(rig.program, Row, Column, 8), testing::ScriptExhausted);
  EXPECT_EQ(rig.cells(Row, Column, Column + 7), "AB++++++");
  EXPECT_EQ(rig.screen().column(), Column + 2);
  EXPECT_EQ(rig.program.menuKey, "\b");
}

}  // namespace
}  // namespace vitrine
