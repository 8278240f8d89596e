/*
 * Runs the piece file through opening, reading, writing and closing, and compares the bytes left
 * in the file and the errors raised as pairs of code and location. A piece is saved by packing
 * workingPiece into pieceBuffer and writing that as a record; to change one, the test goes the
 * other way first. A record has 117 bytes of fields, 4 of count text and 7 reserved. The count
 * that matters is in record 1: openPieceFile loads it into pieceCount, which decides whether
 * writePiece adds a piece or changes one.
 */
#include <gtest/gtest.h>

#include "storage/locations.hpp"
#include "storage_rig.hpp"
#include "support/faults.hpp"

namespace vitrine::testing {
namespace {

const std::vector<std::string> Boat{
    "BOAT", "WOODEN ROWING BOAT", "SMITH & CO", "SHIP", "1:48", "125.50", "99", "07/85"};
const std::vector<std::string> Anchor{"ANCHOR", "IRON", "FORGE", "SHIP", "1:12", "30", "12.5", "01/86"};

void setWorking(Program& p, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) p.db.workingPiece[i] = fields[i];
}

// Opening comes first because it sets pieceCount from the file; pieceCount + 1 is then the number
// after the last piece. With one piece stored, the next goes to record 2.
void addPiece(Program& p, const std::vector<std::string>& fields) {
  openPieceFile(p);
  setWorking(p, fields);
  storeWorkingPiece(p);
  writePiece(p, p.db.pieceCount + 1);
  closeAllFiles(p);
}

TEST(PieceFile, OpeningANewNameCreatesRecordOneWithCountZero) {
  StorageRig rig;
  rig.p().db.pieceCount = 17;
  openPieceFile(rig.p());
  EXPECT_EQ(rig.p().db.pieceCount, 0);
  closeAllFiles(rig.p());
  // 117 + 4 + 7 bytes make one whole record of 128. The fields hold zero bytes, not blanks, as
  // long as no piece is stored in them.
  EXPECT_EQ(rig.dat(), zeros(117) + " 0  " + zeros(7));
  EXPECT_TRUE(rig.errors.raised.empty());
}

TEST(PieceFile, FirstPieceGoesIntoRecordOneWithCountOne) {
  StorageRig rig;
  addPiece(rig.p(), Boat);
  EXPECT_EQ(rig.p().db.pieceCount, 1);
  EXPECT_EQ(rig.dat(), pieceRecord(Boat, countTail(" 1")));
  EXPECT_TRUE(rig.errors.raised.empty());
}

TEST(PieceFile, SecondPieceCarriesTheCountBeforeTheAddition) {
  StorageRig rig;
  addPiece(rig.p(), Boat);
  addPiece(rig.p(), Anchor);
  EXPECT_EQ(rig.p().db.pieceCount, 2);
  // Anchor's record holds the 1 that stood before it was added; record 1 alone is brought up to 2.
  EXPECT_EQ(rig.dat(), pieceRecord(Boat, countTail(" 2")) + pieceRecord(Anchor, countTail(" 1")));
}

TEST(PieceFile, ChangingAPieceKeepsTheCount) {
  StorageRig rig;
  addPiece(rig.p(), Boat);
  addPiece(rig.p(), Anchor);
  openPieceFile(rig.p());
  readPieceRecord(rig.p(), 1);
  loadWorkingPiece(rig.p());
  EXPECT_EQ(rig.p().db.workingPiece[0], pad("BOAT", 26));  // with its trailing blanks
  EXPECT_EQ(rig.p().db.workingPiece[7], "07/85");
  rig.p().db.workingPiece[0] = "SLOOP";
  storeWorkingPiece(rig.p());
  writePiece(rig.p(), 1);
  closeAllFiles(rig.p());
  EXPECT_EQ(rig.p().db.pieceCount, 2);
  std::vector<std::string> sloop = Boat;
  sloop[0] = "SLOOP";
  EXPECT_EQ(rig.dat(), pieceRecord(sloop, countTail(" 2")) + pieceRecord(Anchor, countTail(" 1")));
}

TEST(PieceFile, StoringCutsLongValuesAndLeavesTheTrailingBytes) {
  StorageRig rig;
  Program& p = rig.p();
  // The marker shows which bytes storing leaves alone: the 11 after the fields, where the count
  // and the reserved bytes lie.
  p.db.pieceBuffer.fill('#');
  setWorking(p, {std::string(40, 'N'), "", "M", "CODE12345", "S", "1", "2", "123456"});
  storeWorkingPiece(p);
  const std::string bytes(p.db.pieceBuffer.begin(), p.db.pieceBuffer.end());
  EXPECT_EQ(bytes, std::string(26, 'N') + std::string(30, ' ') + pad("M", 20) + "CODE1234" + pad("S", 8) +
                       pad("1", 10) + pad("2", 10) + "12345" + std::string(11, '#'));
  EXPECT_EQ(pieceField(p.db.pieceBuffer, 4), "CODE1234");
  EXPECT_EQ(pieceField(p.db.pieceBuffer, 8), "12345");
}

TEST(PieceFile, CountTextInRecordOneIsReadAsANumber) {
  struct Case {
    std::string countText;
    int expected;
  };
  // Each text is exactly four bytes, as wide as the count field; a shorter one would shift the
  // reserved bytes and shorten the record.
  const Case cases[] = {
      {" 0  ", 0},   {" 7  ", 7},    {" 42 ", 42},
      {" 999", 999}, {"1234", 1234},  // more than this program writes, still read
      {"ABCD", 0},                    // no number: an empty database
      {"    ", 0},   {" 1 2", 12},    // blanks are skipped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.countText);
    StorageRig rig;
    rig.folder.write("A:TEST.DAT", pieceRecord({"X"}, c.countText + zeros(7)));
    openPieceFile(rig.p());
    EXPECT_EQ(rig.p().db.pieceCount, c.expected);
    EXPECT_TRUE(rig.errors.raised.empty());
  }
}

TEST(PieceFile, CountTooLargeForAWholeNumberRaisesOverflowAndKeepsTheCount) {
  StorageRig rig;
  // 1E30 fits in the four bytes and is read as a number with an exponent, far above what a whole
  // number can hold here.
  rig.folder.write("A:TEST.DAT", pieceRecord({"X"}, "1E30" + zeros(7)));
  rig.p().db.pieceCount = 3;
  openPieceFile(rig.p());
  EXPECT_EQ(rig.p().db.pieceCount, 3);
  ASSERT_EQ(rig.errors.raised.size(), 1u);
  EXPECT_EQ(rig.errors.raised[0], std::make_pair(err::Overflow, loc::ReadPieceCount));
}

TEST(PieceFile, ACounterBeyondTheFileReadsMissingRecordsAsZeroBytes) {
  StorageRig rig;
  // Record 1 claims five pieces, but the file has two records, 256 bytes; record 5 would start at
  // byte 512.
  rig.folder.write("A:TEST.DAT", pieceRecord(Boat, countTail(" 5")) + pieceRecord(Anchor, countTail(" 1")));
  openPieceFile(rig.p());
  EXPECT_EQ(rig.p().db.pieceCount, 5);
  readPieceRecord(rig.p(), 2);
  EXPECT_EQ(pieceField(rig.p().db.pieceBuffer, 1), pad("ANCHOR", 26));
  readPieceRecord(rig.p(), 5);
  EXPECT_EQ(pieceField(rig.p().db.pieceBuffer, 1), zeros(26));
  EXPECT_TRUE(rig.errors.raised.empty());
  closeAllFiles(rig.p());
  EXPECT_EQ(rig.dat().size(), 256u);  // reading never lengthens the file
}

// The location tells a failed read from a failed write, and the code tells the reason: a closed
// file, record 0 and record -1 each give a different one.
TEST(PieceFile, RecordAccessErrors) {
  struct Case {
    const char* what;
    bool open;
    int record;
    bool write;
    int code;
    int location;
  };
  const Case cases[] = {
      {"read, file closed", false, 1, false, err::BadFileMode, loc::ReadPieceRecord},
      {"write, file closed", false, 1, true, err::BadFileMode, loc::WritePieceRecord},
      {"read record 0", true, 0, false, err::BadRecordNumber, loc::ReadPieceRecord},
      {"write record 0", true, 0, true, err::BadRecordNumber, loc::WritePieceRecord},
      {"read record -1", true, -1, false, err::IllegalFunctionCall, loc::ReadPieceRecord},
      {"write record -1", true, -1, true, err::IllegalFunctionCall, loc::WritePieceRecord},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StorageRig rig;
    rig.folder.write("A:TEST.DAT", pieceRecord(Boat, countTail(" 1")));
    Program& p = rig.p();
    if (c.open) openPieceFile(p);
    // Set after opening, which would put the 1 from the file back.
    p.db.pieceCount = 5;  // so that writePiece does not go on to the counter
    // The stored record holds no Q, so it shows if a failed read fills the buffer or a failed
    // write reaches the file.
    p.db.pieceBuffer.fill('Q');
    if (c.write)
      writePiece(p, c.record);
    else
      readPieceRecord(p, c.record);
    ASSERT_EQ(rig.errors.raised.size(), 1u);
    EXPECT_EQ(rig.errors.raised[0], std::make_pair(c.code, c.location));
    EXPECT_EQ(p.db.pieceBuffer[0], 'Q');  // the failed action had no effect
    closeAllFiles(p);
    EXPECT_EQ(rig.dat(), pieceRecord(Boat, countTail(" 1")));
  }
}

TEST(PieceFile, AFailedHostReadLeavesTheBuffer) {
  StorageRig rig;
  Program& p = rig.p();
  auto file = std::make_unique<FaultyFile>();
  // FaultyFile fills its target with 0xEE before it fails, so a read straight into pieceBuffer
  // would lose the Q.
  file->readFails = err::DeviceIOError;
  p.db.files.piece = std::move(file);
  p.db.pieceBuffer.fill('Q');
  readPieceRecord(p, 3);
  ASSERT_EQ(rig.errors.raised.size(), 1u);
  EXPECT_EQ(rig.errors.raised[0], std::make_pair(err::DeviceIOError, loc::ReadPieceRecord));
  EXPECT_EQ(p.db.pieceBuffer[0], 'Q');
}

TEST(PieceFile, ABadPlaceInTheFileFailsTheReadOfItsRecordAndNoOther) {
  // The file is read whole once; where that fails, each record is read by itself, so
  // the failure comes at the record on the bad place, as a read of each record gives it.
  FaultRig rig;
  Program& p = rig.program;
  p.db.pieceFilePath = "A:TEST.DAT";
  std::string bytes = pieceRecord(Boat, countTail(" 3"));
  for (int n = 2; n <= 3; ++n) bytes += pieceRecord(n == 2 ? Anchor : Boat, countTail(""));
  rig.folder.write("A:TEST.DAT", bytes);
  // 2 * 128 + 10 = 266 lies in record 3, which covers bytes 256 to 383. Reading the whole file
  // touches it; reading record 2, bytes 128 to 255, does not.
  rig.files.failReadsFrom("TEST.DAT", 2 * PieceRecordLength + 10, err::DeviceIOError);
  openPieceFile(p);
  EXPECT_EQ(p.db.pieceCount, 3);
  readPieceRecord(p, 2);
  EXPECT_TRUE(rig.errors.raised.empty());
  EXPECT_EQ(std::string(p.db.pieceBuffer.begin(), p.db.pieceBuffer.begin() + 6), "ANCHOR");
  readPieceRecord(p, 3);
  ASSERT_EQ(rig.errors.raised.size(), 1u);
  EXPECT_EQ(rig.errors.raised[0], std::make_pair(err::DeviceIOError, loc::ReadPieceRecord));
  EXPECT_EQ(std::string(p.db.pieceBuffer.begin(), p.db.pieceBuffer.begin() + 6), "ANCHOR");
  closeAllFiles(p);
}

TEST(PieceFile, APieceWrittenIsReadBackInTheSameOpening) {
  StorageRig rig;
  Program& p = rig.p();
  addPiece(p, Boat);
  openPieceFile(p);
  readPieceRecord(p, 1);  // the file is read whole here
  setWorking(p, Anchor);
  storeWorkingPiece(p);
  writePiece(p, 2);
  // The file had one record when it was read whole, so a stale copy would give zero bytes for
  // record 2.
  readPieceRecord(p, 2);
  EXPECT_EQ(std::string(p.db.pieceBuffer.begin(), p.db.pieceBuffer.begin() + 6), "ANCHOR");
  closeAllFiles(p);
  EXPECT_EQ(rig.dat().substr(PieceRecordLength, 6), "ANCHOR");
}

TEST(PieceFile, OpeningTwiceRaisesFileAlreadyOpen) {
  StorageRig rig;
  openPieceFile(rig.p());
  // The rig's sink only records, so the second call goes on after its error; the file from the
  // first call is still open and nothing more fails.
  openPieceFile(rig.p());
  ASSERT_EQ(rig.errors.raised.size(), 1u);
  EXPECT_EQ(rig.errors.raised[0], std::make_pair(err::FileAlreadyOpen, loc::OpenPieceFile));
}

/// Continues like the trap does after a reported error: all files closed first.
class ClosingErrors : public ErrorSink {
 public:
  explicit ClosingErrors(Program& p) : p_(p) {}
  void raise(int code, int location) override {
    // Recorded before closing, because closeAllFiles can raise an error of its own, which would
    // otherwise get ahead of this one.
    raised.emplace_back(code, location);
    closeAllFiles(p_);
  }
  std::vector<std::pair<int, int>> raised;

