/*
 * Checks the search from both ends: how a menu choice and typed text become a request that a
 * stored piece does or doesn't match, and how the menu draws, reads keys and starts listings. The
 * matching tests call searchRequestFor and pieceMatches directly on a buffer with one field
 * filled. The menu tests queue keys and run searchPieces, which returns on Q; scripts without a Q
 * end in ScriptExhausted, and the test catches it to look at the screen as it stood.
 */
#include <gtest/gtest.h>

#include "support/case_names.hpp"

#include "reports/fixture.hpp"
#include "reports/reports.hpp"

namespace vitrine {
namespace {

using testing::Piece;
using testing::Rig;

// Builds a stored piece with one field filled to its width and zero bytes everywhere else, so a
// match can come from that field alone.
PieceBuffer bufferWith(int fieldNumber, const std::string& stored) {
  PieceBuffer buffer{};
  // Field numbers start at 1, the width and offset tables at 0.
  const auto i = static_cast<std::size_t>(fieldNumber - 1);
  const std::string text = testing::padded(stored, FieldWidths[i]);
  std::copy(text.begin(), text.end(), buffer.begin() + FieldOffsets[i]);
  return buffer;
}

// `choice` is the menu number and `storedField` the field's number in the record. They are kept
// apart so that a case can store the text in a field that the search doesn't look at.
struct MatchCase {
  const char* what;
  int choice;
  std::string text;
  int storedField;
  std::string stored;  // blank-filled to the field's width
  bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.what; }

class Matching : public ::testing::TestWithParam<MatchCase> {};

// The typed text is brought to the field's width and compared as a whole. "FORD" becomes FORD and
// 16 blanks, which differs from "FORD MOTOR CO" and from " FORD". For the purchase date the last
// two characters count: "6/85" searches for "85" and so finds "11/85".
TEST_P(Matching, ComparesTheWholeStoredFieldAsTyped) {
  const MatchCase& c = GetParam();
  const SearchRequest request = searchRequestFor(c.choice, c.text, FixedFieldLabels);
  EXPECT_EQ(pieceMatches(request, bufferWith(c.storedField, c.stored)), c.matches) << c.what;
}

// A name longer than 26 characters is cut to the field, so 30 typed characters still find the 26
// that were stored. A one-character year matches nothing, since "5" is never equal to two
// characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, Matching,
    ::testing::Values(
        MatchCase{"empty name text, blank name", 1, "", field::Name, "", false},
        MatchCase{"empty maker text, blank maker", 2, "", field::Maker, "", false},
        MatchCase{"empty code text, blank code", 3, "", field::Code, "", false},
        MatchCase{"empty scale text, blank scale", 4, "", field::Scale, "", false},
        MatchCase{"FORD finds FORD", 2, "FORD", field::Maker, "FORD", true},
        MatchCase{"FORD misses FORD MOTOR CO", 2, "FORD", field::Maker, "FORD MOTOR CO", false},
        MatchCase{"FORD misses a leading blank", 2, "FORD", field::Maker, " FORD", false},
        MatchCase{"small letters are not folded", 2, "Ford", field::Maker, "FORD", false},
        MatchCase{"a typed trailing blank still fits the width", 2, "FORD ", field::Maker, "FORD", true},
        MatchCase{"a 30-character name searches its first 26", 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234",
                  field::Name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
        MatchCase{"a full-width name", 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", field::Name,
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
        MatchCase{"name text against another field's text", 1, "FORD", field::Maker, "FORD", false},
        MatchCase{"code", 3, "TRUCK", field::Code, "TRUCK", true},
        MatchCase{"scale", 4, "1/24", field::Scale, "1/24", true},
        MatchCase{"scale differs", 4, "1/24", field::Scale, "1/43", false},
        MatchCase{"year 85", 5, "85", field::Purchased, "06/85", true},
        MatchCase{"year 6/85", 5, "6/85", field::Purchased, "11/85", true},
        MatchCase{"year 1985", 5, "1985", field::Purchased, "01/85", true},
        MatchCase{"year 85 against 84", 5, "85", field::Purchased, "06/84", false},
        MatchCase{"one-character year", 5, "5", field::Purchased, "06/85", false},
        MatchCase{"all pieces, blank piece", 6, "", field::Name, "", true}),
    ::vitrine::testing::CaseName{});

TEST(SearchRequest, TakesItsCaptionAndKeyFromTheChoice) {
  const SearchRequest maker = searchRequestFor(2, "FORD", FixedFieldLabels);
  EXPECT_EQ(maker.fieldNumber, field::Maker);
  EXPECT_EQ(maker.matchMode, MatchMode::WholeField);
  EXPECT_EQ(maker.searchLabel, "Manufactured by");
  EXPECT_EQ(maker.searchText, "FORD");
  // FORD is filled up to the maker field's 20 characters, while searchText above keeps the text as
  // typed for the caption.
  EXPECT_EQ(maker.searchKey, "FORD                ");

  // One blank fewer than the width: no stored field equals the key of an empty text.
  EXPECT_EQ(searchRequestFor(1, "", FixedFieldLabels).searchKey, std::string(25, ' '));
  // The last two characters of the typed year are kept, so "1985" and "85" search for the same
  // thing.
  EXPECT_EQ(searchRequestFor(5, "1985", FixedFieldLabels).searchKey, "85");
  EXPECT_EQ(searchRequestFor(5, "5", FixedFieldLabels).searchLabel, "Purchased (mm/yy)");

  const SearchRequest all = searchRequestFor(6, "", FixedFieldLabels);
  EXPECT_EQ(all.matchMode, MatchMode::AllPieces);
  EXPECT_EQ(all.searchLabel, "ALL FILES:");
  EXPECT_EQ(all.searchText, "");
}

// None of these keys is a choice, so the menu reads them one by one and stays. The script then
// runs dry, which is the only way out of the menu here.
TEST(SearchMenu, DrawsTheFramedMenuAndIgnoresOtherKeys) {
  Rig rig;
  testing::chooseTestDatabase(rig);
  rig.terminal.type("0789x\r");
  try {
    searchPieces(rig.program);
    // Reached only if searchPieces comes back, which would mean that one of the keys was taken as
    // Q.
    FAIL() << "the menu returned";
  } catch (const testing::ScriptExhausted&) {
  }
  EXPECT_EQ(rig.cells(2, 34, 45), "SEARCH MENU:");
  EXPECT_EQ(rig.cells(5, 25, 34), "(1) = Name");
  EXPECT_EQ(rig.cells(7, 25, 45), "(2) = Manufactured by");
  EXPECT_EQ(rig.cells(9, 25, 34), "(3) = Code");
  EXPECT_EQ(rig.cells(11, 25, 35), "(4) = Scale");
  EXPECT_EQ(rig.cells(13, 25, 47), "(5) = Purchased (mm/yy)");
  EXPECT_EQ(rig.cells(15, 25, 46), "(6) = Print All Files:");
  EXPECT_EQ(rig.cells(17, 25, 50), "(Q) = Return To Main Menu:");
  // One shade character fills one screen cell but takes three bytes in UTF-8, so lengths below are
  // counted in cells times shade.size().
  const std::string shade = "\u2591";
  std::string edge;
  for (int i = 0; i < 40; ++i) edge += shade;
  EXPECT_EQ(rig.cells(3, 20, 59), edge);
  // The frame is two cells thick at both sides, with blanks just inside the left one, so the menu
  // texts must not run into it.
  for (int r = 4; r <= 19; ++r) {
    EXPECT_EQ(rig.cells(r, 20, 21), shade + shade) << r;
    EXPECT_EQ(rig.cells(r, 22, 23), "  ") << r;
    EXPECT_EQ(rig.cells(r, 58, 59), shade + shade) << r;
  }
  // Columns 20 to 44 are 25 cells. The caption interrupts the bottom edge after them, and three
  // more shaded cells close it at column 59.
  EXPECT_EQ(rig.cells(20, 20, 44), edge.substr(0, 25 * shade.size()));
  EXPECT_EQ(rig.cells(20, 45, 56), "by Dolvaran:");
  EXPECT_EQ(rig.cells(20, 57, 59), shade + shade + shade);
  EXPECT_EQ(rig.row(22), std::string(33, ' ') + "ENTER CHOICE:");
  // The prompt starts at column 34 and is 13 characters long, so the cursor waits right behind it
  // at column 47.
  EXPECT_EQ(rig.screen().column(), 47);
  EXPECT_TRUE(rig.screen().cursorVisible());
}

TEST(SearchMenu, SmallOrCapitalQReturns) {
  for (const char* key : {"q", "Q"}) {
    Rig rig;
    testing::chooseTestDatabase(rig);
    rig.terminal.type(key);
    searchPieces(rig.program);
    EXPECT_TRUE(rig.terminal.exhausted()) << key;
    EXPECT_TRUE(rig.printer.output.empty());
  }
}

// Two makers are exactly FORD and one only begins with it, so the listing must leave LORRY out of
// both the rows and the totals.
TEST(SearchMenu, AFieldSearchListsOnlyMatchingPieces) {
  Rig rig;
  testing::writeCatalogue(rig, {{"CAR", "RED", "FORD", "AUTO", "1/24", "15", "10", "06/85"},
                                {"LORRY", "BLUE", "FORD MOTOR CO", "AUTO", "1/43", "35", "20", "06/85"},
                                {"VAN", "GREEN", "FORD", "AUTO", "1/24", "7", "5", "01/86"}});
  // 2 chooses the maker, the return ends the text and N declines the hard copy. The script stops
  // there, so the exception comes at "PRESS RETURN:" while the listing is still on the screen.
  rig.terminal.type("2FORD\rN");
  try {
    searchPieces(rig.program);
  } catch (const testing::ScriptExhausted&) {
  }
  const std::string screen = testing::screenText(rig);
  EXPECT_NE(screen.find("Report Date: 07-04-1987           Manufactured by   FORD\n"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("CAR"), std::string::npos);
  EXPECT_NE(screen.find("VAN"), std::string::npos);
  EXPECT_EQ(screen.find("LORRY"), std::string::npos);
  EXPECT_NE(screen.find(" TOTAL # PCS. =  2 "), std::string::npos);
  // The costs of CAR and VAN, 10 + 5; LORRY's 20 would have made it 35.
  EXPECT_NE(screen.find("TOTAL COST:         $15.00"), std::string::npos) << screen;
}

// The costs are 10 + 20 = 30 in both runs. Totals carried over from the first search would show
// $60.00 in the second, and a page number carried over would show page 2.
TEST(SearchMenu, EverySearchStartsItsTotalsAfresh) {
  Rig rig;
  testing::writeCatalogue(rig, {{"CAR", "", "FORD", "AUTO", "", "15", "10", ""},
                                {"VAN", "", "FORD", "AUTO", "", "35", "20", ""}});
  // All pieces twice with a hard copy, then back to the main menu.
  rig.terminal.type("6Y\r6Y\rQ");
  searchPieces(rig.program);
  const std::string& out = rig.printer.output;
  const std::string cost = "TOTAL COST:          $30.00";
  const auto first = out.find(cost);
  ASSERT_NE(first, std::string::npos) << out;
  // Searching on from one character past the first hit proves that the second hard copy has the
  // same total.
  EXPECT_NE(out.find(cost, first + 1), std::string::npos) << out;
  EXPECT_EQ(out.find("$60.00"), std::string::npos);
  // Both hard copies begin on page 1.
  EXPECT_EQ(out.find("PAGE:  2"), std::string::npos);
  EXPECT_TRUE(rig.terminal.exhausted());
}

}  // namespace
}  // namespace vitrine
