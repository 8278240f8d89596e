/*
 * Runs the POSIX file store on real temporary folders: its path mapping, record files, locks,
 * replacement and backup of files, and the removal of temporary files. The tests name files by
 * drive, as in A:COINS.DAT, and then look into the matching host folder to see what is really on
 * disk. Store calls give 0 or an error code, and hand back a file, lock or name through their last
 * argument. In the lock tests a forked child or a plain flock on a second descriptor plays the
 * other program.
 */
#include "host/posix_files.hpp"

#include <gtest/gtest.h>

#include "support/case_names.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "console/errors.hpp"
#include "host/signals.hpp"
#include "support/rig.hpp"

namespace vitrine {
namespace {

using namespace std::string_literals;

struct PathCase {
  // A std::string, because one case has a NUL inside the name and a C string would end there.
  std::string drivePath;
  int code;
  // Left empty in the refused cases, where it is not compared.
  const char* hostRelative;  // below the data folder, when the code is 0
};

class DrivePaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(DrivePaths, MapToTheDriveFolderOrAreRefused) {
  const auto& c = GetParam();
  PosixFileStore store("/data");
  std::filesystem::path host;
  EXPECT_EQ(store.hostPath(c.drivePath, host), c.code) << c.drivePath;
  if (c.code == 0) {
    EXPECT_EQ(host, std::filesystem::path("/data") / c.hostRelative);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DrivePaths,
                         ::testing::Values(PathCase{"A:COINS.DAT", 0, "A/COINS.DAT"},
                                           PathCase{"B:stamps.inf", 0, "B/stamps.inf"},  // case is kept
                                           PathCase{"C:MY COINS.KEY", 0, "C/MY COINS.KEY"},
                                           PathCase{"A:../SECRET", err::BadFileName, ""},
                                           PathCase{"A:/etc/passwd", err::BadFileName, ""},
                                           PathCase{"A:SUB/COINS.DAT", err::BadFileName, ""},
                                           PathCase{"A:..", err::BadFileName, ""},
                                           PathCase{"A:COINS\0.DAT"s, err::BadFileName, ""},
                                           PathCase{"A:", err::BadFileName, ""},
                                           PathCase{"COINS.DAT", err::BadFileName, ""},
                                           PathCase{"1:COINS.DAT", err::BadFileName, ""}),
                         ::vitrine::testing::CaseName{});

TEST(DrivePaths, RefusedNameNeverReachesTheFileSystem) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  std::unique_ptr<RecordFile> file;
  EXPECT_EQ(store.open("A:X/Y.DAT", file), err::BadFileName);
  EXPECT_EQ(store.open("A:X\0Y.DAT"s, file), err::BadFileName);
  EXPECT_FALSE(file);
  // An accepted name makes its drive folder on opening, so the absence of A shows that the refusal
  // came before any work on the disk.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "A"));
}

TEST(DrivePaths, DriveFolderIsMadeWhenFirstNeeded) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  std::unique_ptr<RecordFile> file;
  ASSERT_EQ(store.open("B:NEW.DAT", file), 0);
  EXPECT_EQ(file->close(), 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "B" / "NEW.DAT"));
}

// The file holds 100 bytes and each read asks for 128. At offset 64 the record gets the last 36
// bytes and then 92 zeros; at 100 and 256 it is all zeros, and the read still succeeds.
TEST(RecordFiles, ReadBeyondTheEndGivesZeros) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  std::unique_ptr<RecordFile> file;
  ASSERT_EQ(store.open("A:SHORT.DAT", file), 0);
  const std::vector<std::uint8_t> stored(100, 'x');
  ASSERT_EQ(file->write(0, stored), 0);
  struct ReadCase {
    std::uint64_t offset;
    std::size_t stored;  // the bytes of the file that the record holds
  };
  for (const ReadCase c : {ReadCase{0, 100}, ReadCase{64, 36}, ReadCase{100, 0}, ReadCase{256, 0}}) {
    // Filled with a value other than zero, so that bytes which the read left untouched would show.
    std::vector<std::uint8_t> record(128, 0xAA);
    ASSERT_EQ(file->read(c.offset, record), 0) << c.offset;
    std::vector<std::uint8_t> expected(128, 0);
    std::fill_n(expected.begin(), c.stored, std::uint8_t{'x'});
    EXPECT_EQ(record, expected) << c.offset;
  }
  EXPECT_EQ(file->close(), 0);
}

