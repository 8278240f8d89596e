#pragma once
#include <string>
#include <vector>

#include "storage/database.hpp"

#include "storage/program.hpp"

namespace vitrine {

/// Rebuilds the name index from the piece file, with its screens.
void sortMainFiles(Program& p);

struct SortEntry {
  std::string name;
  std::string number;
};
/// The diminishing-gap exchange sort of positions 1..N of `table` (position 0 unused).
void sortEntries(std::vector<SortEntry>& table);

/// The entries of the index for the pieces at positions 1..m of `table` (position 0
/// unused): the end entry and the empty entry join them, all are sorted by name, and
/// the end entry is moved behind the last piece entry, so that every piece comes
/// before it whatever its name.
void sortIndexEntries(std::vector<SortEntry>& table);

/// The index records of a sorted table, from record 1 on.
std::vector<IndexBuffer> indexRecords(const std::vector<SortEntry>& table);

/// Rebuilds the name index of database `base` ("A:COINS") from its piece file as the
/// sort does, without the screen: for the commands that write a database, under its
/// lock. With no piece counted the index is left as it is. `changed` tells whether the
/// index file changed. 0 or an error code.
int rebuildNameIndex(FileStore& files, const std::string& base, bool& changed);

}  // namespace vitrine
