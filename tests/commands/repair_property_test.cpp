// The repair as a property over many databases, made as the soak and the fuzzers make
// them: pieces added as the program adds them, then cut, grown, miscounted or with their
// index spoiled. Whatever the damage, a whole database keeps every byte, the repair
// never loses a byte of a piece, and what it leaves is whole or said to be left.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "command_run.hpp"
#include "storage/database.hpp"
#include "support/stored_database.hpp"

namespace vitrine::testing {
namespace {

std::string randomText(std::mt19937& random, std::size_t most) {
  static const std::string Letters = "ABCZ 019.$/'\xFF";
  std::string text(random() % (most + 1), ' ');
  for (char& c : text) c = Letters[random() % Letters.size()];
  return text;
}

DatabaseFiles randomDatabase(std::mt19937& random) {
  std::vector<std::vector<std::string>> pieces(random() % 6);
  for (auto& fields : pieces)
    for (int f = 0; f < FieldCount; ++f) fields.push_back(randomText(random, FieldWidths[f]));
  DatabaseFiles files = programDatabase(pieces);
  std::string& dat = files.pieces;
  switch (random() % 10) {
    case 0: break;  // as the program wrote it
    case 1: dat.resize(dat.size() - 1 - random() % 127); break;
    case 2: dat += randomText(random, 200); break;
    case 3: dat += std::string(PieceRecordLength * (1 + random() % 3) + random() % 50, '\0'); break;
    case 4: dat.replace(CountOffset, CountWidth, randomText(random, 4) + "    ", 0, CountWidth); break;
    case 5:
      dat.replace(CountOffset, CountWidth, std::string(" ") + std::to_string(random() % 12) + "   ", 0,
                  CountWidth);
      break;
    case 6: files.index.resize(random() % (files.index.size() + 1)); break;
    case 7:
      dat.replace(CountOffset, CountWidth, " 0  ");  // killed between the two writes of record 1
      break;
    case 8: files.codes.resize(random() % files.codes.size()); break;
    case 9:
      // A last record of zero bytes under a count that holds it, and a short code file.
      if (dat.size() > PieceRecordLength)
        dat.replace(dat.size() - PieceRecordLength, PieceRecordLength, PieceRecordLength, '\0');
      files.codes.resize(100);
      break;
  }
  if (dat.empty()) dat = std::string(1, 'A');
  return files;
}

/// Whether the mended piece file holds every byte of a piece of the old one where it
/// stood: the eight fields of each record (the counter of record 1 may change), and the
/// rest of the old bytes too, but for records of zero bytes left out at the end.
void expectNoPieceByteLost(const std::string& before, const std::string& after) {
  for (std::size_t at = 0; at < before.size(); ++at) {
    if (at >= CountOffset && at < CountOffset + CountWidth) continue;
    if (at >= after.size()) {
      EXPECT_EQ(before[at], '\0') << "byte " << at << " is gone";
      continue;
    }
    ASSERT_EQ(before[at], after[at]) << "byte " << at << " changed";
  }
  EXPECT_EQ(after.size() % PieceRecordLength, 0u);
}

TEST(RepairProperty, WholeStaysByteForByteAndDamageIsMendedWithoutLosingAPiece) {
  std::mt19937 random(1987);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    TempDataFolder folder;
    const DatabaseFiles files = randomDatabase(random);
    writeDatabase(folder, "A:COINS", files);

    const Outcome check = runCommand(folder, {"check", "A:COINS"});
    const Outcome repair = runCommand(folder, {"check", "--repair", "A:COINS"});
    if (check.status == 0) {
      EXPECT_EQ(repair.status, 0);
      EXPECT_EQ(repair.out, "A:COINS is whole: nothing to mend, nothing changed.\n");
      EXPECT_EQ(folder.read("A:COINS.DAT"), files.pieces);
      EXPECT_EQ(folder.read("A:COINS.KEY"), files.index);
      EXPECT_FALSE(folder.exists("A:COINS.DAT.bak"));
      continue;
    }
    ASSERT_EQ(check.status, 1) << check.err;
    expectNoPieceByteLost(files.pieces, folder.read("A:COINS.DAT"));
    // A piece file that the check does not name is left byte for byte.
    if (!check.out.starts_with("A:COINS.DAT ") && check.out.find("\nA:COINS.DAT ") == std::string::npos) {
      EXPECT_EQ(folder.read("A:COINS.DAT"), files.pieces) << check.out;
    }
    // The old files are kept beside whenever anything changed.
    if (repair.out.starts_with("Kept the files as they were in ")) {
      EXPECT_EQ(folder.read("A:COINS.DAT.bak"), files.pieces);
    } else {
      EXPECT_EQ(folder.read("A:COINS.DAT"), files.pieces);
      EXPECT_EQ(folder.read("A:COINS.KEY"), files.index);
    }
    // What the repair did not mend it says it left; otherwise the check is silent now.
    const Outcome after = runCommand(folder, {"check", "A:COINS"});
    EXPECT_EQ(after.status == 0, repair.status == 0) << repair.out << after.out;
    EXPECT_EQ(repair.out.find("Left as it is: ") != std::string::npos, repair.status == 1) << repair.out;
    // A second repair has nothing more to do.
    const std::string mended = folder.read("A:COINS.DAT");
    runCommand(folder, {"check", "--repair", "A:COINS"});
    EXPECT_EQ(folder.read("A:COINS.DAT"), mended);
  }
}

}  // namespace
}  // namespace vitrine::testing
