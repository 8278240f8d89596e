#pragma once
// Numbers as text: the number printing, the formatted print, the text-to-number
// conversion and rounding to an integer. Amounts are single precision (float);
// piece numbers, counts and record numbers are 16-bit integers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vitrine {

/// The decimal expansion of a nonzero single-precision value: |x| ~= digits * 10^-scale,
/// with `digits` of 8 or 9 decimal digits, rounded ties to even.
struct DecimalExpansion {
  std::uint64_t digits = 0;
  int scale = 0;
  bool negative = false;
};
DecimalExpansion decimalExpansion(float value);

/// The number printing without its trailing blank: " 12.5", "-5", " .3333333",
/// " 1.234568E+07". This is also the integer-to-text form of stored numbers (" 12").
std::string numberText(float value);

/// The formatted print under "$$##,###.##", "$$,###,###.##" or "####.#": right-justified
/// in the format's width, "%" in front of a text that does not fit. A text longer than
/// the exponent form (the field's width plus "E+nn") is given in that form instead:
/// "% $100000.00E+04" for 1e9 under "$$##,###.##". An infinite value, an amount beyond
/// the single-precision range, gives the overflow mark right-justified: "      %$Inf".
std::string formatNumber(std::string_view format, float value);

/// The text-to-number conversion. `overflow` is set when the value is beyond the
/// single-precision range; `value` is then meaningless.
struct NumberValue {
  float value = 0;
  bool overflow = false;
};
NumberValue textToNumber(std::string_view text);
/// Whether the conversion reads the whole text as a number: at least one digit, and
/// nothing after the number but the blanks it skips; a value beyond the range does not
/// count. "125.50 " does, "1,250.00" (read as 1), "$5" and a blank text do not.
bool readsFullyAsNumber(std::string_view text);

/// The decimal number that a text reads as, exactly, when the conversion reads it
/// fully: value = digits * 10^exponent ("12.50" gives 1250 and -2, "&H10" gives 16 and
/// 0). `digits` has no leading zeros and is empty for zero.
struct ExactNumber {
  bool negative = false;
  std::string digits;
  long exponent = 0;
};
std::optional<ExactNumber> exactNumber(std::string_view text);

/// Halves away from zero; empty outside -32768..32767.
std::optional<std::int16_t> roundToInteger(double value);

}  // namespace vitrine
