#pragma once
// The one error trap of the program: every run-time error ends up here.

#include <string_view>

#include "console/errors.hpp"
#include "storage/program.hpp"

namespace vitrine {

struct ErrorMessage {
  int code;  // 0 for the row that stands for every code not listed
  std::string_view message;
  ErrorHandling handling;
};

/// The row of the error message table for a code (the "Unprintable error" row for a
/// code that is not listed).
const ErrorMessage& errorMessageFor(int code);

/// Installed once at start-up. It closes all files first, then passes over, restarts
/// (throws RestartSignal) or reports and returns. An error raised while it handles
/// one cannot be handled: the program ends (throws ProgramEnd with a non-zero status).
class ErrorTrap : public ErrorSink {
 public:
  explicit ErrorTrap(Program& p) : p_(p) {}

  void raise(int code, int location) override;
  bool handlingError() const { return state_ != State::Idle; }

 private:
  enum class State { Idle, Handling, Ending };

  [[noreturn]] void redoFromStart();
  void report(int code, int location);
  [[noreturn]] void endUnhandled(int code, int location);

  Program& p_;
  State state_ = State::Idle;
};

}  // namespace vitrine
