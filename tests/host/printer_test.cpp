/*
 * Exercises the printer end to end against real targets: plain files, device nodes, a FIFO and
 * shell commands behind a leading "|". A job begins with the first send and lasts until endJob;
 * its error comes out once, from a send or from the end, and the next job starts afresh. The tests
 * then read back the file, log or process that is left. Others check how environment variables
 * become a target, options and notices. Those change variables of the whole process and put them
 * back, so the tests must not run in parallel threads.
 */
#include "host/printer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/errors.hpp"
#include "support/rig.hpp"

namespace vitrine {
namespace {

// Binary mode keeps "\r\n" as it was written. A file that cannot be opened gives "", the same as
// an empty one, so tests that care about the difference ask exists() as well.
std::string contents(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Must stay equal to the command given to the failing printer in the log test, which compares both
// the length and the text of the logged line with it.
std::string failingCommand() { return "|cat >/dev/null; echo 'lp: No default destination.' >&2; exit 1"; }

class PrinterTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so no test sees another's files.
  testing::TempDataFolder folder;
  std::filesystem::path file(const char* name) const { return folder.path() / name; }
};

TEST_F(PrinterTest, JobsAreAppendedToTheFileByteForByte) {
  const auto out = file("out.txt");
  { std::ofstream(out, std::ios::binary) << "EARLIER\r\n"; }
  HostPrinter printer(out.string());
  const std::string job1 = std::string("LINE 1\r\n") + '\f' + "\r\n";
  EXPECT_EQ(printer.send(job1), 0);
  printer.endJob();
  EXPECT_EQ(printer.send("TOTAL $1,234.50\r\n"), 0);
  printer.endJob();
  // The text from before the first job is still in front, so neither job may truncate the file
  // when it opens it.
  EXPECT_EQ(contents(out), "EARLIER\r\n" + job1 + "TOTAL $1,234.50\r\n");
}

TEST_F(PrinterTest, OnlyACommandOrADeviceMayKeepTheEndOfAJobWaiting) {
  HostPrinter plain(file("out.txt").string());
  EXPECT_FALSE(plain.endMayWait());  // no job yet
  ASSERT_EQ(plain.send("LINE\r\n"), 0);
  // The job is open here, yet the answer stays false: it depends on the kind of target as well as
  // on a job being open.
  EXPECT_FALSE(plain.endMayWait());
  plain.endJob();

  HostPrinter device("/dev/null");
  ASSERT_EQ(device.send("LINE\r\n"), 0);
  EXPECT_TRUE(device.endMayWait());
  device.endJob();

  HostPrinter command("|cat >/dev/null");
  ASSERT_EQ(command.send("LINE\r\n"), 0);
  EXPECT_TRUE(command.endMayWait());
  EXPECT_EQ(command.endJob(), 0);
  // The command is the same as before; only the ended job turns the answer back to false.
  EXPECT_FALSE(command.endMayWait());
}

TEST_F(PrinterTest, LongJobReachesTheFileInBatchesWhileItIsPrinted) {
  const auto out = file("out.txt");
  HostPrinter printer(out.string());
  const std::string line = std::string(80, 'X') + "\r\n";
  std::string job;
  // Each line is 82 bytes, so the loop stops after 3747 sends with 307,254 bytes, the first
  // multiple of 82 that reaches 307,200.
  while (job.size() < 300 * 1024) {
    ASSERT_EQ(printer.send(line), 0);
    job += line;
  }
  const auto before = contents(out);
  // The job has not ended yet. At least 204,800 of the 307,254 bytes must already be in the file,
  // which leaves at most 102,454 held back in memory.
  EXPECT_GE(before.size(), 200u * 1024);
  // Compares a prefix, so the test does not depend on the batch size but still catches bytes that
  // are lost, doubled or out of order.
  EXPECT_EQ(before, job.substr(0, before.size()));
  EXPECT_EQ(printer.endJob(), 0);
  EXPECT_EQ(contents(out), job);
}

TEST_F(PrinterTest, DefaultFileIsInTheDataFolderAndNoFolderIsMade) {
  ::unsetenv("VITRINE_PRINTER");
  EXPECT_EQ(printerTarget(folder.path()), (folder.path() / "printer.txt").string());
  HostPrinter printer(printerTarget(folder.path()));
  EXPECT_EQ(printer.send("X"), 0);
  printer.endJob();
  EXPECT_EQ(contents(folder.path() / "printer.txt"), "X");
  // A folder that went away after the start is an error of the print, not made anew.
  const auto gone = folder.path() / "gone";
  HostPrinter lost(printerTarget(gone));
  EXPECT_EQ(lost.send("X"), err::DeviceFault);
  EXPECT_FALSE(std::filesystem::exists(gone));
}

// Before the program waits it hands over what the job holds; within a run without
// waits the bytes stay together.
TEST_F(PrinterTest, HandOverWritesWhatTheJobHoldsAndTheJobGoesOn) {
  const auto out = file("out.txt");
  HostPrinter printer(out.string());
  EXPECT_EQ(printer.handOver(), 0);  // no job yet: nothing to do
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(printer.send("ONE\r\n"), 0);
  EXPECT_EQ(printer.send("TWO\r\n"), 0);
  // Holds whether the file is still missing or already created empty, since contents() gives ""
  // for both.
  EXPECT_EQ(contents(out), "");
  EXPECT_EQ(printer.handOver(), 0);
  EXPECT_EQ(contents(out), "ONE\r\nTWO\r\n");
  // Handing over does not end the job: this line joins the same job and reaches the file at
  // endJob.
  EXPECT_EQ(printer.send("THREE\r\n"), 0);
  EXPECT_EQ(printer.endJob(), 0);
  EXPECT_EQ(contents(out), "ONE\r\nTWO\r\nTHREE\r\n");
}

TEST_F(PrinterTest, ACommandsErrorsAreAppendedToTheLogWithTheDateAndTheCommand) {
  const auto log = file("printer.log");
  PrinterOptions options;
  options.timeout = std::chrono::milliseconds(5000);
  options.commandLog = log;
  {
    HostPrinter quiet("|cat >/dev/null", options);
    EXPECT_EQ(quiet.send("X\r\n"), 0);
    EXPECT_EQ(quiet.endJob(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(log)) << "a command that says nothing leaves no entry";
  HostPrinter failing("|cat >/dev/null; echo 'lp: No default destination.' >&2; exit 1", options);
  // Two failing jobs show that the second entry is added after the first instead of replacing it.
  for (int job = 0; job < 2; ++job) {
    EXPECT_EQ(failing.send("X\r\n"), 0);
    EXPECT_EQ(failing.endJob(), err::DeviceFault);
  }
  std::istringstream lines(contents(log));
  std::string line;
  for (int job = 0; job < 2; ++job) {
    ASSERT_TRUE(std::getline(lines, line));
    // The head line of an entry is a date and time of 19 characters, a blank, and the command with
    // its "|": 20 characters more than the command.
    EXPECT_EQ(line.size(), 20 + failingCommand().size()) << line;
    // Picks out positions 4, 7 and 10, the two dashes and the blank of YYYY-MM-DD HH:MM:SS, so the
    // layout is checked without knowing the time.
    EXPECT_EQ(line.substr(4, 1) + line.substr(7, 1) + line.substr(10, 1) + line.substr(20),
              "-- " + failingCommand());
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "lp: No default destination.");
  }
  EXPECT_FALSE(std::getline(lines, line));
}

// A command ended for want of progress leaves its date, the command and the timeout in
// the log, after what it wrote on its standard error, whether it stopped reading or
// never ended.
TEST_F(PrinterTest, ACommandEndedForWantOfProgressIsLogged) {
  const struct {
    const char* command;
    // 1000 bytes fit in the pipe, so the first command is found stuck only at the end of the job.
    // 1 MiB does not fit, so the second one, which reads 10 bytes, blocks a send.
    std::size_t jobBytes;
  } hangs[] = {{"|echo 'waiting for the queue' >&2; sleep 1000", 1000},
               {"|echo 'waiting for the queue' >&2; head -c 10 >/dev/null; sleep 1000", 1 << 20}};
  for (const auto& hang : hangs) {
    const auto log = file("printer.log");
    // Both cases log to the same path; without this the second would read the first one's entry.
    std::filesystem::remove(log);
    PrinterOptions options{std::chrono::milliseconds(300), PrinterCharset::Cp437, log};
    {
      HostPrinter printer(hang.command, options);
      int code = 0;
      for (std::size_t sent = 0; sent < hang.jobBytes && code == 0; sent += 80)
        code = printer.send(std::string(78, 'P') + "\r\n");
      // Ends the job only if no send failed. After a reported error endJob returns 0, which would
      // overwrite the code the test is after.
      if (code == 0) code = printer.endJob();
      EXPECT_EQ(code, err::DeviceTimeout) << hang.command;
    }
    std::istringstream lines(contents(log));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << hang.command;
    EXPECT_EQ(line.substr(19), std::string(" ") + hang.command);
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "waiting for the queue");
    ASSERT_TRUE(std::getline(lines, line));
    // The 300 ms of the options appear in the log as seconds.
    EXPECT_EQ(line, "no progress for 0.3 s; ended");
    EXPECT_FALSE(std::getline(lines, line)) << line;
  }
}

TEST_F(PrinterTest, SettingNamesTheTarget) {
  ::setenv("VITRINE_PRINTER", "|lp -d shelf", 1);
  EXPECT_EQ(printerTarget(folder.path()), "|lp -d shelf");
  ::setenv("VITRINE_PRINTER", "", 1);
  // An empty setting counts as none, so the default file is used.
  EXPECT_EQ(printerTarget(folder.path()), (folder.path() / "printer.txt").string());
  ::unsetenv("VITRINE_PRINTER");
}

TEST_F(PrinterTest, EachJobIsPipedToTheCommand) {
  const auto out = file("piped.txt");
  // A new command runs for each job, so ">>" is needed to keep the first job's output when the
  // second arrives.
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
    // Stops at the first error. Several pages are offered because the failure need not show in the
    // first send.
    for (int i = 0; i < 4 && code == 0; ++i) code = printer.send(page);
    EXPECT_EQ(code, err::DeviceFault) << command;
    EXPECT_EQ(printer.send("more"), 0) << command;  // the rest of the job is dropped
    EXPECT_EQ(printer.endJob(), 0) << command;      // already reported by the send
    sigset_t pending;
    // sigpending lists signals that were raised while blocked. A SIGPIPE left there would strike
    // as soon as it was unblocked, far from the write that caused it.
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << command;
  }
}

TEST_F(PrinterTest, CommandThatFailsAfterTakingTheJobFailsAtItsEnd) {
  struct Case {
    const char* command;
    int atEnd;
  };
  // The job is only 13 bytes, so the command's end decides the result: status 0 is success, while
  // a nonzero status, a program that cannot be found and death by a signal are all device faults.
  // In the last case $$ is the shell's own process, which kills itself.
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
  // cat ends only when its input is closed, and touch runs after it. The flag therefore shows that
  // endJob closed the pipe and then waited for the whole command.
  HostPrinter printer("|cat >/dev/null; touch '" + flag.string() + "'");
  EXPECT_EQ(printer.send("A"), 0);
  printer.endJob();
  EXPECT_TRUE(std::filesystem::exists(flag));
}

TEST_F(PrinterTest, FileThatCannotBeWrittenIsADeviceFault) {
  const auto dir = file("a-folder");
  std::filesystem::create_directories(dir);
  // A folder cannot be opened for writing, even by root, so this fails whoever runs the tests.
  HostPrinter printer(dir.string());
  EXPECT_EQ(printer.send("X"), err::DeviceFault);
}

TEST_F(PrinterTest, FullDiskIsOutOfPaper) {
  // On Linux every write to /dev/full fails with ENOSPC, which has to come out as its own error,
  // apart from the general device fault.
  HostPrinter printer("/dev/full");
  EXPECT_EQ(printer.send("X\r\n"), 0);  // held until the job ends or a batch is full
  EXPECT_EQ(printer.endJob(), err::OutOfPaper);
}

TEST_F(PrinterTest, OneReportPerJobThenTheNextJobTriesAgain) {
  const auto dir = file("a-folder");
  std::filesystem::create_directories(dir);
  HostPrinter printer(dir.string());
  // The second pass expects the same report again, so endJob must clear the state that made the 20
  // lines after the first error return 0.
  for (int job = 0; job < 2; ++job) {
    EXPECT_EQ(printer.send("HEADER\r\n"), err::DeviceFault) << job;
    for (int line = 0; line < 20; ++line) EXPECT_EQ(printer.send("LINE\r\n"), 0) << job;
    EXPECT_EQ(printer.endJob(), 0) << job;
  }
}

// Printers that never take the job or never finish: each fails with error 24 once the
// timeout has passed without progress, and the printer does not stay stuck.
struct Hang {
  const char* what;
  std::string command;
  // Set against what a pipe holds: a small job is taken whole and the hang shows at the end, a
  // large one blocks a send.
  std::size_t jobBytes;
  int atSend;  // the error of the sends, 0 when it comes at the end of the job
  // 0 when a send has already reported the timeout, as an error is given once per job.
  int atEnd;
};
// GoogleTest finds this by the argument's type and prints the description in place of the raw
// bytes of the struct.
void PrintTo(const Hang& h, std::ostream* out) { *out << h.what; }

class HangingPrinter : public ::testing::TestWithParam<Hang> {};

TEST_P(HangingPrinter, EndsInDeviceTimeoutWithinTheBound) {
  const Hang& h = GetParam();
  HostPrinter printer(h.command, PrinterOptions{std::chrono::milliseconds(300), PrinterCharset::Cp437, {}});
  // The second job shows that ending the first command left the printer able to start another and
  // to time out again.
  for (int job = 0; job < 2; ++job) {
    const auto start = std::chrono::steady_clock::now();
    int code = 0;
    const std::string line = std::string(78, 'P') + "\r\n";
    for (std::size_t sent = 0; sent < h.jobBytes && code == 0; sent += line.size()) code = printer.send(line);
    EXPECT_EQ(code, h.atSend) << job;
    EXPECT_EQ(printer.endJob(), h.atEnd) << job;
    // Far above the 300 ms bound, far below a hang.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8)) << job;
  }
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

// An ignored TERM is inherited by the shell's children, so the last command can be ended only by a
// stronger signal such as KILL. Test names may not hold blanks, hence Hang0 to Hang2 from the
// index and not the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Commands, HangingPrinter,
    ::testing::Values(Hang{"a command that never ends", "|sleep 1000", 1000, 0, err::DeviceTimeout},
                      Hang{"a command that stops reading", "|head -c 1000 >/dev/null; sleep 1000", 1 << 20,
                           err::DeviceTimeout, 0},
                      Hang{"a command that ignores TERM", "|trap '' TERM; cat >/dev/null; sleep 1000", 1000,
                           0, err::DeviceTimeout}),
    [](const auto& test) { return "Hang" + std::to_string(test.index); });

TEST_F(PrinterTest, CommandThatHadToBeEndedIsReapedWithItsGroup) {
  const auto pids = file("pids");
  // Writes the process numbers of the shell ($$) and of its background sleep ($!) to the file,
  // then waits. Both ignore TERM, and nothing reads the job.
  HostPrinter printer("|trap '' TERM; sleep 1000 & echo $$ $! > '" + pids.string() + "'; wait",
                      PrinterOptions{std::chrono::milliseconds(200), PrinterCharset::Cp437, {}});
  EXPECT_EQ(printer.send("A\r\n"), 0);
  EXPECT_EQ(printer.endJob(), err::DeviceTimeout);
  std::istringstream in(contents(pids));
  pid_t shell = 0;
  pid_t sleeper = 0;
  in >> shell >> sleeper;
  ASSERT_GT(shell, 0);
  ASSERT_GT(sleeper, 0);
  // Signal 0 sends nothing and only asks whether the process exists. A zombie still exists, so a
  // failure here means that it was reaped.
  EXPECT_NE(::kill(shell, 0), 0) << "the command's shell is reaped, no zombie";
  // The sleep is a grandchild, killed with the group: soon gone, or a zombie waiting
  // for its new parent.
  const auto stateOf = [&] {
    std::ifstream stat("/proc/" + std::to_string(sleeper) + "/stat");
    std::string pid, name, state;
    // The first three fields are the number, the name in parentheses and the state letter.
    // "(sleep)" has no blank, so reading word by word is enough; a file that cannot be read means
    // the process has gone.
    return stat >> pid >> name >> state ? state : std::string("gone");
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The grandchild is not this process's to wait for, so its end is polled every 10 ms for at most
  // 5 seconds.
  while (stateOf() != "gone" && stateOf() != "Z" && std::chrono::steady_clock::now() < deadline)
    ::usleep(10'000);
  EXPECT_TRUE(stateOf() == "gone" || stateOf() == "Z") << stateOf();
}

TEST_F(PrinterTest, FifoWithoutReaderIsDeviceTimeoutAtOnceAndTakesTheJobOnceRead) {
  const auto fifo = file("lp0");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  HostPrinter printer(fifo.string(),
                      PrinterOptions{std::chrono::milliseconds(20'000), PrinterCharset::Cp437, {}});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(printer.send("LOST\r\n"), err::DeviceTimeout);
  // Far below the timeout of 20 seconds, so the missing reader was noticed at the open and not by
  // waiting.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(printer.endJob(), 0);

  // With O_NONBLOCK the read end opens although no writer is there yet; without it the test would
  // block here.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(printer.send("KEPT\r\n"), 0);
  EXPECT_EQ(printer.endJob(), 0);
  char got[16] = {};
  // Exactly the 6 bytes of "KEPT\r\n": nothing of the failed job was saved up for later. The
  // zeroed buffer also ends the string for the next check.
  EXPECT_EQ(::read(reader, got, sizeof got), 6);
  EXPECT_EQ(std::string(got), "KEPT\r\n");
  ::close(reader);
}

TEST_F(PrinterTest, Utf8CharsetSendsGlyphsAndKeepsControlCodes) {
  const auto out = file("out.txt");
  HostPrinter printer(out.string(),
                      PrinterOptions{std::chrono::milliseconds(1000), PrinterCharset::Utf8, {}});
  EXPECT_EQ(printer.send("M\x9aLLER \xab\x7f\r\n\f\r\n"), 0);
  // The double-line box bytes become glyphs, but 0x01 passes unchanged although code page 437 has
  // a picture for it. 0x7f in the line above does become its glyph.
  EXPECT_EQ(printer.send("\xc9\xcd\x01\r\n"), 0);
  EXPECT_EQ(printer.endJob(), 0);
  EXPECT_EQ(contents(out), "M\u00dcLLER \u00bd\u2302\r\n\f\r\n\u2554\u2550\x01\r\n");
}

TEST(PrinterSettings, ReadFromTheEnvironment) {
  EXPECT_EQ(parsePrinterCharset("cp437"), PrinterCharset::Cp437);
  EXPECT_EQ(parsePrinterCharset("UTF-8"), PrinterCharset::Utf8);
  EXPECT_EQ(parsePrinterCharset("utf8"), PrinterCharset::Utf8);
  EXPECT_EQ(parsePrinterCharset("latin1"), std::nullopt);
  EXPECT_EQ(parsePrinterTimeout("2.5"), std::chrono::milliseconds(2500));
  EXPECT_EQ(parsePrinterTimeout("30"), std::chrono::milliseconds(30'000));
  // "1e3" would be 1000 seconds, well within a day, so it is refused for its form and not its
  // size.
  for (const char* bad : {"", "0", "-1", "1s", "nan", "1e3"})
    EXPECT_EQ(parsePrinterTimeout(bad), std::nullopt) << bad;

  std::vector<std::string> notices;
  ::setenv("VITRINE_PRINTER_TIMEOUT", "0.5", 1);
  ::setenv("VITRINE_PRINTER_CHARSET", "utf-8", 1);
  EXPECT_EQ(printerOptionsFromEnvironment("printer.txt", notices).timeout, std::chrono::milliseconds(500));
  EXPECT_EQ(printerOptionsFromEnvironment("printer.txt", notices).charset, PrinterCharset::Utf8);
  ::setenv("VITRINE_PRINTER_CHARSET", "cp437", 1);
  // The charset that is set wins over the kind of target: a command would otherwise get UTF-8.
  EXPECT_EQ(printerOptionsFromEnvironment("|lp -o raw", notices).charset, PrinterCharset::Cp437);
  EXPECT_TRUE(notices.empty());
  ::unsetenv("VITRINE_PRINTER_TIMEOUT");
  ::unsetenv("VITRINE_PRINTER_CHARSET");
}

TEST(PrinterSettings, ACommandGetsUtf8AndAFileOrDeviceThePcBytes) {
  std::vector<std::string> notices;
  ::unsetenv("VITRINE_PRINTER_CHARSET");
  EXPECT_EQ(printerOptionsFromEnvironment("|lp", notices).charset, PrinterCharset::Utf8);
  EXPECT_EQ(printerOptionsFromEnvironment("/dev/usb/lp0", notices).charset, PrinterCharset::Cp437);
  EXPECT_EQ(printerOptionsFromEnvironment("/home/me/printer.txt", notices).charset, PrinterCharset::Cp437);
  EXPECT_TRUE(notices.empty());
}

TEST(PrinterSettings, AValueThatCannotBeUsedIsReportedWithTheValueUsed) {
  struct Case {
    const char* name;
    const char* value;
    const char* target;
    std::string notice;
  };
  const Case cases[] = {
      {"VITRINE_PRINTER_TIMEOUT", "abc", "printer.txt",
       "VITRINE_PRINTER_TIMEOUT=abc is not a number of seconds above 0 (at most a day), so the printer "
       "timeout is 30 seconds"},
      {"VITRINE_PRINTER_TIMEOUT", "-1", "printer.txt",
       "VITRINE_PRINTER_TIMEOUT=-1 is not a number of seconds above 0 (at most a day), so the printer "
       "timeout is 30 seconds"},
      {"VITRINE_PRINTER_CHARSET", "latin1", "|lp",
       "VITRINE_PRINTER_CHARSET=latin1 is neither cp437 nor utf-8, so the printer gets utf-8"},
      {"VITRINE_PRINTER_CHARSET", "latin1", "printer.txt",
       "VITRINE_PRINTER_CHARSET=latin1 is neither cp437 nor utf-8, so the printer gets cp437"},
  };
  for (const auto& c : cases) {
    ::setenv(c.name, c.value, 1);
    // A new list for each case, so that the comparison below proves exactly one notice.
    std::vector<std::string> notices;
    const PrinterOptions options = printerOptionsFromEnvironment(c.target, notices);
    EXPECT_EQ(notices, std::vector<std::string>{c.notice}) << c.name << "=" << c.value;
    // Also holds for the charset rows, where no timeout is set and the default of 30 seconds
    // applies.
    EXPECT_EQ(options.timeout, std::chrono::milliseconds(30'000));
    ::unsetenv(c.name);
  }
}

TEST_F(PrinterTest, AFileWhoseFolderIsMissingIsAProblemAtOnce) {
  EXPECT_EQ(printerTargetProblem(file("out.txt").string()), "");
  // A bare name has no folder part that could be missing.
  EXPECT_EQ(printerTargetProblem("out.txt"), "");
  EXPECT_EQ(printerTargetProblem("|lp"), "");
  EXPECT_EQ(printerTargetProblem("/dev/usb/lp9"), "");  // a device is checked when it prints
  const std::string typo = file("no-such-folder").string() + "/printer.txt";
  EXPECT_EQ(printerTargetProblem(typo), "VITRINE_PRINTER names the printer file " + typo + ", whose folder " +
                                            file("no-such-folder").string() + " does not exist");
}

// A value with a blank whose first word is a command is a command whose "|" was
// forgotten; file names, with blanks or not, stay files.
TEST_F(PrinterTest, ACommandWithoutItsBarIsRefused) {
  const auto bin = file("bin");
  std::filesystem::create_directory(bin);
  { std::ofstream(bin / "lp") << "#!/bin/sh\n"; }
  // The execute permission is what makes lp a command here; notes, in the same folder, stays
  // without it.
  std::filesystem::permissions(bin / "lp", std::filesystem::perms::owner_all);
  { std::ofstream(bin / "notes") << "not a program\n"; }
  // The test's folder goes in front of the old PATH, so lp is found on any machine and sh still
  // is. The old value is put back at the end.
  const std::string path = std::getenv("PATH");
  ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  EXPECT_EQ(printerTargetProblem("lp -d PDF"),
            "VITRINE_PRINTER='lp -d PDF' names a file, but lp is a command: to pipe each print job to it, "
            "begin the value with \"|\": VITRINE_PRINTER='|lp -d PDF'");
  EXPECT_NE(printerTargetProblem("sh -c cat"), "");
  // Each value lacks one condition: the first two have no blank, notes is not executable,
  // no-such-program is not on the PATH, and the last already has its bar.
  for (const std::string allowed :
       {"out.prn", "lp", "notes of today.prn", "no-such-program -d PDF", "|lp -d PDF"})
    EXPECT_EQ(printerTargetProblem(allowed), "") << allowed;
  // A full path with a blank in the file name: its first word is no command and its folder exists,
  // so it stays a file.
  const std::string spaced = file("my printer.txt").string();
  EXPECT_EQ(printerTargetProblem(spaced), "");
  ::setenv("PATH", path.c_str(), 1);
}

}  // namespace
}  // namespace vitrine
