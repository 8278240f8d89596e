/*
 * Turns nominal millisecond delays into real waits and supplies calendar dates. Both kinds of
 * pause get their length from the same scaling and capping: one waits for events until a deadline,
 * the other hands its limit to the terminal's key wait. The scale is fixed at construction, so the
 * setting has to be read before the clock is made. Document dates don't depend on it.
 */
#include "host/clock.hpp"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "host/signals.hpp"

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
  // The whole text must be used up: "0.5x" stops at the x, and "1e3" at the e, since the fixed
  // format takes no exponent.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // from_chars also reads "inf" and "nan".
  if (!std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

double pauseScaleFromEnvironment(std::vector<std::string>& notices) {
  const char* text = std::getenv("VITRINE_PAUSE_SCALE");
  if (!text || !*text) return 1.0;
  if (const auto scale = parsePauseScale(text)) return *scale;
  notices.push_back(std::string("VITRINE_PAUSE_SCALE=") + text +
                    " is not a number of 0 or more, so the pauses keep their length (scale 1)");
  return 1.0;
}

// localtime_r need not read TZ itself, so today() relies on this call.
HostClock::HostClock(double scale) : scale_(scale) { ::tzset(); }

double HostClock::scaled(int milliseconds) const {
  // At scale 0.5, 500 ms becomes 250; at scale 100, 2000 ms would be 200000 and is cut to 60000.
  return std::min(static_cast<double>(milliseconds) * scale_, LongestPauseMs);
}

bool HostClock::takesTime(int milliseconds) const { return scaled(milliseconds) > 0; }

std::chrono::nanoseconds HostClock::length(int milliseconds) const {
  const double ms = scaled(milliseconds);
  return std::chrono::nanoseconds(ms > 0 ? static_cast<long long>(ms * 1e6) : 0);
}

void HostClock::pause(int milliseconds) {
  using SteadyClock = std::chrono::steady_clock;
  const auto limit = length(milliseconds);
  if (limit.count() <= 0) return;
  const auto end = SteadyClock::now() + limit;
  // A wait can return early, so the remainder is taken afresh from a clock that wall-time changes
  // don't move.
  for (auto left = end - SteadyClock::now(); left.count() > 0; left = end - SteadyClock::now()) {
    waitForEvents(nullptr, 0, std::chrono::duration_cast<std::chrono::nanoseconds>(left));
    endIfNoted();
  }
}

void HostClock::pauseUnlessKey(int milliseconds, Terminal& terminal) {
  const auto limit = length(milliseconds);
  // CursesTerminal queues the key that ends the wait, so the next read still gets it.
  if (limit.count() > 0) (void)terminal.keyWithin(limit);
}

std::optional<Date> dateOfSourceEpoch(std::string_view seconds) {
  long long count = 0;
  const auto [end, ec] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), count);
  if (seconds.empty() || ec != std::errc() || end != seconds.data() + seconds.size() || count < 0)
    return std::nullopt;
  const auto when = static_cast<time_t>(count);
  tm utc{};
  // Refuses counts that time_t cannot hold or whose year overflows.
  if (static_cast<long long>(when) != count || !gmtime_r(&when, &utc)) return std::nullopt;
  // 86400 gives 70, 0 and 2, hence 1970-01-02.
  return Date{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};
}

std::optional<Date> documentDate(std::string& problem) {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  // A variable set to empty text still counts as set and is reported as a problem.
  if (!epoch) return HostClock().today();
  if (const auto date = dateOfSourceEpoch(epoch)) return date;
  problem = std::string("SOURCE_DATE_EPOCH is \"") + epoch +
            "\", not a count of seconds since 1970, so the document's date is unknown.";
  return std::nullopt;
}

Date HostClock::today() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace vitrine
