// Placeholder until the export and check commands land.
#include "app/commands.hpp"

#include <ostream>

namespace vitrine {

bool isToolCommand(const std::string& name) { return name == "export" || name == "check"; }

int runToolCommand(std::span<const std::string>, std::ostream&, std::ostream& err) {
  err << "vitrine: this command is not built yet\n";
  return 2;
}

}  // namespace vitrine
