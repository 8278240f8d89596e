/*
 * Works out what a database's piece file and name index should hold, compares that with what is
 * stored and writes only the parts that differ. The planning is done on copies in memory; the
 * index is built from the planned pieces, so the length and the count must be settled before it.
 * When something differs, the existing files are copied first, then the piece file is mended in
 * place, then the index is replaced. A failed step ends the repair with its error code and leaves
 * the steps before it in place.
 */
#include "commands/repair.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "console/errors.hpp"
#include "console/numbers.hpp"
#include "sort/sort.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

/// What the repair will change in the piece file.
struct PieceFilePlan {
  // A multiple of PieceRecordLength and at least one record, since record 1 also holds the count.
  std::uint64_t size = 0;  // the length it is to have
  int count = 0;
  std::string countText;  // as it is to be stored
};

// Looks only at the bytes before CountOffset. The stored count lies behind them in the record and
// would make an empty record look used.
bool fieldsEmpty(const PieceBuffer& record) {
  return std::all_of(record.begin(), record.begin() + CountOffset,
                     [](std::uint8_t b) { return b == 0 || b == ' '; });
}

PieceFilePlan planPieceFile(const StoredDatabase& db) {
  PieceFilePlan plan;
  // The division drops a torn last record: three records and a few bytes give 3. A file shorter
  // than one record gives 0, which is raised to 1 so that it is filled, not cut to nothing.
  const std::uint64_t whole = std::max<std::uint64_t>(1, db.pieces.size / PieceRecordLength);
  plan.size = whole * PieceRecordLength;
  // The count stops at MostPieces while the length does not: 1005 whole records all stay in the
  // file, but the count becomes 999.
  plan.count = static_cast<int>(std::min<std::uint64_t>(whole, MostPieces));
  // Only a lone record can stand for no pieces. Two records with empty fields still count as 2.
  if (whole == 1 && fieldsEmpty(storedPiece(db, 1))) plan.count = 0;
  plan.countText = countFieldText(plan.count);
  return plan;
}

/// The pieces as they will be once the plan is carried out.
StoredDatabase plannedDatabase(const StoredDatabase& db, const PieceFilePlan& plan) {
  StoredDatabase after = db;
  // Added bytes are zeros, which fieldsEmpty takes as empty. The resize must come before the count
  // is copied in, so that record 1 is whole and has room for it.
  after.pieces.bytes.resize(static_cast<std::size_t>(plan.size), 0);
  after.pieces.size = plan.size;
  std::copy(plan.countText.begin(), plan.countText.end(), after.pieces.bytes.begin() + CountOffset);
  return after;
}

/// The index records that the sort builds for the planned pieces. With no piece they
/// are the empty entry and the end entry, so that no entry names a piece that is gone.
std::vector<IndexBuffer> plannedIndex(const StoredDatabase& after, int count) {
  // The table starts with the empty entry, so piece r stands at subscript r until the sort. With a
  // count of 0 it is the only entry.
  std::vector<SortEntry> table(1);
  for (int r = 1; r <= count; ++r)
    table.push_back({pieceField(storedPiece(after, r), field::Name), numberText(static_cast<float>(r))});
  sortIndexEntries(table);
  return indexRecords(table);
}

std::string shownText(const std::string& bytes) {
  std::string shown;
  for (const char c : bytes) {
    // Without the cast, a byte above 127 could be negative where char is signed, and the shift
    // below would reach outside Hex. A byte of 26 is shown as \x1A.
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code < 127) {
      shown += c;
    } else {
      static constexpr char Hex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += Hex[code >> 4];
      shown += Hex[code & 15];
    }
  }
  return "\"" + shown + "\"";
}

