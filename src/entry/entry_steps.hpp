#pragma once
// Steps shared by the add and the change function.

#include "storage/program.hpp"

namespace vitrine {

/// Runs the sort after a quit. The sort opens and closes the files itself, so every
/// file still held open is closed first; a caller that needs its piece file again
/// opens it anew.
void sortAfterQuit(Program& p);

/// The line chooser; true when a quit inside a field ran the sort, which closed all
/// files (the caller's record buffer then no longer holds its piece).
bool runLineChooser(Program& p);

}  // namespace vitrine
