#include "host/posix_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "console/errors.hpp"
#include "host/signals.hpp"

namespace vitrine {

namespace fs = std::filesystem;

DataFolderChoice chooseDataFolder() {
  if (const char* home = std::getenv("VITRINE_HOME"); home && *home) return {fs::path(home), {}};
  // A relative XDG_DATA_HOME is not to be used: it would name a folder under wherever
  // the program was started.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return {fs::path(xdg) / "vitrine", {}};
  if (const char* user = std::getenv("HOME"); user && *user)
    return {fs::path(user) / ".local" / "share" / "vitrine", {}};
  return {{},
          "there is no data folder: neither VITRINE_HOME, an absolute XDG_DATA_HOME nor HOME is set "
          "(set VITRINE_HOME to the folder to use)."};
}

std::string prepareDataFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return {};
  const std::string named = "the data folder \"" + folder.string() + "\"";
  if (fs::exists(folder, ec)) return named + " is not a folder (set VITRINE_HOME to a folder)";
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) return "cannot make " + named + ": " + ec.message();
  return {};
}

int errorCodeForErrno(int error) {
  switch (error) {
    case 0: return 0;
    case ENOENT:
    case ENOTDIR: return err::FileNotFound;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return err::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM: return err::DiskWriteProtect;
    case EMFILE:
    case ENFILE: return err::TooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
    case EISDIR: return err::BadFileName;
    default: return err::DeviceIOError;
  }
}

namespace {

class PosixRecordFile : public RecordFile {
 public:
  PosixRecordFile(int fd, bool writable) : fd_(fd), writable_(writable) {}
  ~PosixRecordFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixRecordFile(const PosixRecordFile&) = delete;
  PosixRecordFile& operator=(const PosixRecordFile&) = delete;

  int size(std::uint64_t& bytes) override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errorCodeForErrno(errno);
    bytes = static_cast<std::uint64_t>(st.st_size);
    return 0;
  }

  int read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    std::size_t held = 0;
    if (int rc = readHeld(offset, out, held)) return rc;
    // Beyond the end of the file the rest reads as zeros.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(held), out.end(), std::uint8_t{0});
    return 0;
  }

  int write(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    if (!writable_) return err::BadFileMode;
    // Keep what the range held, so that a write that fails half way can be undone. How
    // much of it the file held also tells where the file ended, if it ended there.
    std::vector<std::uint8_t> old(data.size());
    std::size_t held = 0;
    if (int rc = readHeld(offset, old, held)) return rc;
    std::uint64_t before = offset + held;
    if (held == 0 && !data.empty())
      if (int rc = size(before)) return rc;  // the file may end before the range starts

    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n =
          ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        const int code = errorCodeForErrno(errno);
        undo(offset, std::span(old).first(held), done,
             held < data.size() ? std::optional(before) : std::nullopt);
        return code;
      }
      done += static_cast<std::size_t>(n);
    }
    written_ = true;
    return 0;
  }

  int identity(FileIdentity& id) override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errorCodeForErrno(errno);
    id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return 0;
  }

  int close() override {
    int code = 0;
    if (written_ && ::fsync(fd_) != 0) code = errorCodeForErrno(errno);
    if (::close(fd_) != 0 && code == 0) code = errorCodeForErrno(errno);
    fd_ = -1;
    return code;
  }

 private:
  /// Reads what the file holds of the range into `out`; `held` is how many bytes that is.
  int readHeld(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& held) {
    held = 0;
    while (held < out.size()) {
      const ssize_t n = ::pread(fd_, out.data() + held, out.size() - held, static_cast<off_t>(offset + held));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errorCodeForErrno(errno);
      }
      if (n == 0) break;
      held += static_cast<std::size_t>(n);
    }
    return 0;
  }

  /// Puts back the `old` bytes that were overwritten, and cuts the file back to the
  /// length it had when the write went beyond its end.
  void undo(std::uint64_t offset, std::span<const std::uint8_t> old, std::size_t done,
            std::optional<std::uint64_t> endBefore) {
    const std::size_t keep = std::min(done, old.size());
    if (keep > 0) (void)!::pwrite(fd_, old.data(), keep, static_cast<off_t>(offset));
    if (endBefore) (void)!::ftruncate(fd_, static_cast<off_t>(*endBefore));
  }

  int fd_;
  bool writable_;
  bool written_ = false;
};

