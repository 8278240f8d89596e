// vitrine check [--repair] A:NAME: one line for each thing in the files that the program
// would not have written; with --repair those things mended, under the database's lock.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>
#include <ostream>
#include <system_error>

#include "commands/command_set.hpp"
#include "commands/database_lock.hpp"
#include "console/errors.hpp"
#include "host/posix_files.hpp"
#include "storage/integrity_check.hpp"
#include "storage/repair.hpp"

namespace vitrine {

namespace {

/// Copies a file to its host name with ".bak" added, flushed to the disk.
int backUp(PosixFileStore& files, const std::string& path, std::string& copyName) {
  std::filesystem::path host;
  if (const int code = files.hostFile(path, host)) return code;
  std::filesystem::path copy = host;
  copy += ".bak";
  copyName = copy.filename().string();
  std::error_code ec;
  std::filesystem::copy_file(host, copy, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return errorCodeForErrno(ec.value());
  return files.flushFile(copy);
}

int backUpAll(PosixFileStore& files, const StoredDatabase& db, std::vector<std::string>& lines) {
  std::vector<std::string> copies;
  const struct {
    std::string path;
    bool exists;
  } parts[] = {{db.piecePath(), db.pieces.exists},
               {db.codePath(), db.codes.exists},
               {db.indexPath(), db.index.exists}};
  for (const auto& part : parts) {
    if (!part.exists) continue;
    std::string name;
    if (const int code = backUp(files, part.path, name)) return code;
    copies.push_back(name);
  }
  std::string line = "Kept the files as they were in ";
  for (std::size_t i = 0; i < copies.size(); ++i)
    line += (i == 0 ? "" : i + 1 == copies.size() ? " and " : ", ") + copies[i];
  lines.push_back(line + ".");
  return 0;
}

/// Brings the piece file to its planned length and stores the planned count, in place:
/// the lock is held on this very file.
int mendPieceFile(PosixFileStore& files, const StoredDatabase& db, const RepairPlan& plan) {
  std::filesystem::path host;
  if (const int code = files.hostFile(db.piecePath(), host)) return code;
  if (db.pieces.size != plan.pieceFileSize) {
    std::error_code ec;
    std::filesystem::resize_file(host, plan.pieceFileSize, ec);
    if (ec) return errorCodeForErrno(ec.value());
  }
  std::unique_ptr<RecordFile> file;
  if (const int code = files.open(db.piecePath(), file)) return code;
  const auto text = reinterpret_cast<const std::uint8_t*>(plan.countText.data());
  const int written = file->write(CountOffset, std::span(text, plan.countText.size()));
  const int closed = file->close();
  return written ? written : closed;
}

/// Carries out the repair of `db`: the .bak copies first, then the piece file, then the
/// index. `lines` gets one line for each change. 0, or the error code of a failed step.
int repairDatabase(PosixFileStore& files, const StoredDatabase& db, std::vector<std::string>& lines) {
  lines.clear();
  const RepairPlan plan = planRepair(db);
  if (!plan.changes()) return 0;
  if (const int code = backUpAll(files, db, lines)) return code;
  if (plan.pieceFileChanges)
    if (const int code = mendPieceFile(files, db, plan)) return code;
  if (plan.index)
    if (const int code = files.replace(db.indexPath(), *plan.index)) return code;
  lines.insert(lines.end(), plan.lines.begin(), plan.lines.end());
  return 0;
}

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
    env.out.flush();
    if (!env.out) return failWith(env.err, "the report could not be written.");
    return lines.empty() ? exit_status::Done : exit_status::Reported;
  };
}

}  // namespace vitrine
