// vitrine check A:NAME: one line for each thing in the files that the program would not
// have written.
#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

#include "commands/command_set.hpp"
#include "commands/integrity_check.hpp"
#include "host/posix_files.hpp"

namespace vitrine {

CommandRun defineCheckCommand(CLI::App& command) {
  auto database = std::make_shared<std::string>();
  command.add_option("DATABASE", *database, "the database, as a drive and a name: A:COINS")
      ->type_name("")
      ->required();
  return [database](const CommandEnvironment& env) {
    const std::string name = databaseArgument("check", *database);
    PosixFileStore files(env.dataFolder);
    StoredDatabase db;
    std::string failedPath;
    if (int code = readStoredDatabase(files, name, db, failedPath))
      return failWith(env.err, readFailure(code, failedPath, env.dataFolder, name));
    const std::vector<std::string> lines = checkDatabase(db);
    for (const std::string& line : lines) env.out << line << '\n';
    env.out.flush();
    if (!env.out) return failWith(env.err, "the report could not be written.");
    return lines.empty() ? exit_status::Done : exit_status::Reported;
  };
}

}  // namespace vitrine
