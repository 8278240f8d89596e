#include <gtest/gtest.h>

#include "app/error_trap.hpp"
#include "shell_fixture.hpp"

namespace vitrine::testing {
namespace {

/// A rig with the trap installed and one open file, so that each test sees whether
/// the trap closed it.
struct TrapRig : Rig {
  TrapRig() {
    con.setErrorSink(trap);
    program.db.files.piece = std::make_unique<FakeRecordFile>(closes);
  }
  ~TrapRig() { con.setErrorSink(errors); }

  ErrorTrap trap{program};
  int closes = 0;
};

std::vector<std::string> screenWith(std::initializer_list<std::pair<int, std::string>> rows) {
  auto screen = blankScreen();
  for (const auto& [r, text] : rows) screen[r - 1] = text;
  return screen;
}

TEST(ErrorTrap, FileNotFoundAndDivisionByZeroPassSilently) {
  for (const int code : {err::FileNotFound, err::DivisionByZero}) {
    SCOPED_TRACE(code);
    TrapRig rig;
    rig.con.printAt(3, 5, {"untouched", stay});
    rig.program.menuKey = "K";

    rig.con.raise(code, 123);

    EXPECT_EQ(rig.closes, 1);
    EXPECT_EQ(rig.program.db.files.piece, nullptr);
    EXPECT_EQ(rig.row(3), "    untouched");
    EXPECT_EQ(rig.screen().column(), 14);
    EXPECT_EQ(rig.program.menuKey, "K");
    EXPECT_FALSE(rig.trap.handlingError());
  }
}

TEST(ErrorTrap, AnEmptyListingIsPassedOverAndNothingIsPrinted) {
  TrapRig rig;
  rig.con.setCursor(4, 1);
  rig.con.listFiles('B', "DAT", 777);
  EXPECT_EQ(screenRows(rig), blankScreen());
  EXPECT_EQ(rig.closes, 1);
}

TEST(ErrorTrap, ImproperInputWaitsForAKeyOnItsScreen) {
  for (const int code : {err::IllegalFunctionCall, err::BadFileMode, err::DiskFull}) {
    SCOPED_TRACE(code);
    TrapRig rig;
    rig.con.printAt(3, 5, {"cleared away"});
    EXPECT_THROW(rig.con.raise(code, 456), ScriptExhausted);
    EXPECT_EQ(screenRows(rig), screenWith({{12, std::string(19, ' ') + "INPROPER INPUT -- REDO FROM START"},
                                           {23, std::string(59, ' ') + "PRESS RETURN:"}}));
    EXPECT_EQ(rig.closes, 1);
    EXPECT_FALSE(rig.trap.handlingError());
  }
}

TEST(ErrorTrap, ImproperInputRestartsAfterAnyKeyWithTheScreenCleared) {
  TrapRig rig;
  rig.terminal.type("x");
  // A cursor position off the screen is the injected failure (code 5).
  EXPECT_THROW(rig.con.setCursor(26, 1, 321), RestartSignal);
  EXPECT_EQ(screenRows(rig), blankScreen());
  EXPECT_EQ(rig.program.menuKey, "x");
  EXPECT_FALSE(rig.trap.handlingError());

  // The trap is in force as before: the next error is handled again.
  rig.terminal.type("\r");
  EXPECT_THROW(rig.con.raise(err::BadFileMode, 322), RestartSignal);
}

TEST(ErrorTrap, OtherCodesAreReportedWithCodeAndLocation) {
  struct Case {
    int code;
    int location;
    std::string codeRow;
    std::string lineRow;
  };
  const std::vector<Case> cases{
      {err::BadRecordNumber, 2105, "ERROR: =  63", "LINE # =  2105"},
      {err::FileAlreadyOpen, 100, "ERROR: =  55", "LINE # =  100"},
      {err::DivisionByZero + 1, 4999, "ERROR: =  12", "LINE # =  4999"},
      {err::DiskMediaError, 0, "ERROR: =  72", "LINE # =  0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TrapRig rig;
    EXPECT_THROW(rig.con.raise(c.code, c.location), ScriptExhausted);
    EXPECT_EQ(screenRows(rig), screenWith({{12, std::string(24, ' ') + c.codeRow},
                                           {16, std::string(24, ' ') + c.lineRow},
                                           {24, std::string(59, ' ') + "PRESS RETURN:"}}));
    EXPECT_EQ(rig.closes, 1);
  }
}

TEST(ErrorTrap, AfterAReportTheFailedActionIsAbandonedAndTheCallerGoesOn) {
  TrapRig rig;
  rig.printer.failWith = err::OutOfPaper;
  rig.terminal.type("n");

  rig.con.lprint({"NEVER PRINTED"}, 4321);
  rig.printer.failWith = 0;
  rig.con.lprint({"NEXT LINE"}, 4322);

  EXPECT_EQ(rig.printer.output, "NEXT LINE\r\n");
  EXPECT_EQ(rig.row(12), std::string(24, ' ') + "ERROR: =  27");
  EXPECT_EQ(rig.row(16), std::string(24, ' ') + "LINE # =  4321");
  EXPECT_EQ(rig.program.menuKey, "n");
  EXPECT_EQ(rig.closes, 1);
  EXPECT_FALSE(rig.trap.handlingError());
}

// The injected failure: an open file that cannot be closed when the trap closes all
// files. That second error cannot be handled and ends the program.
// The error screen waits for a key, and the printer gets what it holds before every
// wait: a printer that fails then shows its own error screen first, and the program
// goes on with the first error.
TEST(ErrorTrap, APrinterThatFailsBeforeTheErrorScreenIsReportedFirst) {
  TrapRig rig;
  rig.con.lprint({"HELD"}, 4320);
  rig.printer.failAtHandOver = err::DeviceFault;
  rig.terminal.type("ab");
  std::vector<std::string> shown;
  rig.terminal.onWait = [&] { shown.push_back(rig.row(12) + "|" + rig.row(16)); };

  rig.con.raise(err::BadRecordNumber, 2105);

  EXPECT_EQ(shown, (std::vector<std::string>{
                       std::string(24, ' ') + "ERROR: =  25|" + std::string(24, ' ') + "LINE # =  4320",
                       std::string(24, ' ') + "ERROR: =  63|" + std::string(24, ' ') + "LINE # =  2105"}));
  EXPECT_EQ(rig.program.menuKey, "b");
  EXPECT_FALSE(rig.trap.handlingError());
}

TEST(ErrorTrap, AnErrorWhileHandlingOneEndsTheProgramWithItsMessage) {
  struct Case {
    int closeCode;
    std::string message;
  };
  const std::vector<Case> cases{
      {err::DeviceIOError, "Device I/O Error"}, {err::DiskFull, "Disk full"}, {99, "Unprintable error"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closeCode);
    TrapRig rig;
    int failingCloses = 0;
    rig.program.db.files.code = std::make_unique<FakeRecordFile>(failingCloses, c.closeCode);
    rig.con.printAt(5, 1, {"half a line", stay});

    try {
      rig.con.raise(err::BadRecordNumber, 2222);
      ADD_FAILURE() << "the program did not end";
    } catch (const ProgramEnd& end) {
      EXPECT_NE(end.status, 0);
      EXPECT_TRUE(end.message.starts_with(c.message + " in line ")) << end.message;
      EXPECT_EQ(rig.row(6), end.message);
    }
    EXPECT_EQ(rig.row(5), "half a line");
    EXPECT_GE(failingCloses, 1);
    EXPECT_EQ(rig.closes, 1);
  }
}

}  // namespace
}  // namespace vitrine::testing
