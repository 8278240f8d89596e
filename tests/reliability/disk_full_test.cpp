// A disk that fills up while a piece is added: the file-size limit of the process
// makes the record write stop part way (EFBIG), as a full disk does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "support/faults.hpp"
#include "support/session_driver.hpp"
#include "support/stored_database.hpp"

namespace vitrine::testing {
namespace {

/// Limits the size of every file the process writes, for the life of the object, with
/// SIGXFSZ ignored so that a write beyond the limit fails instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t oldHandler_ = SIG_DFL;
};

const std::vector<std::vector<std::string>> TwoPieces{
    {"Eagle", "Gold coin", "Mint", "AU", "1", "500", "400", "01/85"},
    {"Dime", "Silver coin", "Mint", "AG", "1", "12.50", "10", "03/86"}};

struct Room {
  const char* what;
  rlim_t limit;  // the .DAT of two pieces is 256 bytes
};

void PrintTo(const Room& room, std::ostream* out) { *out << room.what; }

class DiskFull : public ::testing::TestWithParam<Room> {};

TEST_P(DiskFull, AddingAPieceRedoesFromStartAndLeavesTheDatabaseAsItWas) {
  FaultRig rig;
  writeDatabase(rig.folder, "A:COINS", programDatabase(TwoPieces));
  const std::string pieces = rig.folder.read("A:COINS.DAT");
  const std::string codes = rig.folder.read("A:COINS.INF");
  const std::string index = rig.folder.read("A:COINS.KEY");
  ASSERT_EQ(pieces.size(), 256u);

  rig.terminal.type("ACOINS\r1");
  rig.terminal.type("Penny\rCopper coin\rMint\rNEW\r1\r1\r0.5\r05/87\rY");
  rig.terminal.type("\r");  // leaves the improper-input screen
  {
    const FileSizeLimit limit(GetParam().limit);
    EXPECT_EQ(runProgram(rig.program), RunEnd::OutOfKeys);
  }

  EXPECT_EQ(rig.terminal.screensWith("INPROPER INPUT -- REDO FROM START"), 1);
  // After the key the program starts again at the choice of database.
  EXPECT_NE(rig.terminal.screens.back().find("DRIVE TO READ AND WRITE TO"), std::string::npos);
  EXPECT_EQ(rig.folder.read("A:COINS.DAT"), pieces) << "the piece file is cut back to its length";
  EXPECT_EQ(rig.folder.read("A:COINS.INF"), codes);
  EXPECT_EQ(rig.folder.read("A:COINS.KEY"), index);
}

INSTANTIATE_TEST_SUITE_P(Room, DiskFull,
                         ::testing::Values(Room{"no byte of the record fits", 256},
                                           Room{"part of the record fits", 300},
                                           Room{"all but its last byte fit", 383}),
                         [](const auto& test) { return "Limit" + std::to_string(test.param.limit); });

}  // namespace
}  // namespace vitrine::testing