bool validDrive(char drive) { return drive >= 'A' && drive <= 'Z'; }

/// A name with its small letters a to z in capitals, as a PC keeps file names.
std::string capitals(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

/// Whether a file's mode bits let nobody write it (root would get through the system's
/// own check; the program refuses it all the same).
bool modeForbidsWriting(mode_t mode) { return (mode & 0222) == 0; }

/// Opens a host file that must be a regular file: a folder, FIFO or device of the name
/// is refused with 64. The open does not wait (a FIFO without a writer would block).
/// An open for writing of a file whose mode lets nobody write it is refused with 70.
int openRegular(const fs::path& host, int flags, int& fd) {
  do {
    fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errorCodeForErrno(errno);
  struct stat st {};
  int code = 0;
  if (::fstat(fd, &st) != 0) {
    code = errorCodeForErrno(errno);
  } else if (!S_ISREG(st.st_mode)) {
    code = err::BadFileName;
  } else if ((flags & O_ACCMODE) != O_RDONLY && modeForbidsWriting(st.st_mode)) {
    code = err::DiskWriteProtect;
  }
  if (code) {
    ::close(fd);
    fd = -1;
  }
  return code;
}

int makeDriveFolder(const fs::path& host) {
  std::error_code ec;
  fs::create_directories(host.parent_path(), ec);
  return ec ? errorCodeForErrno(ec.value()) : 0;
}

/// Takes an exclusive flock without waiting: 0, DatabaseInUse, DatabaseUnlocked where
/// the file system has no locks, else an error code.
int lockWithoutWaiting(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    switch (errno) {
      case EINTR: continue;
      case EWOULDBLOCK: return DatabaseInUse;
      // Some file systems answer an flock that they do not keep with EINVAL.
      case ENOLCK:
      case EOPNOTSUPP:
      case EINVAL: return DatabaseUnlocked;
      default: return errorCodeForErrno(errno);
    }
  }
  return 0;
}

/// The lock of one database: an exclusive flock on its lock file, which nothing ever
/// renames or removes, and one on its piece file for the programs that know only that
/// one. Each through a descriptor of its own, so that the program's other opens and
/// closes of the files do not touch them. Closing the descriptors lets the lock go.
class PosixDatabaseLock : public DatabaseLock {
 public:
  PosixDatabaseLock(int lockFd, fs::path lockFile, int pieceFd, fs::path pieceFile)
      : lockFd_(lockFd), lockFile_(std::move(lockFile)), pieceFd_(pieceFd), pieceFile_(std::move(pieceFile)) {}
  ~PosixDatabaseLock() override {
    if (pieceFd_ >= 0) ::close(pieceFd_);
    if (lockFd_ >= 0) ::close(lockFd_);
  }
  PosixDatabaseLock(const PosixDatabaseLock&) = delete;
  PosixDatabaseLock& operator=(const PosixDatabaseLock&) = delete;

  int followPieceFile() override {
    int fd = -1;
    if (openRegular(pieceFile_, O_RDONLY, fd) != 0) return 0;  // nothing to hold on to
    struct stat now {
    }, held{};
    if (pieceFd_ >= 0 && ::fstat(fd, &now) == 0 && ::fstat(pieceFd_, &held) == 0 &&
        now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
      ::close(fd);  // still the file that is locked
      return 0;
    }
    // The new file is locked before the old one is let go.
    const int code = lockWithoutWaiting(fd);
    if (code != 0 && code != DatabaseUnlocked) {
      ::close(fd);
      return code;
    }
    if (pieceFd_ >= 0) ::close(pieceFd_);
    pieceFd_ = fd;
    return 0;
  }

  int stillHeld() override {
    struct stat now {};
    if (::lstat(lockFile_.c_str(), &now) != 0) {
      // Without a lock file of its own (a drive that cannot be written) there is still
      // none; one that is gone was removed while it was held.
      return errno == ENOENT && lockFd_ < 0 ? 0 : LockFileReplaced;
    }
    struct stat held {};
    if (lockFd_ < 0 || ::fstat(lockFd_, &held) != 0) return LockFileReplaced;
    return now.st_dev == held.st_dev && now.st_ino == held.st_ino ? 0 : LockFileReplaced;
  }

 private:
  int lockFd_;
  fs::path lockFile_;
  int pieceFd_;
  fs::path pieceFile_;
};

int writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errorCodeForErrno(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

/// Flushes a folder, so that a rename in it is on the disk; 0 or an error code.
int syncFolder(const fs::path& folder) {
  const fs::path named = folder.empty() ? fs::path(".") : folder;
  const int fd = ::open(named.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errorCodeForErrno(errno);
  const int code = ::fsync(fd) == 0 ? 0 : errorCodeForErrno(errno);
  ::close(fd);
  return code;
}

int readAll(int fd, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errorCodeForErrno(errno);
    }
    if (n == 0) return 0;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
}

/// The file that a path stands for once its links are followed: the path itself when
/// it is no link. A link that points nowhere gives the file it would make.
fs::path followLinks(const fs::path& path) {
  fs::path at = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(at, ec)) return at;
    const fs::path to = fs::read_symlink(at, ec);
    if (ec) return at;
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  return at;
}

/// The ending of a temporary file's name: "COINS.KEY.x7Qa2b.tmp" for COINS.KEY.
constexpr std::string_view TempSuffix = ".tmp";
constexpr std::size_t TempUniqueLength = 6;

/// Whether `name` is a temporary file made for the file `target`, or the one fixed name
/// that earlier releases used ("COINS.KEY.tmp").
bool isTemporaryFor(std::string_view name, std::string_view target) {
  if (!name.starts_with(target) || !name.ends_with(TempSuffix)) return false;
  const std::size_t middle = name.size() - target.size() - TempSuffix.size();
  if (middle == 0) return true;
  return middle == TempUniqueLength + 1 && name[target.size()] == '.';
}

/// Whether `name` is a temporary file of a fresh name made for the file `target`
/// ("COINS.KEY.x7Qa2b.tmp"), the only kind that a write names for later.
bool isFreshTemporaryFor(std::string_view name, std::string_view target) {
  return name.size() == target.size() + 1 + TempUniqueLength + TempSuffix.size() &&
         isTemporaryFor(name, target) && name.find('/') == std::string_view::npos;
}

/// Appends to `fd` what the file `from` holds from `offset` on, up to `length` bytes in
/// all, and zero bytes where it ends before that.
int copyRest(int fd, const fs::path& from, std::uint64_t offset, std::uint64_t length) {
  int source = -1;
  if (const int code = openRegular(from, O_RDONLY, source)) return code;
  std::vector<std::uint8_t> chunk(std::size_t{1} << 16);
  int code = 0;
  while (code == 0 && offset < length) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), length - offset));
    const ssize_t n = ::pread(source, chunk.data(), want, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      code = errorCodeForErrno(errno);
      break;
    }
    const std::size_t got = n == 0 ? want : static_cast<std::size_t>(n);
    if (n == 0) std::fill(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got), std::uint8_t{0});
    code = writeAll(fd, std::span(chunk).first(got));
    offset += got;
  }
  ::close(source);
  return code;
}

