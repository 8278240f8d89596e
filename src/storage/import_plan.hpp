#pragma once
// The plan of an import of rows as new pieces: every row checked first, then the three
// files as the add function and the sort would leave them, all in memory.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.hpp"
#include "storage/stored_database.hpp"

namespace vitrine {

/// A row to add as a piece: the line of the file it comes from, and its eight fields
/// as the PC bytes to store, each at most the field's width.
struct PieceRow {
  int line = 0;
  std::array<std::string, FieldCount> fields{};
};

/// The rows read for an import, with what already keeps the file out.
struct ImportRows {
  std::vector<PieceRow> rows;
  /// One sentence for each thing that keeps the file out, with its line.
  std::vector<std::string> problems;
  /// The line of the first row beyond the room, where reading stopped.
  std::optional<int> beyondRoomLine;
};

struct ImportPlan {
  /// One sentence for each problem, with its line and column; nothing is written then.
  std::vector<std::string> problems;
  int firstRecord = 1;
  int added = 0;
  std::vector<std::string> newCodes;  // UTF-8
  std::string pieces;                 // the new piece file
  std::string codes;                  // the new code file
  std::optional<std::string> index;   // the new name index; none when the sort writes none
};

struct ImportOptions {
  /// Rows whose eight fields equal a stored piece's or an earlier row's are added too.
  bool allowDuplicates = false;
};

/// Checks the rows read from the file against the database and, when every row is good,
/// builds the files of `db` with the rows added after its last piece.
ImportPlan planImport(const ImportRows& rows, const StoredDatabase& db, const ImportOptions& options);

}  // namespace vitrine
