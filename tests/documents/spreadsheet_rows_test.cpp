// The rows of a spreadsheet's CSV: column names, quoted input, and where the reading
// may stop.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "documents/spreadsheet_rows.hpp"

namespace vitrine {
namespace {

TEST(SpreadsheetRows, MessagesQuoteInputShortAndWithoutControls) {
  EXPECT_EQ(quotedInput("\x1b[31mRED"), "\"\\x1b[31mRED\"");
  EXPECT_EQ(quotedInput(std::string(50, 'x')), "\"" + std::string(40, 'x') + "...\"");
  EXPECT_EQ(quotedInput("M\xC3\xBCller\xff"), "\"M\xC3\xBCller\\xff\"");
  EXPECT_EQ(quotedInput("\xC2\x9B"
                        "2J"),
            "\"\\xc2\\x9b2J\"");
}

TEST(SpreadsheetRows, ColumnLabelsInAnyCaseAndTheirOtherNames) {
  const struct {
    const char* label;
    int field;
  } cases[] = {{"Name", 1},
               {"DESCRIPTION", 2},
               {"manufactured by", 3},
               {"Maker", 3},
               {"Manufacturer", 3},
               {"code", 4},
               {"Scale", 5},
               {"current VALUE", 6},
               {"value", 6},
               {"Initial cost", 7},
               {"COST", 7},
               {"Purchased (mm/yy)", 8},
               {"purchased", 8},
               {"Bought", 8},
               {" Model Name ", 1},
               {"TITLE", 1},
               {"Notes", 2},
               {"condition", 2},
               {"Brand", 3},
               {"Group", 4},
               {"Size", 5},
               {"Estimated Value", 6},
               {"Worth", 6},
               {"Price Paid", 7},
               {"purchase price", 7},
               {"Date Acquired", 8},
               {"Bought On", 8},
               {"Price", 0},
               {"Model No", 0},
               {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(fieldOfColumnLabel(c.label), c.field) << c.label;
}

TEST(SpreadsheetRows, ReadingStopsOnlyOnceTheRowsPassTheRoom) {
  SpreadsheetOptions options;
  options.rowRoom = 2;
  const struct {
    std::string text;
    std::optional<std::size_t> kept;  // none: all of it is read
  } cases[] = {
      {"Name\nA\nB\n", std::nullopt},
      {"Name\nA\nB\nC\n", std::nullopt},                // the third row may be a "sep=" line's due
      {"Name\nA\nB\nC\nD\nE\n", 13},                    // header, two rows, one more, and the slack line
      {"Name\n\n,\n\"\"\n \nA\nB\nC\n", std::nullopt},  // empty rows are no rows
      {"Name\n\"A\n\n\n\nB\"\nC\nD\n", std::nullopt},   // line ends inside quotes
      {"\xFF\xFEN\0\n\0A\0\n\0B\0\n\0C\0\n\0D\0\n\0", std::nullopt},  // UTF-16 is not followed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RowRoomWatch whole(options);
    EXPECT_EQ(whole.take(c.text), c.kept);
    // The same, a byte at a time.
    RowRoomWatch bytes(options);
    std::optional<std::size_t> kept;
    for (std::size_t at = 0; at < c.text.size() && !kept; ++at) kept = bytes.take(c.text.substr(at, 1));
    EXPECT_EQ(kept, c.kept);
    if (kept) {
      const SpreadsheetRows rows = readSpreadsheetRows(c.text.substr(0, *kept), options);
      EXPECT_TRUE(rows.beyondRoomLine.has_value()) << "the part kept shows the rows beyond the room";
    }
  }
  options.skipUnknownColumns = true;
  RowRoomWatch skipping(options);
  EXPECT_EQ(skipping.take("Name,Note\n,a\n,b\n,c\n,d\n,e\n"), std::nullopt);
}

}  // namespace
}  // namespace vitrine
