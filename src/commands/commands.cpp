#include "commands/commands.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <ostream>
#include <sstream>

#include "commands/command_set.hpp"

namespace vitrine {

namespace {

struct CommandEntry {
  const char* name;
  const char* summary;
  const char* arguments;  // what the command takes, for the sentence on a stray argument
  CommandDefinition define;
};

// Every command, in the order --help lists them. A new command is one line here and a
// definition beside the others (command_set.hpp).
constexpr std::array Commands{
    CommandEntry{"export", "write the pieces as CSV, JSON or a spreadsheet", "one database name",
                 defineExportCommand},
    CommandEntry{"check", "report what is damaged in a database", "one database name", defineCheckCommand},
    CommandEntry{"import", "add the pieces of a CSV file to a database", "a database name and a file",
                 defineImportCommand},
    CommandEntry{"report", "write a PDF of the insurance report or a listing", "one database name",
                 defineReportCommand},
    CommandEntry{"stats", "show the figures by maker, code, scale and year", "one database name",
                 defineStatsCommand},
};

constexpr const char* Footer =
    R"(Without arguments vitrine runs the catalogue on a terminal of at least 80x25;
a command works on the database files without the screen.
Settings:
  VITRINE_HOME         data folder (else $XDG_DATA_HOME/vitrine,
  XDG_DATA_HOME          else ~/.local/share/vitrine)
  VITRINE_PRINTER      file that printing is appended to (default printer.txt
                       in the data folder); "|command" pipes each job to it,
                       its errors appended to printer.log in the data folder
  VITRINE_PRINTER_TIMEOUT  seconds without progress before error 24 (default 30)
  VITRINE_PRINTER_CHARSET  cp437 (default for a file) or utf-8 (for a command)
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
Exit status:
  0    done; check found the database whole
  1    check, export, report or stats found damage, or the repair left some;
       import refused rows; the program ended on an error it could not go on from
  2    a mistake on the command line; a database or file that cannot be read
       or written, or a database in use by another vitrine
  130  ended by Ctrl-C (Ctrl-Break); 128+N when ended by signal N
Run "vitrine COMMAND --help" for the arguments and options of a command.)";

struct Registered {
  const CommandEntry* entry;
  CLI::App* app;
  CommandRun run;
};

/// The command line read into `app`, with the commands defined in it.
std::vector<Registered> defineCommands(CLI::App& app) {
  app.footer(Footer);
  app.allow_extras();
  app.set_help_flag("-h,--help", "show this help and exit");
  std::vector<Registered> registered;
  for (const CommandEntry& entry : Commands) {
    CLI::App* command = app.add_subcommand(entry.name, entry.summary);
    command->allow_extras();
    command->footer("");
    registered.push_back({&entry, command, entry.define(*command)});
  }
  return registered;
}

/// The arguments left over, without the "--" that ended the options.
std::vector<std::string> strays(const CLI::App& app) {
  std::vector<std::string> left = app.remaining();
  std::erase(left, "--");
  return left;
}

bool isOption(const std::string& arg) { return arg.size() > 1 && arg.front() == '-'; }

/// The sentence for a stray argument of a command.
std::string straySentence(const CommandEntry& entry, const std::string& arg) {
  if (isOption(arg)) return "the " + std::string(entry.name) + " command has no option " + arg + ".";
  return "the " + std::string(entry.name) + " command takes " + entry.arguments + ".";
}

/// What a command says when one of its arguments is missing, by the argument's name.
std::string missingSentence(const std::string& command, const std::string& argument) {
  if (argument == "DATABASE") return "the " + command + " command needs a database name, such as A:COINS.";
  if (argument == "FILE")
    return "the " + command + " command needs a file to read: a CSV file, or - for standard input.";
  return "the " + command + " command needs " + argument + ".";
}

/// A reading error of the parser in the program's words.
std::string parseSentence(const CLI::ParseError& error, const CLI::App* command) {
  std::string text = error.what();
  const std::string required = " is required";
  if (command && error.get_name() == "RequiredError" && text.ends_with(required))
    return missingSentence(command->get_name(), text.substr(0, text.size() - required.size()));
  const auto colon = text.find(':');
  if (error.get_name() == "ArgumentMismatch" && colon != std::string::npos &&
      text.find("missing") != std::string::npos) {
    return "the option " + text.substr(0, colon) + " needs a value.";
  }
  if (!text.empty()) text.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(text.front())));
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

int usageMistake(const CommandEnvironment& env, const CLI::App& app, const std::string& sentence) {
  failWith(env.err, sentence);
  const std::string name = app.get_parent() ? "vitrine " + app.get_name() : "vitrine";
  env.err << CLI::Formatter().make_usage(&app, name) << "Run \"" << name << " --help\" for more.\n";
  return exit_status::Failed;
}

/// Writes a help or version text; a text that cannot be written is a failure.
int writeText(const CommandEnvironment& env, const std::string& text) {
  env.out << text;
  env.out.flush();
  if (!env.out) return failWith(env.err, "the text could not be written to standard output.");
  return exit_status::Done;
}

const Registered* chosenCommand(const std::vector<Registered>& registered) {
  for (const Registered& r : registered)
    if (r.app->parsed()) return &r;
  return nullptr;
}

}  // namespace

int runCommandLine(std::span<const std::string> args, const CommandEnvironment& env) {
  CLI::App app("", "vitrine");
  bool version = false;
  app.add_flag("--version", version, "show the version and exit");
  const std::vector<Registered> registered = defineCommands(app);

  // CLI11 reads the arguments last to first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    return writeText(env, app.help());
  } catch (const CLI::ParseError& error) {
    const Registered* chosen = chosenCommand(registered);
    return usageMistake(env, chosen ? *chosen->app : app,
                        parseSentence(error, chosen ? chosen->app : nullptr));
  }

  if (const std::vector<std::string> left = strays(app); !left.empty())
    return usageMistake(env, app, "unknown argument \"" + left.front() + "\".");
  if (version) return writeText(env, std::string("vitrine ") + VITRINE_VERSION + "\n");
  const Registered* chosen = chosenCommand(registered);
  if (!chosen) return usageMistake(env, app, "give a command, or no argument for the catalogue.");
  if (const std::vector<std::string> left = strays(*chosen->app); !left.empty())
    return usageMistake(env, *chosen->app, straySentence(*chosen->entry, left.front()));
  try {
    return chosen->run(env);
  } catch (const UsageError& mistake) {
    return usageMistake(env, *chosen->app, mistake.what());
  }
}

}  // namespace vitrine
