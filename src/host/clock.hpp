#pragma once
// The host clock: real pauses, scaled by a setting, and the local date.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/ports.hpp"

namespace vitrine {

/// The pause scale of a $VITRINE_PAUSE_SCALE value: a decimal number not below 0
/// (0 turns the pauses off). Empty, malformed, negative or non-finite values give none.
std::optional<double> parsePauseScale(std::string_view text);
/// The scale from the environment, 1 when unset, empty or not a valid scale; for one
/// that is not valid a sentence that says so goes to `notices`.
double pauseScaleFromEnvironment(std::vector<std::string>& notices);

/// The date of a SOURCE_DATE_EPOCH value, a count of seconds since 1970-01-01 UTC: that
/// day in UTC; nothing for a text that is no such count.
std::optional<Date> dateOfSourceEpoch(std::string_view seconds);
/// The date that a document states: the day of $SOURCE_DATE_EPOCH where it is set, as
/// reproducible tools take it, else today's local date; nothing, with the sentence that
/// says why in `problem`, when it is set to something other than a count of seconds.
std::optional<Date> documentDate(std::string& problem);

class HostClock : public Clock {
 public:
  /// Reads the time zone at once, so that the first date shown does not wait for it.
  explicit HostClock(double scale = 1.0);
  /// Ends early, by ending the program, when a signal asks the program to end.
  void pause(int milliseconds) override;
  void pauseUnlessKey(int milliseconds, Terminal& terminal) override;
  bool takesTime(int milliseconds) const override;
  Date today() override;

 private:
  /// The length in milliseconds that a pause takes.
  double scaled(int milliseconds) const;
  std::chrono::nanoseconds length(int milliseconds) const;

  double scale_;
};

}  // namespace vitrine
