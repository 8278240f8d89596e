// The one write of a database: whole under a kill at any step, an intent file that the
// next program finishes and that names nothing but its own files, readers that never
// read a mix, and a lock that must still be the one held.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "console/errors.hpp"
#include "storage/database_writes.hpp"
#include "support/faults.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

namespace fs = std::filesystem;
using testing::DatabaseFiles;
using testing::FaultyFileStore;
using testing::programDatabase;
using testing::TempDataFolder;

const DatabaseFiles Old = programDatabase({{"BOAT", "", "", "SHIP", "", "1", "", ""}});
// The second piece brings a second code as well.
const DatabaseFiles New = programDatabase({{"BOAT", "", "", "SHIP", "", "1", "", ""},
                                           {"ANCHOR", "", "", "TOY", "", "2", "", ""}});

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The third member is left empty here; the last test uses it to give a file length beyond the
// bytes supplied.
std::vector<FileImage> newImages() {
  return {{"A:COINS.INF", bytesOf(New.codes), {}},
          {"A:COINS.DAT", bytesOf(New.pieces), {}},
          {"A:COINS.KEY", bytesOf(New.index), {}}};
}

// The members go in the order pieces, codes, index, which is not the order of the images above.
DatabaseFiles filesOf(const TempDataFolder& folder) {
  return {folder.read("A:COINS.DAT"), folder.read("A:COINS.INF"), folder.read("A:COINS.KEY")};
}

// All three files must match, so a database with some files old and some new equals neither Old
// nor New.
bool same(const DatabaseFiles& a, const DatabaseFiles& b) {
  return a.pieces == b.pieces && a.codes == b.codes && a.index == b.index;
}

/// Ends the program, as a kill would, at its n-th step that changes a file.
struct Killed {};
// Each override counts before it passes the call on, so a kill at step 3 leaves steps 1 and 2 done
// and step 3 not begun. A new store call that changes files needs an override here too, or the
// kill test will pass over it.
class KillingFileStore : public FaultyFileStore {
 public:
  KillingFileStore(FileStore& inner, int killAt) : FaultyFileStore(inner), left_(killAt) {}
  int backUp(std::string_view path, std::string& copyName) override {
    step();
    return FaultyFileStore::backUp(path, copyName);
  }
  int stage(std::string_view path, std::span<const std::uint8_t> bytes, std::uint64_t length,
            std::string& name) override {
    step();
    return FaultyFileStore::stage(path, bytes, length, name);
  }
  int promote(std::string_view path, std::string_view name, std::uint64_t length) override {
    step();
    return FaultyFileStore::promote(path, name, length);
  }
  int writeMarker(std::string_view path, std::span<const std::uint8_t> bytes) override {
    step();
    return FaultyFileStore::writeMarker(path, bytes);
  }
  int removeMarker(std::string_view path) override {
    step();
    return FaultyFileStore::removeMarker(path);
  }
  // Tells a run that was cut short from one that reached its end, once the exception has been
  // caught.
  bool killed = false;

 private:
  void step() {
    // Steps count from 1. After the throw left_ goes below zero, so later calls do not throw
    // again.
    if (--left_ == 0) {
      killed = true;
      throw Killed{};
    }
  }
  int left_;
};

/// Writes the new database over the old one through the one write, under its lock.
DatabaseWrite writeNew(FileStore& files) {
  // The lock is a local: it is given up on return and also when Killed unwinds through here, so
  // the next reader is not kept out.
  std::unique_ptr<DatabaseLock> lock;
  EXPECT_EQ(takeDatabaseLock(files, "A:COINS", false, lock).code, 0);
  StoredDatabase db;
  std::string failedPath;
  EXPECT_EQ(readStoredDatabase(files, "A:COINS", db, failedPath), 0);
  // The database handed over is the one read under this same lock, so nothing can have changed
  // between the reading and the write.
  return writeDatabase(files, lock.get(), db, newImages());
}

