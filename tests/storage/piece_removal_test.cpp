// The removal plan: the pieces behind move up with every byte of their records, record
// 1 gets the new count, and a number that is no piece is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "storage/piece_removal.hpp"
#include "storage/storage.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

using testing::pieceBytes;

/// Record n of a file of `count` pieces: the name Pn, and bytes 117 to 127 of its own
/// ("Cn" in the counter of records after the first, "Rn" in every reserved field).
std::string record(int n, int count) {
  std::string bytes = pieceBytes({"P" + std::to_string(n), "DESCRIPTION"},
                                 n == 1 ? " " + std::to_string(count) : "C" + std::to_string(n));
  bytes.replace(ReservedOffset, 2, "R" + std::to_string(n));
  return bytes;
}

StoredDatabase database(int count) {
  StoredDatabase db;
  db.base = "A:TOYS";
  db.pieces.exists = true;
  std::string bytes;
  for (int n = 1; n <= count; ++n) bytes += record(n, count);
  db.pieces.bytes.assign(bytes.begin(), bytes.end());
  db.pieces.size = db.pieces.bytes.size();
  return db;
}

std::string asText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

/// The piece file that keeps `kept` of the five pieces, in order, with record 1's
/// counter holding their number.
std::string expectedFile(const std::vector<int>& kept) {
  std::string bytes;
  for (const int n : kept) bytes += record(n, 5);
  const std::string count = " " + std::to_string(kept.size());
  bytes.replace(CountOffset, CountWidth, count + std::string(CountWidth - count.size(), ' '));
  return bytes;
}

TEST(PieceRemoval, ThePiecesBehindMoveUpKeepingTheirOwnBytes) {
  using Move = std::pair<int, int>;
  const struct {
    std::vector<int> numbers;
    std::vector<int> kept;
    std::vector<Move> moves;
  } cases[] = {
      {{1}, {2, 3, 4, 5}, {{2, 1}, {3, 2}, {4, 3}, {5, 4}}},  // record 2 becomes record 1
      {{3}, {1, 2, 4, 5}, {{4, 3}, {5, 4}}},
      {{5}, {1, 2, 3, 4}, {}},
      {{4, 2}, {1, 3, 5}, {{3, 2}, {5, 3}}},  // several, in any order
      {{1, 5, 3}, {2, 4}, {{2, 1}, {4, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.numbers));
    const PieceRemoval plan = planPieceRemoval(database(5), c.numbers);
    ASSERT_TRUE(plan.problems.empty()) << plan.problems.front();
    EXPECT_EQ(asText(plan.pieces), expectedFile(c.kept));
    EXPECT_EQ(plan.count, static_cast<int>(c.kept.size()));
    std::vector<Move> moves;
    for (const auto& move : plan.moves) moves.emplace_back(move.from, move.to);
    EXPECT_EQ(moves, c.moves);
    std::vector<int> removed = c.numbers;
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(plan.removed, removed);
    ASSERT_EQ(plan.removedRecords.size(), removed.size());
    EXPECT_EQ(pieceField(plan.removedRecords.front(), field::Name),
              "P" + std::to_string(removed.front()) + std::string(24, ' '));
  }
}

TEST(PieceRemoval, RemovingEveryPieceLeavesTheRecordOfANewDatabase) {
  const std::string fresh = std::string(CountOffset, '\0') + " 0  " + std::string(ReservedWidth, '\0');
  for (const auto& numbers : {std::vector<int>{1}, std::vector<int>{2, 1, 3}}) {
    const PieceRemoval plan = planPieceRemoval(database(static_cast<int>(numbers.size())), numbers);
    ASSERT_TRUE(plan.problems.empty());
    EXPECT_EQ(asText(plan.pieces), fresh);
    EXPECT_EQ(plan.count, 0);
    EXPECT_TRUE(plan.moves.empty());
  }
}

TEST(PieceRemoval, ANumberThatIsNoPieceIsRefusedAndNothingPlanned) {
  const struct {
    int count;
    std::vector<int> numbers;
    std::vector<std::string> problems;
  } cases[] = {
      {5, {0}, {"there is no piece 0: the pieces of A:TOYS are 1 to 5."}},
      {5,
       {2, 6, -1},
       {"there is no piece 6: the pieces of A:TOYS are 1 to 5.",
        "there is no piece -1: the pieces of A:TOYS are 1 to 5."}},
      {5, {3, 3}, {"piece 3 is given twice."}},
      {1, {2}, {"there is no piece 2: the only piece of A:TOYS is piece 1."}},
      {0, {1}, {"there is no piece 1: A:TOYS holds no pieces."}},
      {5, {}, {"no piece is named to be removed."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problems.front());
    StoredDatabase db = c.count > 0 ? database(c.count) : database(0);
    if (c.count == 0) {
      const std::string fresh = std::string(CountOffset, '\0') + " 0  " + std::string(ReservedWidth, '\0');
      db.pieces.bytes.assign(fresh.begin(), fresh.end());
      db.pieces.size = fresh.size();
    }
    const PieceRemoval plan = planPieceRemoval(db, c.numbers);
    EXPECT_EQ(plan.problems, c.problems);
    EXPECT_TRUE(plan.pieces.empty());
    EXPECT_TRUE(plan.removed.empty());
  }
}

}  // namespace
}  // namespace vitrine
