#include "host/signals.hpp"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "console/errors.hpp"

namespace vitrine {

namespace {

// The one thing a handler may do is note its signal; the program looks at it at its
// waits. Signal handlers reach nothing else, so this is kept outside the program.
volatile sig_atomic_t notedSignal = 0;

extern "C" void noteSignal(int signal) {
  if (notedSignal == 0) notedSignal = signal;
}

/// The signal sets, made once: those whose default action ends the program without a
/// core dump (and XCPU, which a limit sends and which no fault of the program raises;
/// PIPE and XFSZ are ignored), those held back outside the waits, and all others.
struct SignalSets {
  sigset_t ending;
  /// Those that end the program, and the resize and the return from a suspension, which
  /// the waits take care of, so that none comes between the library's read and the
  /// wait and goes unseen until a key.
  sigset_t heldBack;
  sigset_t notHeldBack;
};

const SignalSets& signalSets() {
  static const SignalSets sets = [] {
    constexpr int Ending[] = {SIGHUP,  SIGINT,    SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                              SIGPROF, SIGVTALRM, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};
    SignalSets made{};
    sigemptyset(&made.ending);
    for (int s : Ending) sigaddset(&made.ending, s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&made.ending, s);
    made.heldBack = made.ending;
    sigaddset(&made.heldBack, SIGWINCH);
    sigaddset(&made.heldBack, SIGCONT);
    sigfillset(&made.notHeldBack);
    for (int s = 1; s < NSIG; ++s)
      if (sigismember(&made.heldBack, s) == 1) sigdelset(&made.notHeldBack, s);
    return made;
  }();
  return sets;
}

// The file that RemovedIfSignalled removes on a signal; a handler can reach nothing else.
char removedOnSignal[4096] = {};

extern "C" void removeAndEnd(int signal) {
  if (removedOnSignal[0] != '\0') ::unlink(removedOnSignal);
  // The action is back to the default by now (SA_RESETHAND), and the signal not blocked.
  ::raise(signal);
}

}  // namespace

RemovedIfSignalled::RemovedIfSignalled(const std::string& path) {
  if (path.size() >= sizeof removedOnSignal) return;
  path.copy(removedOnSignal, path.size());
  removedOnSignal[path.size()] = '\0';
  struct sigaction action {};
  action.sa_handler = removeAndEnd;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigfillset(&action.sa_mask);
  for (std::size_t i = 0; i < 3; ++i) {
    struct sigaction current {};
    ::sigaction(Signals[i], nullptr, &current);
    // An ignored signal stays ignored; one the program notes itself ends it at a wait.
    if (current.sa_handler != SIG_DFL) continue;
    installed_[i] = ::sigaction(Signals[i], &action, &previous_[i]) == 0;
  }
}

RemovedIfSignalled::~RemovedIfSignalled() {
  for (std::size_t i = 0; i < 3; ++i)
    if (installed_[i]) ::sigaction(Signals[i], &previous_[i], nullptr);
  removedOnSignal[0] = '\0';
}

void ignoreWriteSignals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

NotedSignals::NotedSignals() {
  const SignalSets& sets = signalSets();
  ::pthread_sigmask(SIG_BLOCK, &sets.heldBack, &previousMask_);
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigfillset(&action.sa_mask);
  for (int s = 1; s < NSIG; ++s)
    if (sigismember(&sets.ending, s) == 1) ::sigaction(s, &action, &previous_[s]);
}

NotedSignals::~NotedSignals() {
  const SignalSets& sets = signalSets();
  // One that came after the program decided to end is dropped on the way out, not
  // delivered with its default action: the actions are put back while the signals are
  // held back, and those that wait are taken before the mask is.
  for (int s = 1; s < NSIG; ++s)
    if (sigismember(&sets.ending, s) == 1) ::sigaction(s, &previous_[s], nullptr);
  sigset_t waiting;
  if (::sigpending(&waiting) == 0) {
    sigandset(&waiting, &waiting, &sets.ending);
    const timespec now{0, 0};
    if (!sigisemptyset(&waiting))
      while (::sigtimedwait(&sets.ending, nullptr, &now) > 0) {
      }
  }
  ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

int endingSignal() noexcept {
  if (notedSignal != 0) return notedSignal;
  // One that is held back has not reached its handler yet.
  const SignalSets& sets = signalSets();
  sigset_t pending;
  if (::sigpending(&pending) != 0) return 0;
  sigandset(&pending, &pending, &sets.ending);
  if (sigisemptyset(&pending)) return 0;
  for (int s = 1; s < NSIG; ++s)
    if (sigismember(&pending, s) == 1) {
      struct sigaction current {};
      ::sigaction(s, nullptr, &current);
      if (current.sa_handler == noteSignal) return s;
    }
  return 0;
}

void endIfSignalled() {
  if (const int signal = endingSignal()) throw ProgramEnd{128 + signal};
}

void endIfNoted() {
  if (notedSignal != 0) throw ProgramEnd{128 + notedSignal};
}

int waitForEvents(pollfd* fds, nfds_t count, std::chrono::nanoseconds timeout) {
  sigset_t open;
  ::pthread_sigmask(SIG_SETMASK, nullptr, &open);
  sigandset(&open, &open, &signalSets().notHeldBack);
  const long long nanos = timeout.count();
  const timespec limit{static_cast<time_t>(nanos / 1'000'000'000), static_cast<long>(nanos % 1'000'000'000)};
  return ::ppoll(fds, count, nanos < 0 ? nullptr : &limit, &open);
}

}  // namespace vitrine