 private:
  Program& p_;
};

TEST(PieceFile, AfterTheTrapClosedTheFilesTheNextRecordAccessIsImproperInput) {
  StorageRig rig;
  ClosingErrors trap(rig.p());
  rig.con.setErrorSink(trap);
  openPieceFile(rig.p());
  openPieceFile(rig.p());
  // The first error closes the file, and the second opening carries on: each later step finds no
  // file and raises for itself. Laying out the record and asking for the length give
  // BadFileNumber, reading the count gives BadFileMode.
  const std::vector<std::pair<int, int>> expected{
      {err::FileAlreadyOpen, loc::OpenPieceFile},
      {err::BadFileNumber, loc::LayOutPieceRecord},
      {err::BadFileNumber, loc::PieceFileLength},
      {err::BadFileMode, loc::ReadCountRecord},
  };
  EXPECT_EQ(trap.raised, expected);
  EXPECT_EQ(rig.p().db.files.piece, nullptr);
}

TEST(PieceFile, ABadFileNameGoesToTheTrapWithTheHostCode) {
  StorageRig rig;
  rig.p().db.pieceFilePath = "A:BAD/NAME.DAT";
  openPieceFile(rig.p());
  ASSERT_FALSE(rig.errors.raised.empty());
  EXPECT_EQ(rig.errors.raised[0], std::make_pair(err::BadFileName, loc::OpenPieceFile));
  EXPECT_EQ(rig.codes().back(), err::BadFileMode);  // reading record 1 of no file
}

TEST(CloseAllFiles, ClosesEveryFileAndRaisesTheFirstFailureAfterwards) {
  StorageRig rig;
  Program& p = rig.p();
  bool pieceClosed = false, codeClosed = false, indexClosed = false;
  auto piece = std::make_unique<FaultyFile>();
  piece->closed = &pieceClosed;
  auto code = std::make_unique<FaultyFile>();
  code->closed = &codeClosed;
  code->closeFails = err::DiskFull;
  auto index = std::make_unique<FaultyFile>();
  index->closed = &indexClosed;
  // The index failure comes second and is dropped: only DiskFull from the code file is raised.
  index->closeFails = err::DeviceIOError;
  p.db.files.piece = std::move(piece);
  p.db.files.code = std::move(code);
  p.db.files.index = std::move(index);

  // When the error is raised, nothing is open any more.
  struct CheckingErrors : ErrorSink {
    Program* p;
    std::vector<std::pair<int, int>> raised;
    bool allClosed = false;
    void raise(int c, int l) override {
      raised.emplace_back(c, l);
      // Looks at the pointers at the moment of the raise; a check after closeAllFiles returns
      // could not show the order.
      allClosed = !p->db.files.piece && !p->db.files.code && !p->db.files.index;
    }
  } checking;
  checking.p = &p;
  rig.con.setErrorSink(checking);
  closeAllFiles(p);
  EXPECT_TRUE(pieceClosed && codeClosed && indexClosed);
  ASSERT_EQ(checking.raised.size(), 1u);
  EXPECT_EQ(checking.raised[0], std::make_pair(err::DiskFull, loc::CloseCodeFile));
  EXPECT_TRUE(checking.allClosed);
  closeAllFiles(p);  // nothing left to close
  EXPECT_EQ(checking.raised.size(), 1u);
}

TEST(PieceFile, AFailedWriteOfANewPieceIsReported) {
  StorageRig rig;
  Program& p = rig.p();
  auto file = std::make_unique<FaultyFile>();
  file->writeFails = err::DiskWriteProtect;
  p.db.files.piece = std::move(file);
  // With a count of 0, record 1 is a new piece. Every write to this file fails, so updating the
  // counter may raise again; only the first error is checked.
  p.db.pieceCount = 0;
  writePiece(p, 1);
  ASSERT_FALSE(rig.errors.raised.empty());
  EXPECT_EQ(rig.errors.raised[0], std::make_pair(err::DiskWriteProtect, loc::WritePieceRecord));
}

}  // namespace
}  // namespace vitrine::testing
