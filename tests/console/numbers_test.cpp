#include "console/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vitrine {
namespace {

// The pictures' lengths set the field widths: 11, 13 and 6 characters. The pair of dollar signs
// gives room for the sign itself and one more digit, so $123,456.78 just fills this one.
constexpr std::string_view money = "$$##,###.##";
constexpr std::string_view total = "$$,###,###.##";
constexpr std::string_view percent = "####.#";

// --- decimal expansion -------------------------------------------------------------

struct ExpansionCase {
  float value;
  std::uint64_t digits;
  // The value is digits divided by 10 to the scale. A negative scale multiplies instead: 1e9 is
  // 100000000 with scale -1.
  int scale;
};

// The digits are the exact binary value scaled and rounded to an integer, so 2.675f, which lies
// just under its decimal spelling, still gives 26750000 at scale 7.
TEST(DecimalExpansion, IsExactWithTiesToEven) {
  const std::vector<ExpansionCase> cases = {
      {2.675f, 26750000, 7},       // 2.67499995... just below the half
      {0.015f, 149999997, 10},     // 0.0149999997...
      {1.0f, 100000000, 8},        // 2^0: k = ceil(24 log10 2) = 8
      {16777216.0f, 16777216, 0},  // 2^24: k = 0
      {0.1f, 100000001, 9},
      {1e9f, 100000000, -1},
      {3.0f, 30000000, 7},
      {std::numeric_limits<float>::max(), 34028235, -31},
      {std::numeric_limits<float>::min(), 117549435, 46},
      {std::numeric_limits<float>::denorm_min(), 140129846, 53},
  };
  for (const auto& c : cases) {
    const DecimalExpansion e = decimalExpansion(c.value);
    EXPECT_EQ(e.digits, c.digits) << c.value;
    EXPECT_EQ(e.scale, c.scale) << c.value;
    EXPECT_FALSE(e.negative) << c.value;
  }
}

TEST(DecimalExpansion, ExactTieGoesToEven) {
  // Quarters just above 2^21 (k = 1) and eighths just above 2^20 (k = 2) scale to an
  // exact half.
  const std::vector<ExpansionCase> cases = {
      {2097152.25f, 20971522, 1},    // 20971522.5
      {2097152.75f, 20971528, 1},    // 20971527.5
      {1048576.125f, 104857612, 2},  // 104857612.5
      {1048576.375f, 104857638, 2},  // 104857637.5
  };
  // The neighbours .25 and .75 round in opposite directions (20971522 down, 20971528 up), which
  // tells ties to even apart from plain half up.
  for (const auto& c : cases) {
    const DecimalExpansion e = decimalExpansion(c.value);
    EXPECT_EQ(e.digits, c.digits) << c.value;
    EXPECT_EQ(e.scale, c.scale) << c.value;
  }
}

TEST(DecimalExpansion, ScaleGivesEightOrNineDigitsAtEveryBinaryExponent) {
  // The scale is ceil((24 - b) * log10 2) for the binary exponent b of the leading bit,
  // denormals included.
  for (int b = -149; b <= 127; ++b) {
    const float value = std::ldexp(1.0f, b);
    // For b = 0 this is 24 * 0.30103 = 7.22, rounded up to 8.
    const auto expected = static_cast<int>(std::ceil((24 - b) * 0.301029995663981195L));
    const DecimalExpansion e = decimalExpansion(value);
    EXPECT_EQ(e.scale, expected) << "2^" << b;
    // The largest float below the next power of two must share the scale of the power that opens
    // its range. At b = 127 the doubling gives infinity, and nextafter brings it back to the
    // largest finite float.
    EXPECT_EQ(decimalExpansion(std::nextafter(value * 2, 0.0f)).scale, expected) << "below 2^" << b + 1;
  }
}

/// The expansion as glibc's printf gives it (exact, ties to even), normalised with
/// its trailing zeros taken off: {digits, scale}.
std::pair<std::uint64_t, int> printfExpansion(float value, int significantDigits) {
  char text[64];
  // The precision of %e counts only the digits after the point, hence one less than the
  // significant digits wanted.
  std::snprintf(text, sizeof text, "%.*e", significantDigits - 1, static_cast<double>(value));
  std::string digits;
  const char* p = text;
  // Collects the digits without the point and leaves p on the 'e', so that the exponent can be
  // read from there.
  for (; *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  const int exponent = std::atoi(p + 1);
  // 12.5 with nine digits prints as 1.25000000e+01, so the scale is 9 - 1 - 1 = 7.
  int scale = static_cast<int>(digits.size()) - 1 - exponent;
  // Each zero dropped lowers the scale by one, which keeps the value: 125000000 at 7 becomes 125
  // at 1.
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    --scale;
  }
  return {std::stoull(digits), scale};
}

std::pair<std::uint64_t, int> normalised(DecimalExpansion e) {
  // Zero has to be excluded, since it is divisible by ten for ever and the loop would not end.
  while (e.digits != 0 && e.digits % 10 == 0) {
    e.digits /= 10;
    --e.scale;
  }
  return {e.digits, e.scale};
}

TEST(DecimalExpansion, AgreesWithPrintfAcrossTheWholeRange) {
  // Every binary exponent, denormals included, with a spread of mantissas.
  int checked = 0;
  // The patterns run from the smallest denormal up to, but not including, infinity at 0x7f800000.
  // The step gives roughly 53,000 samples, which the count at the end confirms.
  for (std::uint32_t bits = 1; bits < 0x7f800000u; bits += 40009u) {
    float value;
    // Copying the bytes reinterprets the pattern as a float without breaking the aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    const DecimalExpansion e = decimalExpansion(value);
    // printf is asked for as many digits as the expansion produced, so both round at the same
    // decimal place.
    const int significant = e.digits >= 1000000000u ? 10 : (e.digits >= 100000000u ? 9 : 8);
    ASSERT_EQ(normalised(e), printfExpansion(value, significant)) << "bits " << bits;
    ++checked;
  }
  EXPECT_GT(checked, 50000);
}

TEST(DecimalExpansion, KeepsTheSignApart) {
  const DecimalExpansion e = decimalExpansion(-12.5f);
  EXPECT_TRUE(e.negative);
  EXPECT_EQ(e.digits, 125000000u);
  EXPECT_EQ(e.scale, 7);
}

// --- number printing ---------------------------------------------------------------

struct TextCase {
  float value;
  std::string text;
};

TEST(NumberText, Table) {
  // Seven significant digits are kept. 12345678 needs eight and changes to 1.234568E+07, while
  // 9999999 stays plain. On the small side .0000001 still fits in seven places, but 0.00000012
  // would need eight and becomes 1.2E-07.
  const std::vector<TextCase> cases = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {7.0f, " 7"},
      {42.0f, " 42"},
      {1000.0f, " 1000"},
      {-5.0f, "-5"},
      {32767.0f, " 32767"},
      {-32768.0f, "-32768"},
      {12.5f, " 12.5"},
      {0.5f, " .5"},
      {0.05f, " .05"},
      {-0.25f, "-.25"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {0.1f, " .1"},
      {2.675f, " 2.675"},
      {1234567.0f, " 1234567"},
      {0.0000001f, " .0000001"},
      {12345678.0f, " 1.234568E+07"},
      {10000000.0f, " 1E+07"},
      {0.00000001f, " 1E-08"},
      {-0.00000001f, "-1E-08"},
      {0.00000012f, " 1.2E-07"},
      {9999999.0f, " 9999999"},
      {99999999.0f, " 1E+08"},  // rounding carries into a new digit
      {0.99999999f, " 1"},
      {123.456789f, " 123.4568"},
      {1e38f, " 1E+38"},
      {std::numeric_limits<float>::max(), " 3.402824E+38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(NumberText, NonFiniteValuesDoNotCrash) {
  // Only a non-empty result is required; the wording for infinities and NaN is left open.
  EXPECT_FALSE(numberText(std::numeric_limits<float>::infinity()).empty());
  EXPECT_FALSE(numberText(std::numeric_limits<float>::quiet_NaN()).empty());
  EXPECT_FALSE(formatNumber(money, -std::numeric_limits<float>::infinity()).empty());
}

// --- formatted print ---------------------------------------------------------------

struct FormatRow {
  float value;
  std::string money;
  std::string total;
  std::string percent;
};

TEST(FormatNumber, TheThreeFormats) {
  // Text that fits is right-aligned in the field. Text that does not is printed whole behind a
  // percent sign: 1,234,567.00 with its dollar sign takes 13 characters, too many for the 11 of
  // money but exactly the width of total.
  const std::vector<FormatRow> rows = {
      {0.0f, "      $0.00", "        $0.00", "   0.0"},
      {45.25f, "     $45.25", "       $45.25", "  45.3"},
      {1234.5f, "  $1,234.50", "    $1,234.50", "1234.5"},
      {123456.78f, "$123,456.78", "  $123,456.78", "%123456.8"},
      {1234567.0f, "%$1,234,567.00", "$1,234,567.00", "%1234567.0"},
      {-12.5f, "    -$12.50", "      -$12.50", " -12.5"},
      {-1234.5f, " -$1,234.50", "   -$1,234.50", "%-1234.5"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(formatNumber(money, r.value), r.money) << r.value;
    EXPECT_EQ(formatNumber(total, r.value), r.total) << r.value;
    // With one decimal 45.25 becomes 45.3, half up; ties to even would give 45.2.
    EXPECT_EQ(formatNumber(percent, r.value), r.percent) << r.value;
  }
}

struct FormatCase {
  std::string_view format;
  float value;
  std::string text;
};

TEST(FormatNumber, RoundingSignsAndOverflow) {
  // The plain text may be up to four characters longer than the field, the length of an exponent
  // such as E+04. For money that is 11 + 4 = 15: $100,000,000.00 has exactly 15 and stays plain,
  // while 1e9 would need 17 and switches to the exponent form.
  const std::vector<FormatCase> cases = {
      // Rounding follows the decimal expansion, then half up.
      {money, 2.675f, "      $2.68"},
      {money, 0.015f, "      $0.01"},
      {money, 0.005f, "      $0.00"},  // 0.00499999988...
      {money, 1.005f, "      $1.01"},  // 1.00499999523 expands to 100500000
      {money, 999999.99f, "%$1,000,000.00"},
      {percent, 9999.95f, "%10000.0"},
      {percent, 0.05f, "   0.1"},
      // A negative value that rounds to zero keeps its sign.
      {money, -0.004f, "     -$0.00"},
      {percent, -0.04f, "  -0.0"},
      {percent, -100.0f, "-100.0"},
      {total, -0.001f, "       -$0.00"},
      // Commas group every three digits before the point.
      {total, 1000.0f, "    $1,000.00"},
      {total, 999.0f, "      $999.00"},
      {total, 12345678.0f, "%$12,345,678.00"},
      {total, -1234567.0f, "%-$1,234,567.00"},
      {money, -999999.0f, "%-$999,999.00"},
      // Far too large: the exponent form, the field's width plus the exponent.
      {money, 1e9f, "% $100000.00E+04"},
      {percent, 99999999.0f, "% 100.0E+06"},
      {money, -1e9f, "%-$100000.00E+04"},
      {total, 1e12f, "% $10000000.00E+05"},
      {money, 1e38f, "% $999999.97E+32"},
      // Plain text as long as it is no longer than the exponent form would be.
      {percent, 12345678.0f, "%12345678.0"},
      {percent, 123456789.0f, "% 123.5E+06"},
      {money, 999999999.0f, "% $100000.00E+04"},  // the float is 1e9
      {money, 99999999.0f, "%$100,000,000.00"},
      {percent, 999499999.0f, "% 999.5E+06"},
      {percent, 999999999.0f, "% 100.0E+07"},  // rounding carries: one place up
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatNumber(c.format, c.value), c.text) << c.format << " " << c.value;
  }
}

/// The formatted print worked out from printf: the exact expansion that printf gives
/// at the scale that decimalExpansion uses, rounded half up at `decimals` places on its
/// digits, with the sign, the "$" and the commas, right-justified in `width`; none
/// where the text is long enough for the exponent form to stand in.
std::optional<std::string> formattedByPrintf(float value, int decimals, bool dollar, bool commas, std::size_t width) {
  const int scale = decimalExpansion(value).scale;
  char text[128];
  std::snprintf(text, sizeof text, "%.*f", std::max(scale, 0), std::fabs(static_cast<double>(value)));
  std::string digits;
  int fraction = -1;
  for (const char* c = text; *c; ++c) {
    if (*c == '.') fraction = 0;
    else {
      digits += *c;
      if (fraction >= 0) ++fraction;
    }
  }
  if (fraction < 0) fraction = 0;
  // Half up at `decimals` places: cut, then add one when the first dropped digit is 5 or more.
  while (fraction < decimals) digits += '0', ++fraction;
  const bool up = fraction > decimals && digits[digits.size() - static_cast<std::size_t>(fraction - decimals)] >= '5';
  digits.resize(digits.size() - static_cast<std::size_t>(fraction - decimals));
  for (std::size_t i = digits.size(); up && i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      break;
    }
    digits[i] = '0';
    if (i == 0) digits.insert(digits.begin(), '1');
  }
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  digits.insert(0, static_cast<std::size_t>(std::max(0, decimals + 1 - static_cast<int>(digits.size()))), '0');
  const std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
  std::string out = value < 0 ? "-" : "";
  if (dollar) out += '$';
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (commas && i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  if (decimals > 0) out += "." + digits.substr(whole.size());
  if (out.size() > width + 4) return std::nullopt;
  return out.size() > width ? "%" + out : std::string(width - out.size(), ' ') + out;
}

TEST(FormatNumber, AgreesWithPrintfRoundedHalfUpAcrossTheAmounts) {
  // Mantissas spread over every binary exponent from 2^-30 to 2^28, of either sign: the
  // amounts a catalogue holds and far beyond (from 2^28 up the expansion itself cuts
  // whole digits, which the tables above cover).
  int checked = 0;
  for (std::uint32_t bits = 0x30800000u; bits < 0x4d800000u; bits += 7919u) {
    for (const std::uint32_t sign : {0u, 0x80000000u}) {
      const std::uint32_t signedBits = bits | sign;
      float value;
      std::memcpy(&value, &signedBits, sizeof value);
      if (const auto text = formattedByPrintf(value, 2, true, true, 11)) {
        ASSERT_EQ(formatNumber(money, value), *text) << value;
        ++checked;
      }
      if (const auto text = formattedByPrintf(value, 1, false, false, 6)) {
        ASSERT_EQ(formatNumber(percent, value), *text) << value;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 100000);
}

TEST(FormatNumber, ReadsOtherPicturesTheSameWay) {
  // Pictures of more decimals than a 64-bit count of units has digits.
  EXPECT_EQ(formatNumber("#." + std::string(40, '#'), 0.0f), "0." + std::string(40, '0'));
  EXPECT_EQ(formatNumber("#." + std::string(30, '#'), 1.5f), "1.5" + std::string(29, '0'));
  EXPECT_EQ(formatNumber("$$#,###." + std::string(20, '#'), -0.25f), "    -$0.25" + std::string(18, '0'));
  EXPECT_EQ(formatNumber("###", 12.5f), " 13");
  EXPECT_EQ(formatNumber("##.###", 1.0f / 3.0f), " 0.333");
  EXPECT_EQ(formatNumber("$$###.#", 5.25f), "   $5.3");
  EXPECT_EQ(formatNumber("#,###", 1234567.0f), "%1,234,567");
}

// --- text-to-number conversion -----------------------------------------------------

struct ParseCase {
  std::string text;
  float value;
};

TEST(TextToNumber, Table) {
  // Blanks, tabs and newlines are skipped even between digits, and reading stops at the first
  // character that cannot continue the number, keeping what came before. An E without digits after
  // it is dropped, so 3E+ is 3. After & the digits are octal unless an H follows: &17 is 8 + 7 =
  // 15, and &18 stops at the 8.
  const std::vector<ParseCase> cases = {
      {"", 0.0f},
      {"   ", 0.0f},
      {"abc", 0.0f},
      {"42", 42.0f},
      {"1 2 3", 123.0f},
      {" \t1\n2.5", 12.5f},
      {"1,250.00", 1.0f},
      {"$5", 0.0f},
      {"12-3", 12.0f},
      {"12.50   ", 12.5f},
      {"12.5.3", 12.5f},
      {"+7", 7.0f},
      {"-.5", -0.5f},
      {"- 3", -3.0f},
      {".", 0.0f},
      {"-", 0.0f},
      {"1E3", 1000.0f},
      {"1e3", 1000.0f},
      {"1D2", 100.0f},
      {"1d2", 100.0f},
      {"2.5E-1", 0.25f},
      {"2.5E+1", 25.0f},
      {"1 E 2", 100.0f},
      {"3E", 3.0f},
      {"3E+", 3.0f},
      {"3EX", 3.0f},
      {"007", 7.0f},
      {"0.1", 0.1f},
      {"1E-50", 0.0f},  // below the range: zero, no overflow
      {"&H10", 16.0f},
      {"&hff", 255.0f},
      {"&HFFFF", 65535.0f},
      {"&O17", 15.0f},
      {"&o17", 15.0f},
      {"&17", 15.0f},
      {"&18", 1.0f},
      {"&HG", 0.0f},
      {"-&H10", -16.0f},
      {"& H 1 0", 16.0f},
      {"2.675", 2.675f},
      {"16777217", 16777216.0f},  // rounded to single precision, ties to even
      {"16777219", 16777220.0f},
      {"3.4028235E38", std::numeric_limits<float>::max()},
      {"00000000000000000000000000000000000000000000000001", 1.0f},
  };
  for (const auto& c : cases) {
    const NumberValue v = textToNumber(c.text);
    EXPECT_FALSE(v.overflow) << '"' << c.text << '"';
    EXPECT_EQ(v.value, c.value) << '"' << c.text << '"';
  }
}

TEST(TextToNumber, AgreesWithTheCorrectlyRoundedConversion) {
  // Short digit strings at every place from 10^-12 to 10^12 (the common amounts and
  // beyond): each must give the nearest float, as strtof does.
  std::uint32_t seed = 7;
  for (int length = 1; length <= 9; ++length) {
    for (int exponent = -12; exponent <= 12; ++exponent) {
      for (int sample = 0; sample < 40; ++sample) {
        // The fixed seed makes the sequence the same on each run; the unsigned arithmetic wraps
        // modulo 2^32 by definition.
        seed = seed * 1664525u + 1013904223u;
        std::string digits = std::to_string(seed % 1000000000u);
        // Keeps the leading digits. A drawn number with fewer digits than the wanted length is
        // used as it is.
        digits = digits.substr(0, static_cast<std::size_t>(length));
        const std::string text = digits + "E" + std::to_string(exponent);
        const float expected = std::strtof(text.c_str(), nullptr);
        const NumberValue v = textToNumber(text);
        ASSERT_FALSE(v.overflow) << text;
        ASSERT_EQ(v.value, expected) << text;
        // The sign must not influence the rounding, so the negated text has to give the exact
        // opposite.
        ASSERT_EQ(textToNumber("-" + text).value, -expected) << text;
      }
    }
  }
}

TEST(TextToNumber, OverflowBeyondSinglePrecision) {
  // Covers overflow through the exponent, through 40 hex digits (160 bits, where a float ends
  // below 2^128) and through sheer length. The twelve-digit exponent must count as huge rather
  // than wrap to a small number.
  const std::vector<std::string> texts = {
      "1E39", "-1E39", "3.5E38", "1E999999999999", "&H" + std::string(40, 'F'), "1" + std::string(60, '0')};
  for (const auto& text : texts) {
    EXPECT_TRUE(textToNumber(text).overflow) << text;
  }
  EXPECT_FALSE(textToNumber("1E38").overflow);
  // An equally huge negative exponent falls below the range, which is not an overflow.
  EXPECT_FALSE(textToNumber("1E-999999999999").overflow);
}

// --- rounding to an integer --------------------------------------------------------

struct RoundCase {
  double value;
  // Empty when the rounded value does not fit in 16 bits.
  std::optional<std::int16_t> result;
};

TEST(RoundToInteger, HalvesAwayFromZeroWithin16Bits) {
  // The range applies after rounding: 32767.4 becomes 32767 and fits, while 32767.5 becomes 32768
  // and does not. NaN and infinity have no integer and also give an empty result.
  const std::vector<RoundCase> cases = {
      {2.5, 3},
      {-2.5, -3},
      {0.5, 1},
      {-0.5, -1},
      {1.4999, 1},
      {3.5, 4},
      {0.0, 0},
      {32767.0, 32767},
      {32767.4, 32767},
      {32767.5, std::nullopt},
      {-32768.0, -32768},
      {-32768.5, std::nullopt},
      {99999.0, std::nullopt},
      {-1e30, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(roundToInteger(c.value), c.result) << c.value;
}

TEST(RoundToInteger, TypedIntegerBeyond16BitsOverflows) {
  const NumberValue v = textToNumber("99999");
  ASSERT_FALSE(v.overflow);
  EXPECT_EQ(roundToInteger(v.value), std::nullopt);
  EXPECT_EQ(roundToInteger(textToNumber(" 12").value), 12);
}

TEST(ReadsFullyAsNumber, OnlyWhenTheConversionTakesTheWholeText) {
  const struct {
    const char* text;
    bool whole;
  } cases[] = {
      {"125.50", true}, {"125.50    ", true}, {" 7", true},        {"-12.5", true}, {"+3", true},
      {"1E3", true},    {"2.5d-1", true},     {"&H10", true},      {"&17", true},   {"0", true},
      {".5", true},     {"1 2 3", true},      {"1,250.00", false}, {"$5", false},   {"12-3", false},
      {"", false},      {"   ", false},       {"-", false},        {".", false},    {"&", false},
      {"ABC", false},   {"9E99", false},      {"1.2.3", false},    {"5%", false},
  };
  for (const auto& c : cases) EXPECT_EQ(readsFullyAsNumber(c.text), c.whole) << '"' << c.text << '"';
  // Whole digits around the largest single-precision value, written out.
  const struct {
    std::string text;
    bool whole;
  } long_cases[] = {
      {std::string(38, '9'), true},
      {std::string(38, '9') + ".99", true},
      {"34" + std::string(37, '0'), true},
      {"35" + std::string(37, '0'), false},
      {std::string(40, '9'), false},
      {"-" + std::string(45, '0') + "1", true},
  };
  for (const auto& c : long_cases) EXPECT_EQ(readsFullyAsNumber(c.text), c.whole) << '"' << c.text << '"';
}

}  // namespace
}  // namespace vitrine
