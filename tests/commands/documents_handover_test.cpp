// The screen program hands `report`, `labels` and `export --format xlsx` to the
// documents program once the command line has been read, and only those: here with no
// documents program where it is looked for.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "commands/handed_documents.hpp"
#include "support/rig.hpp"

namespace vitrine {
namespace {

struct Said {
  int status;
  std::string out;
  std::string err;
};

// Each test gets its own folder, and the documents program is looked for only beneath it, so one
// installed on the machine can not change the result.
class HandOver : public ::testing::Test {
 protected:
  Said run(const std::vector<std::string>& args, bool outIsTerminal = false) const {
    std::vector<std::string> argv{"vitrine"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The handover gets the arguments with the program's name in front, as a process would, while
    // runCommandLine takes them without it.
    const HandedOverDocuments documents(argv, places());
    std::ostringstream out, err;
    std::istringstream in;
    const int status =
        runCommandLine(args, CommandEnvironment{folder.path(), in, out, err, documents, outIsTerminal});
    return {status, out.str(), err.str()};
  }
  // Nothing in these tests creates either path. Their order matters, since missing() names them in
  // the same order.
  std::vector<std::filesystem::path> places() const {
    return {folder.path() / "libexec/vitrine/vitrine-documents", folder.path() / "bin/vitrine-documents"};
  }
  std::string missing() const {
    return "vitrine: the documents program, which writes the PDF reports and the spreadsheets, is missing: "
           "neither " +
           places()[0].string() + " nor " + places()[1].string() + " exists.\n";
  }

  testing::TempDataFolder folder;
};

TEST_F(HandOver, OfAReportOrASpreadsheetWithoutTheDocumentsProgramIsOneSentenceAndStatus2) {
  // No database is made here either, yet the sentence is about the documents program, so that is
  // looked for before the database is opened. The spelling "b:coins" and the options are accepted
  // on the way.
  const std::vector<std::vector<std::string>> commands{
      {"report", "A:COINS", "-o", (folder.path() / "out.pdf").string()},
      {"report", "b:coins", "--listing", "--search", "maker=FORD"},
      {"export", "A:COINS", "--format", "xlsx", "-o", "out.xlsx"},
      {"labels", "A:COINS", "--link", "https://example.org/cars.html", "-o",
       (folder.path() / "out.pdf").string()},
  };
  for (const auto& args : commands) {
    const Said r = run(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.err, missing()) << args[0];
    EXPECT_EQ(r.out, "");
  }
  // The failed handover must not leave an empty document behind.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.pdf"));
}

TEST_F(HandOver, ComesAfterTheCommandLineIsRead) {
  // Help and mistakes are the screen program's own, as they were.
  const Said help = run({"report", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--listing"), std::string::npos);
  // Each of these is a mistake in the arguments: a name left out, a paper or sheet that is not
  // known, a name without its drive, --bom with a spreadsheet, a range without its end. The
  // documents program is missing here too, so its absence from the message shows which check comes
  // first.
  const std::vector<std::vector<std::string>> mistakes{
      {"report"},
      {"report", "A:COINS", "--paper", "a5"},
      {"report", "COINS"},
      {"export", "A:COINS", "--format", "xlsx", "--bom"},
      {"labels", "A:COINS", "--sheet", "L7999"},
      {"labels", "A:COINS", "--pieces", "3-"},
  };
  for (const auto& args : mistakes) {
    const Said r = run(args);
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_NE(r.err.find("Run \"vitrine"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("documents program"), std::string::npos) << r.err;
  }
  // A spreadsheet bound for a terminal is turned down before the handover, so the missing program
  // must not be mentioned.
  const Said toTerminal = run({"export", "A:COINS", "--format", "xlsx"}, true);
  EXPECT_EQ(toTerminal.err.find("documents program"), std::string::npos) << toTerminal.err;
}

TEST_F(HandOver, IsNotForTheOtherCommandsAndFormats) {
  // The database NONE does not exist, so these commands fail as well, but on their own: the
  // message has to name the database and not the documents program.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"export", "A:NONE"},
                                             {"export", "A:NONE", "--format", "json"},
                                             {"stats", "A:NONE"},
                                             {"check", "A:NONE"},
                                             {"find", "A:NONE", "FORD"}}) {
    const Said r = run(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.err.find("documents program"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("NONE"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace vitrine
