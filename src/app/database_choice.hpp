#pragma once
#include "program.hpp"

namespace vitrine {

/// The drive and name dialogue at start-up and after "G"; sets the three paths.
void chooseDatabase(Program& p);

}  // namespace vitrine
