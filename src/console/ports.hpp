#pragma once
// The small interfaces behind which the real platform sits. Program logic uses only
// these; src/host implements them on ncursesw and POSIX, and the tests swap in a
// scripted terminal, a fake clock, a captured printer and a temporary data folder.
// Every operation that can fail returns 0 or a run-time error code (console/errors.hpp).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.hpp"
#include "console/screen.hpp"

namespace vitrine {

class Terminal {
 public:
  virtual ~Terminal() = default;
  /// Brings the real terminal up to date with the model (only what changed).
  virtual void show(const Screen& screen) = 0;
  /// Like show, but the backend may skip it when it drew very recently; called
  /// during long output so that the terminal keeps up at a bounded rate.
  virtual void showSoon(const Screen& screen) { show(screen); }
  /// A frame that nobody waits on, such as one before a pause of no length or a key
  /// poll: the backend may leave it out as showSoon does, and also shortly after a
  /// key; the next show, before every wait for a key, brings the terminal up to date.
  virtual void showBatched(const Screen& screen) { show(screen); }
  /// Waits for one key; the screen has been shown just before.
  virtual Key waitKey() = 0;
  /// A key that is waiting, or none at once.
  virtual std::optional<Key> pollKey() = 0;
  /// Waits at most `limit` for a key to be typed, without taking it; true when one is
  /// waiting.
  virtual bool keyWithin(std::chrono::nanoseconds limit) {
    (void)limit;
    return false;
  }
  /// Sounds the terminal's bell.
  virtual void beep() {}
};

struct Date {
  int year = 1987;
  int month = 1;
  int day = 1;
};

class Clock {
 public:
  virtual ~Clock() = default;
  /// A fixed pause of the given length in milliseconds (scaled by the host setting).
  virtual void pause(int milliseconds) = 0;
  /// The same pause, ended early when a key is typed on `terminal`.
  virtual void pauseUnlessKey(int milliseconds, Terminal& terminal) {
    (void)terminal;
    pause(milliseconds);
  }
  /// Whether a pause of this length takes any time (a host setting can turn pauses off).
  virtual bool takesTime(int milliseconds) const { return milliseconds > 0; }
  virtual Date today() = 0;
};

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  /// Sends bytes to the printer; 0 or an error code (25, 27, 24).
  virtual int send(std::string_view bytes) = 0;
  /// Hands the printer every byte of the current job that it has been sent so far,
  /// before the program waits; 0 or an error code as for send.
  virtual int handOver() { return 0; }
  /// The current print job is over (the function that printed has returned); 0, or
  /// 25 when the job failed in a way that no send could report (a print command that
  /// took the whole job and then failed).
  virtual int endJob() = 0;
  /// Whether ending the job may keep the program waiting (a print command finishing,
  /// a device taking its last bytes), so that the screen is shown first.
  virtual bool endMayWait() const { return true; }
};

