// Placeholder until the sort lands.
#include <stdexcept>

#include "sort/sort.hpp"

namespace vitrine {
void sortMainFiles(Program&) { throw std::logic_error("sortMainFiles: not built yet"); }
void sortEntries(std::vector<SortEntry>&) { throw std::logic_error("sortEntries: not built yet"); }
}  // namespace vitrine
