#pragma once
// The chosen database and its in-memory state: paths, the piece count, the record
// buffers, the working piece, the code table and the open files.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/ports.hpp"

namespace vitrine {

inline constexpr int PieceRecordLength = 128;
inline constexpr int CodeRecordLength = 8;
inline constexpr int IndexRecordLength = 30;
inline constexpr int FieldCount = 8;
inline constexpr int CodeSlots = 40;
/// The counter in record 1 has room for three digits after its sign blank.
inline constexpr int MostPieces = 999;

/// Offsets and widths of the eight fields of a piece record, then the counter and
/// the reserved bytes.
inline constexpr std::array<int, FieldCount> FieldWidths{26, 30, 20, 8, 8, 10, 10, 5};
inline constexpr std::array<int, FieldCount> FieldOffsets{0, 26, 56, 76, 84, 92, 102, 112};
inline constexpr int CountOffset = 117;
inline constexpr int CountWidth = 4;
inline constexpr int ReservedOffset = 121;
inline constexpr int ReservedWidth = 7;

inline constexpr int IndexNameWidth = 26;
inline constexpr int IndexNumberWidth = 4;

/// Field numbers, 1-based as on the form.
namespace field {
inline constexpr int Name = 1, Description = 2, Maker = 3, Code = 4, Scale = 5, Value = 6, Cost = 7,
                     Purchased = 8;
}

/// The short names of the eight fields, in field order, that the command line takes
/// wherever it names a field (an import's header, a search, a find).
inline constexpr std::array<std::string_view, FieldCount> FieldShortNames{
    "name", "description", "maker", "code", "scale", "value", "cost", "purchased"};

inline const std::array<std::string, FieldCount> FixedFieldLabels{
    "Name",  "Description",   "Manufactured by", "Code",
    "Scale", "Current Value", "Initial Cost",    "Purchased (mm/yy)"};

using PieceBuffer = std::array<std::uint8_t, PieceRecordLength>;
using IndexBuffer = std::array<std::uint8_t, IndexRecordLength>;

/// The database files that are open now. Closing all of them at once is the only way
/// a file is closed.
struct OpenFiles {
  std::unique_ptr<RecordFile> piece;
  std::unique_ptr<RecordFile> code;
  std::unique_ptr<RecordFile> index;
};

struct Database {
  std::string driveSpec;      // "A:"
  std::string databaseName;   // "COINS"
  std::string pieceFilePath;  // "A:COINS.DAT"
  std::string indexFilePath;  // "A:COINS.KEY"
  std::string codeFilePath;   // "A:COINS.INF"

  std::int16_t pieceCount = 0;
  /// Indexed 0..7 for fields 1..8.
  std::array<std::string, FieldCount> fieldLabels{};
  std::array<std::string, FieldCount> workingPiece{};
  std::array<std::string, CodeSlots> codeTable{};
  PieceBuffer pieceBuffer{};
  IndexBuffer indexBuffer{};

  OpenFiles files;
  /// Held from the choice of this database until the next choice or the end, so that
  /// no second program works on it meanwhile.
  std::unique_ptr<DatabaseLock> lock;
  /// Set once the screens have said that a drive keeps no locks, so it is said once.
  bool noLockSaid = false;
};

}  // namespace vitrine
