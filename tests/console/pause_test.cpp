#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/rig.hpp"

namespace vitrine {
namespace {

using testing::Rig;

/// Notes, in order, how the screen went to the terminal and when the clock paused.
struct Trace {
  std::vector<std::string> events;
};

class TracingTerminal : public testing::ScriptedTerminal {
 public:
  explicit TracingTerminal(Trace& trace) : trace_(trace) {}
  void show(const Screen& screen) override { note("show", screen); }
  void showBatched(const Screen& screen) override { note("batched", screen); }
  void showSoon(const Screen&) override {}  // a backend may pass over these

 private:
  /// How the frame went, and the last line printed on it.
  void note(const char* how, const Screen& screen) {
    std::string line = screen.rowText(screen.row() - 1);
    line.erase(line.find_last_not_of(' ') + 1);
    trace_.events.push_back(std::string(how) + " " + line);
  }
  Trace& trace_;
};

/// A clock whose pauses take time only where the host setting would let them.
class ScaledClock : public Clock {
 public:
  ScaledClock(Trace& trace, bool pausesTakeTime) : trace_(trace), pausesTakeTime_(pausesTakeTime) {}
  void pause(int milliseconds) override { trace_.events.push_back("pause " + std::to_string(milliseconds)); }
  bool takesTime(int milliseconds) const override { return pausesTakeTime_ && milliseconds > 0; }
  Date today() override { return {}; }

 private:
  Trace& trace_;
  bool pausesTakeTime_;
};

struct PauseRig {
  explicit PauseRig(bool pausesTakeTime) : clock(trace, pausesTakeTime) {}
  Rig rig;
  Trace trace;
  TracingTerminal terminal{trace};
  ScaledClock clock;
  Console con{terminal, clock, rig.printer, rig.files, rig.errors};
};

// Before a pause that lasts, the screen as printed is on the terminal; a pause of no
// length still hands over every frame, each with what was printed before it, and only
// lets its bytes wait for the next ones.
TEST(Pause, ShowsTheScreenBeforeAPauseThatLasts) {
  for (const bool takesTime : {true, false}) {
    PauseRig r(takesTime);
    r.con.print({"ONE"});
    r.con.pause(400);
    r.con.print({"TWO"});
    r.con.pause(400);
    const std::string how = takesTime ? "show " : "batched ";
    EXPECT_EQ(r.trace.events, (std::vector<std::string>{how + "ONE", "pause 400", how + "TWO", "pause 400"}))
        << (takesTime ? "lasting pauses" : "pauses of no length");
  }
}

}  // namespace
}  // namespace vitrine
