// vitrine check [--repair] A:NAME: one line for each thing in the files that the program
// would not have written; with --repair those things mended, under the database's lock.
#include <CLI/CLI.hpp>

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
#include "storage/database_writes.hpp"
#include "storage/integrity_check.hpp"
#include "storage/repair.hpp"

namespace vitrine {

namespace {

/// The piece file as the plan leaves it, when it is held whole in memory.
std::optional<std::vector<std::uint8_t>> mendedPieceFile(const StoredDatabase& db, const RepairPlan& plan) {
  if (db.pieces.size != db.pieces.bytes.size() || plan.pieceFileSize > StoredFileReadLimit)
    return std::nullopt;
  std::vector<std::uint8_t> bytes = db.pieces.bytes;
  bytes.resize(static_cast<std::size_t>(plan.pieceFileSize), 0);
  std::copy(plan.countText.begin(), plan.countText.end(), bytes.begin() + CountOffset);
  return bytes;
}

/// Brings a piece file too long to hold in memory to its planned length and stores the
/// planned count, in place, once it is known that the file may be written.
int mendPieceFileInPlace(FileStore& files, const std::filesystem::path& dataFolder, const StoredDatabase& db,
                         const RepairPlan& plan) {
  std::unique_ptr<RecordFile> file;
  if (const int code = files.open(db.piecePath(), file)) return code;
  (void)file->close();
  std::filesystem::path host;
  if (const int code = PosixFileStore(dataFolder).hostFile(db.piecePath(), host)) return code;
  if (db.pieces.size != plan.pieceFileSize) {
    std::error_code ec;
    std::filesystem::resize_file(host, plan.pieceFileSize, ec);
    if (ec) return errorCodeForErrno(ec.value());
  }
  if (const int code = files.open(db.piecePath(), file)) return code;
  const auto text = reinterpret_cast<const std::uint8_t*>(plan.countText.data());
  const int written = file->write(CountOffset, std::span(text, plan.countText.size()));
  const int closed = file->close();
  return written ? written : closed;
}

/// How far a repair came: the copies, then the files it wrote.
struct RepairOutcome {
  int code = 0;
  std::string failedPath;  // the file whose copy or write failed
  bool copying = false;    // the failure was in making the copies
  std::vector<std::string> copies;
  OrderedWrite write;
};

/// Carries out the repair of `db`: the checked .bak copies first, then the piece file
/// and the index, each written whole, and both put back from the copies when one
/// fails. `lines` gets one line for each change.
RepairOutcome repairDatabase(FileStore& files, DatabaseLock* lock, const StoredDatabase& db,
                             const std::filesystem::path& dataFolder, std::vector<std::string>& lines) {
  lines.clear();
  RepairOutcome outcome;
  const RepairPlan plan = planRepair(db);
  if (!plan.changes()) return outcome;
  DatabaseBackUp backUp;
  if (const int code = backUpDatabase(files, db, backUp, outcome.failedPath)) {
    outcome.code = code;
    outcome.copying = true;
    return outcome;
  }
  outcome.copies = backUp.copyNames();
  if (!outcome.copies.empty())
    lines.push_back("Kept the files as they were in " + listedNames(outcome.copies) + ".");
  std::vector<FileImage> images;
  if (plan.pieceFileChanges) {
    if (auto bytes = mendedPieceFile(db, plan)) {
      images.push_back({db.piecePath(), std::move(*bytes)});
    } else if (const int code = mendPieceFileInPlace(files, dataFolder, db, plan)) {
      outcome.code = code;
      outcome.failedPath = db.piecePath();
      return outcome;
    }
  }
  if (plan.index) images.push_back({db.indexPath(), *plan.index});
  outcome.write = replaceInOrder(files, lock, images, backUp);
  if (outcome.write.code) {
    outcome.code = outcome.write.code;
    outcome.failedPath = outcome.write.failedPath;
    return outcome;
  }
  lines.insert(lines.end(), plan.lines.begin(), plan.lines.end());
  return outcome;
}

/// The sentence for a repair that stopped: what failed, and which files changed.
std::string stoppedRepair(const RepairOutcome& outcome, const StoredDatabase& db,
                          const CommandEnvironment& env) {
  const std::string failed = hostName(env, outcome.failedPath);
  const std::string why = faultReason(outcome.code);
  const std::string start = "the repair of " + db.base + " stopped: ";
  if (outcome.copying)
    return start + "cannot make the copy " + failed + ".bak (" + why +
           "); no file of the database was changed.";
  std::string text = start + "cannot write " + failed + " (" + why + "); ";
  const std::vector<std::string>& left = outcome.write.notPutBack;
  if (left.empty()) {
    text += outcome.write.putBack.empty()
                ? "no file of the database was changed"
                : "every file written was put back from its copy, so " + db.base + " is as it was";
  } else {
    text += "putting the files back failed too (" + faultReason(outcome.write.putBackCode) +
            "): " + listedNames(left) + (left.size() == 1 ? " was" : " were") + " mended";
  }
  if (!outcome.copies.empty() && !left.empty())
    text += "; the checked copies " + listedNames(outcome.copies) + " hold the files as they were";
  return text + ".";
}

/// Mends what the repair mends, then checks the database again: what the check still
/// reports is left as it was, and the command says so with status 1.
int repair(FileStore& files, DatabaseLock* lock, const StoredDatabase& db, const CommandEnvironment& env) {
  std::vector<std::string> lines;
  const RepairOutcome outcome = repairDatabase(files, lock, db, env.dataFolder, lines);
  for (const std::string& line : lines) env.out << pcBytesShown(line) << '\n';
  if (outcome.code) {
    env.out.flush();
    return failWith(env.err, stoppedRepair(outcome, db, env));
  }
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
