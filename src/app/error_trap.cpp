#include "app/error_trap.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "storage/storage.hpp"

namespace vitrine {

namespace {

using enum ErrorHandling;

constexpr std::array<ErrorMessage, 22> ErrorMessageTable{{
    {err::IllegalFunctionCall, "Illegal function call", ImproperInput},
    {err::Overflow, "Overflow", Report},
    {err::OutOfMemory, "Out of memory", Report},
    {err::DivisionByZero, "Division by zero", PassOver},
    {err::OutOfStringSpace, "Out of string space", Report},
    {err::DeviceTimeout, "Device Timeout", Report},
    {err::DeviceFault, "Device Fault", Report},
    {err::OutOfPaper, "Out of Paper", Report},
    {err::BadFileNumber, "Bad file number", Report},
    {err::FileNotFound, "File not found", PassOver},
    {err::BadFileMode, "Bad file mode", ImproperInput},
    {err::FileAlreadyOpen, "File already open", Report},
    {err::DeviceIOError, "Device I/O Error", Report},
    {err::DiskFull, "Disk full", ImproperInput},
    {err::BadRecordNumber, "Bad record number", Report},
    {err::BadFileName, "Bad file name", Report},
    {err::TooManyFiles, "Too many files", Report},
    {err::DeviceUnavailable, "Device Unavailable", Report},
    {err::DiskWriteProtect, "Disk Write Protect", Report},
    {err::DiskNotReady, "Disk not Ready", Report},
    {err::DiskMediaError, "Disk Media Error", Report},
    {0, "Unprintable error", Report},
}};

}  // namespace

const ErrorMessage& errorMessageFor(int code) {
  const auto found = std::find_if(ErrorMessageTable.begin(), ErrorMessageTable.end() - 1,
                                  [code](const ErrorMessage& m) { return m.code == code; });
  return *found;
}

void ErrorTrap::raise(int code, int location) {
  switch (state_) {
    case State::Ending:
      return;  // the program is ending anyway; what fails now changes nothing
    case State::Handling:
      endUnhandled(code, location);
    case State::Idle:
      break;
  }

  state_ = State::Handling;
  // Back to idle however the handling ends (continue, restart, or an exception that
  // passes through the key read).
  struct BackToIdle {
    State& state;
    ~BackToIdle() {
      if (state == State::Handling) state = State::Idle;
    }
  } backToIdle{state_};

  closeAllFiles(p_);
  const ErrorHandling handling = errorMessageFor(code).handling;
  if (handling == PassOver) return;
  p_.con.clearScreen();
  if (handling == ImproperInput) redoFromStart();
  report(code, location);
}

void ErrorTrap::redoFromStart() {
  p_.con.printAt(12, 20, {"INPROPER INPUT -- REDO FROM START"});
  p_.con.printAt(23, 60, {"PRESS RETURN:", stay});
  p_.menuKey = p_.con.readKey();
  p_.con.clearScreen();
  throw RestartSignal{};
}

void ErrorTrap::report(int code, int location) {
  p_.con.printAt(12, 25, {"ERROR: = ", num(static_cast<float>(code))});
  p_.con.printAt(16, 25, {"LINE # = ", num(static_cast<float>(location))});
  p_.con.printAt(24, 60, {"PRESS RETURN:", stay});
  p_.menuKey = p_.con.readKey();
}

void ErrorTrap::endUnhandled(int code, int location) {
  state_ = State::Ending;
  std::string text = std::string(errorMessageFor(code).message) + " in line " + std::to_string(location);
  if (p_.con.screen().column() != 1) p_.con.screen().lineEnd();
  p_.con.print({text});
  closeAllFiles(p_);
  throw ProgramEnd{1, std::move(text)};
}

}  // namespace vitrine