/// Makes an empty temporary file of a fresh name beside `target`, never one that exists
/// and never through a link; `name` gets its path. 0 or an error code.
int makeFreshTemporary(const fs::path& target, std::string& name, int& fd) {
  name = target.string() + "." + std::string(TempUniqueLength, 'X') + std::string(TempSuffix);
  do {
    fd = ::mkostemps(name.data(), static_cast<int>(TempSuffix.size()), O_CLOEXEC | O_NOFOLLOW);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errorCodeForErrno(errno) : 0;
}

/// Makes a temporary file of a fresh name beside `target` (as makeFreshTemporary), writes `bytes` to it and, with `restUpTo`, the rest of the file
/// `target` up to that length, gives it `mode` and flushes it to the disk. On a failure
/// nothing of it is left.
int writeTemporary(const fs::path& target, std::span<const std::uint8_t> bytes, mode_t mode, fs::path& temp,
                   std::optional<std::uint64_t> restUpTo = std::nullopt) {
  std::string name;
  int fd = -1;
  if (const int code = makeFreshTemporary(target, name, fd)) return code;
  temp = name;
  int code = writeAll(fd, bytes);
  if (code == 0 && restUpTo && *restUpTo > bytes.size()) code = copyRest(fd, target, bytes.size(), *restUpTo);
  if (code == 0 && ::fchmod(fd, mode) != 0) code = errorCodeForErrno(errno);
  if (code == 0 && ::fsync(fd) != 0) code = errorCodeForErrno(errno);
  if (::close(fd) != 0 && code == 0) code = errorCodeForErrno(errno);
  if (code) ::unlink(temp.c_str());
  return code;
}

/// Whether a failed flush of the folder after the rename counts as a failed write. It
/// does for a database file, whose writer puts it back then; an output file is whole
/// and new by then, and is not said to be as it was.
enum class FolderFlush { Counts, Tried };

/// Renames a flushed temporary file over `target` and flushes the folder; on a failure
/// of the rename the temporary file is removed.
int renameInto(const fs::path& temp, const fs::path& target, FolderFlush flush = FolderFlush::Counts) {
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int code = errorCodeForErrno(errno);
    ::unlink(temp.c_str());
    return code;
  }
  const int code = syncFolder(target.parent_path());
  return flush == FolderFlush::Counts ? code : 0;
}

