#include "host/posix_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                                static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errorCodeForErrno(errno);
      }
      if (n == 0) break;  // beyond the end: the rest reads as zeros
      done += static_cast<std::size_t>(n);
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), std::uint8_t{0});
    return 0;
  }

  int write(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    if (!writable_) return err::BadFileMode;
    // Keep what the range held, so that a write that fails half way can be undone. How
    // much of it the file held also tells where the file ended, if it ended there.
    // Records are short: their old bytes are kept on the stack.
    std::array<std::uint8_t, 256> shortOld;
    std::vector<std::uint8_t> longOld;
    std::span<std::uint8_t> old = std::span(shortOld).first(std::min(data.size(), shortOld.size()));
    if (data.size() > shortOld.size()) {
      longOld.resize(data.size());
      old = longOld;
    }
    std::size_t held = 0;
    if (int rc = readHeld(offset, old, held)) return rc;
    std::uint64_t before = offset + held;
    if (held == 0 && !data.empty())
      if (int rc = size(before)) return rc;  // the file may end before the range starts

    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done,
                                 static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        const int code = errorCodeForErrno(errno);
        undo(offset, old.first(held), done, held < data.size() ? std::optional(before) : std::nullopt);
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

}  // namespace

int PosixFileStore::hostPath(std::string_view path, fs::path& out) const {
  if (path.size() < 3 || path[1] != ':' || !validDrive(path[0])) return err::BadFileName;
  const std::string_view name = path.substr(2);
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos ||
      name == "." || name == "..")
    return err::BadFileName;
  out = root_ / std::string(1, path[0]) / std::string(name);
  return 0;
}

int PosixFileStore::openWith(std::string_view path, bool writable,
                             std::unique_ptr<RecordFile>& file) {
  fs::path host;
  if (int rc = hostPath(path, host)) return rc;
  if (writable) {
    std::error_code ec;
    fs::create_directories(host.parent_path(), ec);
    if (ec) return errorCodeForErrno(ec.value());
  }
  const int flags = writable ? (O_RDWR | O_CREAT | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC);
  int fd = -1;
  do {
    fd = ::open(host.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errorCodeForErrno(errno);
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
  const std::string suffix = "." + std::string(extension);
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    if (name.size() > suffix.size() && name.ends_with(suffix)) names.push_back(name);
  }
  if (ec) return errorCodeForErrno(ec.value());
  std::sort(names.begin(), names.end());
  return 0;
}

}  // namespace vitrine
