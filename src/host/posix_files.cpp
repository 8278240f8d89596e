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

namespace vitrine {

namespace fs = std::filesystem;

fs::path defaultDataFolder() {
  if (const char* home = std::getenv("VITRINE_HOME"); home && *home) return fs::path(home);
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "vitrine";
  if (const char* user = std::getenv("HOME"); user && *user)
    return fs::path(user) / ".local" / "share" / "vitrine";
  return fs::path(".vitrine");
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

/// Opens a host file that must be a regular file: a folder, FIFO or device of the name
/// is refused with 64. The open does not wait (a FIFO without a writer would block).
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

/// The lock of one database: an exclusive flock on its piece file through a descriptor
/// of its own. Closing the descriptor lets the lock go; the program's other opens and
/// closes of the file do not touch it.
class PosixDatabaseLock : public DatabaseLock {
 public:
  explicit PosixDatabaseLock(int fd) : fd_(fd) {}
  ~PosixDatabaseLock() override { ::close(fd_); }
  PosixDatabaseLock(const PosixDatabaseLock&) = delete;
  PosixDatabaseLock& operator=(const PosixDatabaseLock&) = delete;

 private:
  int fd_;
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

/// Flushes a folder, so that a rename in it is on the disk.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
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

int PosixFileStore::flushFile(const fs::path& host) const {
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errorCodeForErrno(errno);
  const int code = ::fsync(fd) == 0 ? 0 : errorCodeForErrno(errno);
  ::close(fd);
  syncFolder(host.parent_path());
  return code;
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

int PosixFileStore::lockDatabase(std::string_view piecePath, bool create,
                                 std::unique_ptr<DatabaseLock>& lock) {
  fs::path host;
  if (int rc = hostFile(piecePath, host)) return rc;
  int fd = -1;
  int rc = 0;
  if (create) {
    rc = makeDriveFolder(host);
    if (rc == 0) rc = openRegular(host, O_RDWR | O_CREAT, fd);
    // A drive that cannot be written still lets an existing file be locked.
    if (rc == err::DiskWriteProtect) rc = openRegular(host, O_RDONLY, fd);
  } else {
    rc = openRegular(host, O_RDONLY, fd);
  }
  if (rc) return rc;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int code = errno == EWOULDBLOCK ? DatabaseInUse : errorCodeForErrno(errno);
    ::close(fd);
    return code;
  }
  lock = std::make_unique<PosixDatabaseLock>(fd);
  return 0;
}

int PosixFileStore::replace(std::string_view path, std::span<const std::uint8_t> bytes) {
  fs::path host;
  if (int rc = hostFile(path, host)) return rc;
  if (int rc = makeDriveFolder(host)) return rc;
  struct stat old {};
  const bool existed = ::stat(host.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) return err::BadFileName;

  // The lock keeps a second writer of the database away, so one temporary name is
  // enough; one left by a program that was killed is written over.
  fs::path temp = host;
  temp += ".tmp";
  int fd = -1;
  do {
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errorCodeForErrno(errno);
  int code = 0;
  if (existed) (void)::fchmod(fd, old.st_mode & 07777);
  code = writeAll(fd, bytes);
  if (code == 0 && ::fsync(fd) != 0) code = errorCodeForErrno(errno);
  if (::close(fd) != 0 && code == 0) code = errorCodeForErrno(errno);
  if (code == 0 && ::rename(temp.c_str(), host.c_str()) != 0) code = errorCodeForErrno(errno);
  if (code) {
    ::unlink(temp.c_str());
    return code;
  }
  syncFolder(host.parent_path());
  return 0;
}

}  // namespace vitrine
