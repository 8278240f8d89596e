#pragma once
// The one write of a database, which every command that changes a database's files
// goes through. Under the lock it keeps checked copies of the files as they are, writes
// the new files beside the old ones (flushed), then writes an intent file (NAME.JNL)
// that names them, renames them into place and removes the intent file. A program
// killed at any point leaves the old database, or an intent file that the next program
// to open the database finishes: every reader sees the old database or the new one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/ports.hpp"
#include "storage/stored_database.hpp"

namespace vitrine {

/// Reads the whole of a file through the store; 0 or the store's error code.
int readWholeFile(FileStore& files, const std::string& path, std::vector<std::uint8_t>& bytes);

/// One file as a writer is to leave it.
struct FileImage {
  std::string path;  // "A:COINS.INF"
  std::vector<std::uint8_t> bytes;
  /// The new length of a file too long to hold in memory: `bytes` begin it, and the rest
  /// up to this length is what the file holds now (zero bytes past its end).
  std::optional<std::uint64_t> length;
};

/// What one write of a database came to.
struct DatabaseWrite {
  enum class Result {
    Written,          // every file is new
    NothingChanged,   // stopped before the first rename: the database is as it was
    LockLost,         // the lock file was replaced while held: nothing was written
    LeftHalfWritten,  // stopped after the intent file: the next program finishes it
  };
  Result result = Result::Written;
  int code = 0;            // why it stopped
  std::string failedPath;  // the file whose copy, new file or rename failed
  bool copying = false;    // it stopped while making the checked copies
  /// The names of the checked copies ("COINS.DAT.bak"), in the order piece, code, index.
  std::vector<std::string> copies;
  /// Another program took hold of the new piece file after it was renamed in.
  bool pieceFileTaken = false;
};

/// Writes the images over the files of `db` (read under `lock`), in the order given.
DatabaseWrite writeDatabase(FileStore& files, DatabaseLock* lock, const StoredDatabase& db,
                            const std::vector<FileImage>& images);

/// The intent file of the database `base` ("A:COINS" gives "A:COINS.JNL").
std::string intentPath(std::string_view base);

/// Whether the database has an intent file, so that a write of it is under way or was
/// cut short; a link or folder of that name counts as one (it is no database's own).
bool hasIntentFile(FileStore& files, std::string_view base);

/// Finishes the write that the intent file of `base` names, if there is one, with the
/// lock held: each new file still there is renamed into place, then the intent file
/// goes. 0 when there was none or it is finished; else the code of what failed, with
/// its path in `failedPath`.
int finishInterruptedWrite(FileStore& files, DatabaseLock* lock, std::string_view base,
                           std::string& failedPath);

/// What taking a database's lock came to.
struct LockAnswer {
  /// 0, DatabaseInUse, DatabaseUnlocked or the code of why the lock could not be had.
  int code = 0;
  /// The code of why an interrupted write could not be finished (its file then in
  /// `failedPath`); the lock is let go then.
  int unfinished = 0;
  std::string failedPath;
};

/// Takes the lock of the database `base` without waiting (with `create` a missing piece
/// file is made for it), finishes a write that was cut short, then removes what killed
/// writers left of temporary files.
LockAnswer takeDatabaseLock(FileStore& files, std::string_view base, bool create,
                            std::unique_ptr<DatabaseLock>& lock);

}  // namespace vitrine
