// vitrine remove A:NAME NUMBER...: pieces taken out of a database, the pieces behind
// moving up, all or nothing, under the database's lock.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <system_error>

#include "commands/command_set.hpp"
#include "commands/database_lock.hpp"
#include "host/posix_files.hpp"
#include "storage/database_model.hpp"
#include "storage/piece_removal.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

struct RemoveRequest {
  std::string database;
  std::vector<std::string> numbers;
  bool dryRun = false;
};

/// The File# arguments as numbers; a UsageError for one that is no whole number.
std::vector<int> pieceNumbers(const std::vector<std::string>& args) {
  constexpr std::size_t LongestNumber = 9;
  std::vector<int> numbers;
  for (const std::string& arg : args) {
    if (arg.empty() || arg.size() > LongestNumber ||
        !std::all_of(arg.begin(), arg.end(), [](char c) { return c >= '0' && c <= '9'; }))
      throw UsageError("\"" + arg + "\" is not a piece number; give the File# of each piece, such as 7.");
    numbers.push_back(std::stoi(arg));
  }
  return numbers;
}

std::string piecesText(int n) { return std::to_string(n) + (n == 1 ? " piece" : " pieces"); }

std::string hostName(PosixFileStore& files, const std::string& path) {
  std::filesystem::path host;
  return files.hostFile(path, host) == 0 ? host.string() : path;
}

/// Copies a file of the database to its name with ".bak" added, flushed to the disk;
/// `copyName` gets the copy's file name. 0 or an error code.
int backUpFile(PosixFileStore& files, const std::string& path, std::string& copyName) {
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

/// What the writes of a removal did, for the sentence that ends the command.
struct Written {
  std::vector<std::string> copies;  // the .bak copies made
  std::string failure;              // empty when every file was written
};

int replaceWith(PosixFileStore& files, const std::string& path, const std::vector<std::uint8_t>& bytes) {
  return files.replace(path, bytes);
}

/// Writes the removal under the lock: first the .bak copies of the files as they are,
/// then the piece file and then the name index, each replaced whole. When the index
/// cannot be written the old piece file is put back, so the database is as it was.
Written writeRemoval(PosixFileStore& files, const StoredDatabase& db, const PieceRemoval& plan,
                     std::unique_ptr<DatabaseLock>& lock) {
  Written written;
  const std::string name = db.base;
  const struct {
    std::string path;
    bool exists;
  } parts[] = {{db.piecePath(), db.pieces.exists},
               {db.codePath(), db.codes.exists},
               {db.indexPath(), db.index.exists}};
  for (const auto& part : parts) {
    if (!part.exists) continue;
    std::string copy;
    if (const int code = backUpFile(files, part.path, copy)) {
      written.failure = "cannot copy " + hostName(files, part.path) +
                        " to its .bak copy: " + faultInWords(code) + "; nothing was removed and " + name +
                        " is as it was.";
      return written;
    }
    written.copies.push_back(copy);
  }
  if (const int code = replaceWith(files, db.piecePath(), plan.pieces)) {
    written.failure = "cannot write " + hostName(files, db.piecePath()) + ": " + faultInWords(code) +
                      "; nothing was removed and " + name + " is as it was.";
    return written;
  }
  // The lock went with the old piece file; it is taken again on the new one.
  lock.reset();
  files.lockDatabase(db.piecePath(), false, lock);
  if (const int code = replaceWith(files, db.indexPath(), plan.index)) {
    const std::string index = hostName(files, db.indexPath());
    if (replaceWith(files, db.piecePath(), db.pieces.bytes) == 0) {
      written.failure = "cannot write " + index + ": " + faultInWords(code) + "; nothing was removed and " +
                        name + " is as it was.";
    } else {
      written.failure =
          "cannot write " + index + ": " + faultInWords(code) + "; " + db.piecePath() +
          " holds the pieces without those removed, but its name index is the old one. The .bak "
          "copies hold the files as they were; vitrine check --repair " +
          name + " rebuilds the index.";
    }
  }
  return written;
}

std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

/// One line for each piece removed and each piece whose number changes.
void showPlan(const PieceRemoval& plan, std::ostream& out) {
  for (std::size_t i = 0; i < plan.removed.size(); ++i) {
    const std::string pieceName = cleanField(plan.removedRecords[i], field::Name);
    out << "piece " << plan.removed[i] << " removed: " << (pieceName.empty() ? "(no name)" : pieceName)
        << '\n';
  }
  for (const PieceRemoval::Move& move : plan.moves)
    out << "piece " << move.from << " is now piece " << move.to << '\n';
}

int runRemove(const RemoveRequest& request, const CommandEnvironment& env) {
  const std::string name = databaseArgument("remove", request.database);
  const std::vector<int> numbers = pieceNumbers(request.numbers);

  PosixFileStore files(env.dataFolder);
  std::unique_ptr<DatabaseLock> lock;
  if (!request.dryRun)
    if (const int status = lockForCommand(files, name, false, lock, env.err)) return status;
  StoredDatabase db;
  std::string failedPath;
  if (const int code = readStoredDatabase(files, name, db, failedPath))
    return failWith(env.err, readFailure(code, failedPath, env.dataFolder, name));
  if (const std::vector<std::string> damage = pieceFileDamage(db); !damage.empty()) {
    for (const std::string& line : damage) env.err << "vitrine: " << line << '\n';
    return failWith(env.err, "nothing was removed; vitrine check --repair " + name + " mends the database.");
  }
  const PieceRemoval plan = planPieceRemoval(db, numbers);
  if (!plan.problems.empty()) {
    for (const std::string& problem : plan.problems) env.err << "vitrine: " << problem << '\n';
    return failWith(env.err, "nothing was removed.");
  }

  const std::string outcome = piecesText(static_cast<int>(plan.removed.size())) +
                              (request.dryRun ? " would be removed, " : " removed, ") +
                              std::to_string(plan.count) + " left";
  if (request.dryRun) {
    showPlan(plan, env.out);
    env.out << name << ": " << outcome << ". Nothing was written (--dry-run).\n";
  } else {
    const Written written = writeRemoval(files, db, plan, lock);
    if (!written.failure.empty()) return failWith(env.err, written.failure);
    showPlan(plan, env.out);
    env.out << name << ": " << outcome << "; " << listed(written.copies) << " hold the files as they were.\n";
  }
  env.out.flush();
  if (!env.out) return failWith(env.err, "the list of pieces removed could not be written.");
  return exit_status::Done;
}

}  // namespace

CommandRun defineRemoveCommand(CLI::App& command) {
  auto request = std::make_shared<RemoveRequest>();
  command.add_option("DATABASE", request->database, "the database, as a drive and a name: A:COINS")
      ->type_name("")
      ->required();
  command
      .add_option("NUMBER", request->numbers,
                  "the File# of each piece to remove, as find lists it; the pieces behind move up")
      ->type_name("")
      ->required();
  command.add_flag("--dry-run", request->dryRun,
                   "tell what would be removed and renumbered, writing nothing");
  return [request](const CommandEnvironment& env) { return runRemove(*request, env); };
}

}  // namespace vitrine
