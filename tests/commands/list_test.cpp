// vitrine list: the databases of the drives with their piece counts, PC-letter names in
// their glyphs, a damaged one marked, and a drive named in any of its forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_run.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

using testing::DatabaseFiles;
using testing::Outcome;
using testing::programDatabase;
using testing::runCommand;
using testing::TempDataFolder;
using testing::writeDatabase;

class List : public ::testing::Test {
 protected:
  void SetUp() override {
    writeDatabase(folder, "A:CARS", programDatabase({{"BUS"}, {"CAR"}, {"VAN"}}));
    writeDatabase(folder, "A:\x90T\x90", programDatabase({{"SUMMER"}}));  // ÉTÉ in PC letters
    DatabaseFiles torn = programDatabase({{"BOAT"}, {"SHIP"}});
    torn.pieces.resize(torn.pieces.size() - 10);  // its last record torn: one piece is read
    writeDatabase(folder, "B:OLD", torn);
  }
  TempDataFolder folder;
};

const std::string Cars = "A:CARS       3 pieces\n";
const std::string Summer = "A:ÉTÉ        1 piece\n";
const std::string Old = "B:OLD        1 piece, damaged: vitrine check B:OLD tells what\n";

TEST_F(List, ListsTheDatabasesOfEachDriveWithTheirPieces) {
  const Outcome all = runCommand(folder, {"list"});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out, Cars + Summer + Old);
  EXPECT_EQ(all.err, "");
  for (const char* drive : {"A", "a", "A:", "a:"}) {
    const Outcome one = runCommand(folder, {"list", drive});
    EXPECT_EQ(one.out, Cars + Summer) << drive;
    EXPECT_EQ(one.status, 0) << drive;
  }
  // The name as list shows it is the name that the other commands take.
  EXPECT_EQ(runCommand(folder, {"check", "--quiet", "A:ÉTÉ"}).status, 0);
}

TEST_F(List, AnEmptyDriveSaysSoAndAWrongOneIsAMistake) {
  const Outcome empty = runCommand(folder, {"list", "c"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
  EXPECT_TRUE(empty.err.starts_with("vitrine: no database on drive C: (")) << empty.err;
  for (const char* wrong : {"D", "A:CARS", "AB"}) {
    const Outcome mistake = runCommand(folder, {"list", wrong});
    EXPECT_EQ(mistake.status, 2) << wrong;
    EXPECT_TRUE(
        mistake.err.starts_with("vitrine: \"" + std::string(wrong) + "\" is not a drive; give A, B or C"))
        << mistake.err;
  }
}

}  // namespace
}  // namespace vitrine
