#pragma once
// The lock that a command takes before it writes a database, so that it never writes
// under a vitrine that has the database open on a screen, nor beside another command,
// and the words for what a write of the database came to.

#include <iosfwd>
#include <memory>
#include <string>

#include "commands/command_support.hpp"
#include "console/ports.hpp"
#include "storage/database_writes.hpp"

namespace vitrine {

/// The exit status of a command that found the database in use or could not lock it.
inline constexpr int LockRefusedStatus = 2;

/// Takes the lock of database `base` ("A:COINS") without waiting and keeps it in
/// `lock`; a write of it that was cut short is finished first. With `create` a missing
/// piece file is made for it. Returns 0 when taken; otherwise writes why not to `err`
/// ("vitrine: A:COINS is in use by another vitrine") and returns LockRefusedStatus.
/// Where the drive keeps no locks it says so once and returns 0: the command goes on
/// without the lock.
int lockForCommand(FileStore& files, const std::string& base, bool create,
                   std::unique_ptr<DatabaseLock>& lock, std::ostream& err);

/// Says on standard error what a write of `db` came to when it did not go through
/// whole, and returns the status: 0 when every file was written; else 2, with the file
/// and the fault, and what the database is now: as it was (`nothingDone`, such as
/// "nothing was imported"), or half written, to be finished by the next program that
/// opens it.
int reportWrite(const DatabaseWrite& write, const StoredDatabase& db, const CommandEnvironment& env,
                const std::string& nothingDone);

}  // namespace vitrine
