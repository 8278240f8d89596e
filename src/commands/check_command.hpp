#pragma once
// vitrine check [--repair] A:NAME, run on a file store of the caller's choice.

#include <string>

#include "commands/command_support.hpp"
#include "console/ports.hpp"

namespace vitrine {

/// Checks the database `name` ("A:COINS"), and with `mend` repairs it under its lock;
/// returns the exit status. A check that finds the database whole says so in one line
/// after any notes, unless `quiet`.
int runCheck(const std::string& name, bool mend, FileStore& files, const CommandEnvironment& env,
             bool quiet = false);

}  // namespace vitrine
