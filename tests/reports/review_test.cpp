/*
 * Plays the review show, which puts one piece after another on the screen, and checks which pieces
 * appear, how long each stays and how keys hold or end the show. The script gives one step for
 * each time the show looks for a key, and the clock takes a snapshot of the working piece at each
 * pause. ShowRig connects the two by running a second console and program on that clock over the
 * rig's terminal, printer and files. The whole script must be queued before the show starts.
 */
#include <gtest/gtest.h>

#include "support/case_names.hpp"

#include "reports/fixture.hpp"
#include "reports/reports.hpp"

namespace vitrine {
namespace {

using testing::Line;
using testing::Rig;

/// A clock that notes, at every pause, which piece the show holds and its number on row 3.
class ShowClock : public Clock {
 public:
  // The show pauses once a piece is on the screen, which makes this the moment to see what a user
  // would see. Nothing really waits, so the tests run at full speed.
  void pause(int milliseconds) override {
    pauses.push_back(milliseconds);
    // The pointer is null until ShowRig has finished its setup, so a pause before that is noted
    // without a piece.
    if (program) {
      std::string name = program->db.workingPiece[0];
      while (!name.empty() && name.back() == ' ') name.pop_back();
      shown.push_back(name);
      // Columns count from 1 and string offsets from 0, so this reads columns 65 to 69.
      numbers.push_back(program->con.screen().rowText(3).substr(64, 5));
    }
  }
  Date today() override { return {1987, 7, 4}; }

  Program* program = nullptr;
  std::vector<int> pauses;
  std::vector<std::string> shown;
  std::vector<std::string> numbers;
};

/// A rig whose console runs on the show clock.
struct ShowRig {
  // The order of these members matters: the console takes references to the rig and the clock, and
  // the program takes the console, so each must be built before the next.
  Rig rig;
  ShowClock clock;
  Console con{rig.terminal, clock, rig.printer, rig.files, rig.errors};
  Program program{con};

  explicit ShowRig(int pieces) {
    testing::writeCatalogue(rig, testing::numberedPieces(pieces));
    // The catalogue was opened through the rig's own program. Its database is moved here, so the
    // tests must use `program` and no longer `rig.program`.
    program.db = std::move(rig.program.db);
    program.moneyFormat = rig.program.moneyFormat;
    program.totalFormat = rig.program.totalFormat;
    program.percentFormat = rig.program.percentFormat;
    // Points into this object, so a ShowRig has to stay where it was built.
    clock.program = &program;
  }
  std::string row(int r) const {
    std::string line = con.screen().rowText(r);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  }
};

struct ReviewCase {
  const char* what;
  int pieces;
  std::vector<std::optional<std::string>> script;  // nullopt: a poll that finds no key
  std::vector<std::string> shown;
  bool endOfFiles;
};

void PrintTo(const ReviewCase& c, std::ostream* os) { *os << c.what; }

class Review : public ::testing::TestWithParam<ReviewCase> {};

// A step is used up after each pause. With no key, "Q", "Q" the first piece passes, the first Q
// holds the show at the second piece and the next Q answers the prompt, so two pieces are shown.
TEST_P(Review, ShowsThePiecesInRecordOrder) {
  const ReviewCase& c = GetParam();
  ShowRig show(c.pieces);
  for (const auto& step : c.script) {
    if (step) {
      show.rig.terminal.type(*step);
    } else {
      show.rig.terminal.idle();
    }
  }
  reviewAllPieces(show.program);

  // A key left over would mean that a poll or prompt was skipped.
  EXPECT_TRUE(show.rig.terminal.exhausted()) << c.what;
  EXPECT_EQ(show.clock.shown, c.shown) << c.what;
  EXPECT_EQ(show.clock.pauses, std::vector<int>(c.shown.size(), 1500)) << c.what;
  EXPECT_EQ(show.row(1).substr(29, 19), "REVIEWING ALL FILES") << c.what;
  EXPECT_EQ(show.row(2).substr(28, 23), "PRESS ANY KEY TO PAUSE:") << c.what;
  // Row 22 tells the two endings apart: the end prompt after the last piece, or the hold prompt
  // still standing when the show was quit.
  if (c.endOfFiles) {
    EXPECT_EQ(show.row(22), Line().at(30, "END OF FILES: PRESS RETURN:").text) << c.what;
    EXPECT_EQ(show.program.menuKey, "\r") << c.what;
  } else {
    EXPECT_EQ(show.row(22), Line().at(30, "RETURN TO CONTINUE--(Q) TO QUIT:").text) << c.what;
  }
  EXPECT_TRUE(show.con.screen().cursorVisible()) << c.what;
}

const std::optional<std::string> NoKey;

INSTANTIATE_TEST_SUITE_P(
    Cases, Review,
    ::testing::Values(
        ReviewCase{"no key", 3, {NoKey, NoKey, NoKey, "\r"}, {"PIECE 01", "PIECE 02", "PIECE 03"}, true},
        ReviewCase{"Q only holds the show, the second Q ends it",
                   3,
                   {NoKey, "Q", "Q"},
                   {"PIECE 01", "PIECE 02"},
                   false},
        ReviewCase{"two keys at once: the second answers", 3, {"Aq"}, {"PIECE 01"}, false},
        ReviewCase{"any other answer goes on",
                   3,
                   {NoKey, "Qx", NoKey, "\r"},
                   {"PIECE 01", "PIECE 02", "PIECE 03"},
                   true},
        ReviewCase{"a pause at the last piece", 2, {NoKey, "A", "\r", "\r"}, {"PIECE 01", "PIECE 02"}, true}),
    ::vitrine::testing::CaseName{});

// The number field is five characters wide and filled with blanks on the right, so the step from 9
// to 10 must leave no old character behind.
TEST(Review, TheRecordNumberGrowsWithoutAStrayDigit) {
  ShowRig show(10);
  show.rig.terminal.idle(10);
  show.rig.terminal.type("\r");
  reviewAllPieces(show.program);
  // Stops the test before the indexes 8 and 9 could run past the end.
  ASSERT_EQ(show.clock.numbers.size(), 10u);
  EXPECT_EQ(show.clock.numbers[8], " 9   ");
  EXPECT_EQ(show.clock.numbers[9], " 10  ");
  EXPECT_EQ(show.program.db.workingPiece[0], testing::padded("PIECE 10", 26));
}

// The title is drawn before the show finds that there are no pieces, and no pause follows.
TEST(Review, AnEmptyDatabaseReturnsAtOnce) {
  Rig rig;
  testing::writeCatalogue(rig, {});
  reviewAllPieces(rig.program);  // reads no key: the script is empty
  EXPECT_TRUE(rig.clock.pauses.empty());
  EXPECT_EQ(rig.cells(1, 30, 48), "REVIEWING ALL FILES");
}

}  // namespace
}  // namespace vitrine
