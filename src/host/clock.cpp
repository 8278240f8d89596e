#include "host/clock.hpp"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vitrine {

namespace {
/// No single pause lasts longer than this, whatever the scale says.
constexpr double LongestPauseMs = 60'000;
}  // namespace

std::optional<double> parsePauseScale(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  // from_chars ignores the locale, so the decimal point is always "."
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

double pauseScaleFromEnvironment() {
  const char* text = std::getenv("VITRINE_PAUSE_SCALE");
  if (!text) return 1.0;
  return parsePauseScale(text).value_or(1.0);
}

double HostClock::scaled(int milliseconds) const {
  return std::min(static_cast<double>(milliseconds) * scale_, LongestPauseMs);
}

bool HostClock::takesTime(int milliseconds) const { return scaled(milliseconds) > 0; }

void HostClock::pause(int milliseconds) {
  const double ms = scaled(milliseconds);
  if (!(ms > 0)) return;
  const auto nanos = static_cast<long long>(ms * 1e6);
  timespec left{static_cast<time_t>(nanos / 1'000'000'000), static_cast<long>(nanos % 1'000'000'000)};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

Date HostClock::today() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace vitrine
