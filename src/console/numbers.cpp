// Placeholder until the number conversions land.
#include "console/numbers.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace vitrine {

DecimalExpansion decimalExpansion(float) { throw std::logic_error("decimalExpansion: not built yet"); }

std::string numberText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%g", value < 0 ? "" : " ", static_cast<double>(value));
  return text;
}

std::string formatNumber(std::string_view, float) { throw std::logic_error("formatNumber: not built yet"); }

NumberValue textToNumber(std::string_view text) {
  return NumberValue{static_cast<float>(std::atof(std::string(text).c_str())), false};
}

std::optional<std::int16_t> roundToInteger(double value) {
  const double r = std::round(value);
  if (r < -32768 || r > 32767) return std::nullopt;
  return static_cast<std::int16_t>(r);
}

}  // namespace vitrine
