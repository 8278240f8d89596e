// The piece file: 128-byte records, record 1 also holding the piece count as text.
#include <algorithm>
#include <optional>
#include <span>

#include "console/numbers.hpp"
#include "storage/locations.hpp"
#include "storage/record_io.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

std::span<std::uint8_t> fieldOf(PieceBuffer& buffer, int number) {
  return std::span(buffer).subspan(static_cast<std::size_t>(FieldOffsets[number - 1]),
                                   static_cast<std::size_t>(FieldWidths[number - 1]));
}

std::span<std::uint8_t> countField(PieceBuffer& buffer) {
  return std::span(buffer).subspan(CountOffset, CountWidth);
}

RecordFile* pieceFile(Program& p) { return p.db.files.piece.get(); }

/// Stores a count in the 4-byte counter: the integer-to-text form, blank-filled, cut.
void setCountText(PieceBuffer& buffer, int count) {
  records::setField(countField(buffer), numberText(static_cast<float>(count)));
}

}  // namespace

std::string countFieldText(int count) {
  std::string text = numberText(static_cast<float>(count));
  text.resize(CountWidth, ' ');
  return text;
}

std::optional<int> soundCount(std::string_view countText) {
  const NumberValue value = textToNumber(countText);
  if (value.overflow) return std::nullopt;
  const auto count = roundToInteger(value.value);
  if (!count || *count < 0 || *count > MostPieces || countText != countFieldText(*count)) return std::nullopt;
  return *count;
}

bool pieceFileDamaged(Program& p) {
  const bool opened = !pieceFile(p);
  if (opened && !records::open(p, p.db.files.piece, p.db.pieceFilePath, loc::OpenPieceFile)) return false;
  bool damaged = false;
  PieceBuffer first{};
  // A new, empty file is not damaged: its first open writes record 1. A file that
  // cannot be measured or read is left to the trap, which has reported it.
  if (const auto bytes = records::length(p, pieceFile(p), loc::PieceFileLength);
      bytes && *bytes > 0 && records::read(p, pieceFile(p), 1, first, loc::ReadCountRecord)) {
    const auto count = soundCount(records::fieldText(countField(first)));
    damaged = !count || *bytes / PieceRecordLength > static_cast<std::uint64_t>(std::max(1, *count));
  }
  if (opened) closeAllFiles(p);
  return damaged;
}

std::string pieceField(const PieceBuffer& buffer, int number) {
  return std::string(pieceFieldText(buffer, number));
}

std::string_view pieceFieldText(const PieceBuffer& buffer, int number) {
  // The stored bytes are the field's characters, one byte each.
  return {reinterpret_cast<const char*>(buffer.data()) + FieldOffsets[number - 1],
          static_cast<std::size_t>(FieldWidths[number - 1])};
}

void openPieceFile(Program& p) {
  p.db.singleFieldMode = false;
  if (records::open(p, p.db.files.piece, p.db.pieceFilePath, loc::OpenPieceFile)) p.db.pieceBuffer.fill(0);
  // The record layout needs an open file.
  records::requireOpen(p, pieceFile(p), loc::LayOutPieceRecord);
  refreshPieceCount(p);
}

void refreshPieceCount(Program& p) {
  if (const auto bytes = records::length(p, pieceFile(p), loc::PieceFileLength); bytes && *bytes == 0) {
    setCountText(p.db.pieceBuffer, 0);
    records::write(p, pieceFile(p), 1, p.db.pieceBuffer, loc::WriteFirstPieceRecord);
  }
  records::read(p, pieceFile(p), 1, p.db.pieceBuffer, loc::ReadCountRecord);
  const std::string count = records::fieldText(countField(p.db.pieceBuffer));
  if (const auto value = p.con.toInteger(count, loc::ReadPieceCount)) p.db.pieceCount = *value;
}

void readPieceRecord(Program& p, int n) {
  records::read(p, pieceFile(p), n, p.db.pieceBuffer, loc::ReadPieceRecord);
}

void loadWorkingPiece(Program& p) {
  for (int i = 1; i <= FieldCount; ++i) p.db.workingPiece[i - 1] = pieceField(p.db.pieceBuffer, i);
}

void storeWorkingPiece(Program& p) {
  for (int i = 1; i <= FieldCount; ++i)
    records::setField(fieldOf(p.db.pieceBuffer, i), p.db.workingPiece[i - 1]);
}

void writePiece(Program& p, int n) {
  records::write(p, pieceFile(p), n, p.db.pieceBuffer, loc::WritePieceRecord);
  if (p.db.pieceCount >= n) return;
  records::read(p, pieceFile(p), 1, p.db.pieceBuffer, loc::RereadCountRecord);
  setCountText(p.db.pieceBuffer, n);
  records::write(p, pieceFile(p), 1, p.db.pieceBuffer, loc::RewriteCountRecord);
  p.db.pieceCount = static_cast<std::int16_t>(n);
}

}  // namespace vitrine
