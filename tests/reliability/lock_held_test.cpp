// The screens hold the database's lock at every write they make, and where the drive
// keeps no locks they go on after saying so once.
#include <gtest/gtest.h>

#include "support/faults.hpp"
#include "support/session_driver.hpp"
#include "support/stored_database.hpp"

namespace vitrine::testing {
namespace {

TEST(ScreenLock, IsHeldAtEveryWriteOfTheAddAndTheSort) {
  FaultRig rig;
  rig.files.checkLockAtEveryWrite();
  rig.terminal.type("ACOINS\r1");
  rig.terminal.type("Penny\rCopper coin\rMint\rNEW\r1\r1\r0.5\r05/87\rY");
  rig.terminal.type("N");   // no other piece: the sort runs
  rig.terminal.type("SQ");  // and once more from the main menu
  EXPECT_EQ(runProgram(rig.program), RunEnd::Quit);
  EXPECT_EQ(rig.folder.read("A:COINS.DAT").substr(0, 5), "PENNY");
  EXPECT_TRUE(rig.folder.exists("A:COINS.KEY"));
  EXPECT_EQ(rig.files.writesWithoutLock, std::vector<std::string>{});
}

TEST(ScreenLock, ADriveWithoutLocksIsUsedAfterOneWarning) {
  FaultRig rig;
  rig.files.keepsNoLocks = true;
  rig.files.checkLockAtEveryWrite();
  int warnings = 0;
  rig.clock.onPause = [&] {
    warnings += rig.con.screen().toString().find(
                    "THIS DRIVE KEEPS NO LOCKS: A SECOND PROGRAM COULD GET IN:") != std::string::npos;
  };
  rig.terminal.type("ACOINS\rGASTAMPS\rQ");
  EXPECT_EQ(runProgram(rig.program), RunEnd::Quit);
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(rig.folder.exists("A:COINS.DAT"));
  EXPECT_TRUE(rig.folder.exists("A:STAMPS.DAT"));
  // The check of the lock does see writes made without it.
  EXPECT_FALSE(rig.files.writesWithoutLock.empty());
}

}  // namespace
}  // namespace vitrine::testing
