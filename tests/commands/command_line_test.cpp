// The command line: help for the program and each command, "--", and the sentence and
// usage on a mistake.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "command_run.hpp"
#include "commands/commands.hpp"
#include "console/cp437.hpp"
#include "console/errors.hpp"
#include "drawing/drawn_documents.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

using testing::Outcome;
using testing::runCommand;

using testing::programDatabase;
using testing::TempDataFolder;
using testing::writeDatabase;

// Passes runCommand's defaults on: standard input is empty and standard output is no terminal. A
// test that feeds a CSV to import calls runCommand itself.
Outcome run(const TempDataFolder& folder, const std::vector<std::string>& args) {
  return runCommand(folder, args);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(CommandLine, HelpNamesEveryCommandAndTheExitStatuses) {
  TempDataFolder folder;
  for (const char* flag : {"--help", "-h"}) {
    const Outcome result = run(folder, {flag});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // The statuses are sought with their line break and indent, so a digit counts only where it
    // begins a line of the list, not somewhere inside a sentence.
    for (const char* part : {"Usage: vitrine", "export", "check", "import", "Exit status:", "\n  0 ",
                             "\n  1 ", "\n  2 ", "VITRINE_HOME"}) {
      EXPECT_TRUE(contains(result.out, part)) << flag << " lacks " << part;
    }
  }
}

TEST(CommandLine, EachCommandHasItsOwnHelp) {
  TempDataFolder folder;
  // The folder holds no database, so status 0 for "export A:COINS -h" also shows that help is
  // given without opening the database named before it.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> parts;
  } cases[] = {
      {{"export", "--help"},
       {"Usage: vitrine export [OPTIONS] DATABASE", "--sorted", "--format", "--bom", "-o"}},
      {{"export", "A:COINS", "-h"}, {"Usage: vitrine export [OPTIONS] DATABASE"}},
      {{"check", "-h"}, {"Usage: vitrine check [OPTIONS] DATABASE"}},
      {{"import", "--help"}, {"Usage: vitrine import [OPTIONS] DATABASE FILE", "--dry-run"}},
  };
  for (const auto& c : cases) {
    // The trace reads args[1], so a case added here needs at least two arguments.
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const Outcome result = run(folder, c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    for (const std::string& part : c.parts) EXPECT_TRUE(contains(result.out, part)) << result.out;
  }
}

TEST(CommandLine, EveryHelpFitsEightyColumnsWithoutTheParsersNotes) {
  TempDataFolder folder;
  const Outcome main = run(folder, {"--help"});
  // The commands as the list under "Subcommands:" names them, each on a line of its own.
  std::vector<std::string> commands;
  // 13 is the length of "Subcommands:\n", so reading begins on the line after the heading.
  std::istringstream lines(main.out.substr(main.out.find("Subcommands:\n") + 13));
  // The list ends at its first blank line. A name runs from column 2 to the next space: in "
  // export  ..." that space is at 8, and 8 - 2 gives the six letters of "export".
  for (std::string line; std::getline(lines, line) && !line.empty();)
    commands.push_back(line.substr(2, line.find(' ', 2) - 2));
  // The order is compared as well as the names, so a command that is added, dropped or moved in
  // the help has to be changed here too. The loop below then takes its commands from the help
  // itself.
  EXPECT_EQ(commands, (std::vector<std::string>{"export", "check", "import", "report", "stats", "find",
                                                "remove", "list", "labels"}));
  for (const std::string& command : commands) {
    const Outcome help = run(folder, {command, "--help"});
    EXPECT_EQ(help.status, 0);
    std::istringstream text(help.out);
    for (std::string line; std::getline(text, line);) {
      // size() counts bytes, so a character outside ASCII weighs more than the one column it
      // fills.
      EXPECT_LE(line.size(), 80u) << command << ": " << line;
      EXPECT_EQ(line.find("Excludes:"), std::string::npos) << command << ": " << line;
      EXPECT_EQ(line.find("Needs:"), std::string::npos) << command << ": " << line;
    }
  }
  // The loop above read only the help of the single commands; the program's own help is measured
  // here from a fresh stream.
  std::istringstream text(main.out);
  for (std::string line; std::getline(text, line);) EXPECT_LE(line.size(), 80u) << line;
}

// The settings of the help: each entry begins with the variable's name, and what goes
// on hangs deeper than the descriptions, so no word of it reads as an entry.
TEST(CommandLine, TheSettingsOfTheHelpHangTheirContinuationLines) {
  TempDataFolder folder;
  const std::string help = run(folder, {"--help"}).out;
  const auto start = help.find("Settings:\n");
  // The test must stop here when the heading is missing: npos + 10 would wrap round to 9 and the
  // loop would read some other part of the help.
  ASSERT_NE(start, std::string::npos);
  std::istringstream text(help.substr(start + 10));
  std::vector<std::string> entries;
  // The section ends at the first line that is not indented by two spaces, a blank one included.
  // The same condition makes line[2] and substr(2) below valid.
  for (std::string line; std::getline(text, line) && line.starts_with("  ");) {
    EXPECT_LE(line.size(), 80u) << line;
    // 25 spaces or more mark a continuation line. It adds no entry, but it needs one before it, so
    // the section can not begin with one.
    if (line.starts_with(std::string(25, ' '))) {
      EXPECT_FALSE(entries.empty()) << line;
      continue;
    }
    // What gets here has 2 to 24 leading spaces, and exactly 2 is the only indent of an entry. A
    // line indented by, say, 10 would be neither an entry nor a continuation.
    EXPECT_NE(line[2], ' ') << "a line between an entry's columns: " << line;
    entries.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  EXPECT_EQ(entries,
            (std::vector<std::string>{"VITRINE_HOME", "VITRINE_PRINTER", "VITRINE_PRINTER_TIMEOUT",
                                      "VITRINE_PRINTER_CHARSET", "VITRINE_PAUSE_SCALE", "NO_COLOR"}));
}

TEST(CommandLine, AMistakeGivesOneSentenceAndTheUsage) {
  TempDataFolder folder;
  // The cases cover both levels: a mistake before any command is known shows the program's usage,
  // and one inside a command shows that command's.
  const struct {
    std::vector<std::string> args;
    std::string sentence;
    std::string usage;
  } cases[] = {
      {{"frobnicate"}, "unknown argument \"frobnicate\".", "Usage: vitrine [OPTIONS]"},
      {{"--verbose"}, "unknown argument \"--verbose\".", "Usage: vitrine [OPTIONS]"},
      {{"export", "A:COINS", "-o"}, "the option -o needs a value.", "Usage: vitrine export"},
      {{"export", "A:COINS", "--format", "pdf"},
       "the export command writes csv, json, xlsx or html, not \"pdf\".",
       "Usage: vitrine export"},
      {{"import", "A:COINS"},
       "the import command needs a file to read: a CSV file, or - for standard input.",
       "Usage: vitrine import"},
      {{"import", "A:COINS", "a.csv", "b.csv"},
       "the import command takes a database name and a file.",
       "Usage: vitrine import"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sentence);
    const Outcome result = run(folder, c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // Takes the first line with its line break. With no line break in the text, npos + 1 is 0, so
    // first is empty and the comparison below fails.
    const std::string first = result.err.substr(0, result.err.find('\n') + 1);
    EXPECT_EQ(first, "vitrine: " + c.sentence + "\n");
    // The line break in front ties the usage to the start of a line after the sentence.
    EXPECT_TRUE(contains(result.err, "\n" + c.usage)) << result.err;
  }
}

TEST(CommandLine, TwoDashesEndTheOptions) {
  // After "--" an argument that begins with a dash is a name, not an option.
  TempDataFolder folder;
  // The database has to exist, since status 0 below means that check found it and found it whole.
  writeDatabase(folder, "A:COINS", programDatabase({{"ONE"}}));
  EXPECT_EQ(run(folder, {"check", "--", "A:COINS"}).status, 0);
  // The sentence expected is the one about database names, not "unknown argument", which shows
  // that the dash got past the reading of options.
  const Outcome dashed = run(folder, {"export", "--", "-A:COINS"});
  EXPECT_EQ(dashed.status, 2);
  EXPECT_TRUE(contains(dashed.err, "vitrine: \"-A:COINS\" is not a database name.")) << dashed.err;
}

TEST(CommandLine, VersionAndHelpFailWhenTheyCannotBeWritten) {
  TempDataFolder folder;
  // "export --help" is one string here and is split at the space into two arguments below.
  for (const char* flag : {"--help", "--version", "export --help"}) {
    SCOPED_TRACE(flag);
    std::ostringstream out, err;
    // With badbit set every write to out fails from the start, as on an output that can not be
    // written. err stays good, so the complaint can still be read.
    out.setstate(std::ios::badbit);
    std::vector<std::string> args;
    std::istringstream words(flag);
    for (std::string w; words >> w;) args.push_back(w);
    std::istringstream none;
    EXPECT_NE(
        runCommandLine(args, CommandEnvironment{folder.path(), none, out, err, DrawnDocuments{}, false}), 0);
    EXPECT_TRUE(contains(err.str(), "vitrine: ")) << err.str();
  }
}

TEST(CommandLine, WithoutADataFolderEveryCommandSaysSoAndHelpStillWorks) {
  const std::string why = "there is no data folder: set VITRINE_HOME.";
  const std::vector<std::vector<std::string>> commands = {{"check", "A:COINS"},
                                                          {"export", "A:COINS"},
                                                          {"import", "A:COINS", "-"},
                                                          {"stats", "A:COINS"},
                                                          {"report", "-o", "x.pdf", "A:COINS"},
                                                          {"find", "A:COINS", "X"},
                                                          {"remove", "A:COINS", "1"}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args.front());
    std::ostringstream out, err;
    // A proper CSV with one piece, so that import has nothing to object to but the folder.
    std::istringstream in("Name\r\nONE\r\n");
    // The empty folder path goes with the reason in the last field. The whole of err is compared:
    // this sentence comes alone, without a usage, because the command line itself was right.
    EXPECT_EQ(runCommandLine(args, CommandEnvironment{{}, in, out, err, DrawnDocuments{}, false, why}), 2);
    EXPECT_EQ(err.str(), "vitrine: " + why + "\n");
    EXPECT_EQ(out.str(), "");
  }
  // Only the first element names its type; the element type of the whole list is deduced from it,
  // so that spelling has to stay.
  for (const auto& args : {std::vector<std::string>{"--help"}, {"stats", "--help"}, {"--version"}}) {
    std::ostringstream out, err;
    std::istringstream in;
    EXPECT_EQ(runCommandLine(args, CommandEnvironment{{}, in, out, err, DrawnDocuments{}, false, why}), 0)
        << args.front();
    EXPECT_NE(out.str(), "");
  }
  // A mistaken command line is still named as one, with its usage.
  std::ostringstream out, err;
  std::istringstream in;
  EXPECT_EQ(runCommandLine(std::vector<std::string>{"stats"},
                           CommandEnvironment{{}, in, out, err, DrawnDocuments{}, false, why}),
            2);
  // The complaint is about the name and not about the folder, so the arguments are judged before
  // the folder is asked for.
  EXPECT_TRUE(contains(err.str(), "needs a database name")) << err.str();
}

TEST(CommandLine, VersionIsTheProgramsOwn) {
  TempDataFolder folder;
  const Outcome result = run(folder, {"--version"});
  EXPECT_EQ(result.status, 0);
  // The expected text is put together from VITRINE_VERSION, so a new version needs no change here.
  EXPECT_EQ(result.out, std::string("vitrine ") + VITRINE_VERSION + "\n");
}

}  // namespace
}  // namespace vitrine

