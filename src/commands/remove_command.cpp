// vitrine remove A:NAME NUMBER...: pieces taken out of a database, the pieces behind
// moving up, all or nothing, under the database's lock.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>

#include "commands/command_set.hpp"
#include "commands/database_lock.hpp"
#include "commands/remove_command.hpp"
#include "console/cp437.hpp"
#include "console/text.hpp"
#include "host/posix_files.hpp"
#include "storage/database_model.hpp"
#include "storage/database_writes.hpp"
#include "storage/piece_removal.hpp"

namespace vitrine {

namespace {

/// The File# arguments as numbers; a UsageError for one that is no whole number.
std::vector<int> pieceNumbers(const std::vector<std::string>& args) {
  // Nine digits are at most 999999999, which fits a 32-bit int, so the stoi below cannot overflow.
  constexpr std::size_t LongestNumber = 9;
  std::vector<int> numbers;
  for (const std::string& arg : args) {
    // Digits only: a sign, a blank or a range such as 3-5 is refused. Whether the database has
    // such a piece is not asked here; the numbers go on to planPieceRemoval.
    if (arg.empty() || arg.size() > LongestNumber ||
        !std::all_of(arg.begin(), arg.end(), [](char c) { return c >= '0' && c <= '9'; }))
      throw UsageError(quotedInput(arg) + " is not a piece number; give the File# of each piece, such as 7.");
    numbers.push_back(std::stoi(arg));
  }
  return numbers;
}

std::string piecesText(int n) { return std::to_string(n) + (n == 1 ? " piece" : " pieces"); }

/// Writes the removal under the lock through the one write of a database: the piece
/// file and the name index; the code file stays as it is.
int writeRemoval(FileStore& files, DatabaseLock* lock, const PieceRemoval& plan, const StoredDatabase& db,
                 const CommandEnvironment& env, std::vector<std::string>& copies) {
  const DatabaseWrite write =
      writeDatabase(files, lock, db, {{db.piecePath(), plan.pieces, {}}, {db.indexPath(), plan.index, {}}});
  // Set whatever the outcome of the write; runRemove uses the names only when the status is 0.
  copies = write.copies;
  return reportWrite(write, db, env, "nothing was removed");
}

/// The line of a run of renumbered pieces, each moved up by the same step:
/// "piece 5 is now piece 4", "pieces 2 to 40 are now 1 to 39".
std::string renumberedLine(const PieceRemoval::Move& first, const PieceRemoval::Move& last) {
  // Takes the two ends of a run and names no piece between them, so the caller must make sure that
  // all of the run moves by the same step.
  const auto from = std::to_string(first.from), to = std::to_string(first.to);
  if (first.from == last.from) return "piece " + from + " is now piece " + to;
  // Two neighbours are joined by "and", longer runs by "to": "pieces 5 and 6 are now 4 and 5", but
  // "pieces 5 to 7 are now 4 to 6".
  const char* joint = last.from == first.from + 1 ? " and " : " to ";
  return "pieces " + from + joint + std::to_string(last.from) + " are now " + to + joint +
         std::to_string(last.to);
}

/// One line for each piece removed, and the pieces whose number changes in runs (one line
/// each when `every`).
void showPlan(const PieceRemoval& plan, bool every, std::ostream& out) {
  // removed and removedRecords run in parallel: the record at i is that of the piece number at i.
  for (std::size_t i = 0; i < plan.removed.size(); ++i) {
    const std::string pieceName = cleanField(plan.removedRecords[i], field::Name);
    out << "piece " << plan.removed[i] << " removed: " << (pieceName.empty() ? "(no name)" : pieceName)
        << '\n';
  }
  const std::vector<PieceRemoval::Move>& moves = plan.moves;
  // Each pass prints one run and starts the next behind it. With the moves 4 to 3, 5 to 4, 7 to 5
  // and 8 to 6, the first run ends at 5 because 7 does not follow it, which gives two lines: 4 and
  // 5, then 7 and 8. With every set, a run is a single move.
  for (std::size_t first = 0; first < moves.size();) {
    std::size_t last = first;
    while (!every && last + 1 < moves.size() && moves[last + 1].from == moves[last].from + 1 &&
           moves[last + 1].to == moves[last].to + 1)
      ++last;
    out << renumberedLine(moves[first], moves[last]) << '\n';
    first = last + 1;
  }
}

}  // namespace

// Checks the arguments, locks, reads, plans, writes and then reports. The plan is made in full
// before the first write, and an error up to that point leaves the database as it was.
int runRemove(const RemoveRequest& request, FileStore& files, const CommandEnvironment& env) {
  const std::string name = databaseArgument("remove", request.database);
  const std::vector<int> numbers = pieceNumbers(request.numbers);

  // Taken before the database is read and held until the function returns, so that the plan is
  // made from the same state it replaces. A dry run writes nothing and goes without it. The
  // arguments are checked first, so a usage error takes no lock.
  std::unique_ptr<DatabaseLock> lock;
  if (!request.dryRun)
    if (const int status = lockForCommand(files, name, false, lock, env.err)) return status;
  StoredDatabase db;
  std::string failedPath;
  if (const int code = readStoredDatabase(files, name, db, failedPath))
    return failWith(env.err, readFailure(code, failedPath, env.dataFolder, name));
  // A damaged piece file stops the command, where labels would still use the whole records: a
  // removal writes the piece file anew and renumbers what follows.
  if (const std::vector<std::string> damage = pieceFileDamage(db); !damage.empty()) {
    for (const std::string& line : damage) env.err << "vitrine: " << line << '\n';
    return failWith(env.err, "nothing was removed; vitrine check --repair " + name + " mends the database.");
  }
  const PieceRemoval plan = planPieceRemoval(db, numbers);
  // One number that cannot be removed stops them all, after every problem has been listed.
  if (!plan.problems.empty()) {
    for (const std::string& problem : plan.problems) env.err << "vitrine: " << problem << '\n';
    return failWith(env.err, "nothing was removed.");
  }

  // Put together once, for the dry run, the finished removal and the message about a failed
  // listing: "2 pieces removed, 38 left".
  const std::string outcome = piecesText(static_cast<int>(plan.removed.size())) +
                              (request.dryRun ? " would be removed, " : " removed, ") +
                              std::to_string(plan.count) + " left";
  if (request.dryRun) {
    showPlan(plan, request.verbose, env.out);
    env.out << pcBytesShown(name + ": " + outcome) << ". Nothing was written (--dry-run).\n";
  } else {
    std::vector<std::string> copies;
    // The list is printed after the write has succeeded, so no piece is called removed when it was
    // not. The lock is held here, as this branch is not a dry run.
    if (const int status = writeRemoval(files, lock.get(), plan, db, env, copies)) return status;
    showPlan(plan, request.verbose, env.out);
    env.out << pcBytesShown(name + ": " + outcome + "; " + listedNames(copies))
            << " hold the files as they were.\n";
    // There are no moves when the pieces removed were the last ones, and then the numbers on older
    // labels still hold.
    if (!plan.moves.empty())
      env.out << "Labels and pages made before now show the old numbers of the pieces renumbered.\n";
  }
  env.out.flush();
  // Tested after the flush, as buffered text may fail only there. By now a real removal is done,
  // and the message has to say so: running the command again would take out the pieces that have
  // moved up to the same numbers.
  if (!env.out) {
    return failWith(env.err, request.dryRun
                                 ? "the list of pieces to remove could not be written; nothing was written."
                                 : "the pieces were removed (" + outcome +
                                       "), but the list of them could not be written.");
  }
  return exit_status::Done;
}

CommandRun defineRemoveCommand(CLI::App& command) {
  // Shared with the returned function, because the options write into these fields at parsing,
  // after this function has returned.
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
  command.add_flag("--verbose", request->verbose,
                   "list every renumbered piece on a line of its own, not in ranges");
  return [request](const CommandEnvironment& env) {
    PosixFileStore files(env.dataFolder);
    return runRemove(*request, files, env);
  };
}

}  // namespace vitrine
