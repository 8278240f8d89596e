#include <gtest/gtest.h>

#include <string>
#include <string_view>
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

/// Notes when the printer is handed what it holds.
class TracingPrinter : public PrinterPort {
 public:
  explicit TracingPrinter(Trace& trace) : trace_(trace) {}
  int send(std::string_view bytes) override {
    held_ += bytes;
    return 0;
  }
  int handOver() override {
    if (!held_.empty()) trace_.events.push_back("printer gets " + held_);
    held_.clear();
    return 0;
  }
  int endJob() override { return handOver(); }

 private:
  Trace& trace_;
  std::string held_;
};

struct PauseRig {
  explicit PauseRig(bool pausesTakeTime) : clock(trace, pausesTakeTime) {}
  Rig rig;
  Trace trace;
  TracingTerminal terminal{trace};
  ScaledClock clock;
  TracingPrinter printer{trace};
  Console con{terminal, clock, printer, rig.files, rig.errors};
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

// Before every wait for a key and every pause that lasts, the printer gets what was
// printed; within a run without waits (pauses of no length) the bytes stay together.
TEST(Pause, ThePrinterGetsWhatWasPrintedBeforeEveryWait) {
  for (const bool takesTime : {true, false}) {
    PauseRig r(takesTime);
    r.con.print({"SCREEN"});
    r.con.lprint({"A"}, 1);
    r.con.pause(400);
    r.con.lprint({"B"}, 1);
    r.con.pause(400);
    r.terminal.type("x\r");
    r.con.readKey();
    r.con.lprint({"C"}, 1);
    r.con.readLine();
    const std::vector<std::string> lasting{"printer gets A\r\n", "show SCREEN",        "pause 400",
                                           "printer gets B\r\n", "show SCREEN",        "pause 400",
                                           "show SCREEN",        "printer gets C\r\n", "show SCREEN"};
    const std::vector<std::string> noLength{
        "batched SCREEN",          "pause 400",   "batched SCREEN",     "pause 400",
        "printer gets A\r\nB\r\n", "show SCREEN", "printer gets C\r\n", "show SCREEN"};
    EXPECT_EQ(r.trace.events, takesTime ? lasting : noLength) << (takesTime ? "lasting" : "no length");
  }
}

}  // namespace
}  // namespace vitrine
