#pragma once
#include "storage/program.hpp"

namespace vitrine {

/// The drive and name dialogue at start-up and after "G"; sets the three paths.
void chooseDatabase(Program& p);

}  // namespace vitrine
