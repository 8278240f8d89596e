// Amounts as the documents count them: the decimal typed, summed exactly, rounded once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/exact_amount.hpp"

namespace vitrine {
namespace {

// Each text is read into an exact decimal, then checked as money and as a double, the latter with
// no tolerance. Halves round away from zero: 2.675 gives $2.68, though the nearest double lies
// just below 2.675 and would round to 2.67. An amount that rounds to nothing loses its sign, so
// -0.004 shows $0.00. Unreadable text, a comma, or a value beyond the range (1E39, where 1E38
// still passes) counts as zero.
TEST(ExactAmount, IsTheDecimalItsTextSays) {
  const struct {
    const char* text;
    const char* money;
    double nearest;
  } cases[] = {
      {"150000.35", "$150,000.35", 150000.35},
      {"1999999.99", "$1,999,999.99", 1999999.99},
      {"99.99", "$99.99", 99.99},
      {"0.015", "$0.02", 0.015},
      {"2.675", "$2.68", 2.675},
      {"-12.5", "-$12.50", -12.5},
      {"-0.004", "$0.00", -0.004},
      {"1 2 3", "$123.00", 123},
      {"&H10", "$16.00", 16},
      {"&O17", "$15.00", 15},
      {"&17", "$15.00", 15},
      {"1.5E3", "$1,500.00", 1500},
      {"25D-1", "$2.50", 2.5},
      {"1E38", "$100,000,000,000,000,000,000,000,000,000,000,000,000.00", 1e38},
      {"ABC", "$0.00", 0},
      {"1,250.00", "$0.00", 0},
      {"1E39", "$0.00", 0},
      {"", "$0.00", 0},
      {"1D-99999", "$0.00", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ExactAmount amount = ExactAmount::ofText(c.text);
    EXPECT_EQ(amount.moneyText(), c.money);
    EXPECT_EQ(amount.nearestDouble(), c.nearest);
  }
}

TEST(ExactAmount, SumsExactlyAndRoundsOnce) {
  // 0.005 three times: 0.015, two cents; each rounded first would make three.
  ExactAmount sum;
  for (int i = 0; i < 3; ++i) sum += ExactAmount::ofText("0.005");
  EXPECT_EQ(sum.moneyText(), "$0.02");
  // A million cents of 0.01 are 10,000.00 exactly, where single precision drifts.
  ExactAmount cents;
  for (int i = 0; i < 1000000; ++i) cents += ExactAmount::ofText("0.01");
  EXPECT_EQ(cents.moneyText(), "$10,000.00");
  EXPECT_EQ((ExactAmount::ofText("10") - ExactAmount::ofText("12.5")).moneyText(), "-$2.50");
  // Comparison goes by value, so the trailing zero in 0.10 makes no difference.
  EXPECT_EQ(compare(ExactAmount::ofText("0.1"), ExactAmount::ofText("0.10")), 0);
  EXPECT_LT(compare(ExactAmount::ofText("-3"), ExactAmount::ofText("2")), 0);
  EXPECT_EQ(exactPercentText(ExactAmount::ofText("20"), ExactAmount::ofText("30")), "66.7");
  // A whole of zero has no percentage: the text is empty and nothing is divided.
  EXPECT_EQ(exactPercentText(ExactAmount::ofText("20"), ExactAmount()), "");
}

TEST(ExactAmount, SumsPastNineteenDigitsAndBackExactly) {
  // 9,999,999,999,999,999.99 has 19 digits in cents; one cent more has 20.
  ExactAmount sum = ExactAmount::ofText("9999999999999999.99");
  sum += ExactAmount::ofText("0.01");
  EXPECT_EQ(sum.exactText(), "10000000000000000.00");
  sum += ExactAmount::ofText("1E30");
  EXPECT_EQ(sum.exactText(), "1000000000000010000000000000000.00");
  sum -= ExactAmount::ofText("1E30");
  sum -= ExactAmount::ofText("0.015");
  EXPECT_EQ(sum.exactText(), "9999999999999999.985");
  EXPECT_EQ(sum.moneyText(), "$9,999,999,999,999,999.99");
  // Decimals that cannot be aligned in 64 bits: 1 + 1E-30.
  ExactAmount tiny = ExactAmount::ofText("1");
  tiny += ExactAmount::ofText("1E-30");
  EXPECT_EQ(tiny.exactText(), "1.000000000000000000000000000001");
  tiny -= ExactAmount::ofText("1E-30");
  EXPECT_EQ(tiny.exactText(), "1.000000000000000000000000000000");
  EXPECT_EQ(compare(tiny, ExactAmount::ofText("1")), 0);
  // Opposite amounts sum to a zero without decimals.
  EXPECT_EQ((ExactAmount::ofText("-2.50") + ExactAmount::ofText("2.5")).exactText(), "0");
}

}  // namespace
}  // namespace vitrine