/// The mode a new file gets: what the user's umask leaves of rw-rw-rw-.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

/// Writes the new content of the regular file `target` (or of a new file) into a
/// temporary file beside it, flushed and given the old file's mode and owner.
int writeReplacement(const fs::path& target, std::span<const std::uint8_t> bytes, fs::path& temp,
                     std::optional<std::uint64_t> restUpTo = std::nullopt) {
  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (!existed && errno != ENOENT) return errorCodeForErrno(errno);
  if (existed && !S_ISREG(old.st_mode)) return err::BadFileName;
  if (existed && modeForbidsWriting(old.st_mode)) return err::DiskWriteProtect;
  if (int code = writeTemporary(target, bytes, existed ? old.st_mode & 07777 : newFileMode(), temp,
                                existed ? restUpTo : std::nullopt))
    return code;
  // Kept for a file of another user that root rewrites; a user cannot give files away.
  if (existed) (void)!::chown(temp.c_str(), old.st_uid, old.st_gid);
  return 0;
}

/// Writes `bytes` whole over the regular file `target` (or as a new file): a temporary
/// file beside it, flushed, given the old file's mode and owner, renamed over it.
int writeWhole(const fs::path& target, std::span<const std::uint8_t> bytes,
               FolderFlush flush = FolderFlush::Counts) {
  fs::path temp;
  if (int code = writeReplacement(target, bytes, temp)) return code;
  return renameInto(temp, target, flush);
}

/// Removes the temporary files that a writer killed half way left beside `target`.
void removeTemporaries(const fs::path& target) {
  std::error_code ec;
  const std::string name = target.filename().string();
  for (const auto& entry : fs::directory_iterator(target.parent_path(), ec)) {
    const std::string found = entry.path().filename().string();
    if (found != name && isTemporaryFor(found, name)) ::unlink(entry.path().c_str());
  }
}

bool writingRefused(int error) { return error == EACCES || error == EROFS || error == EPERM; }

