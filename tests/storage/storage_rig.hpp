#pragma once
// A rig whose program has the database TEST on drive A: chosen, plus fixture helpers
// for the bytes of the three files.

#include <memory>
#include <string>
#include <vector>

#include "storage/storage.hpp"
#include "support/rig.hpp"

namespace vitrine::testing {

struct StorageRig : Rig {
  StorageRig() {
    program.db.driveSpec = "A:";
    program.db.databaseName = "TEST";
    program.db.pieceFilePath = "A:TEST.DAT";
    program.db.codeFilePath = "A:TEST.INF";
    program.db.indexFilePath = "A:TEST.KEY";
  }
  Program& p() { return program; }
  std::string dat() const { return folder.read("A:TEST.DAT"); }
  std::string inf() const { return folder.read("A:TEST.INF"); }
  std::string key() const { return folder.read("A:TEST.KEY"); }
  std::vector<int> codes() const {
    std::vector<int> out;
    for (const auto& e : errors.raised) out.push_back(e.first);
    return out;
  }
};

/// `text` blank-filled to `width` bytes.
inline std::string pad(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

/// A piece record: the eight fields blank-filled, then the 11 counter and reserved bytes.
inline std::string pieceRecord(const std::vector<std::string>& fields, const std::string& tail) {
  static const int widths[] = {26, 30, 20, 8, 8, 10, 10, 5};
  std::string out;
  for (std::size_t i = 0; i < 8; ++i) out += pad(i < fields.size() ? fields[i] : "", widths[i]);
  return out + tail;
}

/// The 11 trailing bytes as the program writes them: counter text and 7 zero bytes.
inline std::string countTail(const std::string& count) { return pad(count, 4) + zeros(7); }

/// A record file whose every operation fails or succeeds as set, for host faults.
class FaultyFile : public RecordFile {
 public:
  int readFails = 0, writeFails = 0, closeFails = 0;
  bool* closed = nullptr;
  int size(std::uint64_t& bytes) override {
    bytes = 128;
    return 0;
  }
  int read(std::uint64_t, std::span<std::uint8_t> out) override {
    if (readFails) {
      std::fill(out.begin(), out.end(), std::uint8_t{0xEE});
      return readFails;
    }
    std::fill(out.begin(), out.end(), std::uint8_t{'R'});
    return 0;
  }
  int write(std::uint64_t, std::span<const std::uint8_t>) override { return writeFails; }
  int close() override {
    if (closed) *closed = true;
    return closeFails;
  }
  int identity(FileIdentity& id) override {
    id = {};
    return 0;
  }
};

}  // namespace vitrine::testing
