#pragma once
// vitrine list [DRIVE], run on a file store of the caller's choice.

#include <string>

#include "commands/command_support.hpp"
#include "console/ports.hpp"

namespace vitrine {

/// Lists the databases of `drive` ("A", "a:"; every drive when empty), one line each
/// with its piece count; returns the exit status. A drive that is not A, B or C is a
/// UsageError.
int runList(const std::string& drive, FileStore& files, const CommandEnvironment& env);

}  // namespace vitrine
