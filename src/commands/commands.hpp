#pragma once
// Host-side commands around the program: `vitrine export` and `vitrine check`.

#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>

namespace vitrine {

/// Whether the first argument names one of the commands.
bool isToolCommand(const std::string& name);
/// Runs a command with its arguments (args[0] is the command's name) on the databases of
/// the data folder; returns the exit status.
int runToolCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
/// The same on the databases of `dataFolder`.
int runToolCommand(std::span<const std::string> args, const std::filesystem::path& dataFolder,
                   std::ostream& out, std::ostream& err);

/// The lines of the usage text that describe the two commands.
std::string toolCommandsUsage();

}  // namespace vitrine
