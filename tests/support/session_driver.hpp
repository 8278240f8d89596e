#pragma once
// Whole runs of the program on the scripted console, for the fuzzers and the soak:
// start-up to the end, with the end of the key script taken as the end of a run.

#include <string_view>

#include "support/rig.hpp"

namespace vitrine::testing {

enum class RunEnd {
  Quit,       // the user ended the program from the main menu
  Ended,      // the program ended early (Ctrl-C, an error that could not be handled)
  OutOfKeys,  // the program waited for a key and the script had none left
};

/// Runs the program once from start-up. Whatever way it ends, every database file is
/// closed afterwards, as the top of the real program does.
RunEnd runProgram(Program& program);

/// Queues keys decoded from raw bytes: a byte 0 makes the next byte the scan code of a
/// key without a character; every other byte is a key with that character code.
void typeKeyBytes(ScriptedTerminal& terminal, std::string_view bytes);

}  // namespace vitrine::testing
