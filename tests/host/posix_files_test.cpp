#include "host/posix_files.hpp"

#include <gtest/gtest.h>

#include "support/case_names.hpp"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "console/errors.hpp"
#include "support/rig.hpp"

namespace vitrine {
namespace {

using namespace std::string_literals;

struct PathCase {
  std::string drivePath;
  int code;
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

INSTANTIATE_TEST_SUITE_P(
    Table, DrivePaths,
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
                      PathCase{"1:COINS.DAT", err::BadFileName, ""}), ::vitrine::testing::CaseName{});

TEST(DrivePaths, RefusedNameNeverReachesTheFileSystem) {
  testing::TempDataFolder folder;
  PosixFileStore store(folder.path());
  std::unique_ptr<RecordFile> file;
  EXPECT_EQ(store.open("A:X/Y.DAT", file), err::BadFileName);
  EXPECT_EQ(store.open("A:X\0Y.DAT"s, file), err::BadFileName);
  EXPECT_FALSE(file);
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

TEST_P(HostErrors, MapToRunTimeErrors) {
  EXPECT_EQ(errorCodeForErrno(GetParam().error), GetParam().code) << GetParam().error;
}

INSTANTIATE_TEST_SUITE_P(Table, HostErrors,
                         ::testing::Values(ErrnoCase{ENOENT, 53}, ErrnoCase{ENOSPC, 61},
                                           ErrnoCase{EFBIG, 61}, ErrnoCase{EROFS, 70},
                                           ErrnoCase{EACCES, 70}, ErrnoCase{EMFILE, 67},
                                           ErrnoCase{ENAMETOOLONG, 64}, ErrnoCase{EIO, 57}), ::vitrine::testing::CaseName{});

}  // namespace
}  // namespace vitrine