/// Copies a file to its host name with ".bak" added, flushed to the disk.
int backUp(PosixFileStore& files, const std::string& path, std::string& copyName) {
  std::filesystem::path host;
  if (const int code = files.hostFile(path, host)) return code;
  std::filesystem::path copy = host;
  // += adds to the file name itself, giving COINS.DAT.bak; /= would make a path below the file.
  copy += ".bak";
  copyName = copy.filename().string();
  std::error_code ec;
  // A copy from an earlier repair is overwritten. The error code keeps a failure from being
  // thrown.
  std::filesystem::copy_file(host, copy, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return errorCodeForErrno(ec.value());
  // The caller changes the original next, so the copy has to be on the disk first.
  return files.flushFile(copy);
}

int backUpAll(PosixFileStore& files, const StoredDatabase& db, std::vector<std::string>& lines) {
  std::vector<std::string> copies;
  const struct {
    std::string path;
    bool exists;
  } parts[] = {{db.piecePath(), db.pieces.exists},
               {db.codePath(), db.codes.exists},
               {db.indexPath(), db.index.exists}};
  for (const auto& part : parts) {
    // A missing file has nothing to keep and is not named in the line.
    if (!part.exists) continue;
    std::string name;
    if (const int code = backUp(files, part.path, name)) return code;
    copies.push_back(name);
  }
  std::string line = "Kept the files as they were in ";
  // Two names are joined as "a and b", three as "a, b and c".
  for (std::size_t i = 0; i < copies.size(); ++i)
    line += (i == 0 ? "" : i + 1 == copies.size() ? " and " : ", ") + copies[i];
  lines.push_back(line + ".");
  return 0;
}

/// Cuts or fills the piece file to its planned length and stores the planned count, in
/// place: the lock is held on this very file.
int mendPieceFile(PosixFileStore& files, const StoredDatabase& db, const PieceFilePlan& plan) {
  std::filesystem::path host;
  if (const int code = files.hostFile(db.piecePath(), host)) return code;
  // The length is set before the count is written, because a short record 1 may not yet reach
  // CountOffset.
  if (db.pieces.size != plan.size) {
    std::error_code ec;
    std::filesystem::resize_file(host, plan.size, ec);
    if (ec) return errorCodeForErrno(ec.value());
  }
  std::unique_ptr<RecordFile> file;
  if (const int code = files.open(db.piecePath(), file)) return code;
  const auto text = reinterpret_cast<const std::uint8_t*>(plan.countText.data());
  const int written = file->write(CountOffset, std::span(text, plan.countText.size()));
  // The file is closed even after a failed write; the error of the write is then the one returned.
  const int closed = file->close();
  return written ? written : closed;
}

}  // namespace

int repairDatabase(PosixFileStore& files, const StoredDatabase& db, std::vector<std::string>& lines) {
  lines.clear();
  const PieceFilePlan plan = planPieceFile(db);
  const StoredDatabase after = plannedDatabase(db, plan);
  const std::string oldCount = storedCountText(db);
  const bool sizeChanges = db.pieces.size != plan.size;
  // Compares the stored text, not its value, so the right number written in another form is stored
  // anew.
  const bool countChanges = oldCount != plan.countText;
  const std::vector<IndexBuffer> index = plannedIndex(after, plan.count);
  const bool indexChanges = !db.index.exists || indexFileImage(index, db.index.bytes) != db.index.bytes;
  // Returning before backUpAll matters: a sound database keeps the .bak copies of an earlier
  // repair.
  if (!sizeChanges && !countChanges && !indexChanges) return 0;

  if (const int code = backUpAll(files, db, lines)) return code;
  if (sizeChanges || countChanges)
    if (const int code = mendPieceFile(files, db, plan)) return code;
  const std::string dat = db.piecePath();
  // The sizes are unsigned, so the difference is taken only on this side of the test. The other
  // branch can concern only record 1, as planPieceFile lengthens no file that has a whole record.
  if (db.pieces.size > plan.size) {
    lines.push_back("Cut the torn last record of " + dat + ": " + std::to_string(db.pieces.size - plan.size) +
                    " bytes after record " + std::to_string(plan.size / PieceRecordLength) + ".");
  } else if (sizeChanges) {
    lines.push_back("Filled record 1 of " + dat + " to a whole record: it held " +
                    std::to_string(db.pieces.size) + " bytes.");
  }
  // A remark, not a change: it appears only when something else had to be mended.
  if (db.pieces.size / PieceRecordLength > MostPieces) {
    lines.push_back(dat + " holds " + std::to_string(db.pieces.size / PieceRecordLength) +
                    " whole records; only the first 999 can be counted.");
  }
  if (countChanges) {
    lines.push_back("Set the piece count of " + dat + " to " + std::to_string(plan.count) + " (it was " +
                    shownText(oldCount) + ").");
  }
  if (indexChanges) {
    bool changed = false;
    if (const int code = replaceIndexFile(files, db.indexPath(), index, changed)) return code;
    lines.push_back("Rebuilt the name index " + db.indexPath() + " with " + std::to_string(plan.count) +
                    (plan.count == 1 ? " piece." : " pieces."));
  }
  return 0;
}

}  // namespace vitrine
