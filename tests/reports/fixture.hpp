#pragma once
// Database files for report tests, written byte for byte so that the tests do not
// depend on the add function or the sort.

#include <algorithm>
#include <string>
#include <vector>

#include "storage/database.hpp"
#include "support/rig.hpp"

namespace vitrine::testing {

struct Piece {
  std::string name;
  std::string description;
  std::string maker;
  std::string code;
  std::string scale;
  std::string value;
  std::string cost;
  std::string purchased;
};

/// An index record: a name and a number text, each blank-filled to its width.
struct IndexRecord {
  std::string name;
  std::string number;
};

/// `text` cut or filled with blanks to `width`.
inline std::string padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

/// The integer-to-text form of a record number: " 7".
inline std::string numberForm(int n) { return " " + std::to_string(n); }

inline std::string pieceRecord(const Piece& piece, const std::string& countText) {
  const std::string fields[] = {piece.name,  piece.description, piece.maker, piece.code,
                                piece.scale, piece.value,       piece.cost,  piece.purchased};
  std::string record;
  for (int i = 0; i < FieldCount; ++i) record += padded(fields[i], FieldWidths[static_cast<std::size_t>(i)]);
  record += padded(countText, CountWidth);
  record += zeros(ReservedWidth);
  return record;
}

/// The piece file with the pieces as records 1 to n and their count in record 1.
inline std::string pieceFile(const std::vector<Piece>& pieces) {
  if (pieces.empty()) return zeros(CountOffset) + padded(" 0", CountWidth) + zeros(ReservedWidth);
  std::string bytes;
  const std::string count = numberForm(static_cast<int>(pieces.size()));
  for (const auto& piece : pieces) bytes += pieceRecord(piece, count);
  return bytes;
}

inline std::string indexRecord(const IndexRecord& r) {
  return padded(r.name, IndexNameWidth) + padded(r.number, IndexNumberWidth);
}

/// An index file: the empty entry in record 1, then the given records in order.
inline std::string indexFile(const std::vector<IndexRecord>& records) {
  std::string bytes = std::string(IndexRecordLength, ' ');
  for (const auto& r : records) bytes += indexRecord(r);
  return bytes;
}

inline const IndexRecord EndEntry{"ZZZZZZ", "****"};

/// The index of the pieces in record order (they are given in name order), ended
/// by the end entry.
inline std::vector<IndexRecord> indexInRecordOrder(const std::vector<Piece>& pieces) {
  std::vector<IndexRecord> records;
  for (std::size_t i = 0; i < pieces.size(); ++i)
    records.push_back({pieces[i].name, numberForm(static_cast<int>(i + 1))});
  records.push_back(EndEntry);
  return records;
}

/// Prepares the program state of a chosen database A:TEST with the start-up formats.
inline void chooseTestDatabase(Rig& rig) {
  Database& db = rig.program.db;
  db.driveSpec = "A:";
  db.databaseName = "TEST";
  db.pieceFilePath = "A:TEST.DAT";
  db.indexFilePath = "A:TEST.KEY";
  db.codeFilePath = "A:TEST.INF";
  db.fieldLabels = FixedFieldLabels;
  rig.program.moneyFormat = "$$##,###.##";
  rig.program.totalFormat = "$$,###,###.##";
  rig.program.percentFormat = "####.#";
}

/// Writes the piece file and an index that lists them all in the order given.
inline void writeCatalogue(Rig& rig, const std::vector<Piece>& pieces) {
  chooseTestDatabase(rig);
  rig.folder.write("A:TEST.DAT", pieceFile(pieces));
  rig.folder.write("A:TEST.KEY", indexFile(indexInRecordOrder(pieces)));
}

/// n pieces named "PIECE 01", "PIECE 02", ... with distinct amounts.
inline std::vector<Piece> numberedPieces(int n) {
  std::vector<Piece> pieces;
  for (int i = 1; i <= n; ++i) {
    const std::string two = (i < 10 ? "0" : "") + std::to_string(i);
    pieces.push_back({"PIECE " + two, "DESCRIPTION " + two, "MAKER " + two, "C" + two, "1/" + two,
                      std::to_string(i * 2), std::to_string(i), two + "/85"});
  }
  return pieces;
}

/// A line of text built by placing pieces at columns, for expected screen rows and
/// printer lines: Line().at(1, "PAGE:").at(20, "Name").text.
struct Line {
  std::string text;
  Line& at(int column, const std::string& piece) {
    const auto start = static_cast<std::size_t>(column - 1);
    if (text.size() < start) text.resize(start, ' ');
    text.replace(start, std::min(piece.size(), text.size() - start), piece);
    return *this;
  }
  /// The line as the printer gets it.
  std::string printed() const { return text + "\r\n"; }
};

/// A whole-dollar amount under a money format of the given width: "     $15.00".
inline std::string dollars(const std::string& whole, int width) {
  std::string text = "$" + whole + ".00";
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

/// Every row of the screen joined with line ends, trailing blanks removed.
inline std::string screenText(const Rig& rig) {
  std::string text;
  for (int r = 1; r <= 25; ++r) text += rig.row(r) + "\n";
  return text;
}

}  // namespace vitrine::testing