TEST(DatabaseWrite, AKillAtAnyStepLeavesTheOldDatabaseOrOneThatTheNextReaderFinishes) {
  // No upper bound is needed: each round lets one more step through, and the first round in which
  // no kill happens ends the loop. A write of n steps takes n + 1 rounds, each on a fresh folder.
  for (int killAt = 1;; ++killAt) {
    SCOPED_TRACE(killAt);
    TempDataFolder folder;
    testing::writeDatabase(folder, "A:COINS", Old);
    PosixFileStore disk(folder.path());
    KillingFileStore files(disk, killAt);
    try {
      EXPECT_EQ(writeNew(files).result, DatabaseWrite::Result::Written);
    } catch (const Killed&) {
    }
    StoredDatabase db;
    std::string failedPath;
    // Reads through the plain store, as the next program would. If an intent file was left, this
    // call finishes the write, so the files must be looked at only after it.
    ASSERT_EQ(readStoredDatabase(disk, "A:COINS", db, failedPath), 0);
    const DatabaseFiles now = filesOf(folder);
    EXPECT_TRUE(same(now, Old) || same(now, New));
    // What the reader returns must be what the disk holds after the finishing, not bytes read
    // before it.
    EXPECT_EQ(std::string(db.pieces.bytes.begin(), db.pieces.bytes.end()), now.pieces);
    EXPECT_FALSE(folder.exists("A:COINS.JNL"));
    // Once the intent file is whole, the write is the new database whoever finishes it.
    if (!files.killed) {
      EXPECT_TRUE(same(now, New));
      break;
    }
  }
}

TEST(DatabaseWrite, ALockFileReplacedWhileHeldStopsTheWriteBeforeAnyFileChanges) {
  TempDataFolder folder;
  testing::writeDatabase(folder, "A:COINS", Old);
  PosixFileStore files(folder.path());
  std::unique_ptr<DatabaseLock> lock;
  ASSERT_EQ(takeDatabaseLock(files, "A:COINS", false, lock).code, 0);
  StoredDatabase db;
  std::string failedPath;
  ASSERT_EQ(readStoredDatabase(files, "A:COINS", db, failedPath), 0);
  // The held lock belongs to a file that no longer has this name. Another program could lock the
  // new file at the same time, so holding the old lock proves nothing any more.
  fs::remove(folder.file("A:COINS.LCK"));
  folder.write("A:COINS.LCK", "");  // another program's lock file now

  const DatabaseWrite write = writeDatabase(files, lock.get(), db, newImages());
  EXPECT_EQ(write.result, DatabaseWrite::Result::LockLost);
  EXPECT_TRUE(same(filesOf(folder), Old));
  EXPECT_FALSE(folder.exists("A:COINS.JNL"));
  // Drive A: is the folder A. A staged file left there would mean that the lock was checked too
  // late.
  for (const auto& entry : fs::directory_iterator(folder.path() / "A"))
    EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
}

/// A write cut short after its intent file: the new files staged, the intent file
/// whole, and none renamed in yet.
void leaveHalfWritten(const TempDataFolder& folder) {
  // ASSERT_ macros need a function that returns void, and a failure here ends only this helper,
  // not the test that called it.
  testing::writeDatabase(folder, "A:COINS", Old);
  PosixFileStore disk(folder.path());
  FaultyFileStore files(disk);
  // Callers expect all three old files afterwards, which holds only while no other file is renamed
  // before the .INF.
  files.failRenames(".INF", err::DeviceIOError);
  ASSERT_EQ(writeNew(files).result, DatabaseWrite::Result::LeftHalfWritten);
  ASSERT_TRUE(folder.exists("A:COINS.JNL"));
}

TEST(IntentFile, AReaderWhileTheWriterHoldsTheLockSaysTheDatabaseIsBeingWritten) {
  TempDataFolder folder;
  leaveHalfWritten(folder);
  PosixFileStore files(folder.path());
  std::unique_ptr<DatabaseLock> writer;
  // Writer and reader run in one process, so the test relies on a lock that also keeps out a
  // second taker in the same process.
  ASSERT_EQ(files.lockDatabase("A:COINS.DAT", false, writer), 0);
  StoredDatabase db;
  std::string failedPath;
  // Finishing the write needs the lock, so the reader reports the state and changes nothing.
  EXPECT_EQ(readStoredDatabase(files, "A:COINS", db, failedPath), DatabaseBeingWritten);
  EXPECT_TRUE(same(filesOf(folder), Old));

  writer.reset();
  // With the lock free, the same call now completes the write from the staged files and removes
  // the intent file.
  ASSERT_EQ(readStoredDatabase(files, "A:COINS", db, failedPath), 0);
  EXPECT_TRUE(same(filesOf(folder), New));
  EXPECT_FALSE(folder.exists("A:COINS.JNL"));
}