/// Opens the lock file, made when missing, never through a link (54 for a link, or for
/// anything but a regular file, a folder included). Where it cannot be written (a drive
/// that cannot be written) an existing one is opened for reading; where it is absent
/// and cannot be made for that reason `fd` stays -1: the piece file's lock is then the
/// only one, and the first write meets the drive's fault. Any other failure (a lock
/// file that this user may not open, a full disk) refuses the lock.
int openLockFile(const fs::path& host, int& fd) {
  constexpr int Flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
  do {
    fd = ::open(host.c_str(), O_RDWR | O_CREAT | Flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && writingRefused(errno)) {
    fd = ::open(host.c_str(), O_RDONLY | Flags);
    if (fd < 0 && errno == ENOENT) return 0;
    if (fd < 0 && writingRefused(errno)) return LockFileForbidden;
  }
  if (fd < 0) return errno == ELOOP || errno == EISDIR ? err::BadFileMode : errorCodeForErrno(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fd = -1;
    return err::BadFileMode;
  }
  return 0;
}

}  // namespace

int PosixFileStore::hostPath(std::string_view path, fs::path& out) const {
  if (path.size() < 3 || path[1] != ':' || !validDrive(path[0])) return err::BadFileName;
  const std::string_view name = path.substr(2);
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos || name == "." ||
      name == "..")
    return err::BadFileName;
  out = root_ / std::string(1, path[0]) / std::string(name);
  return 0;
}

int PosixFileStore::hostFile(std::string_view path, fs::path& out) const {
  if (int rc = hostPath(path, out)) return rc;
  const fs::path folder = out.parent_path();
  const std::string wanted = capitals(out.filename().string());
  std::error_code ec;
  if (fs::exists(folder / wanted, ec)) {
    out = folder / wanted;
    return 0;
  }
  std::optional<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (capitals(name) == wanted && (!found || name < *found)) found = std::move(name);
  }
  out = folder / (found ? *found : wanted);
  return 0;
}

int PosixFileStore::openWith(std::string_view path, bool writable, std::unique_ptr<RecordFile>& file) {
  fs::path host;
  if (int rc = hostFile(path, host)) return rc;
  if (writable)
    if (int rc = makeDriveFolder(host)) return rc;
  int fd = -1;
  if (int rc = openRegular(host, writable ? (O_RDWR | O_CREAT) : O_RDONLY, fd)) return rc;
  file = std::make_unique<PosixRecordFile>(fd, writable);
  return 0;
}

int PosixFileStore::open(std::string_view path, std::unique_ptr<RecordFile>& file) {
  return openWith(path, true, file);
}

int PosixFileStore::openReadOnly(std::string_view path, std::unique_ptr<RecordFile>& file) {
  return openWith(path, false, file);
}

int PosixFileStore::list(char drive, std::string_view extension, std::vector<std::string>& names) {
  names.clear();
  if (!validDrive(drive)) return err::BadFileName;
  const fs::path folder = root_ / std::string(1, drive);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return 0;
  const std::string suffix = capitals("." + std::string(extension));
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    std::string name = capitals(entry.path().filename().string());
    if (name.size() > suffix.size() && name.ends_with(suffix)) names.push_back(std::move(name));
  }
  if (ec) return errorCodeForErrno(ec.value());
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return 0;
}

int PosixFileStore::lockFile(std::string_view piecePath, fs::path& out) const {
  if (!piecePath.ends_with(".DAT") && !piecePath.ends_with(".dat")) return err::BadFileName;
  std::string path(piecePath.substr(0, piecePath.size() - 4));
  return hostFile(path + ".LCK", out);
}

void PosixFileStore::removeLeftovers(std::string_view piecePath) {
  const std::string base(piecePath.substr(0, piecePath.size() - 4));
  for (const char* extension : {".DAT", ".INF", ".KEY"}) {
    fs::path host;
    if (hostFile(base + extension, host) != 0) continue;
    removeTemporaries(followLinks(host));
    fs::path copy = host;
    copy += ".bak";
    removeTemporaries(copy);
  }
  // The temporary file of an intent file that was being written.
  fs::path intent;
  if (hostFile(base + ".JNL", intent) == 0) removeTemporaries(intent);
}

