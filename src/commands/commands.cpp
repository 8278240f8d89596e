#include "commands/commands.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <ostream>
#include <span>
#include <sstream>

#include "commands/command_set.hpp"
#include "console/text.hpp"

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
    CommandEntry{"find", "list the pieces that hold a text in any field", "a database name and a text",
                 defineFindCommand},
    CommandEntry{"remove", "take pieces out of a database by their File#", "a database name and numbers",
                 defineRemoveCommand},
    CommandEntry{"list", "list the databases with their piece counts", "at most a drive", defineListCommand},
    CommandEntry{"labels", "write a PDF of labels, one for each piece", "one database name",
                 defineLabelsCommand},
};

constexpr const char* Footer =
    R"(Without arguments vitrine runs the catalogue on a terminal of at least 80x25;
a command works on the database files without the screen.
Settings:
  VITRINE_HOME         the data folder; without it, $XDG_DATA_HOME/vitrine where
                         that is an absolute path, else ~/.local/share/vitrine
  VITRINE_PRINTER      the file that printing is appended to (printer.txt in
                         the data folder by default); "|command" pipes each job
                         to a command, its errors kept in printer.log there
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
  Ins Del Home End PgUp PgDn, arrows, F1-F10
                       the same keys
  Ctrl-End Ctrl-Home Ctrl-Left Ctrl-Right
                       the same keys, where the terminal sends them
  Ctrl-E, Ctrl-N, Ctrl-R   in a line prompt: erase to the end, end, insert mode
Exit status:
  0    done; check found the database whole
  1    check, export, report, labels or stats found damage, or the repair left
       some; import refused rows; find found nothing, report's --search matched
       nothing (and no file was written), labels no piece to label; the program
       ended on an error it could not go on from
  2    a mistake on the command line; a database or file that cannot be read
       or written, a damaged one for find, or a database in use by another
       vitrine
  130  ended by Ctrl-C (Ctrl-Break); 128+N when ended by signal N
Run "vitrine COMMAND --help" for the arguments and options of a command.)";

/// The help in the program's own form: every line within 80 columns, an option's
/// description wrapped beside it, and no notes of which options go together (the
/// descriptions say so in words).
class HelpFormatter : public CLI::Formatter {
 public:
  static constexpr std::size_t LineWidth = 80;

  std::string make_option_opts(const CLI::Option* opt) const override {
    std::string opts;
    // A type size of 0 marks a flag, which takes no value and so has nothing to show after its
    // name.
    if (opt->get_type_size() == 0) return opts;
    if (!opt->get_type_name().empty()) opts += " " + opt->get_type_name();
    if (opt->get_required()) opts += " REQUIRED";
    return opts;
  }
  std::string make_option(const CLI::Option* opt, bool positional) const override {
    return helpEntry(make_option_name(opt, positional) + make_option_opts(opt), make_option_desc(opt));
  }
  std::string make_subcommand(const CLI::App* sub) const override {
    return helpEntry(sub->get_display_name(true), sub->get_description());
  }

 private:
  /// The name in the left column and the description wrapped in the right one; a name
  /// too wide for its column puts the description on the lines below.
  std::string helpEntry(const std::string& name, const std::string& description) const {
    const std::size_t column = get_column_width();
    const std::string indent(column, ' ');
    std::string text = "  " + name;
    // The two leading spaces count towards the column. With a column of 30, a name of 27
    // characters makes 29 and is padded by one space; a name of 28 makes 30, leaves no gap, and
    // sends the description to the next line.
    if (text.size() >= column && !description.empty())
      text += "\n" + indent;
    else
      text.resize(std::max(text.size(), column), ' ');
    std::size_t used = 0;
    std::istringstream words(description);
    for (std::string word; words >> word;) {
      // The 1 is the space before the word. With a column of 30 there is room for 50: after 45
      // used, a word of 4 makes 50 and stays, a word of 5 makes 51 and wraps. Testing used > 0
      // keeps a word wider than the column from leaving an empty line before it.
      if (used > 0 && used + 1 + word.size() > LineWidth - column) {
        text += "\n" + indent;
        used = 0;
      }
      if (used > 0) {
        text += ' ';
        ++used;
      }
      text += word;
      used += word.size();
    }
    // An entry without a description still carries the padding of its left column, which is cut
    // off here.
    text.erase(text.find_last_not_of(' ') + 1);
    return text + "\n";
  }
};

// `entry` points into the static Commands table, but `app` belongs to the CLI::App given to
// defineCommands, so a Registered must not be used after that App is gone.
struct Registered {
  const CommandEntry* entry;
  CLI::App* app;
  CommandRun run;
};

