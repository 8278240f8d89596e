/*
 * Replaces the files of a database whole, in a way that a failed write can be undone. A writer
 * first lets backUpDatabase note how each file stood and copy those that hold bytes, then passes
 * that record to replaceInOrder. That writes the images one by one and, at the first failure, goes
 * back over the files already written, the last first. The path text ties an image to its earlier
 * state, so both must spell it alike.
 */
#include "storage/database_writes.hpp"

#include <memory>

#include "console/errors.hpp"

namespace vitrine {

int readWholeFile(FileStore& files, const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<RecordFile> file;
  if (const int code = files.openReadOnly(path, file)) return code;
  std::uint64_t size = 0;
  int code = file->size(size);
  if (code == 0) {
    bytes.resize(static_cast<std::size_t>(size));
    code = file->read(0, bytes);
  }
  // Closes after a failed size or read too; the earlier error wins over one from the close.
  const int closed = file->close();
  return code ? code : closed;
}

std::vector<std::string> DatabaseBackUp::copyNames() const {
  std::vector<std::string> names;
  for (const FileBefore& file : files)
    if (file.state == FileBefore::State::Copied) names.push_back(file.copyName);
  return names;
}

const FileBefore* DatabaseBackUp::find(const std::string& path) const {
  for (const FileBefore& file : files)
    if (file.path == path) return &file;
  return nullptr;
}

int backUpDatabase(FileStore& files, const StoredDatabase& db, DatabaseBackUp& backUp,
                   std::string& failedPath) {
  backUp = DatabaseBackUp{};
  const struct {
    std::string path;
    const StoredFile& file;
  } parts[] = {{db.piecePath(), db.pieces}, {db.codePath(), db.codes}, {db.indexPath(), db.index}};
  for (const auto& part : parts) {
    FileBefore before{part.path, FileBefore::State::Absent, {}};
    // The state comes from `db` as it was read, not from a new look at the disk, so `db` must be
    // current here.
    if (part.file.exists)
      before.state = part.file.size > 0 ? FileBefore::State::Copied : FileBefore::State::Empty;
    if (before.state == FileBefore::State::Copied) {
      if (const int code = files.backUp(part.path, before.copyName)) {
        failedPath = part.path;
        return code;
      }
    }
    backUp.files.push_back(std::move(before));
  }
  return 0;
}

int restoreFromBackUp(FileStore& files, const FileBefore& before) {
  switch (before.state) {
    case FileBefore::State::Absent: return files.remove(before.path);
    case FileBefore::State::Empty: return files.replace(before.path, {});
    case FileBefore::State::Copied: break;
  }
  std::vector<std::uint8_t> bytes;
  // The copy is read in full before the file is touched, so an unreadable copy leaves the file as
  // it stands.
  if (const int code = readWholeFile(files, before.path + ".bak", bytes)) return code;
  return files.replace(before.path, bytes);
}

OrderedWrite replaceInOrder(FileStore& files, DatabaseLock* lock, const std::vector<FileImage>& images,
                            const DatabaseBackUp& backUp) {
  OrderedWrite outcome;
  for (const FileImage& image : images) {
    if (const int code = files.replace(image.path, image.bytes)) {
      outcome.code = code;
      outcome.failedPath = image.path;
      // A failure after the rename (the flush of the folder) leaves the new file there.
      std::vector<std::uint8_t> now;
      // Only a file that now equals its image joins `written`, which makes the loop below put it
      // back as well.
      if (readWholeFile(files, image.path, now) == 0 && now == image.bytes)
        outcome.written.push_back(image.path);
      break;
    }
    outcome.written.push_back(image.path);
    if (lock && image.path.ends_with(".DAT")) (void)lock->followPieceFile();
  }
  if (outcome.code == 0) return outcome;
  for (auto it = outcome.written.rbegin(); it != outcome.written.rend(); ++it) {
    const FileBefore* before = backUp.find(*it);
    // A written file without an entry in `backUp` has no earlier state to return to and counts as
    // not put back.
    const int code = before ? restoreFromBackUp(files, *before) : err::FileNotFound;
    if (code == 0) {
      outcome.putBack.push_back(*it);
    } else {
      outcome.notPutBack.push_back(*it);
      if (!outcome.putBackCode) outcome.putBackCode = code;
    }
  }
  // Putting back may have replaced the piece file once more, so the lock has to follow it again.
  if (lock) (void)lock->followPieceFile();
  return outcome;
}

}  // namespace vitrine
