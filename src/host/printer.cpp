#include "host/printer.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "console/errors.hpp"

namespace vitrine {

std::string printerTarget(const std::filesystem::path& dataFolder) {
  if (const char* p = std::getenv("VITRINE_PRINTER"); p && *p) return p;
  return (dataFolder / "printer.txt").string();
}

namespace {

int printerErrorFor(int error) {
  return (error == ENOSPC || error == EFBIG || error == EDQUOT) ? err::OutOfPaper : err::DeviceFault;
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

/// In the child: the command reads the job on its input; its own output would land on
/// the program's screen, so it goes nowhere.
[[noreturn]] void runCommand(const char* command, int input) {
  ::dup2(input, STDIN_FILENO);
  if (input != STDIN_FILENO) ::close(input);
  const int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) {
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    if (null > STDERR_FILENO) ::close(null);
  }
  // Ignored signals stay ignored across exec; the command gets the usual ones.
  ::signal(SIGPIPE, SIG_DFL);
  ::signal(SIGXFSZ, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
  ::_exit(127);
}

}  // namespace

HostPrinter::HostPrinter(std::string target) : target_(std::move(target)) {}

HostPrinter::~HostPrinter() { (void)closeJob(); }

int HostPrinter::send(std::string_view bytes) {
  if (failed_) return err::DeviceFault;
  if (fd_ < 0) {
    if (const int code = openJob()) return code;
  }
  return writeAll(bytes);
}

int HostPrinter::endJob() { return closeJob(); }

int HostPrinter::openJob() {
  if (piped()) return startCommand();
  const std::filesystem::path path(target_);
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
  }
  do {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  } while (fd_ < 0 && errno == EINTR);
  return fd_ < 0 ? printerErrorFor(errno) : 0;
}

int HostPrinter::startCommand() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return err::DeviceFault;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return err::DeviceFault;
  }
  if (pid == 0) {
    ::close(ends[1]);
    runCommand(target_.c_str() + 1, ends[0]);
  }
  ::close(ends[0]);
  fd_ = ends[1];
  child_ = pid;
  return 0;
}

int HostPrinter::writeAll(std::string_view bytes) {
  SigpipeGuard guard;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = printerErrorFor(errno);
      if (piped()) failed_ = true;
      return code;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int HostPrinter::closeJob() {
  int code = 0;
  if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR) code = printerErrorFor(errno);
  fd_ = -1;
  if (child_ > 0) {
    int status = 0;
    pid_t waited = -1;
    while ((waited = ::waitpid(child_, &status, 0)) < 0 && errno == EINTR) {
    }
    const bool succeeded = waited == child_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!succeeded) code = err::DeviceFault;
  }
  // A fault that a send has already reported is not reported again.
  if (failed_) code = 0;
  child_ = -1;
  failed_ = false;
  return code;
}

}  // namespace vitrine
