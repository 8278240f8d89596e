#pragma once
// The command line of the program: `vitrine --help`, `--version` and the commands that
// work on the database files without the screen (export, import, check, report, stats,
// find, remove, labels).

#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>

#include "commands/command_support.hpp"

namespace vitrine {

/// Reads the arguments after the program's name and runs what they ask for; returns the
/// exit status. Without arguments the program runs on the terminal instead.
int runCommandLine(std::span<const std::string> args, const CommandEnvironment& env);

}  // namespace vitrine
