// Placeholder until the line editor lands.
#include <stdexcept>

#include "console/console.hpp"

namespace vitrine {

std::string Console::readLine() { throw std::logic_error("readLine: not built yet"); }

}  // namespace vitrine
