// vitrine list [DRIVE]: the databases of the data folder's drives, each with its piece
// count, its name in the glyphs that the other commands' messages show, and a mark on
// one that is damaged.
#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

#include "commands/command_set.hpp"
#include "commands/list_command.hpp"
#include "console/cp437.hpp"
#include "host/posix_files.hpp"
#include "storage/database_model.hpp"
#include "storage/integrity_check.hpp"

namespace vitrine {

namespace {

/// The drives that the argument names: "A", "a", "A:" or "a:", or all three without one.
std::string drivesOf(const std::string& arg) {
  if (arg.empty()) return "ABC";
  const char drive = static_cast<char>(arg[0] >= 'a' && arg[0] <= 'z' ? arg[0] - 'a' + 'A' : arg[0]);
  if ((arg.size() == 1 || (arg.size() == 2 && arg[1] == ':')) && drive >= 'A' && drive <= 'C')
    return std::string(1, drive);
  throw UsageError("\"" + arg + "\" is not a drive; give A, B or C (or none for all three).");
}

/// The widest name "A:" and 8 characters take, for the counts to line up.
constexpr std::size_t NameColumn = 10;

/// "A:CARS      40 pieces", with the name's PC letters in their glyphs; a database that
/// cannot be read or is damaged says so after its count.
std::string databaseLine(FileStore& files, const CommandEnvironment& env, const std::string& base) {
  std::string line = base + std::string(base.size() < NameColumn ? NameColumn - base.size() : 0, ' ');
  StoredDatabase db;
  std::string failedPath;
  if (const int code = readStoredDatabase(files, base, db, failedPath))
    return pcBytesShown(line + "   cannot be read: " + hostName(env, failedPath) + ": " + faultReason(code));
  const int pieces = readablePieces(db);
  std::string count = std::to_string(pieces);
  line += std::string(count.size() < 4 ? 4 - count.size() : 0, ' ') + count +
          (pieces == 1 ? " piece" : " pieces");
  if (!checkDatabase(db).empty()) line += ", damaged: vitrine check " + base + " tells what";
  return pcBytesShown(line);
}

}  // namespace

int runList(const std::string& drive, FileStore& files, const CommandEnvironment& env) {
  const std::string drives = drivesOf(drive);
  std::size_t listed = 0;
  for (const char d : drives) {
    std::vector<std::string> names;
    if (const int code = files.list(d, "DAT", names))
      return failWith(env.err,
                      "the drive " + std::string(1, d) + ": cannot be read: " + faultReason(code) + ".");
    for (const std::string& name : names) {
      env.out << databaseLine(files, env, std::string(1, d) + ":" + name.substr(0, name.size() - 4)) << '\n';
      ++listed;
    }
  }
  env.out.flush();
  if (!env.out) return failWith(env.err, "the list could not be written.");
  if (listed == 0) {
    const std::string where = drives.size() == 1 ? "on drive " + drives + ":" : "on drives A:, B: and C:";
    env.err << "vitrine: no database " << where << " (" << pcBytesShown(env.dataFolder.string())
            << "); the catalogue makes one when a new name is given at its name prompt.\n";
  }
  return exit_status::Done;
}

CommandRun defineListCommand(CLI::App& command) {
  auto drive = std::make_shared<std::string>();
  command.add_option("DRIVE", *drive, "the drive A, B or C; all three without it")->type_name("");
  return [drive](const CommandEnvironment& env) {
    PosixFileStore files(env.dataFolder);
    return runList(*drive, files, env);
  };
}

}  // namespace vitrine
