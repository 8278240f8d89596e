/*
 * Lets tests make chosen file operations fail with a set code while the rest go through to the
 * store underneath. Where a call has all the checks, the protected drive comes first, then the
 * database lock, then the rules that match the end of a path; only after these does it reach
 * inner_. Files opened here are wrapped, so that their later reads and writes ask the same store
 * again, which must therefore outlive them. FaultRig puts a program on top of such a store.
 */
#include "support/faults.hpp"

#include <algorithm>

namespace vitrine::testing {

namespace {

/// An open file whose writes pass the store's fault rules first.
class FaultyRecordFile : public RecordFile {
 public:
  FaultyRecordFile(FaultyFileStore& store, std::string path, std::unique_ptr<RecordFile> inner)
      : store_(store), path_(std::move(path)), inner_(std::move(inner)) {}

  int size(std::uint64_t& bytes) override { return inner_->size(bytes); }
  int read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    // Offset and length go along, so a rule can fail one read of a file and let another through.
    if (const int code = store_.readFailure(path_, offset, out.size())) return code;
    return inner_->read(offset, out);
  }
  int write(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    if (const int code = store_.writeFailure(path_)) return code;
    const int code = inner_->write(offset, data);
    // Reported only after the inner write succeeded, whereas replace and stage report before they
    // pass the bytes on.
    if (code == 0 && store_.onWrite) store_.onWrite(path_, offset, data);
    return code;
  }
  int close() override { return inner_->close(); }
  int identity(FileIdentity& id) override { return inner_->identity(id); }

 private:
  FaultyFileStore& store_;
  std::string path_;
  std::unique_ptr<RecordFile> inner_;
};

}  // namespace

int FaultyFileStore::open(std::string_view path, std::unique_ptr<RecordFile>& file) {
  if (protectCode_ && !path.empty() && path.front() == protectedDrive_) return protectCode_;
  std::unique_ptr<RecordFile> inner;
  if (const int code = inner_.open(path, inner)) return code;
  file = std::make_unique<FaultyRecordFile>(*this, std::string(path), std::move(inner));
  return 0;
}

int FaultyFileStore::replace(std::string_view path, std::span<const std::uint8_t> bytes) {
  if (protectCode_ && !path.empty() && path.front() == protectedDrive_) return protectCode_;
  const std::string name(path);
  if (const int code = writeFailure(name)) return code;
  if (onWrite) onWrite(name, 0, bytes);
  return inner_.replace(path, bytes);
}

int FaultyFileStore::backUp(std::string_view path, std::string& copyName) {
  // The rules see the name with .bak, so one for TEST.DAT does not touch its backup, while one for
  // .bak does.
  const std::string copy = std::string(path) + ".bak";
  if (const int code = writeFailure(copy)) return code;
  return inner_.backUp(path, copyName);
}

int FaultyFileStore::ruleFailure(std::vector<Rule>& rules, const std::string& path) {
  for (Rule& rule : rules) {
    if (!rule.code || !path.ends_with(rule.suffix)) continue;
    // A rule with 2 good writes left lets two matching calls pass and fails the third and each one
    // after it. A call let through here is still held against the later rules in the list.
    if (rule.goodWritesLeft > 0) {
      --rule.goodWritesLeft;
      continue;
    }
    return rule.code;
  }
  return 0;
}

int FaultyFileStore::writeFailure(const std::string& path) {
  // Comes before the rules, so that a write without the lock is noted even if a rule then fails
  // it.
  checkLock(path);
  return ruleFailure(rules_, path);
}

int FaultyFileStore::stage(std::string_view path, std::span<const std::uint8_t> bytes, std::uint64_t length,
                           std::string& stagedName) {
  if (protectCode_ && !path.empty() && path.front() == protectedDrive_) return protectCode_;
  const std::string name(path);
  if (const int code = writeFailure(name)) return code;
  if (onWrite) onWrite(name, 0, bytes);
  return inner_.stage(path, bytes, length, stagedName);
}

int FaultyFileStore::promote(std::string_view path, std::string_view stagedName, std::uint64_t length) {
  if (protectCode_ && !path.empty() && path.front() == protectedDrive_) return protectCode_;
  const std::string name(path);
  checkLock(name);
  // Renames have rules of their own and use up none of the good writes counted for stage.
  if (const int code = ruleFailure(renameRules_, name)) return code;
  return inner_.promote(path, stagedName, length);
}

int FaultyFileStore::writeMarker(std::string_view path, std::span<const std::uint8_t> bytes) {
  if (protectCode_ && !path.empty() && path.front() == protectedDrive_) return protectCode_;
  if (const int code = writeFailure(std::string(path))) return code;
  return inner_.writeMarker(path, bytes);
}

int FaultyFileStore::removeMarker(std::string_view path) {
  if (protectCode_ && !path.empty() && path.front() == protectedDrive_) return protectCode_;
  checkLock(std::string(path));
  return inner_.removeMarker(path);
}

int FaultyFileStore::remove(std::string_view path) {
  checkLock(std::string(path));
  return inner_.remove(path);
}

namespace {
/// A lock that holds nothing, as on a drive that keeps no locks.
class NoLock : public DatabaseLock {};
}  // namespace

int FaultyFileStore::lockDatabase(std::string_view piecePath, bool create,
                                  std::unique_ptr<DatabaseLock>& lock) {
  if (keepsNoLocks) {
    lock = std::make_unique<NoLock>();
    return DatabaseUnlocked;
  }
  if (lockRefusal) return lockRefusal;
  const bool guarded = protectCode_ && !piecePath.empty() && piecePath.front() == protectedDrive_;
  // A protected drive takes no new files, so creating is switched off there.
  return inner_.lockDatabase(piecePath, create && !guarded, lock);
}

void FaultyFileStore::checkLock(const std::string& path) {
  if (!checkLocks_ || path.size() < 3) return;
  // "A:COINS.DAT.bak" belongs to the database A:COINS.
  const std::string base = path.substr(0, path.find('.', 2));
  std::unique_ptr<DatabaseLock> probe;
  // Tries to take the lock itself: DatabaseInUse means that it is held, and any other answer puts
  // the path on the list. Asking inner_ keeps keepsNoLocks and lockRefusal out of the answer.
  if (inner_.lockDatabase(base + ".DAT", false, probe) != DatabaseInUse) writesWithoutLock.push_back(path);
}

int ScreenLogTerminal::screensWith(std::string_view text) const {
  return static_cast<int>(std::count_if(screens.begin(), screens.end(), [&](const std::string& s) {
    return s.find(text) != std::string::npos;
  }));
}

// Members are built in the order of their declaration, not of this list: disk needs folder, files
// needs disk, and program needs con.
FaultRig::FaultRig(PrinterPort* otherPrinter)
    : disk(folder.path()),
      files(disk),
      con(terminal, clock, otherPrinter ? *otherPrinter : printer, files, errors),
      program(con) {}

}  // namespace vitrine::testing
