#include "app/error_trap.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "storage/storage.hpp"

namespace vitrine {

namespace {

using enum ErrorHandling;

#define VITRINE_ERROR_ROW(code, name, message, handling) ErrorMessage{code, message, handling},
// The rows of the error table, then the one that stands for every other code.
constexpr std::array ErrorMessageTable{VITRINE_ERROR_TABLE(VITRINE_ERROR_ROW)
                                           ErrorMessage{0, "Unprintable error", Report}};
#undef VITRINE_ERROR_ROW

}  // namespace

const ErrorMessage& errorMessageFor(int code) {
  const auto found = std::find_if(ErrorMessageTable.begin(), ErrorMessageTable.end() - 1,
                                  [code](const ErrorMessage& m) { return m.code == code; });
  return *found;
}

void ErrorTrap::raise(int code, int location) {
  switch (state_) {
    case State::Ending: return;  // the program is ending anyway; what fails now changes nothing
    case State::Handling: endUnhandled(code, location);
    case State::Idle: break;
  }

  const ErrorHandling handling = errorMessageFor(code).handling;
  // The error screen waits for a key, and the printer gets what it holds before every
  // wait: a printer that fails now shows its own error screen first.
  if (handling != PassOver) p_.con.handOverPrint();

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
