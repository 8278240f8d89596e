#pragma once
// The host clock: real pauses, scaled by a setting, and the local date.

#include <optional>
#include <string_view>

#include "console/ports.hpp"

namespace vitrine {

/// The pause scale of a $VITRINE_PAUSE_SCALE value: a decimal number not below 0
/// (0 turns the pauses off). Empty, malformed, negative or non-finite values give none.
std::optional<double> parsePauseScale(std::string_view text);
/// The scale from the environment, 1 when unset or not a valid scale.
double pauseScaleFromEnvironment();

class HostClock : public Clock {
 public:
  explicit HostClock(double scale = 1.0) : scale_(scale) {}
  void pause(int milliseconds) override;
  bool takesTime(int milliseconds) const override;
  Date today() override;

 private:
  /// The length in milliseconds that a pause takes.
  double scaled(int milliseconds) const;

  double scale_;
};

}  // namespace vitrine
