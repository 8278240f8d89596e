// The add killed between any two of its writes: replaying the writes to the piece file
// one at a time, every state between is one that no reader takes for damage, or one
// that the damage rule calls damaged and the add then refuses; none of them is a
// piece the count does not hold where the next add would write over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/database_model.hpp"
#include "support/faults.hpp"
#include "support/session_driver.hpp"

namespace vitrine::testing {
namespace {

struct Write {
  std::uint64_t offset;
  std::string bytes;
};

/// The writes of the piece file while the keys run, from a new database on.
std::vector<Write> pieceFileWrites(const std::string& keys) {
  FaultRig rig;
  std::vector<Write> writes;
  rig.files.onWrite = [&](const std::string& path, std::uint64_t offset,
                          std::span<const std::uint8_t> bytes) {
    if (path.ends_with(".DAT")) writes.push_back({offset, std::string(bytes.begin(), bytes.end())});
  };
  rig.terminal.type(keys);
  EXPECT_EQ(runProgram(rig.program), RunEnd::Quit);
  return writes;
}

/// The piece file after the first `count` writes.
std::string afterWrites(const std::vector<Write>& writes, std::size_t count) {
  std::string file;
  for (std::size_t i = 0; i < count; ++i) {
    const Write& w = writes[i];
    if (file.size() < w.offset + w.bytes.size()) file.resize(w.offset + w.bytes.size(), '\0');
    file.replace(w.offset, w.bytes.size(), w.bytes);
  }
  return file;
}

TEST(AddKilled, NoStateBetweenTheWritesIsAPieceWithoutItsCount) {
  const std::string piece = "Penny\rCopper coin\rMint\rAU\r1\r1\r0.5\r05/87\r";
  // A new database, two pieces added, then the end.
  const std::vector<Write> writes = pieceFileWrites("ANEW\r1" + piece + "Y" + "Y" + piece + "YN" + "Q");
  ASSERT_GE(writes.size(), 3u);
  for (std::size_t k = 1; k <= writes.size(); ++k) {
    SCOPED_TRACE(k);
    const std::string file = afterWrites(writes, k);
    PieceBuffer first{};
    std::copy_n(file.begin(), std::min<std::size_t>(file.size(), PieceRecordLength), first.begin());
    const int count = soundCount(countTextOf(first)).value_or(-1);
    const std::uint64_t records = file.size() / PieceRecordLength;
    // Either the file is whole, or it holds one piece more than its count: a record the
    // add wrote before it could write the count, which the damage rule names and the
    // repair counts. A first piece always carries its count.
    if (count == 0) {
      EXPECT_FALSE(fieldsHoldPiece(first)) << "a first piece with a count of 0";
    }
    if (!pieceFileDamage("A:NEW.DAT", file.size(), first).empty()) {
      EXPECT_EQ(records, static_cast<std::uint64_t>(count) + 1) << "a state the add does not pass through";
    }
  }
  EXPECT_EQ(afterWrites(writes, writes.size()).substr(CountOffset, CountWidth), " 2  ");
}

}  // namespace
}  // namespace vitrine::testing