TEST(IntentFile, OnADriveThatCannotBeWrittenItIsLeftAndTheReadersRefuse) {
  TempDataFolder folder;
  leaveHalfWritten(folder);
  PosixFileStore disk(folder.path());
  FaultyFileStore files(disk);
  files.protectDrive('A', err::DiskWriteProtect);
  StoredDatabase db;
  std::string failedPath;
  // The reader gets the error of the drive and the path of the intent file, instead of the old
  // bytes.
  EXPECT_EQ(readStoredDatabase(files, "A:COINS", db, failedPath), err::DiskWriteProtect);
  EXPECT_EQ(failedPath, "A:COINS.JNL");
  std::unique_ptr<DatabaseLock> lock;
  const LockAnswer answer = takeDatabaseLock(files, "A:COINS", false, lock);
  // The lock is refused for the same reason, since a writer must not start on top of an unfinished
  // write. The intent file stays, so a later program can still finish it.
  EXPECT_EQ(answer.unfinished, err::DiskWriteProtect);
  EXPECT_EQ(lock, nullptr);
  EXPECT_TRUE(same(filesOf(folder), Old));
  EXPECT_TRUE(folder.exists("A:COINS.JNL"));
}

// The intent file is read only as one this program wrote: it may name nothing but a
// temporary file of its own pattern beside each of the database's three files.
TEST(IntentFile, OneThatNamesAnyOtherFileIsRefusedAndTouchesNothing) {
  // A whole intent file has a heading, lines of kind, temporary name and length parted by tabs,
  // and a closing "end". Each text breaks one rule; without "end", for instance, it can not be
  // told from one cut short.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"another file", "vitrine intent 1\nDAT\tSTAMPS.DAT\t128\nend\n"},
      {"a path", "vitrine intent 1\nDAT\t../../outside.DAT.aaaaaa.tmp\t128\nend\n"},
      {"a copy", "vitrine intent 1\nDAT\tCOINS.DAT.bak\t128\nend\n"},
      {"another extension", "vitrine intent 1\nLCK\tCOINS.LCK.aaaaaa.tmp\t0\nend\n"},
      {"no end", "vitrine intent 1\nDAT\tCOINS.DAT.aaaaaa.tmp\t128\n"},
      {"a wrong length", "vitrine intent 1\nDAT\tCOINS.DAT.aaaaaa.tmp\t999\nend\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDataFolder folder;
    testing::writeDatabase(folder, "A:COINS", Old);
    // The staged file exists with 128 bytes, so the last two cases can be refused only for the
    // missing end and for the length of 999.
    for (const char* name : {"A:STAMPS.DAT", "A:COINS.DAT.aaaaaa.tmp", "outside.DAT.aaaaaa.tmp"})
      folder.write(name, std::string(128, 'x'));
    folder.write("A:COINS.JNL", c.text);
    PosixFileStore files(folder.path());
    StoredDatabase db;
    std::string failedPath;
    EXPECT_NE(readStoredDatabase(files, "A:COINS", db, failedPath), 0);
    EXPECT_EQ(failedPath, "A:COINS.JNL");
    // A refusal must neither rename a named file into place nor delete it, and the intent file
    // itself stays too.
    EXPECT_TRUE(same(filesOf(folder), Old));
    EXPECT_TRUE(folder.exists("A:STAMPS.DAT"));
    EXPECT_TRUE(folder.exists("A:COINS.DAT.aaaaaa.tmp"));
    EXPECT_TRUE(folder.exists("A:COINS.JNL"));
  }
}

TEST(DatabaseWrite, APieceFileLongerThanWhatIsReadKeepsItsRestAndTakesItsNewBeginning) {
  TempDataFolder folder;
  // One record and three more make 512 bytes, while the count in record 1 still says one piece.
  // There is no .INF or .KEY, and the reading succeeds without them.
  std::string pieces = Old.pieces + std::string(3 * 128, 'R');
  folder.write("A:COINS.DAT", pieces);
  PosixFileStore files(folder.path());
  std::unique_ptr<DatabaseLock> lock;
  ASSERT_EQ(takeDatabaseLock(files, "A:COINS", false, lock).code, 0);
  StoredDatabase db;
  std::string failedPath;
  ASSERT_EQ(readStoredDatabase(files, "A:COINS", db, failedPath), 0);
  const std::string begin(128, 'N');
  // Only 128 bytes are supplied for a file of 5 * 128 = 640. The bytes from 128 to 511 come from
  // the old file, and the last 128, which neither covers, are zeros.
  const DatabaseWrite write =
      writeDatabase(files, lock.get(), db, {{"A:COINS.DAT", bytesOf(begin), 128 * 5}});
  ASSERT_EQ(write.result, DatabaseWrite::Result::Written);
  EXPECT_EQ(folder.read("A:COINS.DAT"), begin + pieces.substr(128) + std::string(128, '\0'));
  // The copy holds all 512 old bytes, including those beyond the counted piece.
  EXPECT_EQ(folder.read("A:COINS.DAT.bak"), pieces);
}

}  // namespace
}  // namespace vitrine
