// Placeholder until the program shell lands.
#include <stdexcept>

#include "app/shell.hpp"

namespace vitrine {
int startProgram(Program&) { throw std::logic_error("startProgram: not built yet"); }
}  // namespace vitrine