namespace vitrine {
namespace {

TEST(CommandLine, AFaultWithoutASentenceOfItsOwnIsNamedInTheWordsOfTheErrorTable) {
  const struct {
    int code;
    const char* reason;
  } cases[] = {
      {err::BadFileName, "it is a folder, FIFO or device, not a database file"},
      {err::DiskNotReady, "Disk not Ready (error 71)"},
      {err::TooManyFiles, "Too many files (error 67)"},
      {999, "error 999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The drive letter becomes a folder in the path shown: "A:COINS.DAT" under /nowhere reads
    // /nowhere/A/COINS.DAT. A code that the table does not hold, such as 999, is given by its
    // number alone.
    EXPECT_EQ(readFailure(c.code, "A:COINS.DAT", "/nowhere", "A:COINS"),
              std::string("cannot read /nowhere/A/COINS.DAT: ") + c.reason + ".");
  }
  // The same code has two wordings: readFailure puts a sentence of its own in place of the table's
  // words, while faultInWords keeps to the table.
  EXPECT_EQ(faultInWords(err::BadFileName), "Bad file name (error 64)");
}

TEST(CommandLine, ADatabaseNamedWithAPcLetterIsShownInItsGlyphs) {
  TempDataFolder folder;
  // "é" names the file of the PC letter 0x82, as the name prompt makes it.
  ASSERT_EQ(runCommand(folder, {"import", "A:\u00e9", "-"}, "Name\r\nANCHOR\r\n").status, 0);
  // The import above made the database, so this dry run counts only BOAT as new.
  const Outcome import = runCommand(folder, {"import", "--dry-run", "A:\u00e9", "-"}, "Name\r\nBOAT\r\n");
  EXPECT_TRUE(contains(import.out, "A:\u00e9: would add 1 piece")) << import.out;

  // JSON output has to be UTF-8, so the letter must come out as é and not as the bare byte 0x82 of
  // the stored name.
  const Outcome stats = run(folder, {"stats", "--format", "json", "A:\u00e9"});
  EXPECT_EQ(stats.status, 0) << stats.err;
  EXPECT_TRUE(contains(stats.out, "\"database\": \"A:\u00e9\"")) << stats.out;

  const Outcome find = run(folder, {"find", "A:\u00e9", "ZZ"});
  // Status 1 means that the search ran and matched nothing; a database that could not be read
  // would give 2.
  EXPECT_EQ(find.status, 1);
  EXPECT_TRUE(contains(find.err, "no piece of A:\u00e9 holds")) << find.err;

  // Text that is UTF-8 already stays as it is.
  EXPECT_EQ(pcBytesShown("\x82 \u00e9 \xe2\x80\x93 \xff"), "\u00e9 \u00e9 \u2013 \u00a0");
}

}  // namespace
}  // namespace vitrine
