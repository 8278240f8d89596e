#pragma once
#include "storage/name_index.hpp"
#include "storage/program.hpp"

namespace vitrine {

/// Rebuilds the name index from the piece file, with its screens.
void sortMainFiles(Program& p);

}  // namespace vitrine
