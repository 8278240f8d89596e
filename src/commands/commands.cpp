#include "commands/commands.hpp"

#include <optional>
#include <ostream>
#include <string_view>

#include "console/errors.hpp"
#include "host/posix_files.hpp"
#include "commands/csv_export.hpp"
#include "commands/database_lock.hpp"
#include "commands/integrity_check.hpp"
#include "commands/repair.hpp"

namespace vitrine {

namespace {

inline constexpr int Whole = 0;
inline constexpr int Reported = 1;
inline constexpr int Failed = 2;
inline constexpr std::size_t LongestName = 8;

struct ToolRequest {
  std::string command;
  std::string database;  // "A:COINS"
  bool sorted = false;
  bool repair = false;
  bool help = false;
};

int fail(std::ostream& err, const std::string& sentence) {
  err << "vitrine: " << sentence << '\n';
  return Failed;
}

/// The database argument in drive form, or the sentence that says what is wrong with it.
std::optional<std::string> databaseName(std::string_view arg, std::string& problem) {
  const std::string example = " Give it as a drive A, B or C, a colon and the name, such as A:COINS.";
  if (arg.size() < 3 || arg[1] != ':') {
    problem = "\"" + std::string(arg) + "\" is not a database name." + example;
    return std::nullopt;
  }
  const char drive = static_cast<char>(arg[0] >= 'a' && arg[0] <= 'z' ? arg[0] - 'a' + 'A' : arg[0]);
  if (drive < 'A' || drive > 'C') {
    problem = "the drive must be A, B or C, not " + std::string(1, arg[0]) + ".";
    return std::nullopt;
  }
  const std::string_view name = arg.substr(2);
  if (name.find('.') != std::string_view::npos) {
    problem = "give the database name without an extension, such as A:COINS.";
  } else if (name.size() > LongestName) {
    problem = "a database name has at most 8 characters.";
  } else if (name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
    problem = "\"" + std::string(name) + "\" is not a name that the file system can take.";
  } else {
    return std::string(1, drive) + ":" + std::string(name);
  }
  return std::nullopt;
}

/// Reads the arguments; on a mistake writes it to `err` and returns empty.
std::optional<ToolRequest> parseRequest(std::span<const std::string> args, std::ostream& err) {
  ToolRequest request;
  request.command = args.empty() ? std::string() : args[0];
  std::optional<std::string> name;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      request.help = true;
    } else if (arg == "--sorted" && request.command == "export") {
      request.sorted = true;
    } else if (arg == "--repair" && request.command == "check") {
      request.repair = true;
    } else if (arg.starts_with("-")) {
      fail(err, "the " + request.command + " command has no option " + arg + ".");
      return std::nullopt;
    } else if (name) {
      fail(err, "the " + request.command + " command takes one database name.");
      return std::nullopt;
    } else {
      std::string problem;
      name = databaseName(arg, problem);
      if (!name) {
        fail(err, problem);
        return std::nullopt;
      }
    }
  }
  if (!name && !request.help) {
    fail(err, "the " + request.command + " command needs a database name, such as A:COINS.");
    return std::nullopt;
  }
  request.database = name.value_or("");
  return request;
}

/// The sentence for a file that cannot be read.
std::string readFailure(int code, const std::string& path, const PosixFileStore& files,
                        const std::string& database) {
  std::filesystem::path host;
  const bool named = files.hostFile(path, host) == 0;
  if (code == err::FileNotFound)
    return "there is no database " + database + (named ? " (no file " + host.string() + ")." : ".");
  std::string reason;
  switch (code) {
    case err::BadFileName: reason = "it is a folder, FIFO or device, not a database file"; break;
    case err::DiskWriteProtect: reason = "permission denied"; break;
    case err::DeviceIOError: reason = "an input/output error"; break;
    default: reason = "error " + std::to_string(code); break;
  }
  return "cannot read " + (named ? host.string() : path) + ": " + reason + ".";
}

int runExport(const ToolRequest& request, const StoredDatabase& db, std::ostream& out,
              std::ostream& err) {
  if (!request.sorted && !storedPieceCount(db)) {
    return fail(err, "the piece count of " + db.piecePath() + " is beyond any number of pieces; " +
                         "vitrine check " + request.database + " tells more.");
  }
  if (request.sorted && !db.index.exists) {
    err << "vitrine: " << db.indexPath() << " does not exist yet, so no piece is in name order.\n";
  }
  out << exportCsv(db, request.sorted ? ExportOrder::NameIndex : ExportOrder::Records);
  out.flush();
  if (!out) return fail(err, "the export could not be written.");
  return Whole;
}

int runCheck(const StoredDatabase& db, std::ostream& out, std::ostream& err) {
  const std::vector<std::string> lines = checkDatabase(db);
  for (const std::string& line : lines) out << line << '\n';
  out.flush();
  if (!out) return fail(err, "the report could not be written.");
  return lines.empty() ? Whole : Reported;
}

int runRepair(PosixFileStore& files, const StoredDatabase& db, std::ostream& out, std::ostream& err) {
  std::vector<std::string> lines;
  const int code = repairDatabase(files, db, lines);
  for (const std::string& line : lines) out << line << '\n';
  if (lines.empty() && code == 0) out << db.base << " is whole: nothing to mend, nothing changed.\n";
  out.flush();
  if (code) return fail(err, "the repair of " + db.base + " stopped at error " + std::to_string(code) + "; the .bak copies hold the files as they were.");
  if (!out) return fail(err, "the report could not be written.");
  return Whole;
}

}  // namespace

bool isToolCommand(const std::string& name) { return name == "export" || name == "check"; }

std::string toolCommandsUsage() {
  return "  vitrine export [--sorted] A:COINS   write the pieces of a database as CSV\n"
         "  vitrine check A:COINS               report what is damaged in a database\n"
         "  vitrine check --repair A:COINS      mend it, keeping the old files as .bak\n";
}

int runToolCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  return runToolCommand(args, defaultDataFolder(), out, err);
}

int runToolCommand(std::span<const std::string> args, const std::filesystem::path& dataFolder,
                   std::ostream& out, std::ostream& err) {
  if (args.empty() || !isToolCommand(args[0])) return fail(err, "there is no such command.");
  const std::optional<ToolRequest> request = parseRequest(args, err);
  if (!request) return Failed;
  if (request->help) {
    out << "usage:\n" << toolCommandsUsage();
    return Whole;
  }
  PosixFileStore files(dataFolder);
  // Anything that writes a database holds its lock meanwhile.
  std::unique_ptr<DatabaseLock> lock;
  if (request->repair)
    if (const int status = lockForCommand(files, request->database, false, lock, err)) return status;
  StoredDatabase db;
  std::string failedPath;
  if (int code = readStoredDatabase(files, request->database, db, failedPath)) {
    return fail(err, readFailure(code, failedPath, files, request->database));
  }
  if (request->command == "export") return runExport(*request, db, out, err);
  if (request->repair) return runRepair(files, db, out, err);
  return runCheck(db, out, err);
}

}  // namespace vitrine
