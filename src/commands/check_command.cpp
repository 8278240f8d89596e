// vitrine check [--repair] A:NAME: one line for each thing in the files that the program
// would not have written; with --repair those things mended, under the database's lock.
#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

#include "commands/command_set.hpp"
#include "commands/database_lock.hpp"
#include "commands/integrity_check.hpp"
#include "commands/repair.hpp"
#include "host/posix_files.hpp"

namespace vitrine {

namespace {

/// Mends what the repair mends, then checks the database again: what the check still
/// reports is left as it was, and the command says so with status 1.
int repair(PosixFileStore& files, const StoredDatabase& db, const CommandEnvironment& env) {
  std::vector<std::string> lines;
  const int code = repairDatabase(files, db, lines);
  for (const std::string& line : lines) env.out << line << '\n';
  if (code) {
    env.out.flush();
    return failWith(env.err, "the repair of " + db.base + " stopped at error " + std::to_string(code) +
                                 "; the .bak copies hold the files as they were.");
  }
  StoredDatabase mended;
  std::string failedPath;
  std::vector<std::string> left;
  if (readStoredDatabase(files, db.base, mended, failedPath) == 0) left = checkDatabase(mended);
  for (const std::string& line : left) env.out << "Left as it is: " << line << '\n';
  if (lines.empty() && left.empty()) env.out << db.base << " is whole: nothing to mend, nothing changed.\n";
  for (const std::string& note : amountNotes(mended)) env.out << note << '\n';
  env.out.flush();
  if (!env.out) return failWith(env.err, "the report could not be written.");
  return left.empty() ? exit_status::Done : exit_status::Reported;
}

}  // namespace

CommandRun defineCheckCommand(CLI::App& command) {
  auto database = std::make_shared<std::string>();
  command.add_option("DATABASE", *database, "the database, as a drive and a name: A:COINS")
      ->type_name("")
      ->required();
  auto mend = std::make_shared<bool>(false);
  command.add_flag("--repair", *mend,
                   "mend what is damaged, keeping the old files as NAME.DAT.bak, .INF.bak, .KEY.bak");
  return [database, mend](const CommandEnvironment& env) {
    const std::string name = databaseArgument("check", *database);
    PosixFileStore files(env.dataFolder);
    // Anything that writes a database holds its lock meanwhile.
    std::unique_ptr<DatabaseLock> lock;
    if (*mend)
      if (const int status = lockForCommand(files, name, false, lock, env.err)) return status;
    StoredDatabase db;
    std::string failedPath;
    if (int code = readStoredDatabase(files, name, db, failedPath))
      return failWith(env.err, readFailure(code, failedPath, env.dataFolder, name));
    if (*mend) return repair(files, db, env);
    const std::vector<std::string> lines = checkDatabase(db);
    for (const std::string& line : lines) env.out << line << '\n';
    for (const std::string& note : amountNotes(db)) env.out << note << '\n';
    env.out.flush();
    if (!env.out) return failWith(env.err, "the report could not be written.");
    return lines.empty() ? exit_status::Done : exit_status::Reported;
  };
}

}  // namespace vitrine
