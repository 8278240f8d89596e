// Amounts as people write money, read with a decimal point or a decimal comma.
#include <gtest/gtest.h>

#include <string>

#include "console/money_text.hpp"

namespace vitrine {
namespace {

using Kind = AmountReading::Kind;

// Under Point, a comma can only group thousands, so "12,500" gives 12500 while "12,50" is no
// amount. The exception is "0,125": a leading zero makes grouping doubtful, so both readings are
// returned.
TEST(MoneyText, EachTextReadsAsItWasMeant) {
  constexpr auto P = DecimalMark::Point;
  // Under Comma, whichever mark stands last is the decimal one, so "1.250,00" and "1,250.00" both
  // give 1250.00. A single point before three digits is ambiguous, but a repeated one groups:
  // "1.250.000" is 1250000. Spaces group here too, though not mixed with points.
  constexpr auto C = DecimalMark::Comma;
  const struct {
    const char* text;
    DecimalMark mark;
    // Number marks text without money notation, such as "12.50" under either mark. It leaves both
    // readings empty, as NoAmount does.
    Kind kind;
    // Digits stay as typed, so ".50" gains no zero and "0.500" loses none. The sign moves to the
    // front even from "$-5".
    const char* plain;    // Money: what is stored; TwoWays: the decimal reading
    // The same digits with the mark taken out: "0,125" gives "0125", its leading zero kept.
    const char* grouped;  // TwoWays: the thousands reading
  } cases[] = {
      // A point, commas grouping thousands.
      {"$1,250.00", P, Kind::Money, "1250.00", ""},
      {"\u00a312.50", P, Kind::Money, "12.50", ""},
      {"12,500", P, Kind::Money, "12500", ""},
      {"12 \xE2\x82\xAC", P, Kind::Money, "12", ""},
      {"\u00a51,000,000", P, Kind::Money, "1000000", ""},
      {"-$5", P, Kind::Money, "-5", ""},
      {"$-5", P, Kind::Money, "-5", ""},
      {"- $5", P, Kind::Money, "-5", ""},
      {"  $39.99 ", P, Kind::Money, "39.99", ""},
      {"$.50", P, Kind::Money, ".50", ""},
      {"0,125", P, Kind::TwoWays, "0.125", "0125"},
      {"12,50", P, Kind::NoAmount, "", ""},
      {"1,2345", P, Kind::NoAmount, "", ""},
      {"1234,567", P, Kind::NoAmount, "", ""},
      {"0,125,000", P, Kind::NoAmount, "", ""},
      {"1.250.000", P, Kind::NoAmount, "", ""},
      {"1,250.5,0", P, Kind::NoAmount, "", ""},
      {"$", P, Kind::NoAmount, "", ""},
      {"$1,250.00$", P, Kind::NoAmount, "", ""},
      {"$1E3", P, Kind::NoAmount, "", ""},
      {"ABC", P, Kind::NoAmount, "", ""},
      {"12.50", P, Kind::Number, "", ""},
      {"12.500", P, Kind::Number, "", ""},
      {" 3.50", P, Kind::Number, "", ""},
      {"1E3", P, Kind::Number, "", ""},
      {"&H10", P, Kind::Number, "", ""},
      // A decimal comma, or whichever of the two stands last.
      {"1.250,00", C, Kind::Money, "1250.00", ""},
      {"1,250.00", C, Kind::Money, "1250.00", ""},
      {"0,500", C, Kind::Money, "0.500", ""},
      {"12,750", C, Kind::Money, "12.750", ""},
      {"12,50 \xE2\x82\xAC", C, Kind::Money, "12.50", ""},
      {"-1.234.567,8", C, Kind::Money, "-1234567.8", ""},
      {"1.250.000", C, Kind::Money, "1250000", ""},
      {"1 250,00 \xE2\x82\xAC", C, Kind::Money, "1250.00", ""},
      {"1 250 000", C, Kind::Money, "1250000", ""},
      {"1 250.500", C, Kind::Money, "1250.500", ""},
      {"12 50,00", C, Kind::NoAmount, "", ""},
      {"1 250.000,00", C, Kind::NoAmount, "", ""},
      {"1 250,00", P, Kind::NoAmount, "", ""},
      {"1 250", P, Kind::Number, "", ""},
      {"12.500", C, Kind::TwoWays, "12.500", "12500"},
      {"$1.250", C, Kind::TwoWays, "1.250", "1250"},
      {"12.50", C, Kind::Number, "", ""},
      {"12.5", C, Kind::Number, "", ""},
      {"1250", C, Kind::Number, "", ""},
      {"1,2,3", C, Kind::NoAmount, "", ""},
      {"1.25.0", C, Kind::NoAmount, "", ""},
      {"1,250,00", C, Kind::NoAmount, "", ""},
      {"1.250,00.0", C, Kind::NoAmount, "", ""},
  };
  for (const auto& c : cases) {
    // The mark is part of the trace because some texts appear under both: "12.500" is a Number
    // with Point and TwoWays with Comma.
    SCOPED_TRACE(std::string(c.text) + (c.mark == P ? " (point)" : " (comma)"));
    const AmountReading reading = readAmountText(c.text, c.mark);
    EXPECT_EQ(reading.kind, c.kind);
    EXPECT_EQ(reading.plain, c.plain);
    EXPECT_EQ(reading.grouped, c.grouped);
  }
}

// Zeros at the end go only after a point, and the point goes with them when nothing follows:
// "1250.00" becomes "1250", but "100" stays. Leading zeros go as well, except that one stands
// before a point, so ".5" becomes "0.5".
TEST(MoneyText, AmountsAreShownWithoutTheirSpareZeros) {
  const struct {
    // "12.500", "0125" and "0.125" are readings that the table above expects from ambiguous texts.
    const char* plain;
    const char* shown;
  } cases[] = {{"12.500", "12.5"},  {"0125", "125"},   {"0.125", "0.125"}, {".5", "0.5"},
               {"1250.00", "1250"}, {"-0125", "-125"}, {"0", "0"},         {"100", "100"}};
  for (const auto& c : cases) EXPECT_EQ(shownAmount(c.plain), c.shown) << c.plain;
}

}  // namespace
}  // namespace vitrine
