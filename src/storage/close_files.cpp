// Closing all database files at once: the only way a file is closed.
#include "storage/close_files.hpp"

#include "storage/locations.hpp"
#include "storage/storage.hpp"

namespace vitrine {

void closeAllFiles(Program& p) {
  int failure = 0;
  int failedAt = 0;
  const auto closeOne = [&](std::unique_ptr<RecordFile>& slot, int location) {
    if (!slot) return;
    // Take the file out of its slot first: whatever the close reports, it is closed.
    const std::unique_ptr<RecordFile> file = std::move(slot);
    if (const int code = file->close(); code && !failure) {
      failure = code;
      failedAt = location;
    }
  };
  closeOne(p.db.files.piece, loc::ClosePieceFile);
  closeOne(p.db.files.code, loc::CloseCodeFile);
  closeOne(p.db.files.index, loc::CloseIndexFile);
  // Raised only once every file is closed, so the trap finds nothing left open.
  if (failure) p.con.raise(failure, failedAt);
}

}  // namespace vitrine