int PosixFileStore::lockDatabase(std::string_view piecePath, bool create,
                                 std::unique_ptr<DatabaseLock>& lock) {
  fs::path host;
  if (int rc = hostFile(piecePath, host)) return rc;
  fs::path lockHost;
  if (int rc = lockFile(piecePath, lockHost)) return rc;
  int pieceFd = -1;
  int rc = 0;
  if (create) {
    rc = makeDriveFolder(host);
    if (rc == 0) rc = openRegular(host, O_RDWR | O_CREAT, pieceFd);
    // A drive or file that cannot be written still lets an existing file be locked.
    if (rc == err::DiskWriteProtect) rc = openRegular(host, O_RDONLY, pieceFd);
  } else {
    rc = openRegular(host, O_RDONLY, pieceFd);
  }
  if (rc) return rc;

  int lockFd = -1;
  if (const int opened = openLockFile(lockHost, lockFd)) {
    ::close(pieceFd);
    return opened;
  }
  int code = lockFd >= 0 ? lockWithoutWaiting(lockFd) : 0;
  if (code == 0 || code == DatabaseUnlocked) {
    const int pieceCode = lockWithoutWaiting(pieceFd);
    if (pieceCode != 0 && pieceCode != DatabaseUnlocked) code = pieceCode;
    if (lockFd < 0 && pieceCode == DatabaseUnlocked) code = DatabaseUnlocked;
  }
  if (code != 0 && code != DatabaseUnlocked) {
    ::close(pieceFd);
    if (lockFd >= 0) ::close(lockFd);
    return code;
  }
  lock = std::make_unique<PosixDatabaseLock>(lockFd, lockHost, pieceFd, followLinks(host));
  return code;
}

int PosixFileStore::replace(std::string_view path, std::span<const std::uint8_t> bytes) {
  fs::path host;
  if (int rc = hostFile(path, host)) return rc;
  if (int rc = makeDriveFolder(host)) return rc;
  return writeWhole(followLinks(host), bytes);
}

int PosixFileStore::backUp(std::string_view path, std::string& copyName) {
  fs::path host;
  if (int rc = hostFile(path, host)) return rc;
  int fd = -1;
  if (int rc = openRegular(host, O_RDONLY, fd)) return rc;
  std::vector<std::uint8_t> bytes;
  int code = readAll(fd, bytes);
  struct stat st {};
  if (code == 0 && ::fstat(fd, &st) != 0) code = errorCodeForErrno(errno);
  ::close(fd);
  if (code) return code;

  // The copy stands beside the database's own name, even where that is a link.
  fs::path copy = host;
  copy += ".bak";
  copyName = copy.filename().string();
  fs::path temp;
  if (int rc = writeTemporary(copy, bytes, st.st_mode & 0666, temp)) return rc;
  if (int rc = renameInto(temp, copy)) return rc;

  // Read back what the disk now holds under the copy's name.
  if (int rc = openRegular(copy, O_RDONLY | O_NOFOLLOW, fd)) return rc;
  std::vector<std::uint8_t> held;
  code = readAll(fd, held);
  ::close(fd);
  if (code) return code;
  return held == bytes ? 0 : err::DeviceIOError;
}

int PosixFileStore::remove(std::string_view path) {
  fs::path host;
  if (int rc = hostFile(path, host)) return rc;
  if (::unlink(host.c_str()) != 0 && errno != ENOENT) return errorCodeForErrno(errno);
  return 0;
}

int PosixFileStore::identity(std::string_view path, FileIdentity& id) {
  fs::path host;
  if (int rc = hostFile(path, host)) return rc;
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return errorCodeForErrno(errno);
  id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return 0;
}

int PosixFileStore::stage(std::string_view path, std::span<const std::uint8_t> bytes, std::uint64_t length,
                          std::string& stagedName) {
  fs::path host;
  if (int rc = hostFile(path, host)) return rc;
  if (int rc = makeDriveFolder(host)) return rc;
  fs::path temp;
  if (int rc = writeReplacement(followLinks(host), bytes, temp, length)) return rc;
  stagedName = temp.filename().string();
  return 0;
}

