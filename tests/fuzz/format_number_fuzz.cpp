// The formatted print on any value, under the program's three formats and under any
// picture text.
#include <array>
#include <string>

#include "console/numbers.hpp"
#include "fuzz_check.hpp"

using namespace vitrine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::array<std::string_view, 3> Formats{"$$##,###.##", "$$,###,###.##", "####.#"};
  fuzz::Bytes in(data, size);
  const std::uint8_t choice = in.byte();
  const float value = in.real();
  const bool programFormat = choice < 192;
  const std::string format(programFormat ? Formats[choice % 3] : in.take(64));
  const std::string text = formatNumber(format, value);
  fuzz::require(text.size() <= format.size() + 64, "the exponent form bounds the width");
  // Any other picture only has to come through; the program's own have their widths.
  if (!programFormat) return 0;
  if (text[0] != '%') {
    fuzz::require(text.size() == format.size(), "a text that fits fills the field exactly");
  } else {
    fuzz::require(text.size() > format.size(), "only a text too wide is marked");
  }
  return 0;
}
