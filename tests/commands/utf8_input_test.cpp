// One table of UTF-8 inputs through every command path that reads text: the database
// name, find's text, report's --search and an imported CSV file. Each path takes the
// same texts, and refuses an overlong form, a surrogate or a cut-short sequence with
// the same sentence, never reading it as another letter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_run.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

using testing::Outcome;
using testing::programDatabase;
using testing::runCommand;
using testing::TempDataFolder;
using testing::writeDatabase;

// One row of the table below. Each test branches on whether stored is empty: an empty one means
// the input must be refused, any other means it must be accepted under those PC bytes.
struct TextCase {
  const char* what;
  std::string text;   // the letters given, after "M" (they end the text)
  std::string stored; // the PC bytes they name; empty when they are not UTF-8
  std::string shown;  // the broken bytes as the sentence shows them
};

// The first eight rows are refused, the last three accepted. C1 8D carries the bits of 4D, the
// letter M, and E0 80 AF those of 2F, the slash; both are longer than UTF-8 allows. ED A0 80 would
// be U+D800, a surrogate, and F4 90 80 80 would be U+110000, one past the last code point. C3 and
// E2 82 each lack their final byte.
const TextCase Texts[] = {
    {"overlong_M", "\xC1\x8D", "", "\\xc1\\x8d"},  // "M" written in two bytes
    {"overlong_slash", "\xE0\x80\xAF", "", "\\xe0\\x80\\xaf"},
    {"surrogate", "\xED\xA0\x80", "", "\\xed\\xa0\\x80"},
    {"beyond_unicode", "\xF4\x90\x80\x80", "", "\\xf4\\x90\\x80\\x80"},
    {"cut_short_two", "\xC3", "", "\\xc3"},
    {"cut_short_three", "\xE2\x82", "", "\\xe2\\x82"},
    {"lone_continuation", "\x80", "", "\\x80"},
    {"latin1_byte", "\xE9", "", "\\xe9"},
    {"pc_letter_e_acute", "\u00c9", "\x90", ""},
    {"pc_letter_u_umlaut", "\u00dc", "\x9a", ""},
    {"pc_sign_pound", "\u00a3", "\x9c", ""},
};

// Holds no subject, because each path names its own before it: the database name, the text, the
// search text or the line of the file. It makes sense only for refused rows, since shown is empty
// in the others.
std::string notUtf8Sentence(const TextCase& c) { return "holds bytes that are not UTF-8 (" + c.shown + ")"; }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Carries no state; it only ties the four tests below to the rows, so that each row runs through
// each of them with a folder of its own.
class Utf8Input : public ::testing::TestWithParam<TextCase> {};

TEST_P(Utf8Input, NamesADatabaseOrIsRefused) {
  const TextCase& c = GetParam();
  TempDataFolder folder;
  // For a refused row stored is empty, so this writes database M. A reader that merely dropped the
  // broken bytes would open it and find BOAT, which the checks for status 2 and empty output would
  // catch.
  writeDatabase(folder, "A:M" + c.stored, programDatabase({{"BOAT"}}));
  // An overlong "M" must not open database M.
  writeDatabase(folder, "A:MM", programDatabase({{"BOAT"}}));
  const Outcome found = runCommand(folder, {"find", "A:M" + c.text, "BOAT"});
  if (c.stored.empty()) {
    EXPECT_EQ(found.status, 2);
    EXPECT_EQ(found.out, "");
    // The quoted name leaves out the drive letter and shows the broken bytes as escapes, never
    // raw.
    EXPECT_TRUE(contains(found.err, "the database name \"M" + c.shown + "\" " + notUtf8Sentence(c)))
        << found.err;
  } else {
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_TRUE(contains(found.out, "BOAT")) << found.out;
  }
}

TEST_P(Utf8Input, IsFoundOrRefusedByFind) {
  const TextCase& c = GetParam();
  TempDataFolder folder;
  // Piece 2 is the trap: an overlong M read as a letter would find MM. For an accepted row it also
  // shows that the second letter counts, since a search for M alone would list both pieces.
  writeDatabase(folder, "A:M", programDatabase({{"M" + c.stored}, {"MM"}}));
  const Outcome found = runCommand(folder, {"find", "A:M", "M" + c.text});
  if (c.stored.empty()) {
    EXPECT_EQ(found.status, 2);
    EXPECT_EQ(found.out, "");
    EXPECT_TRUE(contains(found.err, "the text \"M" + c.shown + "\" " + notUtf8Sentence(c))) << found.err;
  } else {
    EXPECT_EQ(found.status, 0) << found.err;
    // The piece is stored in PC bytes but must be printed in UTF-8, so the text given is expected
    // back, behind piece number 1.
    EXPECT_TRUE(contains(found.out, "    1  M" + c.text)) << found.out;
    EXPECT_FALSE(contains(found.out, "    2  ")) << found.out;
  }
}

