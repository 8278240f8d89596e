/*
 * Checks how a command takes the lock on a database. A lock already held by someone else gives
 * LockRefusedStatus, one sentence and an empty pointer. A missing database is refused in the same
 * way, unless the third argument allows it to be made.
 */
#include "commands/database_lock.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "host/posix_files.hpp"
#include "support/rig.hpp"

namespace vitrine {
namespace {

TEST(CommandLock, RefusesADatabaseInUseWithOneSentence) {
  testing::TempDataFolder folder;
  PosixFileStore files(folder.path());
  std::unique_ptr<DatabaseLock> screen;
  ASSERT_EQ(files.lockDatabase("A:COINS.DAT", true, screen), 0);

  std::ostringstream err;
  std::unique_ptr<DatabaseLock> lock;
  EXPECT_EQ(lockForCommand(files, "A:COINS", false, lock, err), LockRefusedStatus);
  EXPECT_EQ(err.str(), "vitrine: A:COINS is in use by another vitrine\n");
  EXPECT_FALSE(lock);

  // Resetting the first holder frees the database, and clearing the text lets the last check see
  // only what the second call writes.
  screen.reset();
  err.str("");
  EXPECT_EQ(lockForCommand(files, "A:COINS", false, lock, err), 0);
  EXPECT_TRUE(lock);
  EXPECT_EQ(err.str(), "");
}

TEST(CommandLock, MissingDatabaseIsSaidSoUnlessItIsToBeMade) {
  testing::TempDataFolder folder;
  PosixFileStore files(folder.path());
  std::ostringstream err;
  std::unique_ptr<DatabaseLock> lock;
  EXPECT_EQ(lockForCommand(files, "B:NONE", false, lock, err), LockRefusedStatus);
  EXPECT_EQ(err.str(), "vitrine: there is no database B:NONE.\n");
  EXPECT_EQ(lockForCommand(files, "B:NEW", true, lock, err), 0);
  EXPECT_TRUE(folder.exists("B:NEW.DAT"));
}

}  // namespace
}  // namespace vitrine
