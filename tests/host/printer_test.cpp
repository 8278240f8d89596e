#include "host/printer.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "console/errors.hpp"
#include "support/rig.hpp"

namespace vitrine {
namespace {

std::string contents(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class PrinterTest : public ::testing::Test {
 protected:
  testing::TempDataFolder folder;
  std::filesystem::path file(const char* name) const { return folder.path() / name; }
};

TEST_F(PrinterTest, JobsAreAppendedToTheFileByteForByte) {
  const auto out = file("out.txt");
  {
    std::ofstream(out, std::ios::binary) << "EARLIER\r\n";
  }
  HostPrinter printer(out.string());
  const std::string job1 = std::string("LINE 1\r\n") + '\f' + "\r\n";
  EXPECT_EQ(printer.send(job1), 0);
  printer.endJob();
  EXPECT_EQ(printer.send("TOTAL $1,234.50\r\n"), 0);
  printer.endJob();
  EXPECT_EQ(contents(out), "EARLIER\r\n" + job1 + "TOTAL $1,234.50\r\n");
}

TEST_F(PrinterTest, WrittenBytesAreInTheFileBeforeTheJobEnds) {
  const auto out = file("out.txt");
  HostPrinter printer(out.string());
  ASSERT_EQ(printer.send("ABC\r\n"), 0);
  EXPECT_EQ(contents(out), "ABC\r\n");
}

TEST_F(PrinterTest, DefaultFileIsInTheDataFolderAndMadeWhenNeeded) {
  ::unsetenv("VITRINE_PRINTER");
  const auto home = folder.path() / "not-yet";
  EXPECT_EQ(printerTarget(home), (home / "printer.txt").string());
  HostPrinter printer(printerTarget(home));
  EXPECT_EQ(printer.send("X"), 0);
  printer.endJob();
  EXPECT_EQ(contents(home / "printer.txt"), "X");
}

TEST_F(PrinterTest, SettingNamesTheTarget) {
  ::setenv("VITRINE_PRINTER", "|lp -d shelf", 1);
  EXPECT_EQ(printerTarget(folder.path()), "|lp -d shelf");
  ::setenv("VITRINE_PRINTER", "", 1);
  EXPECT_EQ(printerTarget(folder.path()), (folder.path() / "printer.txt").string());
  ::unsetenv("VITRINE_PRINTER");
}

TEST_F(PrinterTest, EachJobIsPipedToTheCommand) {
  const auto out = file("piped.txt");
  HostPrinter printer("|cat >> '" + out.string() + "'");
  EXPECT_EQ(printer.send("PAGE 1\r\n"), 0);
  EXPECT_EQ(printer.send("\f\r\n"), 0);
  printer.endJob();  // waits for the command, so its output is complete
  EXPECT_EQ(contents(out), "PAGE 1\r\n\f\r\n");
  EXPECT_EQ(printer.send("JOB 2\r\n"), 0);
  printer.endJob();
  EXPECT_EQ(contents(out), "PAGE 1\r\n\f\r\nJOB 2\r\n");
}

TEST_F(PrinterTest, CommandThatStopsReadingIsADeviceFaultNotADeath) {
  // More than a pipe holds, so that the writes must meet the closed end.
  const std::string page(1 << 20, 'x');
  for (const char* command : {"|exit 3", "|/nonexistent/printer", "|head -c 10 >/dev/null"}) {
    HostPrinter printer(command);
    int code = 0;
    for (int i = 0; i < 4 && code == 0; ++i) code = printer.send(page);
    EXPECT_EQ(code, err::DeviceFault) << command;
    EXPECT_EQ(printer.send("more"), err::DeviceFault) << command;
    EXPECT_EQ(printer.endJob(), 0) << command;  // already reported by the sends
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << command;
  }
}

TEST_F(PrinterTest, CommandThatFailsAfterTakingTheJobFailsAtItsEnd) {
  struct Case {
    const char* command;
    int atEnd;
  };
  for (const Case c : {Case{"|cat >/dev/null", 0}, Case{"|cat >/dev/null; exit 3", err::DeviceFault},
                       Case{"|exit 3", err::DeviceFault}, Case{"|/nonexistent/printer", err::DeviceFault},
                       Case{"|kill -9 $$", err::DeviceFault}}) {
    HostPrinter printer(c.command);
    EXPECT_EQ(printer.send("A SHORT JOB\r\n"), 0) << c.command;  // fits in the pipe
    EXPECT_EQ(printer.endJob(), c.atEnd) << c.command;
    EXPECT_EQ(printer.endJob(), 0) << c.command;  // a job with nothing sent is no fault
  }
}

TEST_F(PrinterTest, EndOfJobWaitsForTheCommandToFinish) {
  const auto flag = file("ran");
  HostPrinter printer("|cat >/dev/null; touch '" + flag.string() + "'");
  EXPECT_EQ(printer.send("A"), 0);
  printer.endJob();
  EXPECT_TRUE(std::filesystem::exists(flag));
}

TEST_F(PrinterTest, FileThatCannotBeWrittenIsADeviceFault) {
  const auto dir = file("a-folder");
  std::filesystem::create_directories(dir);
  HostPrinter printer(dir.string());
  EXPECT_EQ(printer.send("X"), err::DeviceFault);
}

TEST_F(PrinterTest, FullDiskIsOutOfPaper) {
  HostPrinter printer("/dev/full");
  EXPECT_EQ(printer.send("X\r\n"), err::OutOfPaper);
}

}  // namespace
}  // namespace vitrine
