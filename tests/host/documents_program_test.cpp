/*
 * Checks where the separate documents program is looked for, what is reported when it cannot be
 * started, and how it is started when it can. A failed start comes back from runDocumentsProgram
 * as a message, so those tests call it directly. A successful start takes over the calling
 * process, so that test forks a child and reads its output file and exit status.
 */
#include "host/documents_program.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/rig.hpp"

namespace vitrine {
namespace {

using Paths = std::vector<std::filesystem::path>;

// The libexec folder is beside the folder that holds the program: /usr/bin/vitrine leads to
// /usr/libexec/vitrine. An empty program path gives no places at all, which runDocumentsProgram
// reports with a message of its own.
TEST(DocumentsProgramPlaces, AreTheLibexecFolderThenBesideTheProgram) {
  const struct {
    const char* self;
    Paths places;
  } cases[] = {
      {"/usr/bin/vitrine", {"/usr/libexec/vitrine/vitrine-documents", "/usr/bin/vitrine-documents"}},
      {"/opt/v/bin/vitrine", {"/opt/v/libexec/vitrine/vitrine-documents", "/opt/v/bin/vitrine-documents"}},
      {"/work/build/vitrine", {"/work/libexec/vitrine/vitrine-documents", "/work/build/vitrine-documents"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(documentsProgramPlaces(c.self), c.places) << c.self;
}

TEST(DocumentsProgramPlaces, StartFromTheRunningProgramsOwnFile) {
  const std::filesystem::path self = runningProgramFile();
  ASSERT_TRUE(self.is_absolute()) << self;
  EXPECT_TRUE(std::filesystem::equivalent(self, "/proc/self/exe"));
}

TEST(RunDocumentsProgram, NamesEveryFileLookedForWhenNoneExists) {
  testing::TempDataFolder folder;
  const Paths places{folder.path() / "libexec/vitrine/vitrine-documents",
                     folder.path() / "vitrine-documents"};
  EXPECT_EQ(runDocumentsProgram(places, {"vitrine", "report", "A:COINS"}),
            "the documents program, which writes the PDF reports and the spreadsheets, is missing: neither " +
                places[0].string() + " nor " + places[1].string() + " exists.");
  EXPECT_EQ(runDocumentsProgram({}, {"vitrine"}),
            "the documents program cannot be looked for: the program's own file cannot be read from "
            "/proc/self/exe.");
}

TEST(RunDocumentsProgram, SaysWhyAFileThatCannotBeRunWasNotRun) {
  testing::TempDataFolder folder;
  const std::filesystem::path program = folder.path() / "vitrine-documents";
  std::ofstream(program) << "not a program\n";
  ::chmod(program.c_str(), 0644);
  // The missing first place is passed over, and the message names the file that exists but has no
  // execute bit.
  EXPECT_EQ(runDocumentsProgram({folder.path() / "missing", program}, {"vitrine", "report"}),
            "the documents program " + program.string() + " cannot be started: Permission denied.");
}

/// Runs runDocumentsProgram in a child whose standard output goes to `output`, after
/// writing `before` there unflushed; the child's exit status.
int runInChild(const Paths& places, const std::vector<std::string>& argv, const std::filesystem::path& output,
               const std::string& before) {
  // Text still buffered here would be copied into the child by fork and end up in its output file
  // too.
  std::cout.flush();
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, STDOUT_FILENO);
    // Left in the buffer on purpose: it reaches the file only if runDocumentsProgram flushes
    // before the other program takes over.
    std::cout << before;
    (void)runDocumentsProgram(places, argv);
    ::_exit(99);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RunDocumentsProgram, RunsTheFirstThatExistsWithTheArgumentsUnchanged) {
  testing::TempDataFolder folder;
  const std::filesystem::path program = folder.path() / "vitrine-documents";
  // The shell's printf repeats its format for each argument, so every argument gets its own
  // brackets and one with a space stays visibly whole.
  std::ofstream(program) << "#!/bin/sh\nprintf '[%s]' \"$0\" \"$@\"\nexit 7\n";
  ::chmod(program.c_str(), 0755);
  const std::filesystem::path output = folder.path() / "out";
  const int status = runInChild({folder.path() / "libexec/vitrine/vitrine-documents", program},
                                {"vitrine", "report", "A:COINS", "-o", "a b.pdf"}, output, "written before;");
  // The script's own status; 99 would mean that runDocumentsProgram had returned.
  EXPECT_EQ(status, 7);
  std::ifstream in(output);
  std::stringstream text;
  text << in.rdbuf();
  // The shell names the script in $0; the rest are the arguments as given.
  EXPECT_EQ(text.str(), "written before;[" + program.string() + "][report][A:COINS][-o][a b.pdf]");
}

}  // namespace
}  // namespace vitrine