int PosixFileStore::stagedFile(std::string_view path, std::string_view stagedName, fs::path& target,
                               fs::path& staged) const {
  fs::path host;
  if (int rc = hostFile(path, host)) return rc;
  target = followLinks(host);
  if (!isFreshTemporaryFor(stagedName, target.filename().string())) return err::BadFileName;
  staged = target.parent_path() / std::string(stagedName);
  return 0;
}

int PosixFileStore::promote(std::string_view path, std::string_view stagedName, std::uint64_t length) {
  fs::path target, staged;
  if (int rc = stagedFile(path, stagedName, target, staged)) return rc;
  struct stat st {};
  if (::lstat(staged.c_str(), &st) != 0) return errorCodeForErrno(errno);
  if (!S_ISREG(st.st_mode)) return err::BadFileName;
  if (static_cast<std::uint64_t>(st.st_size) != length) return err::DeviceIOError;
  if (::rename(staged.c_str(), target.c_str()) != 0) return errorCodeForErrno(errno);
  return syncFolder(target.parent_path());
}

int PosixFileStore::discard(std::string_view path, std::string_view stagedName) {
  fs::path target, staged;
  if (int rc = stagedFile(path, stagedName, target, staged)) return rc;
  if (::unlink(staged.c_str()) != 0 && errno != ENOENT) return errorCodeForErrno(errno);
  return 0;
}

int PosixFileStore::writeMarker(std::string_view path, std::span<const std::uint8_t> bytes) {
  fs::path host;
  if (int rc = hostFile(path, host)) return rc;
  if (int rc = makeDriveFolder(host)) return rc;
  fs::path temp;
  if (int rc = writeTemporary(host, bytes, newFileMode(), temp)) return rc;
  return renameInto(temp, host);
}

