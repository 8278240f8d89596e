#pragma once
// Closing all database files at once: the only way a file is closed.

#include "storage/program.hpp"

namespace vitrine {

/// Closes every open database file (flushing what was written). Raises on a flush failure.
void closeAllFiles(Program& p);

}  // namespace vitrine