/// Which file a name led to: its device and inode. Two reads of one name that give
/// the same identity read the same file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// One open random-access file. Offsets are in bytes.
class RecordFile {
 public:
  virtual ~RecordFile() = default;
  virtual int size(std::uint64_t& bytes) = 0;
  /// Fills `out`; bytes beyond the end of the file read as zero.
  virtual int read(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
  /// Writes all of `data`, or nothing: a partial write is undone.
  virtual int write(std::uint64_t offset, std::span<const std::uint8_t> data) = 0;
  /// Flushes what was written to the disk and closes the file.
  virtual int close() = 0;
  /// The file that is open.
  virtual int identity(FileIdentity& id) = 0;
};

/// Held while one program works on a database, so that no second program works on it
/// at the same time. Let go when destroyed, and by the system when the program dies.
class DatabaseLock {
 public:
  virtual ~DatabaseLock() = default;
  /// Takes the lock of the piece file anew once a new piece file has been renamed over
  /// the old one, for the programs that look only at the piece file's own lock; 0, or
  /// DatabaseInUse when one of them got in meanwhile.
  virtual int followPieceFile() { return 0; }
  /// 0 while the lock file at its name is still the one locked; LockFileReplaced when it
  /// was removed or replaced meanwhile, so that another program may hold a lock of its
  /// own there.
  virtual int stillHeld() { return 0; }
};

/// The answer of FileStore::lockDatabase when another program holds the lock. It is no
/// run-time error code.
inline constexpr int DatabaseInUse = -1;
/// The answer of FileStore::lockDatabase where the file system keeps no locks: `lock`
/// is set, but holds nothing, so a second program could get in. No run-time error code.
inline constexpr int DatabaseUnlocked = -2;
/// The answer of DatabaseLock::stillHeld when the lock file is no longer the one held.
inline constexpr int LockFileReplaced = -3;
/// The answer of FileStore::lockDatabase for a lock file that is there but that this
/// user may not open.
inline constexpr int LockFileForbidden = -5;

/// The drives A:, B: and C: and their files. Paths are in drive form: "A:COINS.DAT".
/// Names that differ only in the case of their letters name one file: an existing file
/// is found whatever its case, and a new one is made in capitals. Only regular files
/// open; a folder, FIFO or device of the name is refused with 64. A database file that is
/// a link stays one: it is the file it points to that is read and written. A file whose
/// mode lets nobody write it is refused for writing with 70, whoever runs the program.
class FileStore {
 public:
  virtual ~FileStore() = default;
  /// Opens for reading and writing, creating the file when it does not exist.
  virtual int open(std::string_view path, std::unique_ptr<RecordFile>& file) = 0;
  /// Opens an existing file for reading only (the export and check commands).
  virtual int openReadOnly(std::string_view path, std::unique_ptr<RecordFile>& file) = 0;
  /// The names ("COINS.DAT") of the files on a drive whose extension matches, whatever
  /// the case, sorted; names that differ only in case are given once, in capitals.
  virtual int list(char drive, std::string_view extension, std::vector<std::string>& names) = 0;
  /// Takes the lock of the database whose piece file is `piecePath` ("A:COINS.DAT")
  /// without waiting: the lock file beside it (A:COINS.LCK, made when missing and left
  /// in place), and the piece file's own lock too. 0 with `lock` set; DatabaseInUse when
  /// another program holds either; DatabaseUnlocked where the file system keeps no
  /// locks; else the code of why the files could not be opened for it. With `create` a
  /// missing piece file is made (empty), else it is 53.
  virtual int lockDatabase(std::string_view piecePath, bool create, std::unique_ptr<DatabaseLock>& lock) = 0;
  /// Replaces the whole file by `bytes` at once: they go to a temporary file of a fresh
  /// name beside it, which is flushed to the disk, given the file's mode and renamed
  /// over the file, so that a program killed meanwhile leaves the old file or the new
  /// one, never a mix; on a failure the file is as it was and the temporary file gone.
  virtual int replace(std::string_view path, std::span<const std::uint8_t> bytes) = 0;
  /// Copies the file to the same name with ".bak" added ("A:COINS.DAT.bak"): through a
  /// temporary file of a fresh name, renamed into place, so that an earlier copy or a
  /// link of that name is replaced and never written through. Then the copy is read
  /// back: 0 only when it holds the very bytes of the file. `copyName` gets the copy's
  /// file name ("COINS.DAT.bak").
  virtual int backUp(std::string_view path, std::string& copyName) = 0;
  /// Removes a file; 0 also when there was none.
  virtual int remove(std::string_view path) = 0;

  /// Which file a path leads to, its links followed; 53 when there is none.
  virtual int identity(std::string_view path, FileIdentity& id) = 0;
  /// Writes the new content of the file `path` leads to beside that file, under a
  /// temporary name of a fresh name of that file's own ("COINS.DAT.x7Qa2b.tmp"): `bytes`
  /// and then, up to `length` bytes in all, what the file holds from there on (zero
  /// bytes past its end). Flushed to the disk and given the file's mode; `stagedName`
  /// gets the temporary file's name. On a failure nothing of it is left.
  virtual int stage(std::string_view path, std::span<const std::uint8_t> bytes, std::uint64_t length,
                    std::string& stagedName) = 0;
  /// Renames the staged file `stagedName` beside the file that `path` leads to over that
  /// file and flushes the folder. 53 when no such file is there (it was renamed before);
  /// 64 for a name that is no temporary file of that file's; 57 when the staged file
  /// is not `length` bytes long.
  virtual int promote(std::string_view path, std::string_view stagedName, std::uint64_t length) = 0;
  /// Removes a staged file that is not to be used; 0 also when there is none.
  virtual int discard(std::string_view path, std::string_view stagedName) = 0;
  /// Writes a small file of its own name whole: a temporary file, flushed, renamed into
  /// place, so that it is there whole or not at all; a link of that name is replaced,
  /// never followed.
  virtual int writeMarker(std::string_view path, std::span<const std::uint8_t> bytes) = 0;
  /// Reads such a file; 53 when there is none, 54 for a link or anything but a regular file.
  virtual int readMarker(std::string_view path, std::vector<std::uint8_t>& bytes) = 0;
  /// Removes such a file and flushes its folder; 0 also when there was none.
  virtual int removeMarker(std::string_view path) = 0;
  /// Removes what writers of the database whose piece file is `piecePath`, killed half
  /// way, left of temporary files; called with the lock held, once nothing that is left
  /// is still to be used.
  virtual void removeLeftovers(std::string_view piecePath) = 0;
};

}  // namespace vitrine
