#pragma once
// Fault doubles for the reliability tests: a file store that fails chosen operations
// and lets a test watch every write, a terminal that keeps the screen of every key
// wait, and a rig built from them.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "support/rig.hpp"

namespace vitrine::testing {

/// A file store in front of another that fails what a test asks it to fail.
class FaultyFileStore : public FileStore {
 public:
  using WriteWatcher =
      std::function<void(const std::string& path, std::uint64_t offset, std::span<const std::uint8_t>)>;

  explicit FaultyFileStore(FileStore& inner) : inner_(inner) {}

  /// Opening any file of the drive for writing fails with `code`, as on a drive that
  /// cannot be written; reading still works. Code 0 lifts it.
  void protectDrive(char drive, int code) {
    protectedDrive_ = drive;
    protectCode_ = code;
  }
  /// Writes to files whose path ends in `suffix` fail with `code` and write nothing,
  /// once `goodWrites` of them have gone through.
  void failWrites(std::string suffix, int code, int goodWrites = 0) {
    rules_.clear();
    alsoFailWrites(std::move(suffix), code, goodWrites);
  }
  /// One more rule beside those given before.
  void alsoFailWrites(std::string suffix, int code, int goodWrites = 0) {
    rules_.push_back({std::move(suffix), code, goodWrites});
  }
  /// Reads of files whose path ends in `suffix` that reach byte `from` fail with `code`,
  /// as on a disk with a bad place there. Code 0 lifts it.
  void failReadsFrom(std::string suffix, std::uint64_t from, int code) {
    readSuffix_ = std::move(suffix);
    readFrom_ = from;
    readCode_ = code;
  }
  /// The failure of a read of `size` bytes at `offset` of `path`, or 0.
  int readFailure(const std::string& path, std::uint64_t offset, std::size_t size) const {
    return readCode_ && path.ends_with(readSuffix_) && offset + size > readFrom_ ? readCode_ : 0;
  }
  /// Renames of staged files into place over files whose path ends in `suffix` fail
  /// with `code`, once `goodRenames` of them have gone through.
  void failRenames(std::string suffix, int code, int goodRenames = 0) {
    renameRules_ = {{std::move(suffix), code, goodRenames}};
  }
  /// From now on every write, replace, copy and removal of a database file checks that
  /// the database's lock is held, by trying to take it through the store behind; those
  /// that found it free are kept in `writesWithoutLock`.
  void checkLockAtEveryWrite() { checkLocks_ = true; }
  std::vector<std::string> writesWithoutLock;
  /// The store answers every lock as one on a drive that keeps no locks.
  bool keepsNoLocks = false;
  /// Every lock is refused with this answer, where it is not 0.
  int lockRefusal = 0;
  /// Called for every write that the store lets through, with its path.
  WriteWatcher onWrite;

  int open(std::string_view path, std::unique_ptr<RecordFile>& file) override;
  int openReadOnly(std::string_view path, std::unique_ptr<RecordFile>& file) override {
    return inner_.openReadOnly(path, file);
  }
  int list(char drive, std::string_view extension, std::vector<std::string>& names) override {
    return inner_.list(drive, extension, names);
  }
  /// On a protected drive no piece file is made for the lock, as on a real one.
  int lockDatabase(std::string_view piecePath, bool create, std::unique_ptr<DatabaseLock>& lock) override;
  /// Fails as open and write would on the path; a replace that goes through is watched
  /// as one write of the whole file.
  int replace(std::string_view path, std::span<const std::uint8_t> bytes) override;
  /// Fails as a write of the copy ("A:COINS.DAT.bak") would.
  int backUp(std::string_view path, std::string& copyName) override;
  int remove(std::string_view path) override;
  int identity(std::string_view path, FileIdentity& id) override { return inner_.identity(path, id); }
  /// Fails as a write of the file would; one that goes through is watched as one write
  /// of the bytes given.
  int stage(std::string_view path, std::span<const std::uint8_t> bytes, std::uint64_t length,
            std::string& stagedName) override;
  int promote(std::string_view path, std::string_view stagedName, std::uint64_t length) override;
  int discard(std::string_view path, std::string_view stagedName) override {
    return inner_.discard(path, stagedName);
  }
  int writeMarker(std::string_view path, std::span<const std::uint8_t> bytes) override;
  int readMarker(std::string_view path, std::vector<std::uint8_t>& bytes) override {
    return inner_.readMarker(path, bytes);
  }
  int removeMarker(std::string_view path) override;
  void removeLeftovers(std::string_view piecePath) override { inner_.removeLeftovers(piecePath); }

  /// Whether a write to `path` is to fail now (and counts a good one when not); notes a
  /// write without the lock first.
  int writeFailure(const std::string& path);

 private:
  std::string readSuffix_;
  std::uint64_t readFrom_ = 0;
  int readCode_ = 0;
  struct Rule {
    std::string suffix;
    int code;
    int goodWritesLeft;
  };
  void checkLock(const std::string& path);

  FileStore& inner_;
  char protectedDrive_ = 0;
  int protectCode_ = 0;
  static int ruleFailure(std::vector<Rule>& rules, const std::string& path);
  std::vector<Rule> rules_;
  std::vector<Rule> renameRules_;
  bool checkLocks_ = false;
};

/// A scripted terminal that keeps the screen text of every wait for a key.
class ScreenLogTerminal : public ScriptedTerminal {
 public:
  void show(const Screen& screen) override {
    ScriptedTerminal::show(screen);
    last_ = &screen;
  }
  Key waitKey() override {
    screens.push_back(last_ ? last_->toString() : std::string());
    return ScriptedTerminal::waitKey();
  }
  /// How many of the kept screens contain `text`.
  int screensWith(std::string_view text) const;

  std::vector<std::string> screens;

 private:
  const Screen* last_ = nullptr;
};

/// Like Rig, with the faulty file store, the screen log and a printer of the test's
/// choice (the captured one unless another is given).
struct FaultRig {
  explicit FaultRig(PrinterPort* otherPrinter = nullptr);

  TempDataFolder folder;
  ScreenLogTerminal terminal;
  FakeClock clock;
  CapturedPrinter printer;
  PosixFileStore disk;
  FaultyFileStore files;
  RecordingErrors errors;
  Console con;
  Program program;
};

}  // namespace vitrine::testing
