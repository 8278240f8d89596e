#pragma once
// Writing a database's files whole: the checked copies made before a writer changes
// anything, the files replaced one after the other in an order whose every state is
// one that the program itself passes through, and the files put back from the copies
// when a write fails.

#include <cstdint>
#include <string>
#include <vector>

#include "console/ports.hpp"
#include "storage/stored_database.hpp"

namespace vitrine {

/// Reads the whole of a file through the store; 0 or the store's error code.
int readWholeFile(FileStore& files, const std::string& path, std::vector<std::uint8_t>& bytes);

/// How one file of a database stood before a writer changed it.
struct FileBefore {
  enum class State { Copied, Empty, Absent };
  std::string path;  // "A:COINS.DAT"
  State state = State::Absent;
  std::string copyName;  // "COINS.DAT.bak", when copied
};

/// The files of a database as they were, with the copies that hold them.
struct DatabaseBackUp {
  std::vector<FileBefore> files;
  /// The names of the copies made ("COINS.DAT.bak"), in the order of the files.
  std::vector<std::string> copyNames() const;
  const FileBefore* find(const std::string& path) const;
};

/// Copies every file of `db` that holds bytes to the same name with ".bak" added
/// (each earlier copy is replaced) and checks each copy, size and bytes, before the
/// caller writes anything; an empty or missing file is noted as such. 0, or the code
/// of the first copy that failed; the path of the file it was to copy is then in
/// `failedPath`.
int backUpDatabase(FileStore& files, const StoredDatabase& db, DatabaseBackUp& backUp,
                   std::string& failedPath);

/// Puts one file back as it was: from its copy, as an empty file, or removed when it
/// did not exist. 0 or an error code.
int restoreFromBackUp(FileStore& files, const FileBefore& before);

/// One file as a writer is to leave it.
struct FileImage {
  std::string path;  // "A:COINS.INF"
  std::vector<std::uint8_t> bytes;
};

/// What became of the files of a write in order.
struct OrderedWrite {
  int code = 0;                         // 0 when every file was written
  std::string failedPath;               // the file whose write failed
  std::vector<std::string> written;     // replaced, in order (and left new when not put back)
  std::vector<std::string> putBack;     // put back from the copies after the failure
  std::vector<std::string> notPutBack;  // replaced, and the putting back failed too
  int putBackCode = 0;
};

/// Replaces the files one after the other in the order given, each whole. After a new
/// piece file the lock follows it. When one fails, every file already replaced is put
/// back from `backUp`, the last first.
OrderedWrite replaceInOrder(FileStore& files, DatabaseLock* lock, const std::vector<FileImage>& images,
                            const DatabaseBackUp& backUp);

}  // namespace vitrine
