#pragma once
// The signals of the host: those that a write raises are ignored, and those whose
// default would end the program are only noted, so that the program ends at its next
// wait, with what it holds for the printer handed over and the terminal restored.

#include <poll.h>
#include <signal.h>

#include <chrono>
#include <string>

namespace vitrine {

/// A broken pipe or a file past the size limit shows up as a failed write, handled
/// as an error, instead of ending the process.
void ignoreWriteSignals();

/// While it exists, every signal whose default ends the program (TERM, HUP, INT, USR1,
/// ALRM and the others, but not those that dump core on a fault) is noted instead, and
/// held back outside the waits of waitForEvents, with WINCH and CONT, so that none is
/// lost between a check and a wait. Puts the actions and the signal mask back when
/// destroyed.
class NotedSignals {
 public:
  NotedSignals();
  ~NotedSignals();
  NotedSignals(const NotedSignals&) = delete;
  NotedSignals& operator=(const NotedSignals&) = delete;

 private:
  struct sigaction previous_[NSIG] {};
  sigset_t previousMask_{};
};

/// While it exists, TERM, HUP and INT (those that are not ignored) remove the file
/// `path` before they end the program as they would have, so that the temporary file of
/// an output cut short by them is not left behind.
class RemovedIfSignalled {
 public:
  explicit RemovedIfSignalled(const std::string& path);
  ~RemovedIfSignalled();
  RemovedIfSignalled(const RemovedIfSignalled&) = delete;
  RemovedIfSignalled& operator=(const RemovedIfSignalled&) = delete;

 private:
  static constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};
  struct sigaction previous_[3] {};
  bool installed_[3] = {};
};

/// The signal that asked the program to end, noted or waiting to be, or 0.
int endingSignal() noexcept;

/// Throws ProgramEnd with the status 128 + N once signal N asked the program to end.
void endIfSignalled();
/// The same for a signal that its handler has noted, as after a wait of waitForEvents,
/// during which the signals held back come through: no system call.
void endIfNoted();

/// poll(), during which the signals held back come through: returns early (-1, EINTR) when
/// one does. Without descriptors it is a pause that a signal ends.
/// A negative timeout waits for as long as it takes.
int waitForEvents(pollfd* fds, nfds_t count, std::chrono::nanoseconds timeout);

}  // namespace vitrine
