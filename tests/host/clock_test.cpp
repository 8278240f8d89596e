/*
 * Checks how a pause scale is read from text and from the environment, how long a scaled pause
 * lasts, and how a date comes from the local clock or from a count of seconds. The environment
 * test changes VITRINE_PAUSE_SCALE in the running process and leaves it unset at the end. The
 * pause tests measure real time on the steady clock, so their limits leave room for a busy
 * machine.
 */
#include "host/clock.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>
#include "support/case_names.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace vitrine {
namespace {

struct ScaleCase {
  const char* text;
  // No value means that the text is refused.
  std::optional<double> scale;
};

class PauseScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(PauseScale, Parses) {
  const auto& c = GetParam();
  EXPECT_EQ(parsePauseScale(c.text), c.scale) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Table, PauseScale,
                         ::testing::Values(ScaleCase{"1", 1.0}, ScaleCase{"0", 0.0}, ScaleCase{"0.25", 0.25},
                                           ScaleCase{" 2.5 ", 2.5}, ScaleCase{"10", 10.0},
                                           ScaleCase{"", std::nullopt}, ScaleCase{"fast", std::nullopt},
                                           ScaleCase{"1,5", std::nullopt}, ScaleCase{"2x", std::nullopt},
                                           ScaleCase{"-1", std::nullopt}, ScaleCase{"inf", std::nullopt},
                                           ScaleCase{"nan", std::nullopt}),
                         ::vitrine::testing::CaseName{});

TEST(PauseScale, EnvironmentDefaultsToOneAndReportsWhatItCannotUse) {
  std::vector<std::string> notices;
  ::unsetenv("VITRINE_PAUSE_SCALE");
  EXPECT_EQ(pauseScaleFromEnvironment(notices), 1.0);
  ::setenv("VITRINE_PAUSE_SCALE", "", 1);
  EXPECT_EQ(pauseScaleFromEnvironment(notices), 1.0);
  ::setenv("VITRINE_PAUSE_SCALE", "0", 1);
  EXPECT_EQ(pauseScaleFromEnvironment(notices), 0.0);
  // An unset variable, an empty one and a usable 0 are all silent; the list has gathered over the
  // three calls, so one check covers them.
  EXPECT_TRUE(notices.empty());
  for (const char* bad : {"slow", "inf", "nan", "-1"}) {
    ::setenv("VITRINE_PAUSE_SCALE", bad, 1);
    // Emptied for each bad value, so that a size of 1 means one notice from this call.
    notices.clear();
    EXPECT_EQ(pauseScaleFromEnvironment(notices), 1.0) << bad;
    ASSERT_EQ(notices.size(), 1u) << bad;
    EXPECT_EQ(notices[0], std::string("VITRINE_PAUSE_SCALE=") + bad +
                              " is not a number of 0 or more, so the pauses keep their length (scale 1)");
  }
  ::unsetenv("VITRINE_PAUSE_SCALE");
}

double pauseSeconds(double scale, int ms) {
  HostClock clock(scale);
  const auto start = std::chrono::steady_clock::now();
  clock.pause(ms);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(HostClock, APauseTakesTimeWhenItsScaledLengthIsAboveZero) {
  EXPECT_TRUE(HostClock(1.0).takesTime(400));
  EXPECT_TRUE(HostClock(0.001).takesTime(1));
  EXPECT_FALSE(HostClock(0.0).takesTime(400));
  EXPECT_FALSE(HostClock(1.0).takesTime(0));
  EXPECT_FALSE(HostClock(1.0).takesTime(-10));
}

TEST(HostClock, PauseLastsTheScaledTime) {
  // 200 ms at scale 0.5 is 100 ms; the lower limit allows 5 ms for timer error.
  EXPECT_GE(pauseSeconds(0.5, 200), 0.095);
  EXPECT_LT(pauseSeconds(0.5, 200), 0.5);
  EXPECT_LT(pauseSeconds(0.0, 5000), 0.05);
  EXPECT_LT(pauseSeconds(1.0, -10), 0.05);
}

TEST(HostClock, TodayIsTheLocalDate) {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  const Date d = HostClock().today();
  EXPECT_EQ(d.year, local.tm_year + 1900);
  EXPECT_EQ(d.month, local.tm_mon + 1);
  EXPECT_EQ(d.day, local.tm_mday);
}

// A day has 86400 seconds and 1798934400 is 20821 whole days, so one second less still belongs to
// the day before.
TEST(HostClock, SourceDateEpochIsADayInUtc) {
  const struct {
    const char* seconds;
    std::optional<Date> date;
  } cases[] = {
      {"0", Date{1970, 1, 1}},
      {"1798934399", Date{2027, 1, 2}},  // the last second of the day
      {"1798934400", Date{2027, 1, 3}},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"12x", std::nullopt},
      {" 12", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    const auto date = dateOfSourceEpoch(c.seconds);
    // Stops the test when only one side has a date, because the lines below read both.
    ASSERT_EQ(date.has_value(), c.date.has_value());
    if (!date) continue;
    EXPECT_EQ(date->year, c.date->year);
    EXPECT_EQ(date->month, c.date->month);
    EXPECT_EQ(date->day, c.date->day);
  }
}

}  // namespace
}  // namespace vitrine
