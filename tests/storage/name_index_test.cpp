/*
 * Checks the name index A:TEST.KEY, a file of 30-byte records that each hold a 26-byte name and a
 * 4-byte piece number as text. openIndexFile comes first and gives a new file its end marker;
 * readIndexEntry then brings one record into db.indexBuffer, from which indexEntryNumber takes the
 * number that leads to a record of the piece file. Errors are collected in rig.errors, and the
 * calls return normally.
 */
#include <gtest/gtest.h>

#include "storage/locations.hpp"
#include "storage_rig.hpp"

namespace vitrine::testing {
namespace {

const std::string FreshEndMarker = zeros(26) + "*   ";

TEST(NameIndex, OpeningANewIndexWritesTheFreshEndMarkerAsRecordTwo) {
  StorageRig rig;
  openIndexFile(rig.p());
  readIndexEntry(rig.p(), 2);
  EXPECT_EQ(std::string(rig.p().db.indexBuffer.begin(), rig.p().db.indexBuffer.begin() + 26), zeros(26));
  EXPECT_EQ(indexEntryNumber(rig.p().db.indexBuffer), "*   ");
  closeAllFiles(rig.p());
  // Record 2 starts at byte 30, and record 1 in front of it is left as 30 zero bytes.
  EXPECT_EQ(rig.key(), zeros(30) + FreshEndMarker);
  EXPECT_TRUE(rig.errors.raised.empty());
}

TEST(NameIndex, OpeningAnExistingIndexWritesNothing) {
  StorageRig rig;
  const std::string bytes = pad("", 30) + pad("BOAT", 26) + " 1  ";
  rig.folder.write("A:TEST.KEY", bytes);
  // The Q bytes make it visible that opening clears the buffer even when it writes nothing.
  rig.p().db.indexBuffer.fill('Q');
  openIndexFile(rig.p());
  EXPECT_EQ(rig.p().db.indexBuffer, IndexBuffer{});  // filled with zero bytes
  closeAllFiles(rig.p());
  EXPECT_EQ(rig.key(), bytes);
}

TEST(NameIndex, EntriesAreBlankFilledAndCut) {
  const std::vector<IndexBuffer> entries{indexRecord("", ""), indexRecord(std::string(30, 'N'), " 12345"),
                                         indexRecord("ZZZZZZ", "****")};
  const std::vector<std::uint8_t> image = indexFileImage(entries, {});
  EXPECT_EQ(std::string(image.begin(), image.end()),
            std::string(30, ' ') + std::string(26, 'N') + " 123" + pad("ZZZZZZ", 26) + "****");
}

TEST(NameIndex, ARecordBeyondTheEndReadsAsZeroBytes) {
  StorageRig rig;
  rig.folder.write("A:TEST.KEY", pad("", 30) + pad("BOAT", 26) + " 1  ");
  openIndexFile(rig.p());
  // Record 9 would start at byte 8 * 30 = 240, past the 60 bytes of this file.
  readIndexEntry(rig.p(), 9);
  EXPECT_EQ(rig.p().db.indexBuffer, IndexBuffer{});
  EXPECT_TRUE(rig.errors.raised.empty());
}

TEST(NameIndex, AnEntryPointingPastThePieceCountLeadsToWhatThatRecordHolds) {
  StorageRig rig;
  rig.folder.write("A:TEST.DAT", pieceRecord({"BOAT"}, countTail(" 1")));
  rig.folder.write("A:TEST.KEY", pad("", 30) + pad("GHOST", 26) + " 40 " + pad("ZZZZZZ", 26) + "****");
  openPieceFile(rig.p());
  openIndexFile(rig.p());
  readIndexEntry(rig.p(), 2);
  const auto record = rig.con.toInteger(indexEntryNumber(rig.p().db.indexBuffer), 0);
  ASSERT_EQ(record, 40);
  // Nothing compares 40 with the piece count of 1: the record would start at byte 39 * 128 = 4992,
  // past the 128-byte file, and so reads as zero bytes.
  readPieceRecord(rig.p(), *record);
  EXPECT_EQ(pieceField(rig.p().db.pieceBuffer, 1), zeros(26));
  EXPECT_TRUE(rig.errors.raised.empty());
  closeAllFiles(rig.p());
  EXPECT_EQ(rig.dat().size(), 128u);
}

TEST(NameIndex, RecordAccessErrors) {
  struct Case {
    const char* what;
    bool open;
    int record;
    int code;
  };
  // Zero and negative record numbers raise different codes, so both are tried.
  const Case cases[] = {
      {"file closed", false, 2, err::BadFileMode},
      {"record 0", true, 0, err::BadRecordNumber},
      {"record -3", true, -3, err::IllegalFunctionCall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StorageRig rig;
    if (c.open) openIndexFile(rig.p());
    readIndexEntry(rig.p(), c.record);
    const std::vector<std::pair<int, int>> expected{{c.code, loc::ReadIndexRecord}};
    EXPECT_EQ(rig.errors.raised, expected);
    closeAllFiles(rig.p());
    // The opened file was new and got its end marker; the refused read must leave those 60 bytes
    // as they are.
    if (c.open) {
      EXPECT_EQ(rig.key(), zeros(30) + FreshEndMarker);
    }
  }
}

TEST(NameIndex, OpeningTwiceRaisesFileAlreadyOpen) {
  StorageRig rig;
  openIndexFile(rig.p());
  openIndexFile(rig.p());
  ASSERT_EQ(rig.errors.raised.size(), 1u);
  EXPECT_EQ(rig.errors.raised[0], std::make_pair(err::FileAlreadyOpen, loc::OpenIndexFile));
}

}  // namespace
}  // namespace vitrine::testing
