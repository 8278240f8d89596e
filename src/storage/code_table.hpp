#pragma once
// The code table of the chosen database: 40 slots of up to 8 characters, kept in the
// code file one slot a record.

#include <string>

#include "storage/program.hpp"

namespace vitrine {

void openCodeFile(Program& p);
void loadCodeTable(Program& p);
void saveCodeTable(Program& p);
void showCodes(Program& p);
/// Whether the code is in the table or has been stored in a free slot; shows the
/// refusal message when the table is full.
bool acceptCode(Program& p, const std::string& code);

}  // namespace vitrine