TEST_P(Utf8Input, PicksTheReportsPiecesOrIsRefused) {
  const TextCase& c = GetParam();
  TempDataFolder folder;
  writeDatabase(folder, "A:M", programDatabase({{"BOAT"}, {"M" + c.stored}, {"MM"}}));
  // No -o is given, so the PDF goes to the output, where its first bytes can be checked. The
  // pieces inside it are not read; that the search picked something shows in the absence of the
  // message that it found none.
  const Outcome report =
      runCommand(folder, {"report", "--listing", "--search", "name=M" + c.text, "A:M"});
  if (c.stored.empty()) {
    EXPECT_EQ(report.status, 2);
    EXPECT_EQ(report.out, "");
    EXPECT_TRUE(contains(report.err, "the search text \"M" + c.shown + "\" " + notUtf8Sentence(c)))
        << report.err;
  } else {
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_TRUE(report.out.starts_with("%PDF-"));
    EXPECT_FALSE(contains(report.err, "finds no piece")) << report.err;
  }
}

TEST_P(Utf8Input, IsImportedOrKeepsTheFileOut) {
  const TextCase& c = GetParam();
  TempDataFolder folder;
  const Outcome imported = runCommand(folder, {"import", "A:NEW", "-"}, "Name\r\nBOAT\r\nM" + c.text + "\r\n");
  if (c.stored.empty()) {
    // Here the status is 1, not the 2 of the other paths, as the fault lies in the data and not in
    // the arguments.
    EXPECT_EQ(imported.status, 1);
    EXPECT_TRUE(contains(imported.err, "vitrine: line 3 " + notUtf8Sentence(c) + "; ")) << imported.err;
    EXPECT_FALSE(folder.exists("A:NEW.DAT"));
  } else {
    EXPECT_EQ(imported.status, 0) << imported.err;
    // A record takes 128 bytes and begins with the name, so offset 128 is the name of the second
    // piece. Two bytes are enough: M and the single PC byte of the accepted rows.
    EXPECT_EQ(folder.read("A:NEW.DAT").substr(128, 2), "M" + c.stored);
  }
}

// The label of a row becomes the end of the test's name, so labels must be unique and use only
// letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Texts, Utf8Input, ::testing::ValuesIn(Texts),
                         [](const ::testing::TestParamInfo<TextCase>& c) { return std::string(c.param.what); });

TEST(QuotedInput, MessagesEscapeControlCharactersAndCutALongText) {
  TempDataFolder folder;
  writeDatabase(folder, "A:M", programDatabase({{"BOAT"}}));
  // These are terminal commands, to clear the screen and set the window title; printed raw, they
  // would act on the user's terminal.
  const std::string escape = "\x1b[2J\x1b]0;title\x07";
  const Outcome refused = runCommand(folder, {"find", "A:M", escape + std::string(5000, 'x')});
  EXPECT_EQ(refused.status, 1);
  // The cut counts characters of the input, not of the escaped form: the sequence above has 14, so
  // 26 of the x's fill the limit of 40 before the dots.
  EXPECT_EQ(refused.err, "vitrine: \"\\x1b[2J\\x1b]0;title\\x07" + std::string(26, 'x') +
                             "...\" holds a character that no field can hold, so no piece holds it.\n");
  const Outcome long_ = runCommand(folder, {"find", "A:M", std::string(5000, 'y')});
  EXPECT_EQ(long_.status, 1);
  EXPECT_EQ(long_.err, "vitrine: no piece of A:M holds \"" + std::string(40, 'y') + "...\".\n");

  // Every message that repeats input quotes it the same way.
  const struct {
    std::vector<std::string> args;
    // Only the part of the message around the quoted input, as the rest differs from command to
    // command. The last case is U+009B, a control character that is valid UTF-8, so it must be
    // escaped for what it is and not for being malformed.
    std::string quoted;
  } cases[] = {
      {{"find", "A:M", "B\tC"}, "\"B\\x09C\" holds a character that no field can hold"},
      {{"find", "--field", "na\x1bme", "A:M", "X"}, "not \"na\\x1bme\"."},
      {{"remove", "A:M", "1\x1b"}, "\"1\\x1b\" is not a piece number"},
      {{"export", "--format", std::string(50, 'c'), "A:M"}, "not \"" + std::string(40, 'c') + "...\"."},
      {{"find", "A:M\x1b", "X"}, "\"\\x1b\" in \"M\\x1b\" is no character of a PC file name."},
      {{"report", "--listing", "--search", "name=\xc2\x9b", "A:M"}, "\"\\xc2\\x9b\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    const Outcome result = runCommand(folder, c.args);
    // The commands refuse with different statuses, so the test asks only for one that is not 0.
    EXPECT_NE(result.status, 0);
    EXPECT_TRUE(contains(result.err, c.quoted)) << result.err;
    EXPECT_FALSE(contains(result.err, "\x1b")) << result.err;
  }
}

}  // namespace
}  // namespace vitrine
