#include "storage/database_writes.hpp"

#include <charconv>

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

namespace {

/// Copies every file of `db` that holds bytes to the same name with ".bak" added (each
/// earlier copy is replaced), each checked against the file, before anything is
/// written. 0, or the code of the first copy that failed, its file in `failedPath`.
int backUpDatabase(FileStore& files, const StoredDatabase& db, std::vector<std::string>& copies,
                   std::string& failedPath) {
  const struct {
    std::string path;
    const StoredFile& file;
  } parts[] = {{db.piecePath(), db.pieces}, {db.codePath(), db.codes}, {db.indexPath(), db.index}};
  for (const auto& part : parts) {
    if (!part.file.exists || part.file.size == 0) continue;
    std::string copyName;
    if (const int code = files.backUp(part.path, copyName)) {
      failedPath = part.path;
      return code;
    }
    copies.push_back(std::move(copyName));
  }
  return 0;
}

/// The first line of an intent file, which says what it is and in which form.
constexpr std::string_view IntentHeading = "vitrine intent 1";
constexpr std::string_view IntentEnd = "end";

/// One file that an intent file names: the database file, the new file staged beside
/// the file it leads to, and the new file's length.
struct IntentEntry {
  std::string path;
  std::string staged;
  std::uint64_t length = 0;
};

/// The intent file: its heading, one line "EXT<tab>STAGED<tab>LENGTH" for each file in
/// the order of the renames, and an end line.
std::vector<std::uint8_t> intentBytes(const std::vector<IntentEntry>& entries) {
  std::string text(IntentHeading);
  text += '\n';
  for (const IntentEntry& entry : entries)
    text += entry.path.substr(entry.path.size() - 3) + '\t' + entry.staged + '\t' +
            std::to_string(entry.length) + '\n';
  text += IntentEnd;
  text += '\n';
  return {text.begin(), text.end()};
}

/// The entries of an intent file of `base`; empty when it is not one this program
/// wrote: a file that names anything but the database's own three files.
std::optional<std::vector<IntentEntry>> readIntent(std::string_view base, const std::vector<std::uint8_t>& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return std::nullopt;
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (lines.size() < 2 || lines.front() != IntentHeading || lines.back() != IntentEnd) return std::nullopt;
  std::vector<IntentEntry> entries;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) return std::nullopt;
    const std::string extension = line.substr(0, tab1);
    if (extension != "DAT" && extension != "INF" && extension != "KEY") return std::nullopt;
    IntentEntry entry{std::string(base) + "." + extension, line.substr(tab1 + 1, tab2 - tab1 - 1), 0};
    const char* first = line.data() + tab2 + 1;
    const char* last = line.data() + line.size();
    const auto [end, error] = std::from_chars(first, last, entry.length);
    if (error != std::errc{} || end != last || first == last || entry.staged.empty()) return std::nullopt;
    entries.push_back(std::move(entry));
  }
  return entries;
}

/// Renames each staged file that is still there into place, in order; the lock follows
/// a new piece file. 0 or the code of the rename that failed, its file in `failedPath`.
int promoteAll(FileStore& files, DatabaseLock* lock, const std::vector<IntentEntry>& entries,
               std::string& failedPath, bool& pieceFileTaken) {
  for (const IntentEntry& entry : entries) {
    const int code = files.promote(entry.path, entry.staged, entry.length);
    // A staged file that is gone was renamed into place before.
    if (code == err::FileNotFound) continue;
    if (code) {
      failedPath = entry.path;
      return code;
    }
    if (lock && entry.path.ends_with(".DAT") && lock->followPieceFile() != 0) pieceFileTaken = true;
  }
  return 0;
}

void discardStaged(FileStore& files, const std::vector<IntentEntry>& staged) {
  for (const IntentEntry& entry : staged) (void)files.discard(entry.path, entry.staged);
}

}  // namespace

std::string intentPath(std::string_view base) { return std::string(base) + ".JNL"; }

