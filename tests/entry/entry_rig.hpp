#pragma once
// A rig with an open database the way start-up leaves it, and record fixtures.

#include <array>
#include <string>

#include "storage/database.hpp"
#include "storage/storage.hpp"
#include "support/rig.hpp"

namespace vitrine::testing {

using Fields = std::array<std::string, FieldCount>;

inline std::string padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

/// One 128-byte piece record: the eight fields blank-padded, then the counter and
/// reserved bytes exactly as given.
inline std::string record(const Fields& fields, const std::string& counter,
                          const std::string& reserved = zeros(ReservedWidth)) {
  std::string bytes;
  for (int i = 0; i < FieldCount; ++i) bytes += padded(fields[i], FieldWidths[i]);
  return bytes + counter + reserved;
}

/// The keys that type the eight fields, each ended with Enter.
inline std::string fieldKeys(const Fields& fields) {
  std::string keys;
  for (const auto& f : fields) keys += f + "\r";
  return keys;
}

inline std::string codeFile(const std::array<std::string, CodeSlots>& slots) {
  std::string bytes;
  for (const auto& s : slots) bytes += padded(s, CodeRecordLength);
  return bytes;
}

struct EntryRig : Rig {
  static constexpr const char* Dat = "A:COINS.DAT";
  static constexpr const char* Inf = "A:COINS.INF";
  static constexpr const char* Key = "A:COINS.KEY";

  EntryRig() {
    errors.throwOnRaise = true;
    program.db.fieldLabels = FixedFieldLabels;
    program.db.driveSpec = "A:";
    program.db.databaseName = "COINS";
    program.db.pieceFilePath = Dat;
    program.db.codeFilePath = Inf;
    program.db.indexFilePath = Key;
  }

  /// What start-up does with the chosen database.
  void openDatabase() {
    openPieceFile(program);
    openCodeFile(program);
    loadCodeTable(program);
    closeAllFiles(program);
  }

  std::string dat() const { return folder.read(Dat); }
  std::string inf() const { return folder.read(Inf); }
};

}  // namespace vitrine::testing
