/*
 * Asks the file store for a database's lock and turns the answer into a status and a line on
 * standard error. A code of 0 passes in silence and DatabaseUnlocked passes with a warning. Any
 * other code is worded by lockFailure and stops the command.
 */
#include "commands/database_lock.hpp"

#include <ostream>

#include "commands/command_support.hpp"
#include "console/errors.hpp"

namespace vitrine {

namespace {

std::string lockFailure(int code, const std::string& base) {
  switch (code) {
    case DatabaseInUse: return base + " is in use by another vitrine";
    case err::FileNotFound: return "there is no database " + base + ".";
    case err::BadFileName: return base + ".DAT is not a regular file, so it is no database.";
    case err::BadFileMode:
      return base + ".LCK, the lock file, is a link or no regular file; nothing was changed.";
    case err::DiskWriteProtect: return "cannot lock " + base + ": permission denied.";
    default: return "cannot lock " + base + ": " + faultInWords(code) + ".";
  }
}

}  // namespace

int lockForCommand(FileStore& files, const std::string& base, bool create,
                   std::unique_ptr<DatabaseLock>& lock, std::ostream& err) {
  // `base` has no extension; the lock is asked for under the piece file's name, such as
  // A:COINS.DAT.
  const int code = files.lockDatabase(base + ".DAT", create, lock);
  if (code == 0) return 0;
  if (code == DatabaseUnlocked) {
    err << "vitrine: the drive of " << base
        << " keeps no locks, so a second program could get in while this one writes.\n";
    return 0;
  }
  err << "vitrine: " << lockFailure(code, base) << '\n';
  return LockRefusedStatus;
}

}  // namespace vitrine
