// A printer that cannot be written, and printer commands that fail or end early: the
// hard copy of a listing reports error 25 and the program goes on. SIGPIPE keeps its
// default action in the test, so a write to a command that has gone would end it.
#include <gtest/gtest.h>

#include "host/printer.hpp"
#include "support/faults.hpp"
#include "support/session_driver.hpp"
#include "support/stored_database.hpp"

namespace vitrine::testing {
namespace {

std::vector<std::vector<std::string>> piecesNamed(int count) {
  std::vector<std::vector<std::string>> pieces;
  for (int i = 1; i <= count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "PIECE %03d", i);
    pieces.push_back({name, "Gold coin", "Mint", "AU", "1", "500", "400", "01/85"});
  }
  return pieces;
}

struct Target {
  const char* what;
  std::string target;  // "{}" stands for a folder of the test's own
  bool failsAtOnce;    // the first line fails, not a batch after the command has gone
};
void PrintTo(const Target& t, std::ostream* out) { *out << t.what; }

class FailingPrinter : public ::testing::TestWithParam<Target> {};

// Two hard copies of all pieces, each a print job of its own. A printer that fails at
// once reports the job's first line, drops the rest and the listing goes on. A command
// that goes away fails a later batch; the trap has closed the files, so the listing's
// next piece read raises 54 and the program starts again at the choice of database.
TEST_P(FailingPrinter, TheHardCopyReportsDeviceFaultAndTheProgramGoesOn) {
  TempDataFolder own;
  std::filesystem::create_directories(own.path() / "plain");
  own.write("A:PLAIN", "a file where a folder should be");
  std::string target = GetParam().target;
  if (const auto at = target.find("{}"); at != std::string::npos) target.replace(at, 2, own.path().string());
  HostPrinter printer(target);
  FaultRig rig(&printer);
  const auto pieces = piecesNamed(200);
  writeDatabase(rig.folder, "A:COINS", programDatabase(pieces));

  // The listing with a hard copy, the report's key and then the PRESS RETURN: key of
  // the listing or of the improper-input screen.
  rig.terminal.type("ACOINS\r26Y\r\r");
  if (GetParam().failsAtOnce) {
    rig.terminal.type("6Y\r\rQQ");
  } else {
    rig.terminal.type("ACOINS\r26Y\r\r");
    rig.terminal.type("ACOINS\rQ");
  }
  EXPECT_EQ(runProgram(rig.program), RunEnd::Quit) << rig.terminal.screens.back();

  EXPECT_EQ(rig.terminal.screensWith("ERROR: =  25"), 2) << "one report for each job";
  EXPECT_EQ(rig.terminal.screensWith("ERROR: ="), 2) << "no other error than the printer's";
  EXPECT_EQ(rig.terminal.screensWith("INPROPER INPUT -- REDO FROM START"), GetParam().failsAtOnce ? 0 : 2);
  EXPECT_EQ(rig.folder.read("A:COINS.DAT"), programDatabase(pieces).pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Printers, FailingPrinter,
    ::testing::Values(Target{"a folder in place of the printer file", "{}", true},
                      Target{"a printer file under a plain file", "{}/A/PLAIN/printer.txt", true},
                      Target{"a command that fails at once", "|exit 3", false},
                      Target{"a command that is not there", "|/nonexistent/printer", false},
                      Target{"a command that ends after a few bytes", "|head -c 10 >/dev/null", false},
                      Target{"a command that closes its input", "|exec 0<&-; sleep 1", false}),
    [](const auto& test) { return "Target" + std::to_string(test.index); });

}  // namespace
}  // namespace vitrine::testing