bool hasIntentFile(FileStore& files, std::string_view base) {
  std::vector<std::uint8_t> bytes;
  return files.readMarker(intentPath(base), bytes) != err::FileNotFound;
}

DatabaseWrite writeDatabase(FileStore& files, DatabaseLock* lock, const StoredDatabase& db,
                            const std::vector<FileImage>& images) {
  using enum DatabaseWrite::Result;
  DatabaseWrite outcome;
  auto stop = [&outcome](DatabaseWrite::Result result, int code, std::string path) {
    outcome.result = result;
    outcome.code = code;
    outcome.failedPath = std::move(path);
    return outcome;
  };
  if (const int code = backUpDatabase(files, db, outcome.copies, outcome.failedPath)) {
    outcome.copying = true;
    return stop(NothingChanged, code, outcome.failedPath);
  }
  std::vector<IntentEntry> staged;
  for (const FileImage& image : images) {
    IntentEntry entry{image.path, {}, image.length.value_or(image.bytes.size())};
    if (const int code = files.stage(image.path, image.bytes, entry.length, entry.staged)) {
      discardStaged(files, staged);
      return stop(NothingChanged, code, image.path);
    }
    staged.push_back(std::move(entry));
  }
  // From the intent file on the write only goes forward; before it, a program that
  // took the lock anew may be working on the database.
  if (lock && lock->stillHeld() != 0) {
    discardStaged(files, staged);
    return stop(LockLost, LockFileReplaced, db.base + ".LCK");
  }
  const std::string intent = intentPath(db.base);
  if (const int code = files.writeMarker(intent, intentBytes(staged))) {
    // A failure after its rename (the flush of the folder) may leave it there.
    if (files.removeMarker(intent) == 0) {
      discardStaged(files, staged);
      return stop(NothingChanged, code, intent);
    }
    return stop(LeftHalfWritten, code, intent);
  }
  std::string failedPath;
  if (const int code = promoteAll(files, lock, staged, failedPath, outcome.pieceFileTaken))
    return stop(LeftHalfWritten, code, failedPath);
  // Every file is new; an intent file whose removal did not reach the disk names only
  // files that are gone, and the next program just removes it.
  if (const int code = files.removeMarker(intent); code && hasIntentFile(files, db.base))
    return stop(LeftHalfWritten, code, intent);
  return outcome;
}

int finishInterruptedWrite(FileStore& files, DatabaseLock* lock, std::string_view base,
                           std::string& failedPath) {
  const std::string intent = intentPath(base);
  std::vector<std::uint8_t> bytes;
  const int code = files.readMarker(intent, bytes);
  if (code == err::FileNotFound) return 0;
  failedPath = intent;
  if (code) return code;
  const std::optional<std::vector<IntentEntry>> entries = readIntent(base, bytes);
  if (!entries) return err::BadFileMode;
  bool pieceFileTaken = false;
  if (const int promoted = promoteAll(files, lock, *entries, failedPath, pieceFileTaken)) return promoted;
  failedPath = intent;
  if (const int removed = files.removeMarker(intent)) return removed;
  // The write is finished, but another program holds the new piece file.
  return pieceFileTaken ? DatabaseInUse : 0;
}

LockAnswer takeDatabaseLock(FileStore& files, std::string_view base, bool create,
                            std::unique_ptr<DatabaseLock>& lock) {
  LockAnswer answer;
  const std::string piecePath = std::string(base) + ".DAT";
  answer.code = files.lockDatabase(piecePath, create, lock);
  if (answer.code != 0 && answer.code != DatabaseUnlocked) return answer;
  answer.unfinished = finishInterruptedWrite(files, lock.get(), base, answer.failedPath);
  if (answer.unfinished == DatabaseInUse) {
    answer = LockAnswer{DatabaseInUse, 0, {}};
    lock.reset();
    return answer;
  }
  if (answer.unfinished) {
    lock.reset();
    return answer;
  }
  if (answer.code == 0) files.removeLeftovers(piecePath);
  return answer;
}

}  // namespace vitrine
