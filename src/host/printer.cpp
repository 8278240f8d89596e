#include "host/printer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "console/cp437.hpp"
#include "console/text.hpp"
#include "console/errors.hpp"
#include "host/signals.hpp"

namespace vitrine {

std::string printerTarget(const std::filesystem::path& dataFolder) {
  if (const char* p = std::getenv("VITRINE_PRINTER"); p && *p) return p;
  return (dataFolder / "printer.txt").string();
}

std::optional<PrinterCharset> parsePrinterCharset(std::string_view text) {
  const std::string lower = lowerCase(text);
  if (lower == "cp437") return PrinterCharset::Cp437;
  if (lower == "utf-8" || lower == "utf8") return PrinterCharset::Utf8;
  return std::nullopt;
}

std::optional<std::chrono::milliseconds> parsePrinterTimeout(std::string_view text) {
  double seconds = 0;
  // from_chars ignores the locale, so the decimal point is always "."
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr double LongestSeconds = 24.0 * 3600;
  if (!std::isfinite(seconds) || seconds <= 0 || seconds > LongestSeconds) return std::nullopt;
  return std::chrono::milliseconds(std::max<long long>(1, std::llround(seconds * 1000)));
}

bool isPrintCommand(std::string_view target) { return !target.empty() && target.front() == '|'; }

namespace {

/// Whether `name` (without a slash) is a program in a folder of $PATH.
bool isCommandOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return false;
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  while (true) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    const std::string candidate = std::string(folder.empty() ? "." : folder) + "/" + name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
      return true;
    if (colon == std::string_view::npos) return false;
    folders.remove_prefix(colon + 1);
  }
}

}  // namespace

std::string printerTargetProblem(std::string_view target) {
  if (target.empty() || isPrintCommand(target) || target.starts_with("/dev/")) return {};
  // "lp -d PDF" with its "|" forgotten would print into a file of that name.
  if (const std::size_t blank = target.find(' '); blank != std::string_view::npos) {
    const std::string first(target.substr(0, blank));
    if (isCommandOnPath(first))
      return "VITRINE_PRINTER='" + std::string(target) + "' names a file, but " + first +
             " is a command: to pipe each print job to it, begin the value with \"|\": VITRINE_PRINTER='|" +
             std::string(target) + "'";
  }
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  std::error_code ec;
  if (folder.empty() || std::filesystem::is_directory(folder, ec)) return {};
  return "VITRINE_PRINTER names the printer file " + std::string(target) + ", whose folder " +
         folder.string() + " does not exist";
}

namespace {

std::string secondsText(std::chrono::milliseconds length) {
  const long long ms = length.count();
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000) {
    std::string decimals = std::to_string(1000 + ms % 1000).substr(1);
    while (decimals.back() == '0') decimals.pop_back();
    text += "." + decimals;
  }
  return text;
}

const char* charsetName(PrinterCharset charset) {
  return charset == PrinterCharset::Utf8 ? "utf-8" : "cp437";
}

}  // namespace

PrinterOptions printerOptionsFromEnvironment(std::string_view target, std::vector<std::string>& notices) {
  PrinterOptions options;
  options.charset = isPrintCommand(target) ? PrinterCharset::Utf8 : PrinterCharset::Cp437;
  if (const char* t = std::getenv("VITRINE_PRINTER_TIMEOUT"); t && *t) {
    if (const auto timeout = parsePrinterTimeout(t))
      options.timeout = *timeout;
    else
      notices.push_back(std::string("VITRINE_PRINTER_TIMEOUT=") + t +
                        " is not a number of seconds above 0 (at most a day), so the printer timeout is " +
                        secondsText(options.timeout) + " seconds");
  }
  if (const char* c = std::getenv("VITRINE_PRINTER_CHARSET"); c && *c) {
    if (const auto charset = parsePrinterCharset(c))
      options.charset = *charset;
    else
      notices.push_back(std::string("VITRINE_PRINTER_CHARSET=") + c +
                        " is neither cp437 nor utf-8, so the printer gets " + charsetName(options.charset));
  }
  return options;
}

