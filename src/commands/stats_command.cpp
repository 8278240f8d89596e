// vitrine stats A:NAME: the collection's figures by maker, code, scale and year purchased.
#include <CLI/CLI.hpp>

#include <memory>

#include "commands/command_set.hpp"
#include "commands/document_commands.hpp"
#include "console/text.hpp"
#include "host/posix_files.hpp"
#include "storage/stored_database.hpp"

namespace vitrine {

// Reads the database, collects the figures and prints them in one piece. The figures go to
// standard output and every message to the error stream, so JSON output stays parsable even when
// damage is reported.
int runStats(const StatsOptions& options, FileStore& files, const CommandEnvironment& env) {
  StoredDatabase db;
  std::string failedPath;
  if (int code = readStoredDatabase(files, options.database, db, failedPath))
    return failWith(env.err, readFailure(code, failedPath, env.dataFolder, options.database));
  const CollectionStats stats = collectStats(db);
  env.out << (options.format == StatsFormat::Json ? statsJson(stats) : statsText(stats));
  // Flushed before the stream is tested, so that a failure to write the buffered bytes is seen and
  // not reported as success.
  env.out.flush();
  if (!env.out) return failWith(env.err, "the figures could not be written.");
  // A damaged database still has its figures, from its whole records, and says so.
  return reportDamage(env.err, db, "the figures") ? exit_status::Reported : exit_status::Done;
}

// Both values live in shared pointers because CLI11 writes to them after this function returns and
// the returned function reads them later. The format keeps "text" when the option is not given.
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
    // Parsing admits only the two names, in any case, so whatever is not "json" here is "text".
    options.format = lowerCase(*format) == "json" ? StatsFormat::Json : StatsFormat::Text;
    PosixFileStore files(env.dataFolder);
    return runStats(options, files, env);
  };
}

}  // namespace vitrine