struct ErrnoCase {
  int error;
  int code;
};

class HostErrors : public ::testing::TestWithParam<ErrnoCase> {};

// Different host errors can share one code: ENOSPC and EFBIG both give 61, EROFS and EACCES both
// give 70.
TEST_P(HostErrors, MapToRunTimeErrors) {
  EXPECT_EQ(errorCodeForErrno(GetParam().error), GetParam().code) << GetParam().error;
}

INSTANTIATE_TEST_SUITE_P(Table, HostErrors,
                         ::testing::Values(ErrnoCase{ENOENT, 53}, ErrnoCase{ENOSPC, 61}, ErrnoCase{EFBIG, 61},
                                           ErrnoCase{EROFS, 70}, ErrnoCase{EACCES, 70}, ErrnoCase{EMFILE, 67},
                                           ErrnoCase{ENAMETOOLONG, 64}, ErrnoCase{EIO, 57}),
                         ::vitrine::testing::CaseName{});

}  // namespace
}  // namespace vitrine

namespace vitrine {
namespace {

TEST(DatabaseLocks, SecondLockOfOneDatabaseIsRefusedUntilTheFirstGoes) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  std::unique_ptr<DatabaseLock> first;
  // With true as the second argument a missing piece file is made, as the next line checks.
  ASSERT_EQ(store.lockDatabase("A:COINS.DAT", true, first), 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "A" / "COINS.DAT"));

  // The case of the name does not make another database; another database is free.
  std::unique_ptr<DatabaseLock> second;
  // The refusal holds inside one process as well, so two locks conflict even when the same store
  // hands them out.
  EXPECT_EQ(store.lockDatabase("A:coins.dat", true, second), DatabaseInUse);
  EXPECT_FALSE(second);
  std::unique_ptr<DatabaseLock> other;
  EXPECT_EQ(store.lockDatabase("A:STAMPS.DAT", true, other), 0);

  // Opening and closing the piece file, as every function does, keeps the lock.
  std::unique_ptr<RecordFile> file;
  ASSERT_EQ(store.open("A:COINS.DAT", file), 0);
  // Closing any descriptor of a file drops the fcntl record locks that the process has on it. The
  // database lock has to outlast this close, so it cannot be of that kind.
  EXPECT_EQ(file->close(), 0);
  file.reset();
  EXPECT_EQ(store.lockDatabase("A:COINS.DAT", true, second), DatabaseInUse);

  // Destroying the object is what releases the lock; there is no separate call for it here.
  first.reset();
  EXPECT_EQ(store.lockDatabase("A:COINS.DAT", false, second), 0);
}

TEST(DatabaseLocks, LockOfAProgramThatDiedIsGone) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  // The child reports through this pipe, so that the parent does not try the lock before the child
  // has it.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::unique_ptr<DatabaseLock> lock;
    // A failure is sent as a byte too, so the parent's read ends in either case.
    const char taken = store.lockDatabase("A:COINS.DAT", true, lock) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &taken, 1);
    ::pause();  // killed while it holds the lock
    ::_exit(0);
  }
  char taken = 0;
  // Waits here until the child has tried to take the lock.
  ASSERT_EQ(::read(ready[0], &taken, 1), 1);
  ASSERT_EQ(taken, 'y');
  std::unique_ptr<DatabaseLock> lock;
  EXPECT_EQ(store.lockDatabase("A:COINS.DAT", true, lock), DatabaseInUse);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // SIGKILL lets no clean-up code run in the child, so the lock has to go with the process itself.
  // Waiting for the child first makes sure that it has ended.
  EXPECT_EQ(store.lockDatabase("A:COINS.DAT", true, lock), 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(DatabaseLocks, MissingDatabaseIsNotMadeWithoutCreate) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  std::unique_ptr<DatabaseLock> lock;
  // The same call with true would make the file. With false the absence is reported, and a
  // mistyped name leaves no empty database behind.
  EXPECT_EQ(store.lockDatabase("A:NONE.DAT", false, lock), err::FileNotFound);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "A" / "NONE.DAT"));
}

