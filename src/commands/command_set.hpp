#pragma once
// The commands of the program, each defined by the function that gives it its arguments
// and options. The command line (commands.cpp) lists them in one table.

#include <functional>
#include <string>

#include "commands/command_support.hpp"

namespace CLI {
class App;
}

namespace vitrine {

/// Runs a command once its arguments have been read; returns the exit status.
using CommandRun = std::function<int(const CommandEnvironment&)>;
/// Adds a command's arguments and options to `command` and returns what runs it.
using CommandDefinition = CommandRun (*)(CLI::App& command);

CommandRun defineExportCommand(CLI::App& command);
CommandRun defineCheckCommand(CLI::App& command);
CommandRun defineImportCommand(CLI::App& command);
CommandRun defineReportCommand(CLI::App& command);
CommandRun defineStatsCommand(CLI::App& command);
CommandRun defineFindCommand(CLI::App& command);
CommandRun defineRemoveCommand(CLI::App& command);
CommandRun defineListCommand(CLI::App& command);
CommandRun defineLabelsCommand(CLI::App& command);

}  // namespace vitrine
