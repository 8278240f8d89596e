// The number printing on any single-precision value, NaN and infinities included.
#include <cmath>

#include "console/numbers.hpp"
#include "fuzz_check.hpp"

using namespace vitrine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes in(data, size);
  const float value = in.real();
  const std::string text = numberText(value);
  fuzz::require(!text.empty() && text.size() <= 16, "a number text is short");
  if (!std::isfinite(value)) return 0;
  fuzz::require(text[0] == (value < 0 ? '-' : ' '), "the sign position comes first");
  const NumberValue back = textToNumber(text);
  // Seven digits rounded up at the very top of the range read back as an overflow.
  if (back.overflow) {
    fuzz::require(std::fabs(value) > 3.4028e38f, "only the largest values overflow when read back");
    return 0;
  }
  fuzz::require(std::fabs(back.value - value) <= std::fabs(value) * 1e-6f,
                "a printed number reads back to seven digits");
  return 0;
}