namespace {

using SteadyClock = std::chrono::steady_clock;

/// A job's bytes go to the printer in batches of this size, and the rest at its end.
constexpr std::size_t BatchBytes = 64 * 1024;
/// The longest wait between TERM and KILL for a command that has to be ended.
constexpr std::chrono::milliseconds TermGrace{2000};
/// What the printer is given once a signal has asked the program to end.
constexpr std::chrono::milliseconds EndingGrace{2000};

int printerErrorFor(int error) {
  switch (error) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return err::OutOfPaper;
    case ENXIO: return err::DeviceTimeout;  // a FIFO without a reader, a device not there
    default: return err::DeviceFault;
  }
}

/// Keeps SIGPIPE from killing the program while writing to a command that has gone:
/// the signal is blocked for the write, and one that the write raised is taken back.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&pipeOnly_);
    sigaddset(&pipeOnly_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeOnly_, &old_);
  }
  ~SigpipeGuard() {
    if (!wasPending_) {
      const timespec now{0, 0};
      while (sigtimedwait(&pipeOnly_, nullptr, &now) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t pipeOnly_{};
  sigset_t old_{};
  bool wasPending_ = false;
};

/// In the child: the command reads the job on its input, in a process group of its
/// own so that it can be ended whole; its own output would land on the program's
/// screen, so it goes nowhere, and its errors go to `errors` (nowhere when -1).
[[noreturn]] void runCommand(const char* command, int input, int errors) {
  ::setpgid(0, 0);
  ::dup2(input, STDIN_FILENO);
  if (input != STDIN_FILENO) ::close(input);
  const int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) {
    ::dup2(null, STDOUT_FILENO);
    ::dup2(errors >= 0 ? errors : null, STDERR_FILENO);
    if (null > STDERR_FILENO) ::close(null);
  }
  // Ignored and caught signals go back to their defaults for the command.
  for (int s : {SIGPIPE, SIGXFSZ, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGCONT}) ::signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
  ::_exit(127);
}

void sleepFor(std::chrono::microseconds length) {
  timespec left{static_cast<time_t>(length.count() / 1'000'000),
                static_cast<long>(length.count() % 1'000'000) * 1000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

HostPrinter::HostPrinter(std::string target, PrinterOptions options)
    : target_(std::move(target)), options_(options) {}

HostPrinter::~HostPrinter() { (void)endJob(); }

int HostPrinter::send(std::string_view bytes) {
  if (failed_) return 0;  // the job's error has been reported; the rest is dropped
  if (fd_ < 0) {
    if (const int code = openJob()) {
      failed_ = true;
      return code;
    }
  }
  hold(bytes);
  if (held_.size() < BatchBytes) return 0;
  if (const int code = flush()) {
    abandonJob();
    return code;
  }
  return 0;
}

int HostPrinter::handOver() {
  if (failed_ || fd_ < 0 || held_.empty()) return 0;
  if (const int code = flush()) {
    abandonJob();
    return code;
  }
  return 0;
}

int HostPrinter::endJob() {
  int code = 0;
  if (!failed_ && fd_ >= 0) code = flush();
  if (code) abandonJob();
  const int closed = closeJob();
  return code ? code : closed;
}

int HostPrinter::openJob() { return piped() ? startCommand() : openFile(); }

int HostPrinter::openFile() {
  // Without blocking: a FIFO with no reader or a device that is off line answers at
  // once instead of holding the program.
  do {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) return printerErrorFor(errno);
  struct stat info {};
  plainFile_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  return 0;
}

bool HostPrinter::endMayWait() const { return fd_ >= 0 && (piped() || !plainFile_); }

namespace {

/// A file without a name beside the log, for a command's standard error; -1 when there
/// is no log or no such file can be made.
int unnamedFileBeside(const std::filesystem::path& log) {
  if (log.empty()) return -1;
  const std::filesystem::path folder = log.has_parent_path() ? log.parent_path() : ".";
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string pattern = (folder / ".printer-errors-XXXXXX").string();
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

/// The local date and time as "2026-12-25 19:04:05".
std::string nowText() {
  const time_t now = ::time(nullptr);
  tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(text, n);
}

}  // namespace

int HostPrinter::startCommand() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return err::DeviceFault;
  errors_ = unnamedFileBeside(options_.commandLog);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    keepCommandErrors();
    return err::DeviceFault;
  }
  if (pid == 0) {
    ::close(ends[1]);
    runCommand(target_.c_str() + 1, ends[0], errors_);
  }
  ::setpgid(pid, pid);  // also here, so that it holds before the first kill
  ::close(ends[0]);
  ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
  fd_ = ends[1];
  child_ = pid;
  return 0;
}

void HostPrinter::hold(std::string_view bytes) {
  if (options_.charset == PrinterCharset::Cp437) {
    held_.append(bytes);
    return;
  }
  for (const char c : bytes) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code < ' ')
      held_ += c;
    else
      held_ += cp437Utf8(code);
  }
}

