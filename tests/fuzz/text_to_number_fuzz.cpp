// The text-to-number conversion on any bytes, and rounding its result to an integer.
#include <cmath>

#include "console/numbers.hpp"
#include "fuzz_check.hpp"

using namespace vitrine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const NumberValue n = textToNumber(text);
  if (n.overflow) return 0;
  fuzz::require(std::isfinite(n.value), "a value that did not overflow is finite");
  if (const auto whole = roundToInteger(n.value)) {
    fuzz::require(std::fabs(*whole - n.value) <= 0.5f, "rounding moves at most half a unit");
  } else {
    fuzz::require(std::fabs(n.value) >= 32767.5f, "only values beyond 16 bits do not round");
  }
  // What the conversion gives back, printed and read again, is the same value to the
  // seven digits that the printing keeps.
  const NumberValue again = textToNumber(numberText(n.value));
  // Seven digits rounded up at the very top of the range read back as an overflow.
  if (again.overflow) {
    fuzz::require(std::fabs(n.value) > 3.4028e38f, "only the largest values overflow when read back");
    return 0;
  }
  fuzz::require(std::fabs(again.value - n.value) <= std::fabs(n.value) * 1e-6f,
                "a printed number reads back as itself");
  return 0;
}
