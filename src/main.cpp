// vitrine: the catalogue program on the terminal, and its export and check commands.

#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "app/shell.hpp"
#include "console/console.hpp"
#include "host/clock.hpp"
#include "host/curses_terminal.hpp"
#include "host/posix_files.hpp"
#include "host/printer.hpp"
#include "host/signals.hpp"
#include "program.hpp"

namespace {

constexpr const char* UsageHead = R"(Usage: vitrine            the catalogue, on a terminal of at least 80x25
       vitrine --help | --version
Commands, on the database files without the screen:
)";

constexpr const char* UsageRest = R"(Settings:
  VITRINE_HOME         data folder (else $XDG_DATA_HOME/vitrine,
  XDG_DATA_HOME          else ~/.local/share/vitrine)
  VITRINE_PRINTER      file that printing is appended to (default printer.txt
                       in the data folder); "|command" pipes each job to it
  VITRINE_PRINTER_TIMEOUT  seconds without progress before error 24 (default 30)
  VITRINE_PRINTER_CHARSET  cp437 (default) or utf-8 (for a CUPS printer via |lp)
  VITRINE_PAUSE_SCALE  multiplies every pause (decimal, default 1; 0 = none)
  NO_COLOR             set: the terminal's own colours, not grey on black
Files: drives A:, B: and C: are the folders A/, B/ and C/ of the data folder;
  database NAME is NAME.DAT, NAME.INF and NAME.KEY there.
Keys (host key: PC key):
  Backspace, Ctrl-H    Backspace
  Ctrl-U               Ctrl-Backspace: start a field over; delete at the cursor
  Enter, Esc, Tab      the same keys; Ctrl-Z suspends (fg brings it back)
  Ctrl-C               Ctrl-Break: ends the program, at a typed line only
  Ins Del Home End PgUp PgDn, arrows, F1-F10, Ctrl-End Ctrl-Home Ctrl-Left
  Ctrl-Right           the same keys (Ctrl ones where the terminal sends them)
  Ctrl-E, Ctrl-N, Ctrl-R   in a line prompt: erase to the end, end, insert mode
)";

void printUsage(std::ostream& out) { out << UsageHead << vitrine::toolCommandsUsage() << UsageRest; }

/// 0 when everything written to `out` has gone out, else 1 with a word on stderr.
int outputWritten(std::ostream& out) {
  if (out.flush()) return 0;
  std::cerr << "vitrine: cannot write the output\n";
  return 1;
}

/// Until the program installs its error trap, a run-time error ends the program.
class EndOnError : public vitrine::ErrorSink {
 public:
  void raise(int code, int location) override {
    throw std::runtime_error("run-time error " + std::to_string(code) + " at " +
                             std::to_string(location));
  }
};

/// Runs the program on the terminal; `reason` gets why it ended early, if it did.
int runOnTerminal(std::string& reason) {
  const auto folder = vitrine::defaultDataFolder();
  vitrine::PosixFileStore files(folder);
  vitrine::HostPrinter printer(vitrine::printerTarget(folder), vitrine::printerOptionsFromEnvironment());
  vitrine::HostClock clock(vitrine::pauseScaleFromEnvironment());
  EndOnError beforeTrap;
  // The terminal is restored when this scope is left, however it is left.
  vitrine::CursesTerminal terminal;
  vitrine::Console console(terminal, clock, printer, files, beforeTrap);
  vitrine::Program program(console);
  try {
    return vitrine::startProgram(program);
  } catch (const vitrine::ProgramEnd& end) {
    reason = end.message;
    return end.status;
  }
}

int runInteractive() {
  // Before the screen is taken, so that the reason can be read.
  if (const auto why = vitrine::prepareDataFolder(vitrine::defaultDataFolder()); !why.empty()) {
    std::cerr << "vitrine: " << why << '\n';
    return 2;
  }
  std::string reason;
  const int status = runOnTerminal(reason);
  if (!reason.empty()) std::cerr << "vitrine: " << reason << '\n';
  return status;
}

int runArguments(const std::vector<std::string>& args) {
  if (args.size() == 1 && args[0] == "--help") {
    printUsage(std::cout);
    return outputWritten(std::cout);
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "vitrine " << VITRINE_VERSION << '\n';
    return outputWritten(std::cout);
  }
  if (vitrine::isToolCommand(args[0])) return vitrine::runToolCommand(args, std::cout, std::cerr);
  std::cerr << "vitrine: unknown argument \"" << args[0] << "\"\n";
  printUsage(std::cerr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  vitrine::ignoreWriteSignals();
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty()) return runArguments(args);
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
      std::cerr << "vitrine: needs an interactive terminal\n";
      return 1;
    }
    return runInteractive();
  } catch (const std::exception& e) {
    vitrine::restoreTerminal();
    std::cerr << "vitrine: " << e.what() << '\n';
    return 1;
  }
}