int HostPrinter::flush() {
  const int code = writeBounded(held_);
  held_.clear();
  return code;
}

int HostPrinter::writeBounded(std::string_view bytes) {
  std::optional<SigpipeGuard> guard;
  if (piped()) guard.emplace();
  auto deadline = deadlineFromNow();
  std::size_t done = 0;
  bool waited = false;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      deadline = deadlineFromNow();
      waited = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return printerErrorFor(errno);
    deadline = std::min(deadline, deadlineFromNow());
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) {
      if (piped()) noteTimeout();
      return err::DeviceTimeout;
    }
    // A device whose driver cannot be polled says it is ready when it is not.
    if (waited) sleepFor(std::chrono::milliseconds(1));
    waited = true;
    // A signal that asks the program to end cuts the wait short.
    pollfd out{fd_, POLLOUT, 0};
    if (waitForEvents(&out, 1,
                      std::min(left + std::chrono::milliseconds(1), std::chrono::milliseconds(60'000))) < 0 &&
        errno != EINTR)
      return err::DeviceFault;
  }
  return 0;
}

void HostPrinter::abandonJob() {
  failed_ = true;
  held_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (child_ > 0) endCommand();
}

SteadyClock::time_point HostPrinter::deadlineFromNow() {
  const auto now = SteadyClock::now();
  if (!endingBy_ && endingSignal() != 0) endingBy_ = now + EndingGrace;
  const auto deadline = now + options_.timeout;
  return endingBy_ ? std::min(deadline, *endingBy_) : deadline;
}

void HostPrinter::noteTimeout() {
  ending_ = endingBy_ ? "the program was asked to end; the command was ended"
                      : "no progress for " + secondsText(options_.timeout) + " s; ended";
}

void HostPrinter::keepCommandErrors() {
  std::string text;
  if (errors_ >= 0) {
    char chunk[4096];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(errors_, chunk, sizeof chunk, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || text.size() > 256 * 1024) break;
      text.append(chunk, static_cast<std::size_t>(n));
      at += n;
    }
    ::close(errors_);
    errors_ = -1;
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  if (!ending_.empty()) text += ending_ + "\n";
  ending_.clear();
  if (text.empty() || options_.commandLog.empty()) return;
  text = nowText() + " " + target_ + "\n" + text;
  const int log =
      ::open(options_.commandLog.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (log < 0) return;
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t n = ::write(log, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(log);
}

bool HostPrinter::reapWithin(std::chrono::milliseconds limit, int& status) {
  auto deadline = SteadyClock::now() + limit;
  std::chrono::microseconds nap{100};
  for (;;) {
    const pid_t waited = ::waitpid(child_, &status, WNOHANG);
    if (waited == child_) return true;
    if (waited < 0 && errno != EINTR) return true;  // not ours to wait for any more
    deadline = std::min(deadline, deadlineFromNow());
    if (SteadyClock::now() >= deadline) return false;
    sleepFor(nap);
    nap = std::min(nap * 2, std::chrono::microseconds{20'000});
  }
}

void HostPrinter::endCommand() {
  int status = 0;
  ::kill(-child_, SIGTERM);
  if (!reapWithin(std::min(options_.timeout, TermGrace), status)) {
    ::kill(-child_, SIGKILL);
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::kill(-child_, SIGKILL);  // whatever the command left behind in its group
  child_ = -1;
  keepCommandErrors();
}

int HostPrinter::closeJob() {
  int code = 0;
  if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR) code = printerErrorFor(errno);
  fd_ = -1;
  if (child_ > 0) {
    int status = 0;
    if (!reapWithin(options_.timeout, status)) {
      noteTimeout();
      endCommand();
      code = err::DeviceTimeout;
    } else {
      const bool succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      if (!succeeded && code == 0) code = err::DeviceFault;
      child_ = -1;
    }
  }
  keepCommandErrors();
  // A fault that a send has already reported is not reported again.
  if (failed_) code = 0;
  child_ = -1;
  failed_ = false;
  held_.clear();
  return code;
}

}  // namespace vitrine
