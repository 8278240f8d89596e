// A sort killed while it writes the name index: the index is the old one or the new
// one, never a mix of the two (which lists one piece twice and another not at all).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "sort/sort.hpp"
#include "storage/storage.hpp"
#include "support/rig.hpp"
#include "support/stored_database.hpp"

namespace vitrine::testing {
namespace {

constexpr int Pieces = 999;

/// A piece file of 999 pieces whose names run up or down with the record number.
std::string pieceFile(bool descending) {
  std::string bytes;
  for (int n = 1; n <= Pieces; ++n) {
    const int key = descending ? Pieces - n : n;
    bytes += pieceBytes({"PIECE " + std::to_string(100000 + key * 7 % 1000)},
                        n == 1 ? " " + std::to_string(Pieces) : " " + std::to_string(n - 1));
  }
  return bytes;
}

/// Sorts the database A:TEST of `folder` in this process.
void sortIn(const TempDataFolder& folder) {
  ScriptedTerminal terminal;
  FakeClock clock;
  CapturedPrinter printer;
  PosixFileStore files(folder.path());
  RecordingErrors errors;
  Console con(terminal, clock, printer, files, errors);
  Program program(con);
  setDatabasePaths(program.db, 'A', "TEST");
  sortMainFiles(program);
}

/// The index that a whole sort of `pieces` writes over `oldIndex`.
std::string sortedIndex(const std::string& pieces, const std::string& oldIndex) {
  TempDataFolder scratch;
  scratch.write("A:TEST.DAT", pieces);
  scratch.write("A:TEST.KEY", oldIndex);
  sortIn(scratch);
  return scratch.read("A:TEST.KEY");
}

TEST(SortKilled, LeavesTheOldIndexOrTheNewOne) {
  const std::string before = sortedIndex(pieceFile(false), "");
  const std::string newPieces = pieceFile(true);
  const std::string after = sortedIndex(newPieces, before);
  ASSERT_NE(before, after);

  std::mt19937 random(1987);
  int old = 0, fresh = 0;
  for (int round = 0; round < 40; ++round) {
    TempDataFolder folder;
    folder.write("A:TEST.DAT", newPieces);
    folder.write("A:TEST.KEY", before);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      sortIn(folder);
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 6000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string index = folder.read("A:TEST.KEY");
    if (index == before) {
      ++old;
    } else {
      ASSERT_EQ(index, after) << "round " << round << ": the index is neither the old one nor the new one";
      ++fresh;
    }
  }
  RecordProperty("old", old);
  RecordProperty("new", fresh);
}

}  // namespace
}  // namespace vitrine::testing
