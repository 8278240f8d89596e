#pragma once
#include "program.hpp"

namespace vitrine {

/// Start-up, the main menu loop, restarts and the closing screen; returns the exit
/// status when the program ends.
int startProgram(Program& p);

}  // namespace vitrine
