// The choice of drive and database name at start-up and after "G".
#include <string>

#include "app/database_choice.hpp"
#include "app/locations.hpp"
#include "console/errors.hpp"
#include "storage/database_writes.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

/// The drive prompt until "A", "B" or "C" (capitals only) is typed.
char readDriveLetter(Program& p) {
  for (;;) {
    p.con.setCursorShown(10, 25);
    p.con.print({"DRIVE TO READ AND WRITE TO     ", stay});
    const std::string key = p.con.readKey();
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'C') return key[0];
  }
}

std::string readNameAnswer(Program& p) {
  p.con.setCursorShown(20, 10);
  p.con.print({"ENTER FILE NAME TO USE: (Up to 8 Char's (No Ext.)) ", stay});
  return p.con.readLine();
}

/// The drive's listing from row 4, as the dialogue shows it before the name prompt.
void listDatabases(Program& p, char drive) {
  p.con.clearScreen();
  p.con.setCursor(4, 1);
  p.con.listFiles(drive, "DAT", loc::ListDatabaseFiles);
}

/// Why a name is not taken, on the free row below the name prompt; the listing is
/// shown anew above it for the next answer.
void refuseName(Program& p, char drive, const char* reason) {
  listDatabases(p, drive);
  p.con.printAt(22, 10, {reason});
}

enum class LockOutcome { Held, InUse, NoDatabaseFile, NotLockable, HalfWritten };

/// Says, once in a run, that the drive keeps no locks, before the database is used.
void warnOfNoLock(Program& p) {
  if (p.db.noLockSaid) return;
  p.db.noLockSaid = true;
  p.con.printAt(22, 10, {"THIS DRIVE KEEPS NO LOCKS: A SECOND PROGRAM COULD GET IN:"});
  p.con.pause(2000);
}

/// Takes the chosen database's lock, finishing a write of it that was cut short. Where
/// the drive cannot be written and holds no lock file nor piece file, the database is
/// gone on with: the opens that follow meet the same fault and report it through the
/// trap. Where the drive keeps no locks the database is used without one, and the user
/// is told. Every other failure refuses the database.
LockOutcome lockChosenDatabase(Program& p) {
  std::unique_ptr<DatabaseLock> lock;
  const std::string base = p.db.pieceFilePath.substr(0, p.db.pieceFilePath.size() - 4);
  const LockAnswer answer = takeDatabaseLock(p.con.files(), base, true, lock);
  if (answer.unfinished) {
    p.con.raise(err::DiskWriteProtect, loc::FinishInterruptedWrite);
    return LockOutcome::HalfWritten;
  }
  switch (answer.code) {
    case 0: break;
    case DatabaseUnlocked: warnOfNoLock(p); break;
    case DatabaseInUse: return LockOutcome::InUse;
    // A folder, FIFO or device as the piece file, or a link or folder as the lock file.
    case err::BadFileName:
    case err::BadFileMode: return LockOutcome::NoDatabaseFile;
    case err::FileNotFound:
    case err::DiskWriteProtect: return LockOutcome::Held;
    default: return LockOutcome::NotLockable;
  }
  p.db.lock = std::move(lock);
  return LockOutcome::Held;
}

}  // namespace

void chooseDatabase(Program& p) {
  // The database chosen before is free for other programs from here on.
  p.db.lock.reset();
  for (;;) {
    p.con.clearScreen();
    p.con.printAt(6, 25, {"PRESS CAP LOCK KEY:"});
    const char drive = readDriveLetter(p);

    p.db.driveSpec = std::string(1, drive) + ":";
    listDatabases(p, drive);

    std::string answer;
    for (;;) {
      NameFault fault = NameFault::Empty;
      while (fault == NameFault::Empty) {
        answer = readNameAnswer(p);
        fault = databaseNameFault(answer);
      }
      if (fault == NameFault::Extension) break;  // an extension is not asked for: start again
      if (fault == NameFault::FileNameCharacter) {
        refuseName(p, drive, "A FILE NAME CAN NOT HOLD / \\ : * ? \" < > |: CHOOSE ANOTHER NAME:");
        continue;
      }
      setDatabasePaths(p.db, drive, answer);
      switch (lockChosenDatabase(p)) {
        case LockOutcome::Held: p.con.clearScreen(); return;
        case LockOutcome::InUse: refuseName(p, drive, "THIS DATABASE IS IN USE: CHOOSE ANOTHER NAME:"); break;
        case LockOutcome::NoDatabaseFile:
          refuseName(p, drive, "THIS NAME IS NO DATABASE FILE: CHOOSE ANOTHER NAME:");
          break;
        case LockOutcome::NotLockable:
          refuseName(p, drive, "THIS DATABASE CAN NOT BE LOCKED: CHOOSE ANOTHER NAME:");
          break;
        case LockOutcome::HalfWritten: listDatabases(p, drive); break;
      }
    }
  }
}

}  // namespace vitrine