int PosixFileStore::readMarker(std::string_view path, std::vector<std::uint8_t>& bytes) {
  fs::path host;
  if (int rc = hostFile(path, host)) return rc;
  int fd = -1;
  do {
    fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == ELOOP ? err::BadFileMode : errorCodeForErrno(errno);
  struct stat st {};
  int code = ::fstat(fd, &st) != 0 ? errorCodeForErrno(errno) : S_ISREG(st.st_mode) ? 0 : err::BadFileMode;
  if (code == 0) code = readAll(fd, bytes);
  ::close(fd);
  return code;
}

int PosixFileStore::removeMarker(std::string_view path) {
  fs::path host;
  if (int rc = hostFile(path, host)) return rc;
  if (::unlink(host.c_str()) != 0) return errno == ENOENT ? 0 : errorCodeForErrno(errno);
  return syncFolder(host.parent_path());
}

namespace {

/// Whether a file name is one of a database's own: NAME.DAT, .INF, .KEY, .LCK, or the
/// copy of one of the first three, whatever the case.
bool databaseFileName(const std::string& name) {
  const std::string upper = capitals(name);
  for (const char* ending : {".DAT", ".INF", ".KEY", ".LCK", ".JNL", ".DAT.BAK", ".INF.BAK", ".KEY.BAK"}) {
    const std::string_view end(ending);
    if (upper.size() > end.size() && upper.ends_with(end)) return true;
  }
  return false;
}

/// A path whose file is made by the system for a process (/dev/stdout, /proc/self/fd/1):
/// written in place, whatever it stands for.
bool systemPath(const fs::path& path) {
  const std::string text = path.lexically_normal().string();
  return text.starts_with("/dev/") || text.starts_with("/proc/");
}

int writeInPlace(const fs::path& file, std::span<const std::uint8_t> bytes) {
  int fd = -1;
  do {
    fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errorCodeForErrno(errno);
  int code = writeAll(fd, bytes);
  if (::close(fd) != 0 && code == 0) code = errorCodeForErrno(errno);
  return code;
}

}  // namespace

namespace {

/// Removes the temporary files of an output that writers killed half way left beside
/// `target`: those of its own pattern that no writer holds locked any more.
void removeUnheldTemporaries(const fs::path& target) {
  std::error_code ec;
  const std::string name = target.filename().string();
  for (const auto& entry : fs::directory_iterator(target.parent_path(), ec)) {
    if (!isFreshTemporaryFor(entry.path().filename().string(), name)) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(entry.path().c_str());
    ::close(fd);
  }
}

/// Writes an output file whole beside itself, as writeWhole does, with the temporary
/// file locked until it is renamed, so that another writer sees that it is in use, and
/// removed if TERM, HUP or INT ends the program meanwhile.
int writeOutputWhole(const fs::path& target, std::span<const std::uint8_t> bytes) {
  removeUnheldTemporaries(target);
  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (!existed && errno != ENOENT) return errorCodeForErrno(errno);
  std::string name;
  int fd = -1;
  if (const int code = makeFreshTemporary(target, name, fd)) return code;
  (void)::flock(fd, LOCK_EX | LOCK_NB);
  const RemovedIfSignalled guard(name);
  int code = writeAll(fd, bytes);
  if (code == 0 && ::fchmod(fd, existed ? old.st_mode & 07777 : newFileMode()) != 0)
    code = errorCodeForErrno(errno);
  if (code == 0 && ::fsync(fd) != 0) code = errorCodeForErrno(errno);
  if (code == 0 && existed) (void)!::fchown(fd, old.st_uid, old.st_gid);
  if (code == 0 && ::rename(name.c_str(), target.c_str()) != 0) code = errorCodeForErrno(errno);
  if (code) ::unlink(name.c_str());
  ::close(fd);
  // The output is whole and new once renamed; the flush of its folder is only tried.
  if (code == 0) (void)syncFolder(target.parent_path());
  return code;
}

}  // namespace

int writeOutputFile(const fs::path& file, std::string_view bytes) {
  const std::span data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (systemPath(file)) return writeInPlace(file, data);
  std::error_code ec;
  const fs::path target = followLinks(fs::absolute(file, ec));
  if (systemPath(target)) return writeInPlace(file, data);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return writeInPlace(file, data);
  if (::stat(target.c_str(), &st) == 0 && modeForbidsWriting(st.st_mode)) return err::DiskWriteProtect;
  return writeOutputWhole(target, data);
}

namespace {

/// Whether a database file of the data folder is the file `wanted`.
bool isDatabaseFile(const fs::path& dataFolder, const struct stat& wanted) {
  std::error_code ec;
  for (const auto& drive : fs::directory_iterator(dataFolder, ec)) {
    const std::string letter = drive.path().filename().string();
    if (letter.size() != 1 || !validDrive(letter[0]) || !drive.is_directory(ec)) continue;
    for (const auto& entry : fs::directory_iterator(drive.path(), ec)) {
      struct stat st {};
      if (databaseFileName(entry.path().filename().string()) && ::stat(entry.path().c_str(), &st) == 0 &&
          st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino)
        return true;
    }
  }
  return false;
}

}  // namespace

bool standardOutputNamesDatabaseFile(const fs::path& dataFolder) {
  struct stat out {};
  if (dataFolder.empty() || ::fstat(STDOUT_FILENO, &out) != 0 || !S_ISREG(out.st_mode)) return false;
  return isDatabaseFile(dataFolder, out);
}

bool namesDatabaseFile(const fs::path& dataFolder, const fs::path& file) {
  std::error_code ec;
  struct stat wanted {};
  const bool exists = ::stat(file.c_str(), &wanted) == 0;
  const fs::path where = fs::weakly_canonical(followLinks(fs::absolute(file, ec)), ec);
  for (const auto& drive : fs::directory_iterator(dataFolder, ec)) {
    const std::string letter = drive.path().filename().string();
    if (letter.size() != 1 || !validDrive(letter[0]) || !drive.is_directory(ec)) continue;
    const fs::path folder = fs::canonical(drive.path(), ec);
    if (!ec && where.parent_path() == folder && databaseFileName(where.filename().string())) return true;
  }
  // The same file under another name: a link, a hard link, a path through a link.
  return exists && isDatabaseFile(dataFolder, wanted);
}

}  // namespace vitrine