/// A folder, a FIFO and a device under a database file's name are refused at once.
TEST(RecordFiles, OnlyRegularFilesOpen) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  const auto drive = folder.path() / "A";
  std::filesystem::create_directories(drive / "FOLDER.DAT");
  // Opening a FIFO normally waits for its other end, so a store that simply opened it could hang
  // the test here.
  ASSERT_EQ(::mkfifo((drive / "FIFO.DAT").c_str(), 0644), 0);
  // What counts is the file that the link leads to: this one is refused for reaching a device,
  // while a link to a regular file is accepted in a later test.
  std::filesystem::create_symlink("/dev/null", drive / "DEVICE.DAT");
  // Each way into the store is tried on each name, since a check in one of them would not protect
  // the others.
  for (const char* path : {"A:FOLDER.DAT", "A:FIFO.DAT", "A:DEVICE.DAT"}) {
    std::unique_ptr<RecordFile> file;
    EXPECT_EQ(store.open(path, file), err::BadFileName) << path;
    EXPECT_EQ(store.openReadOnly(path, file), err::BadFileName) << path;
    EXPECT_FALSE(file) << path;
    std::unique_ptr<DatabaseLock> lock;
    EXPECT_EQ(store.lockDatabase(path, true, lock), err::BadFileName) << path;
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_EQ(store.replace(path, bytes), err::BadFileName) << path;
  }
  std::vector<std::string> names;
  // The three names end in .DAT, yet none is listed, so a list offers no database that would then
  // fail to open.
  ASSERT_EQ(store.list('A', "DAT", names), 0);
  EXPECT_TRUE(names.empty());
}

TEST(FileNames, ExistingFilesOpenWhateverTheirCaseAndNewOnesAreCapitals) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  const auto drive = folder.path() / "A";
  std::filesystem::create_directories(drive);
  folder.write("A:coins.dat", "pc disk");

  for (const char* path : {"A:COINS.DAT", "A:coins.dat", "A:Coins.Dat"}) {
    std::filesystem::path host;
    ASSERT_EQ(store.hostFile(path, host), 0);
    EXPECT_EQ(host, drive / "coins.dat") << path;
  }
  std::unique_ptr<RecordFile> file;
  // No file has this name in any case, so a new one is made, and its name is put in capitals.
  ASSERT_EQ(store.open("A:Coins.INF", file), 0);
  EXPECT_EQ(file->close(), 0);
  EXPECT_TRUE(std::filesystem::exists(drive / "COINS.INF"));
  EXPECT_FALSE(std::filesystem::exists(drive / "Coins.INF"));

  // With the name in two cases, every spelling finds the one in capitals.
  folder.write("A:COINS.DAT", "copied later");
  std::filesystem::path host;
  ASSERT_EQ(store.hostFile("A:coins.dat", host), 0);
  EXPECT_EQ(host, drive / "COINS.DAT");

  folder.write("A:stamps.Dat", "");
  std::vector<std::string> names;
  ASSERT_EQ(store.list('A', "DAT", names), 0);
  // The list gives names in capitals whatever their case on disk, and the two spellings of
  // COINS.DAT count as one database.
  EXPECT_EQ(names, (std::vector<std::string>{"COINS.DAT", "STAMPS.DAT"}));
}

TEST(FileReplace, NewBytesReplaceTheFileAndItsModeStays) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  folder.write("A:COINS.KEY", std::string(300, 'o'));
  const auto host = folder.path() / "A" / "COINS.KEY";
  // Owner-only access, which a newly made file would not usually have, so a replacement that
  // forgot to carry the mode over would show.
  std::filesystem::permissions(host,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Shorter than the 300 bytes before it, so any old bytes left at the end would show.
  const std::vector<std::uint8_t> bytes(90, 'n');
  ASSERT_EQ(store.replace("A:coins.key", bytes), 0);
  EXPECT_EQ(folder.read("A:COINS.KEY"), std::string(90, 'n'));
  EXPECT_EQ(std::filesystem::status(host).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "A" / "COINS.KEY.tmp"));
  // Neither the file nor its drive folder exists yet; replace makes both.
  ASSERT_EQ(store.replace("B:NEW.KEY", bytes), 0);
  EXPECT_EQ(folder.read("B:NEW.KEY"), std::string(90, 'n'));
}

}  // namespace
}  // namespace vitrine

