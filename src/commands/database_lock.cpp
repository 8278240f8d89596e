/*
 * Takes the lock a command needs before it writes a database, and puts the outcome of that lock
 * and of the later write into words and an exit status. A command calls lockForCommand first,
 * keeps the lock it gets for as long as it writes, and then hands the result of the write to
 * reportWrite. The storage calls do the locking and writing; the code here only picks the sentence
 * and the status.
 */
#include "commands/database_lock.hpp"

#include <ostream>

#include "console/errors.hpp"

namespace vitrine {

namespace {

std::string lockFailure(int code, const std::string& base) {
  switch (code) {
    case DatabaseInUse: return base + " is in use by another vitrine";
    case err::FileNotFound: return "there is no database " + base + ".";
    case err::BadFileName: return base + ".DAT is not a regular file, so it is no database.";
    case err::BadFileMode:
      return base + ".LCK, the lock file, is a link, a folder or no regular file; nothing was changed.";
    case LockFileForbidden:
      return "cannot lock " + base + ": its lock file " + base + ".LCK is there, but this user may not open it.";
    case err::DiskWriteProtect: return "cannot lock " + base + ": permission denied.";
    default: return "cannot lock " + base + ": " + faultReason(code) + ".";
  }
}

}  // namespace

int lockForCommand(FileStore& files, const std::string& base, bool create,
                   std::unique_ptr<DatabaseLock>& lock, std::ostream& err) {
  const LockAnswer answer = takeDatabaseLock(files, base, create, lock);
  // Tested before the code, because a write that was cut short and could not be finished has its
  // own sentence and refuses the command whatever the code says.
  if (answer.unfinished) {
    err << "vitrine: " << halfWrittenSentence(base, answer.unfinished) << '\n';
    return LockRefusedStatus;
  }
  if (answer.code == 0) return 0;
  // The caller gets the same 0 as for a lock that was taken, so the warning is the only sign that
  // nothing keeps others out.
  if (answer.code == DatabaseUnlocked) {
    err << "vitrine: the drive of " << base
        << " keeps no locks, so a second program could get in while this one writes.\n";
    return 0;
  }
  err << "vitrine: " << lockFailure(answer.code, base) << '\n';
  return LockRefusedStatus;
}

int reportWrite(const DatabaseWrite& write, const StoredDatabase& db, const CommandEnvironment& env,
                const std::string& nothingDone) {
  using enum DatabaseWrite::Result;
  // Starts with a semicolon because it is hung onto a sentence that already names the file and the
  // fault.
  const std::string asItWas = "; " + nothingDone + " and " + db.base + " is as it was.";
  const std::string failed = hostName(env, write.failedPath);
  switch (write.result) {
    case Written:
      // Even with every file written the status is a failure when another program took the piece
      // file meanwhile.
      if (!write.pieceFileTaken) return exit_status::Done;
      return failWith(env.err, db.base + " was written, but another program took hold of " +
                                   hostName(env, db.piecePath()) +
                                   " meanwhile: close it before the database is used again.");
    case NothingChanged:
      if (write.copying)
        return failWith(env.err, "cannot make the copy " + failed + ".bak: " + faultReason(write.code) + asItWas);
      return failWith(env.err, "cannot write " + failed + ": " + faultReason(write.code) + asItWas);
    case LockLost:
      return failWith(env.err, "the lock file " + failed +
                                   " was removed or replaced while it was held, so another program may be "
                                   "at work on the database" +
                                   asItWas);
    // Leaves out `asItWas`, since here the files on the disk have changed.
    case LeftHalfWritten:
      return failWith(env.err, "cannot write " + failed + ": " + faultReason(write.code) + "; " + db.base +
                                   " is half written: the next vitrine that opens it finishes the write "
                                   "(it is not put back), and vitrine check " +
                                   db.base + " does so once the fault is mended.");
  }
  return exit_status::Failed;
}

}  // namespace vitrine
