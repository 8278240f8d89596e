// vitrine stats A:NAME: the collection's figures by maker, code, scale and year purchased.
#include <CLI/CLI.hpp>

#include <memory>

#include "commands/collection_stats.hpp"
#include "commands/command_set.hpp"
#include "host/posix_files.hpp"

namespace vitrine {

CommandRun defineStatsCommand(CLI::App& command) {
  auto database = std::make_shared<std::string>();
  auto format = std::make_shared<std::string>("text");
  command.add_option("DATABASE", *database, "the database, as a drive and a name: A:COINS")
      ->type_name("")
      ->required();
  command.add_option("--format", *format, "an aligned table (text, the default) or JSON")
      ->type_name("text|json")
      ->check(CLI::IsMember({"text", "json"}, CLI::ignore_case).description(""));
  return [database, format](const CommandEnvironment& env) {
    StatsOptions options;
    options.database = databaseArgument("stats", *database);
    options.format = lowerCase(*format) == "json" ? StatsFormat::Json : StatsFormat::Text;
    PosixFileStore files(env.dataFolder);
    return runStats(options, files, env);
  };
}

}  // namespace vitrine
