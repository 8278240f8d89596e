#pragma once
// Drive folders and record files on POSIX: drive X: is the folder X/ of the data folder.

#include <filesystem>
#include <string>
#include <string_view>

#include "console/ports.hpp"

namespace vitrine {

/// The data folder that the environment names, or the sentence why there is none.
struct DataFolderChoice {
  std::filesystem::path folder;
  std::string problem;  // empty when `folder` is chosen
};

/// $VITRINE_HOME, else $XDG_DATA_HOME/vitrine where that is an absolute path, else
/// $HOME/.local/share/vitrine; with none of them, no folder and the problem.
DataFolderChoice chooseDataFolder();

/// Makes the data folder where it does not exist; a sentence that says why it cannot be
/// used (a file in its place, a folder that cannot be made), or empty.
std::string prepareDataFolder(const std::filesystem::path& folder);

/// Writes an output file whole: where it is absent or a regular file (a link followed to
/// its target), a temporary file of a fresh name beside it, flushed, given the file's
/// mode and renamed over it, so that on any failure the file is as it was and the
/// temporary file is gone. Anything else (/dev/stdout, a FIFO, a device) is written in
/// place. 0 or an error code.
int writeOutputFile(const std::filesystem::path& file, std::string_view bytes);

/// Whether `file` is one of the files of a database in the data folder (NAME.DAT, .INF,
/// .KEY, .LCK or a .bak copy), by its name or as the same file under another name.
bool namesDatabaseFile(const std::filesystem::path& dataFolder, const std::filesystem::path& file);

/// Whether standard output is one of the files of a database in the data folder (by
/// device and inode), as `>> A/COINS.DAT` makes it.
bool standardOutputNamesDatabaseFile(const std::filesystem::path& dataFolder);

/// The run-time error code for a failed system call's errno.
int errorCodeForErrno(int error);

class PosixFileStore : public FileStore {
 public:
  explicit PosixFileStore(std::filesystem::path root) : root_(std::move(root)) {}

  int open(std::string_view path, std::unique_ptr<RecordFile>& file) override;
  int openReadOnly(std::string_view path, std::unique_ptr<RecordFile>& file) override;
  int list(char drive, std::string_view extension, std::vector<std::string>& names) override;
  int lockDatabase(std::string_view piecePath, bool create, std::unique_ptr<DatabaseLock>& lock) override;
  int replace(std::string_view path, std::span<const std::uint8_t> bytes) override;
  int backUp(std::string_view path, std::string& copyName) override;
  int remove(std::string_view path) override;
  int identity(std::string_view path, FileIdentity& id) override;
  int stage(std::string_view path, std::span<const std::uint8_t> bytes, std::uint64_t length,
            std::string& stagedName) override;
  int promote(std::string_view path, std::string_view stagedName, std::uint64_t length) override;
  int discard(std::string_view path, std::string_view stagedName) override;
  int writeMarker(std::string_view path, std::span<const std::uint8_t> bytes) override;
  int readMarker(std::string_view path, std::vector<std::uint8_t>& bytes) override;
  int removeMarker(std::string_view path) override;
  void removeLeftovers(std::string_view piecePath) override;

  const std::filesystem::path& root() const { return root_; }
  /// The host file that a drive-form path names with its letters as given, or 64 for a
  /// name the host cannot take.
  int hostPath(std::string_view path, std::filesystem::path& out) const;
  /// The host file that a drive-form path stands for: an existing file of that name
  /// whatever the case of its letters (the one in capitals first, else the first in
  /// byte order), else the name in capitals; 64 as for hostPath.
  int hostFile(std::string_view path, std::filesystem::path& out) const;

 private:
  int openWith(std::string_view path, bool writable, std::unique_ptr<RecordFile>& file);
  /// The host file of a database's lock file, from its piece file's path.
  int lockFile(std::string_view piecePath, std::filesystem::path& out) const;
  /// The file a database path leads to and its staged file of that name, which must be
  /// a temporary file of the fresh kind made for it; 64 otherwise.
  int stagedFile(std::string_view path, std::string_view stagedName, std::filesystem::path& target,
                 std::filesystem::path& staged) const;
  std::filesystem::path root_;
};

}  // namespace vitrine
