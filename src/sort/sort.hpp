#pragma once
#include <string>
#include <vector>

#include "program.hpp"

namespace vitrine {

/// Rebuilds the name index from the piece file, with its screens.
void sortMainFiles(Program& p);

struct SortEntry {
  std::string name;
  std::string number;
};
/// The diminishing-gap exchange sort of positions 1..N of `table` (position 0 unused).
void sortEntries(std::vector<SortEntry>& table);

}  // namespace vitrine