namespace vitrine {
namespace {

namespace fs = std::filesystem;

/// Whether a program that knows only the piece file's own lock could take it now.
bool pieceFileFree(const fs::path& file) {
  // Each open has its own flock, so this descriptor conflicts with a lock held through another
  // one, even in the same process. Read access is enough for flock.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened counts as free.
  if (fd < 0) return true;
  // LOCK_NB gives the answer at once instead of waiting. A lock gained here is only a probe and
  // goes when the descriptor is closed.
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

TEST(DatabaseLocks, LockFileIsHeldBesideTheFilesAndThePieceFileToo) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  std::unique_ptr<DatabaseLock> lock;
  ASSERT_EQ(store.lockDatabase("A:coins.dat", true, lock), 0);
  const fs::path dat = folder.path() / "A" / "COINS.DAT";
  // The lock file takes its name in capitals, although the database was given in small letters.
  EXPECT_TRUE(fs::is_regular_file(folder.path() / "A" / "COINS.LCK"));
  EXPECT_FALSE(pieceFileFree(dat));
  EXPECT_EQ(lock->followPieceFile(), 0);  // the same file: it stays locked
  EXPECT_FALSE(pieceFileFree(dat));

  // A new piece file renamed over the old one is locked again once followed.
  ASSERT_EQ(store.replace("A:COINS.DAT", std::vector<std::uint8_t>(128, 'n')), 0);
  // A flock belongs to the file and not to its name. The old file is still locked, but the name
  // now leads to a new one that nobody has locked.
  EXPECT_TRUE(pieceFileFree(dat));
  std::unique_ptr<DatabaseLock> second;
  // COINS.LCK is not replaced along with the piece file, so it keeps other users of the store out
  // until followPieceFile has locked the new file.
  EXPECT_EQ(store.lockDatabase("A:COINS.DAT", false, second), DatabaseInUse);
  EXPECT_EQ(lock->followPieceFile(), 0);
  EXPECT_FALSE(pieceFileFree(dat));

  // The lock file stays when the lock goes, and is never listed as a database.
  lock.reset();
  // Both locks end with the object, including the one taken on the new piece file.
  EXPECT_TRUE(pieceFileFree(dat));
  EXPECT_TRUE(fs::exists(folder.path() / "A" / "COINS.LCK"));
  std::vector<std::string> names;
  ASSERT_EQ(store.list('A', "DAT", names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"COINS.DAT"});
}

TEST(DatabaseLocks, AnEarlierProgramHoldingOnlyThePieceFileKeepsTheDatabase) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  folder.write("A:COINS.DAT", std::string(128, '\0'));
  // Locks the piece file alone, without a COINS.LCK, as a program that knows nothing of lock files
  // would.
  const int fd = ::open(folder.file("A:COINS.DAT").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  std::unique_ptr<DatabaseLock> lock;
  EXPECT_EQ(store.lockDatabase("A:COINS.DAT", false, lock), DatabaseInUse);
  ::close(fd);
  // The refused attempt must not keep a lock of its own on COINS.LCK, or this second one would
  // fail as well.
  EXPECT_EQ(store.lockDatabase("A:COINS.DAT", false, lock), 0);
}

TEST(DatabaseLocks, LinkPlantedAsTheLockFileIsNotFollowed) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  folder.write("A:COINS.DAT", std::string(128, '\0'));
  const fs::path outside = folder.path() / "outside";
  // The target does not exist, so an open that followed the link and created the file would make
  // it outside the drive folder.
  fs::create_symlink(outside, folder.path() / "A" / "COINS.LCK");
  std::unique_ptr<DatabaseLock> lock;
  EXPECT_EQ(store.lockDatabase("A:COINS.DAT", false, lock), err::BadFileMode);
  EXPECT_FALSE(fs::exists(outside));
}

// The files to go belong to COINS and end in .tmp, either directly after the file's name or after
// six letters or digits. COINSX and OTHER are different databases, and notes has only five
// letters, so those three files stay.
TEST(DatabaseLocks, TheLeftoversOfAKilledWriterAreRemovedUnderTheLock) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  for (const char* name :
       {"A:COINS.DAT", "A:COINS.KEY.a1B2c3.tmp", "A:COINS.DAT.Zz9yX8.tmp", "A:COINS.DAT.bak.q1w2e3.tmp",
        "A:COINS.KEY.tmp", "A:COINSX.KEY.a1B2c3.tmp", "A:OTHER.KEY.a1B2c3.tmp", "A:COINS.KEY.notes.tmp"})
    folder.write(name, "x");
  std::unique_ptr<DatabaseLock> lock;
  // The lock comes first, since a temporary file may belong to a writer at work for as long as
  // another program can hold the database.
  ASSERT_EQ(store.lockDatabase("A:COINS.DAT", false, lock), 0);
  store.removeLeftovers("A:COINS.DAT");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder.path() / "A"))
    left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  // COINS.LCK is here because taking the lock made it.
  EXPECT_EQ(left, (std::vector<std::string>{"COINS.DAT", "COINS.KEY.notes.tmp", "COINS.LCK",
                                            "COINSX.KEY.a1B2c3.tmp", "OTHER.KEY.a1B2c3.tmp"}));
}

