// vitrine: the catalogue program on the terminal and, given arguments, its command line
// (export, check, import, report, stats) on the database files without the screen.

#include <unistd.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/shell.hpp"
#include "commands/commands.hpp"
#include "console/console.hpp"
#include "host/clock.hpp"
#include "host/curses_terminal.hpp"
#include "host/posix_files.hpp"
#include "host/printer.hpp"
#include "host/signals.hpp"
#include "storage/program.hpp"

namespace {

/// Until the program installs its error trap, a run-time error ends the program.
class EndOnError : public vitrine::ErrorSink {
 public:
  void raise(int code, int location) override {
    throw std::runtime_error("run-time error " + std::to_string(code) + " at " + std::to_string(location));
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

/// A printer file that is one of a database's files would take the printed lines into
/// the pieces: the sentence that refuses it, or empty.
std::string printerRefusal(const std::filesystem::path& folder) {
  const std::string target = vitrine::printerTarget(folder);
  if (target.empty() || target.front() == '|' || !vitrine::namesDatabaseFile(folder, target)) return {};
  return "VITRINE_PRINTER names " + target +
         ", a file of a database in the data folder, which printing would " + "destroy; name another file.";
}

int runInteractive() {
  // Before the screen is taken, so that the reason can be read.
  if (const auto why = vitrine::prepareDataFolder(vitrine::defaultDataFolder()); !why.empty()) {
    std::cerr << "vitrine: " << why << '\n';
    return 2;
  }
  if (const auto why = printerRefusal(vitrine::defaultDataFolder()); !why.empty()) {
    std::cerr << "vitrine: " << why << '\n';
    return 2;
  }
  std::string reason;
  const int status = runOnTerminal(reason);
  if (!reason.empty()) std::cerr << "vitrine: " << reason << '\n';
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  vitrine::ignoreWriteSignals();
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty()) {
      const vitrine::CommandEnvironment env{vitrine::defaultDataFolder(), std::cin, std::cout, std::cerr,
                                            ::isatty(STDOUT_FILENO) == 1};
      return vitrine::runCommandLine(args, env);
    }
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
      std::cerr << "vitrine: needs an interactive terminal\n";
      return 1;
    }
    return runInteractive();
  } catch (const std::bad_alloc&) {
    vitrine::restoreTerminal();
    std::cerr << "vitrine: the program ran out of memory and stopped.\n";
    return 1;
  } catch (const std::exception& e) {
    vitrine::restoreTerminal();
    std::cerr << "vitrine: " << e.what() << '\n';
    return 1;
  }
}
