#pragma once
// The lock that a command takes before it writes a database, so that it never writes
// under a vitrine that has the database open on a screen, nor beside another command.

#include <iosfwd>
#include <memory>
#include <string>

#include "console/ports.hpp"

namespace vitrine {

/// The exit status of a command that found the database in use or could not lock it.
inline constexpr int LockRefusedStatus = 2;

/// Takes the lock of database `base` ("A:COINS") without waiting and keeps it in
/// `lock`. With `create` a missing piece file is made for it. Returns 0 when taken;
/// otherwise writes why not to `err` ("vitrine: A:COINS is in use by another vitrine")
/// and returns LockRefusedStatus. Where the drive keeps no locks it says so once and
/// returns 0: the command goes on without the lock.
int lockForCommand(FileStore& files, const std::string& base, bool create,
                   std::unique_ptr<DatabaseLock>& lock, std::ostream& err);

}  // namespace vitrine