/// The names in a folder, sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  // A directory is read in no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileReplace, PlantedLinksAndHardLinksAtTheCopyAndTemporaryNamesAreNeverWrittenThrough) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  folder.write("A:COINS.KEY", "old index");
  const fs::path drive = folder.path() / "A";
  const fs::path victim = folder.path() / "victim";
  const fs::path shared = folder.path() / "shared";
  std::ofstream(victim) << "keep me";
  std::ofstream(shared) << "keep me too";
  // The links stand at the names a writer might use next. Opening one of them for writing would
  // change the file outside the drive folder.
  fs::create_symlink(victim, drive / "COINS.KEY.bak");
  fs::create_symlink(victim, drive / "COINS.KEY.tmp");
  // A hard link cannot be told from an ordinary file by its type, so a check for symbolic links
  // alone would miss this one.
  fs::create_hard_link(shared, drive / "COINS.KEY.bak.tmp");

  std::string copy;
  ASSERT_EQ(store.backUp("A:COINS.KEY", copy), 0);
  EXPECT_EQ(copy, "COINS.KEY.bak");
  // The copy takes the place of the link, so the name now holds a file of its own and the target
  // is untouched.
  EXPECT_FALSE(fs::is_symlink(drive / "COINS.KEY.bak"));
  EXPECT_EQ(folder.read("A:COINS.KEY.bak"), "old index");
  ASSERT_EQ(store.replace("A:COINS.KEY", std::vector<std::uint8_t>{'n', 'e', 'w'}), 0);
  EXPECT_EQ(folder.read("A:COINS.KEY"), "new");

  std::ifstream v(victim), s(shared);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(v), {}), "keep me");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(s), {}), "keep me too");
  // The two planted .tmp names are still there: they were neither used nor removed, and the
  // writers left no temporary files of their own.
  EXPECT_EQ(namesIn(drive),
            (std::vector<std::string>{"COINS.KEY", "COINS.KEY.bak", "COINS.KEY.bak.tmp", "COINS.KEY.tmp"}));
}

TEST(FileReplace, ADatabaseFileThatIsALinkStaysOneAndItsTargetIsWritten) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  const fs::path elsewhere = folder.path() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(folder.path() / "A");
  std::ofstream(elsewhere / "real.key") << "old";
  fs::create_symlink(elsewhere / "real.key", folder.path() / "A" / "COINS.KEY");

  std::string copy;
  ASSERT_EQ(store.backUp("A:COINS.KEY", copy), 0);
  // Renaming a new file over COINS.KEY itself would turn the link into a plain file and leave
  // real.key old, so the replacement has to happen at the link's target.
  ASSERT_EQ(store.replace("A:COINS.KEY", std::vector<std::uint8_t>{'n', 'e', 'w'}), 0);
  EXPECT_TRUE(fs::is_symlink(folder.path() / "A" / "COINS.KEY"));
  EXPECT_EQ(folder.read("A:COINS.KEY"), "new");
  // No temporary file is left beside the target either.
  EXPECT_EQ(namesIn(elsewhere), std::vector<std::string>{"real.key"});
  // The copy stands beside the link, as a file of its own.
  EXPECT_FALSE(fs::is_symlink(folder.path() / "A" / "COINS.KEY.bak"));
  EXPECT_EQ(folder.read("A:COINS.KEY.bak"), "old");
}

