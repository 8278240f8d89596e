#pragma once
// Host-side commands around the program: `vitrine export` and `vitrine check`.

#include <iosfwd>
#include <span>
#include <string>

namespace vitrine {

/// Whether the first argument names one of the commands.
bool isToolCommand(const std::string& name);
/// Runs a command with its arguments (args[0] is the command's name); returns the exit status.
int runToolCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace vitrine
