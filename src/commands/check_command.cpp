// vitrine check [--repair] A:NAME: one line for each thing in the files that the program
// would not have written; with --repair those things mended, under the database's lock.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>

#include "commands/check_command.hpp"
#include "commands/command_set.hpp"
#include "commands/database_lock.hpp"
#include "console/cp437.hpp"
#include "console/errors.hpp"
#include "host/posix_files.hpp"
#include "storage/database_model.hpp"
#include "storage/integrity_check.hpp"
#include "storage/repair.hpp"

namespace vitrine {

namespace {

/// The piece file as the plan leaves it: the bytes read with the planned count, cut or
/// filled out to the planned length. Of a file longer than what is read, the rest is
/// kept from the file itself.
FileImage mendedPieceFile(const StoredDatabase& db, const RepairPlan& plan) {
  FileImage image{db.piecePath(), db.pieces.bytes, std::nullopt};
  const std::uint64_t held = std::min<std::uint64_t>(plan.pieceFileSize, StoredFileReadLimit);
  image.bytes.resize(static_cast<std::size_t>(std::max<std::uint64_t>(held, PieceRecordLength)), 0);
  setCountBytes(image.bytes, plan.countText);
  image.bytes.resize(static_cast<std::size_t>(held));
  if (plan.pieceFileSize > image.bytes.size()) image.length = plan.pieceFileSize;
  return image;
}

/// Carries out the repair of `db` through the one write of a database: the piece file
/// and the index. `lines` gets one line for each change once it is written.
DatabaseWrite repairDatabase(FileStore& files, DatabaseLock* lock, const StoredDatabase& db,
                             std::vector<std::string>& lines) {
  lines.clear();
  const RepairPlan plan = planRepair(db);
  if (!plan.changes()) return {};
  std::vector<FileImage> images;
  if (plan.pieceFileChanges) images.push_back(mendedPieceFile(db, plan));
  if (plan.index) images.push_back({db.indexPath(), *plan.index, {}});
  DatabaseWrite write = writeDatabase(files, lock, db, images);
  if (!write.copying && !write.copies.empty()) lines.push_back("Kept the files as they were in " + listedNames(write.copies) + ".");
  if (write.result != DatabaseWrite::Result::Written) return write;
  lines.insert(lines.end(), plan.lines.begin(), plan.lines.end());
  return write;
}

/// Mends what the repair mends, then checks the database again: what the check still
/// reports is left as it was, and the command says so with status 1.
int repair(FileStore& files, DatabaseLock* lock, const StoredDatabase& db, const CommandEnvironment& env) {
  std::vector<std::string> lines;
  const DatabaseWrite write = repairDatabase(files, lock, db, lines);
  for (const std::string& line : lines) env.out << pcBytesShown(line) << '\n';
  env.out.flush();
  if (const int status = reportWrite(write, db, env, "nothing was mended")) return status;
  StoredDatabase mended;
  std::string failedPath;
  std::vector<std::string> left;
  if (readStoredDatabase(files, db.base, mended, failedPath) == 0) left = checkDatabase(mended);
  for (const std::string& line : left) env.out << "Left as it is: " << pcBytesShown(line) << '\n';
  if (lines.empty() && left.empty())
    env.out << pcBytesShown(db.base) << " is whole: nothing to mend, nothing changed.\n";
  for (const std::string& note : amountNotes(mended)) env.out << pcBytesShown(note) << '\n';
  env.out.flush();
  if (!env.out) {
    return failWith(env.err, lines.empty() ? "the report could not be written; nothing was changed."
                                           : "the database was mended, but the report of what changed "
                                             "could not be written.");
  }
  return left.empty() ? exit_status::Done : exit_status::Reported;
}

/// "A:CARS is whole: 40 pieces, 12 codes, the index in name order".
std::string wholeLine(const StoredDatabase& db) {
  const int pieces = readablePieces(db);
  const int codes = takenCodes(storedCodeTable(db));
  return db.base + " is whole: " + std::to_string(pieces) + (pieces == 1 ? " piece, " : " pieces, ") +
         std::to_string(codes) + (codes == 1 ? " code, " : " codes, ") + "the index in name order";
}

}  // namespace

int runCheck(const std::string& name, bool mend, FileStore& files, const CommandEnvironment& env,
             bool quiet) {
  // Anything that writes a database holds its lock meanwhile.
  std::unique_ptr<DatabaseLock> lock;
  if (mend)
    if (const int status = lockForCommand(files, name, false, lock, env.err)) return status;
  StoredDatabase db;
  std::string failedPath;
  if (int code = readStoredDatabase(files, name, db, failedPath))
    return failWith(env.err, readFailure(code, failedPath, env.dataFolder, name));
  if (mend) return repair(files, lock.get(), db, env);
  const std::vector<std::string> lines = checkDatabase(db);
  for (const std::string& line : lines) env.out << pcBytesShown(line) << '\n';
  for (const std::string& note : amountNotes(db)) env.out << pcBytesShown(note) << '\n';
  if (lines.empty() && !quiet) env.out << pcBytesShown(wholeLine(db)) << '\n';
  env.out.flush();
  if (!env.out) return failWith(env.err, "the report could not be written.");
  return lines.empty() ? exit_status::Done : exit_status::Reported;
}

CommandRun defineCheckCommand(CLI::App& command) {
  auto database = std::make_shared<std::string>();
  command.add_option("DATABASE", *database, "the database, as a drive and a name: A:COINS")
      ->type_name("")
      ->required();
  auto mend = std::make_shared<bool>(false);
  command.add_flag("--repair", *mend,
                   "mend what is damaged, keeping the old files as NAME.DAT.bak, .INF.bak, .KEY.bak");
  auto quiet = std::make_shared<bool>(false);
  command.add_flag("--quiet", *quiet, "leave out the line that says the database is whole (notes stay)");
  return [database, mend, quiet](const CommandEnvironment& env) {
    const std::string name = databaseArgument("check", *database);
    PosixFileStore files(env.dataFolder);
    return runCheck(name, *mend, files, env, *quiet);
  };
}

}  // namespace vitrine
