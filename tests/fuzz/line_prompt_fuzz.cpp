// The line prompt and its editor on any key sequence, from any place on the screen.
#include "console/console.hpp"
#include "fuzz_check.hpp"
#include "support/rig.hpp"
#include "support/session_driver.hpp"

using namespace vitrine;

// Takes two bytes for a cursor row of 1 to 25 and a column of 1 to 80, queues the other bytes as
// keys, and reads lines until ScriptExhausted or ProgramEnd leaves the endless loop.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes in(data, size);
  testing::Rig rig;
  // A byte of 25 wraps to row 1, so no input is wasted.
  const int row = 1 + in.byte() % 25;
  const int column = 1 + in.byte() % 80;
  testing::typeKeyBytes(rig.terminal, in.rest());
  rig.con.setCursor(row, column);
  try {
    for (;;) {
      const std::string line = rig.con.readLine();
      fuzz::require(line.size() <= 255, "a line holds at most 255 characters");
      fuzz::require(rig.screen().column() == 1, "after Enter the cursor is at column 1");
    }
  } catch (const testing::ScriptExhausted&) {
  } catch (const ProgramEnd& end) {
    fuzz::require(end.status != 0, "a break ends the program with a failure status");
  }
  fuzz::require(rig.errors.raised.empty(), "the line prompt raises no error");
  return 0;
}
