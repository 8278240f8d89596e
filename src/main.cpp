// vitrine: the catalogue program on the terminal and, given arguments, its command line
// (export, import, check, report, stats, find, remove, list, labels) on the database files
// without the screen.

#include <unistd.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/shell.hpp"
#include "commands/commands.hpp"
#include "commands/handed_documents.hpp"
#include "console/console.hpp"
#include "host/clock.hpp"
#include "host/curses_terminal.hpp"
#include "host/documents_program.hpp"
#include "host/posix_files.hpp"
#include "host/printer.hpp"
#include "host/signals.hpp"
#include "host/terminal_probe.hpp"
#include "storage/program.hpp"

namespace {

/// Until the program installs its error trap, a run-time error ends the program.
class EndOnError : public vitrine::ErrorSink {
 public:
  void raise(int code, int location) override {
    throw std::runtime_error("run-time error " + std::to_string(code) + " at " + std::to_string(location));
  }
};

/// What the program runs with, from the environment.
struct Settings {
  std::filesystem::path folder;
  std::string printer;
  vitrine::PrinterOptions printerOptions;
  double pauseScale = 1;
};

/// Runs the program on the terminal; `reason` gets why it ended early, if it did.
int runOnTerminal(const Settings& settings, const vitrine::TerminalProbe& probe, std::string& reason) {
  vitrine::PosixFileStore files(settings.folder);
  vitrine::HostPrinter printer(settings.printer, settings.printerOptions);
  vitrine::HostClock clock(settings.pauseScale);
  EndOnError beforeTrap;
  // The terminal is restored when this scope is left, however it is left.
  vitrine::CursesTerminal terminal(probe.typed);
  vitrine::Console console(terminal, clock, printer, files, beforeTrap);
  vitrine::Program program(console);
  try {
    return vitrine::startProgram(program);
  } catch (const vitrine::ProgramEnd& end) {
    // A program ended by a signal or a hang-up hands the printer what it holds first
    // (within 2 seconds after a signal), then the terminal is restored.
    (void)printer.endJob();
    reason = end.message;
    return end.status;
  }
}

/// A printer file that is one of a database's files would take the printed lines into
/// the pieces: the sentence that refuses it, or empty.
std::string printerRefusal(const std::filesystem::path& folder, const std::string& target) {
  if (target.empty() || target.front() == '|' || !vitrine::namesDatabaseFile(folder, target)) return {};
  return "VITRINE_PRINTER names " + target +
         ", a file of a database in the data folder, which printing would " + "destroy; name another file.";
}

/// The settings, or the status to end with when one makes the program impossible.
/// Settings that cannot be used are reported here, before the screen is taken.
std::optional<int> readSettings(Settings& settings) {
  const vitrine::DataFolderChoice data = vitrine::chooseDataFolder();
  if (!data.problem.empty()) {
    std::cerr << "vitrine: " << data.problem << '\n';
    return 2;
  }
  settings.folder = data.folder;
  if (const auto why = vitrine::prepareDataFolder(settings.folder); !why.empty()) {
    std::cerr << "vitrine: " << why << '\n';
    return 2;
  }
  settings.printer = vitrine::printerTarget(settings.folder);
  if (const auto why = vitrine::printerTargetProblem(settings.printer); !why.empty()) {
    std::cerr << "vitrine: " << why << '\n';
    return 2;
  }
  if (const auto why = printerRefusal(settings.folder, settings.printer); !why.empty()) {
    std::cerr << "vitrine: " << why << '\n';
    return 2;
  }
  std::vector<std::string> notices;
  settings.printerOptions = vitrine::printerOptionsFromEnvironment(settings.printer, notices);
  settings.printerOptions.commandLog = settings.folder / "printer.log";
  settings.pauseScale = vitrine::pauseScaleFromEnvironment(notices);
  for (const auto& notice : notices) std::cerr << "vitrine: " << notice << '\n';
  return std::nullopt;
}

int runInteractive() {
  Settings settings;
  if (const auto status = readSettings(settings)) return *status;
  const vitrine::TerminalProbe probe = vitrine::probeTerminalCharset();
  if (!probe.utf8) {
    std::cerr << "vitrine: this terminal does not show UTF-8, which vitrine needs: start it in a UTF-8 "
                 "locale (for example LANG=C.UTF-8 xterm) or with its UTF-8 mode and no locale "
                 "conversion (LANG=C xterm +lc -u8)\n";
    return 2;
  }
  std::string reason;
  const int status = runOnTerminal(settings, probe, reason);
  if (!reason.empty()) std::cerr << "vitrine: " << reason << '\n';
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  vitrine::ignoreWriteSignals();
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty()) {
      // The PDF reports and the spreadsheets are the documents program's, run in place of
      // this one once the command line has been read.
      const vitrine::HandedOverDocuments documents(
          std::vector<std::string>(argv, argv + argc),
          vitrine::documentsProgramPlaces(vitrine::runningProgramFile()));
      const vitrine::DataFolderChoice data = vitrine::chooseDataFolder();
      const vitrine::CommandEnvironment env{data.folder, std::cin,  std::cout, std::cerr, documents,
                                            ::isatty(STDOUT_FILENO) == 1, data.problem,
                                            vitrine::standardOutputNamesDatabaseFile(data.folder)};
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