/// The command that the arguments begin with, when none of the others names a command
/// or asks for help or the version: the parse then reads the same with that command
/// alone defined. Null for any other command line.
const CommandEntry* onlyCommand(std::span<const std::string> args) {
  const auto named = [](const std::string& arg) {
    return std::find_if(Commands.begin(), Commands.end(),
                        [&arg](const CommandEntry& entry) { return arg == entry.name; });
  };
  if (args.empty() || named(args.front()) == Commands.end()) return nullptr;
  for (const std::string& arg : args.subspan(1)) {
    if (named(arg) != Commands.end() || arg.starts_with("-h") || arg.starts_with("--h") ||
        arg.starts_with("--v"))
      return nullptr;
  }
  return &*named(args.front());
}

/// The command line read into `app`, with the commands defined in it: all of them, or
/// `only` where it is given, which spares a command the making of all the others.
std::vector<Registered> defineCommands(CLI::App& app, const CommandEntry* only) {
  app.formatter(std::make_shared<HelpFormatter>());
  app.footer(Footer);
  app.allow_extras();
  app.set_help_flag("-h,--help", "show this help and exit");
  std::vector<Registered> registered;
  for (const CommandEntry& entry : Commands) {
    if (only && only != &entry) continue;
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

// A lone "-" is no option: it stands for standard input where a file is expected.
bool isOption(const std::string& arg) { return arg.size() > 1 && arg.front() == '-'; }

/// The sentence for a stray argument of a command.
std::string straySentence(const CommandEntry& entry, const std::string& arg) {
  if (isOption(arg)) return "the " + std::string(entry.name) + " command has no option " + arg + ".";
  return "the " + std::string(entry.name) + " command takes " + entry.arguments + ".";
}

/// What a command says when one of its arguments is missing, by the argument's name.
std::string missingSentence(const std::string& command, const std::string& argument) {
  if (argument == "DATABASE") return "the " + command + " command needs a database name, such as A:COINS.";
  if (argument == "TEXT") return "the " + command + " command needs a text to find, such as FORD.";
  if (argument == "NUMBER")
    return "the " + command + " command needs the File# of each piece to remove, as find lists them.";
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
  if (!text.empty()) text.replace(0, 1, lowerCase(text.substr(0, 1)));
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

int usageMistake(const CommandEnvironment& env, const CLI::App& app, const std::string& sentence) {
  failWith(env.err, sentence);
  // A command has the program as its parent and is shown as "vitrine check"; the program itself
  // has none.
  const std::string name = app.get_parent() ? "vitrine " + app.get_name() : "vitrine";
  env.err << CLI::Formatter().make_usage(&app, name) << "Run \"" << name << " --help\" for more.\n";
  return exit_status::Failed;
}

/// Writes a help or version text; a text that cannot be written is a failure.
int writeText(const CommandEnvironment& env, const std::string& text) {
  env.out << text;
  // Output is buffered, so a full disk or closed pipe may show in the stream's state only after
  // the flush.
  env.out.flush();
  if (!env.out) return failWith(env.err, "the text could not be written to standard output.");
  return exit_status::Done;
}

const Registered* chosenCommand(const std::vector<Registered>& registered) {
  // A command counts as parsed once its name has been met, so it is found after a ParseError in
  // its arguments too.
  for (const Registered& r : registered)
    if (r.app->parsed()) return &r;
  return nullptr;
}

}  // namespace

int runCommandLine(std::span<const std::string> args, const CommandEnvironment& given) {
  ShownTextBuffer shownErrors(given.err);
  std::ostream err(&shownErrors);
  const CommandEnvironment env{given.dataFolder, given.in,           given.out,
                               err,              given.documents,    given.outIsTerminal,
                               given.dataFolderProblem, given.outIsDatabaseFile};
  if (env.outIsDatabaseFile)
    return failWith(env.err, "standard output is a file of a database in the data folder, which the output "
                             "would destroy; nothing was written.");
  CLI::App app("", "vitrine");
  bool version = false;
  app.add_flag("--version", version, "show the version and exit");
  const std::vector<Registered> registered = defineCommands(app, onlyCommand(args));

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
    return usageMistake(env, app, "unknown argument " + quotedInput(left.front()) + ".");
  if (version) return writeText(env, std::string("vitrine ") + VITRINE_VERSION + "\n");
  const Registered* chosen = chosenCommand(registered);
  if (!chosen) return usageMistake(env, app, "give a command, or no argument for the catalogue.");
  if (const std::vector<std::string> left = strays(*chosen->app); !left.empty())
    return usageMistake(env, *chosen->app, straySentence(*chosen->entry, left.front()));
  if (!env.dataFolderProblem.empty()) return failWith(env.err, env.dataFolderProblem);
  try {
    return chosen->run(env);
  } catch (const UsageError& mistake) {
    return usageMistake(env, *chosen->app, mistake.what());
  }
}

}  // namespace vitrine
