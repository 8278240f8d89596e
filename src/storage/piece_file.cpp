// The piece file: 128-byte records, record 1 also holding the piece count as text.
#include "storage/piece_file.hpp"

#include <algorithm>
#include <optional>
#include <span>

#include "console/numbers.hpp"
#include "storage/database_model.hpp"
#include "storage/locations.hpp"
#include "storage/record_io.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

// Fields are numbered from 1 and the tables from 0; number must be 1 to FieldCount. The view
// writes straight into the buffer.
std::span<std::uint8_t> fieldOf(PieceBuffer& buffer, int number) {
  return std::span(buffer).subspan(static_cast<std::size_t>(FieldOffsets[number - 1]),
                                   static_cast<std::size_t>(FieldWidths[number - 1]));
}

RecordFile* pieceFile(Program& p) { return p.db.files.piece.get(); }

}  // namespace

bool pieceFileDamaged(Program& p) {
  // Remembers whether this call opened the file, so that the files are closed again only then and
  // a screen that has it open keeps it.
  const bool opened = !pieceFile(p);
  if (opened && !records::open(p, p.db.files.piece, p.db.pieceFilePath, loc::OpenPieceFile)) return false;
  bool damaged = false;
  PieceBuffer first{};
  // A new, empty file is not damaged: its first open writes record 1. A file that
  // cannot be measured or read is left to the trap, which has reported it.
  if (const auto bytes = records::length(p, pieceFile(p), loc::PieceFileLength);
      bytes && *bytes > 0 && records::read(p, pieceFile(p), 1, first, loc::ReadCountRecord)) {
    damaged = !pieceFileDamage(p.db.pieceFilePath, *bytes, first).empty();
  }
  if (opened) closeAllFiles(p);
  return damaged;
}

void showDamagedPieceFile(Program& p, RefusedWork refused, bool pieceTyped) {
  closeAllFiles(p);
  p.con.clearScreen();
  const char* line = refused == RefusedWork::Add      ? "THE PIECE FILE IS DAMAGED: NO PIECE CAN BE ADDED:"
                     : refused == RefusedWork::Change ? "THE PIECE FILE IS DAMAGED: NO PIECE CAN BE CHANGED:"
                                                      : "THE PIECE FILE IS DAMAGED: THE FILES CAN NOT BE SORTED:";
  p.con.printAt(12, 19, {line}, loc::DamagedMessage);
  if (pieceTyped) p.con.printAt(14, 19, {"THIS PIECE WAS NOT WRITTEN TO DISK:"}, loc::DamagedMessage);
  p.con.printAt(16, 19, {"TO MEND IT RUN: vitrine check --repair ", p.db.driveSpec, p.db.databaseName},
                loc::DamagedMessage);
  p.con.printAt(20, 40, {"PRESS RETURN:", stay}, loc::DamagedPress);
  p.menuKey = p.con.readKey();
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
  // The buffer is cleared because refreshPieceCount writes all of it as record 1 of an empty file;
  // bytes of an earlier piece would otherwise land there.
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
  // Read back in both cases, so the buffer ends up holding record 1 and not the piece a caller had
  // in it. If the text gives no integer, pieceCount keeps its old value.
  records::read(p, pieceFile(p), 1, p.db.pieceBuffer, loc::ReadCountRecord);
  const std::string count = countTextOf(p.db.pieceBuffer);
  if (const auto value = p.con.toInteger(count, loc::ReadPieceCount)) p.db.pieceCount = *value;
}

void readPieceRecord(Program& p, int n) {
  records::read(p, pieceFile(p), n, p.db.pieceBuffer, loc::ReadPieceRecord);
}

void loadWorkingPiece(Program& p) {
  // Assigned in place, so that a slide show of pieces reuses the texts' room.
  for (int i = 1; i <= FieldCount; ++i) p.db.workingPiece[i - 1].assign(pieceFieldText(p.db.pieceBuffer, i));
}

// Fills only the eight fields, leaving the other bytes of the record, such as the count in record
// 1, as they were read. Call it before writePiece, which writes the buffer and not workingPiece.
void storeWorkingPiece(Program& p) {
  for (int i = 1; i <= FieldCount; ++i)
    records::setField(fieldOf(p.db.pieceBuffer, i), p.db.workingPiece[i - 1]);
}

void writePiece(Program& p, int n) {
  const bool added = p.db.pieceCount < n;
  if (added) countFirstPiece(p.db.pieceBuffer, n);
  // The piece is written before the count, so a stop between the two leaves a record not yet
  // counted, not a count that names a missing piece.
  records::write(p, pieceFile(p), n, p.db.pieceBuffer, loc::WritePieceRecord);
  if (!added) return;
  if (n == 1) {
    p.db.pieceCount = 1;
    return;
  }
  // Record 1 also holds piece 1, so it is read again to change the count alone; writing the buffer
  // as it stands would put the new piece over piece 1. Afterwards the buffer holds record 1, not
  // piece n.
  records::read(p, pieceFile(p), 1, p.db.pieceBuffer, loc::RereadCountRecord);
  setCountText(p.db.pieceBuffer, n);
  records::write(p, pieceFile(p), 1, p.db.pieceBuffer, loc::RewriteCountRecord);
  p.db.pieceCount = static_cast<std::int16_t>(n);
}

}  // namespace vitrine