TEST(FileReplace, AFileThatNobodyMayWriteIsRefusedByEveryWriterWhoeverRunsIt) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  folder.write("A:COINS.DAT", std::string(128, 'o'));
  const fs::path dat = folder.file("A:COINS.DAT");
  fs::permissions(dat, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // A rename needs write access to the folder only, and root may write whatever the mode says. The
  // system would therefore let this through in both cases, and the store has to look at the mode
  // bits itself.
  EXPECT_EQ(store.replace("A:COINS.DAT", std::vector<std::uint8_t>(128, 'n')), err::DiskWriteProtect);
  std::unique_ptr<RecordFile> file;
  EXPECT_EQ(store.open("A:COINS.DAT", file), err::DiskWriteProtect);
  EXPECT_EQ(store.openReadOnly("A:COINS.DAT", file), 0);
  // Still locked, read and copied, so that the screens can show it.
  std::unique_ptr<DatabaseLock> lock;
  // Asking to create does no harm when the file exists: the lock is given although the file cannot
  // be written.
  EXPECT_EQ(store.lockDatabase("A:COINS.DAT", true, lock), 0);
  std::string copy;
  EXPECT_EQ(store.backUp("A:COINS.DAT", copy), 0);
  EXPECT_EQ(folder.read("A:COINS.DAT"), std::string(128, 'o'));
  // The copy and the lock file are new, because only the database file is protected and not its
  // folder.
  EXPECT_EQ(namesIn(folder.path() / "A"),
            (std::vector<std::string>{"COINS.DAT", "COINS.DAT.bak", "COINS.LCK"}));
}

TEST(FileReplace, AFailedWriteLeavesTheFileAsItWasAndNoTemporaryFile) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  folder.write("A:COINS.KEY", "old");
  // A folder in place of the copy's name makes the rename of the copy fail.
  fs::create_directories(folder.path() / "A" / "COINS.KEY.bak" / "inside");
  std::string copy;
  // The test asks only for a failure and not for a certain code, since what matters is the state
  // of the folder afterwards.
  EXPECT_NE(store.backUp("A:COINS.KEY", copy), 0);
  EXPECT_EQ(namesIn(folder.path() / "A"), (std::vector<std::string>{"COINS.KEY", "COINS.KEY.bak"}));
}

}  // namespace
}  // namespace vitrine

namespace vitrine {
namespace {

// An output cut short by TERM, HUP or INT leaves no temporary file; the signal still
// ends the program as it would have.
TEST(OutputFiles, ASignalWhileTheTemporaryFileIsOpenRemovesIt) {
  // In this style the child process starts the test program afresh instead of going on from a bare
  // fork, which is risky once there are threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    testing::TempDataFolder folder;
    const fs::path temp = folder.path() / "out.csv.aB3dE9.tmp";
    // The child must die of the signal itself. A handler that removed the file and then called
    // exit would fail this check.
    EXPECT_EXIT(
        {
          std::ofstream(temp) << "half";
          const RemovedIfSignalled guard(temp.string());
          ::raise(signal);
        },
        ::testing::KilledBySignal(signal), "");
    EXPECT_FALSE(fs::exists(temp));
  }
}

// The files that go are named after the whole output name, then a dot, six letters or digits and
// .tmp. Here that fits out.csv.aB3dE9.tmp alone.
TEST(OutputFiles, ALaterWriteRemovesWhatAKilledOneLeftButNoOtherFile) {
  testing::TempDataFolder folder;
  const fs::path out = folder.path() / "out.csv";
  for (const char* name : {"out.csv.aB3dE9.tmp", "out.csv.notes.tmp", "other.csv.aB3dE9.tmp", "out.csv.tmp"})
    std::ofstream(folder.path() / name) << "x";
  ASSERT_EQ(writeOutputFile(out, "new"), 0);
  EXPECT_FALSE(fs::exists(folder.path() / "out.csv.aB3dE9.tmp"));
  // A plain out.csv.tmp stays, unlike COINS.KEY.tmp in removeLeftovers: beside an output file it
  // may well be somebody's own.
  for (const char* name : {"out.csv.notes.tmp", "other.csv.aB3dE9.tmp", "out.csv.tmp"})
    EXPECT_TRUE(fs::exists(folder.path() / name)) << name;
}

}  // namespace
}  // namespace vitrine
