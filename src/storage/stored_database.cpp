#include "storage/stored_database.hpp"

#include <algorithm>
#include <memory>

#include "console/cp437.hpp"
#include "console/errors.hpp"
#include "console/numbers.hpp"
#include "storage/database_model.hpp"
#include "storage/database_writes.hpp"
#include "storage/piece_file.hpp"
#include "storage/name_index.hpp"

namespace vitrine {

namespace {

/// Reads a whole file. A missing file is an error only when `required`.
int readStoredFile(FileStore& files, const std::string& path, bool required, StoredFile& out,
                   FileIdentity& identity) {
  out = StoredFile{};
  std::unique_ptr<RecordFile> file;
  if (int rc = files.openReadOnly(path, file)) {
    return (rc == err::FileNotFound && !required) ? 0 : rc;
  }
  out.exists = true;
  if (int rc = file->identity(identity)) return rc;
  if (int rc = file->size(out.size)) return rc;
  out.bytes.resize(static_cast<std::size_t>(std::min(out.size, StoredFileReadLimit)));
  if (int rc = file->read(0, out.bytes)) return rc;
  return file->close();
}

/// Copies `out.size()` bytes from `offset` on; zero bytes beyond the end.
template <std::size_t N>
std::array<std::uint8_t, N> recordAt(const StoredFile& file, std::uint64_t offset) {
  std::array<std::uint8_t, N> record{};
  if (offset < file.bytes.size()) {
    const auto from = static_cast<std::size_t>(offset);
    std::copy_n(file.bytes.begin() + static_cast<std::ptrdiff_t>(from), std::min(N, file.bytes.size() - from),
                record.begin());
  }
  return record;
}

std::string bytesText(const std::uint8_t* from, int width) {
  // The explicit width keeps zero bytes inside the text; without it the first one would end the
  // string.
  return std::string(reinterpret_cast<const char*>(from), static_cast<std::size_t>(width));
}

}  // namespace

namespace {

/// Reads the three files once. `whole` tells whether they are of one database: no
/// intent file before (`intentBefore`, just looked for) or after, and each name still
/// leading to the file read.
int readFilesOnce(FileStore& files, std::string_view base, bool intentBefore, StoredDatabase& db,
                  std::string& failedPath, bool& whole) {
  db = StoredDatabase{};
  db.base = std::string(base);
  whole = !intentBefore;
  const struct {
    std::string path;
    bool required;
    StoredFile& file;
  } parts[] = {
      {db.piecePath(), true, db.pieces}, {db.codePath(), false, db.codes}, {db.indexPath(), false, db.index}};
  FileIdentity read[3];
  for (std::size_t i = 0; i < 3; ++i) {
    if (int rc = readStoredFile(files, parts[i].path, parts[i].required, parts[i].file, read[i])) {
      failedPath = parts[i].path;
      return rc;
    }
  }
  for (std::size_t i = 0; i < 3 && whole; ++i) {
    FileIdentity now;
    const int code = files.identity(parts[i].path, now);
    whole = parts[i].file.exists ? code == 0 && now == read[i] : code == err::FileNotFound;
  }
  if (whole && hasIntentFile(files, base)) whole = false;
  return 0;
}

}  // namespace

int readStoredDatabase(FileStore& files, std::string_view base, StoredDatabase& db, std::string& failedPath) {
  // A write cut short is finished first; a write under way is waited out by reading
  // again once, and else named, never read as a mix of old and new files.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The look for an intent file is also the one before the files are read, unless
    // a write had to be finished first.
    bool intent = hasIntentFile(files, base);
    if (intent) {
      std::unique_ptr<DatabaseLock> lock;
      const LockAnswer answer = takeDatabaseLock(files, base, false, lock);
      if (answer.unfinished) {
        failedPath = intentPath(base);
        return answer.unfinished;
      }
      intent = hasIntentFile(files, base);
    }
    bool whole = false;
    if (int rc = readFilesOnce(files, base, intent, db, failedPath, whole)) return rc;
    if (whole) return 0;
  }
  failedPath = intentPath(base);
  return DatabaseBeingWritten;
}

std::string storedCountText(const StoredDatabase& db) {
  return countTextOf(storedPiece(db, 1));
}

std::optional<std::int16_t> storedPieceCount(const StoredDatabase& db) {
  return readPieceCount(storedCountText(db));
}

PieceBuffer storedPiece(const StoredDatabase& db, int n) {
  // Without this guard n = 0 would give -1, which turns into a huge unsigned offset. Record 1
  // starts at offset 0, and the cast comes before the multiplication so that the product is formed
  // in 64 bits.
  if (n < 1) return PieceBuffer{};
  return recordAt<PieceRecordLength>(db.pieces, static_cast<std::uint64_t>(n - 1) * PieceRecordLength);
}

IndexBuffer storedIndexRecord(const StoredDatabase& db, int k) {
  if (k < 1) return IndexBuffer{};
  return recordAt<IndexRecordLength>(db.index, static_cast<std::uint64_t>(k - 1) * IndexRecordLength);
}

IndexList readIndexList(const StoredDatabase& db) {
  IndexList list;
  list.entries.reserve(db.index.bytes.size() / IndexRecordLength);
  // Past the end of the file every record reads as zero bytes, whose number is 0, so
  // the walk always stops.
  for (int k = 2;; ++k) {
    const IndexBuffer record = storedIndexRecord(db, k);
    IndexListEntry entry{k, bytesText(record.data(), IndexNameWidth),
                         bytesText(record.data() + IndexNameWidth, IndexNumberWidth), std::nullopt};
    const IndexStep step = indexStep(k, entry.number);
    if (step.kind != IndexStep::Kind::Piece) {
      list.endRecord = k;
      list.end = record;
      list.endsInOverflow = step.kind == IndexStep::Kind::Overflow;
      return list;
    }
    entry.piece = static_cast<std::int16_t>(step.piece);
    list.entries.push_back(std::move(entry));
  }
}

std::string_view trimmedFieldBytes(const PieceBuffer& record, int number) {
  std::string_view bytes = pieceFieldText(record, number);
  while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0')) bytes.remove_suffix(1);
  return bytes;
}

std::string cleanField(const PieceBuffer& record, int number) { return cp437ToUtf8(trimmedFieldBytes(record, number)); }

}  // namespace vitrine
