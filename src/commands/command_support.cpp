#include "commands/command_support.hpp"

#include <ostream>

#include "console/errors.hpp"
#include "host/posix_files.hpp"
#include "storage/database_model.hpp"
#include "storage/storage.hpp"

namespace vitrine {

int failWith(std::ostream& err, const std::string& sentence) {
  err << "vitrine: " << sentence << '\n';
  return exit_status::Failed;
}

std::string databaseArgument(const std::string& command, std::string_view arg) {
  if (arg.empty()) throw UsageError("the " + command + " command needs a database name, such as A:COINS.");
  if (arg.size() < 3 || arg[1] != ':') {
    throw UsageError("\"" + std::string(arg) +
                     "\" is not a database name. Give it as a drive A, B or C, a colon and the name, "
                     "such as A:COINS.");
  }
  const char drive = static_cast<char>(arg[0] >= 'a' && arg[0] <= 'z' ? arg[0] - 'a' + 'A' : arg[0]);
  if (drive < 'A' || drive > 'C')
    throw UsageError("the drive must be A, B or C, not " + std::string(1, arg[0]) + ".");
  // The name as typing it at the name prompt gives it: PC letters, so that "é" names
  // the same file here as there.
  std::string refused;
  const std::optional<std::string> name = databaseNameFromUtf8(arg.substr(2), refused);
  if (!name) {
    throw UsageError("\"" + refused + "\" in \"" + std::string(arg.substr(2)) +
                     "\" is no character of a PC file name.");
  }
  const NameFault fault = databaseNameFault(*name);
  if (fault == NameFault::Empty)
    throw UsageError("the " + command + " command needs a database name after the drive, such as A:COINS.");
  if (fault == NameFault::Extension)
    throw UsageError("give the database name without an extension, such as A:COINS.");
  if (fault != NameFault::None)
    throw UsageError("\"" + std::string(arg.substr(2)) +
                     "\" is no database name: " + std::string(nameFaultReason(fault)) + ".");
  if (name->size() > DatabaseNameLength) throw UsageError("a database name has at most 8 characters.");
  return std::string(1, drive) + ":" + *name;
}

std::string faultInWords(int code) {
  const std::string message = errorMessageOf(code);
  if (message.empty()) return "error " + std::to_string(code);
  return message + " (error " + std::to_string(code) + ")";
}

bool reportDamage(std::ostream& err, const StoredDatabase& db, const std::string& what) {
  const std::vector<std::string> damage = pieceFileDamage(db);
  if (damage.empty()) return false;
  for (const std::string& line : damage) err << "vitrine: " << line << '\n';
  const int pieces = readablePieces(db);
  err << "vitrine: " << what << " of " << db.base << " hold" << (what.ends_with('s') ? "" : "s") << " the "
      << pieces << (pieces == 1 ? " piece" : " pieces") << " of its whole records; vitrine check --repair "
      << db.base << " mends the database.\n";
  return true;
}

std::string readFailure(int code, const std::string& drivePath, const std::filesystem::path& dataFolder,
                        const std::string& database) {
  std::filesystem::path host;
  const bool named = PosixFileStore(dataFolder).hostFile(drivePath, host) == 0;
  if (code == err::FileNotFound)
    return "there is no database " + database + (named ? " (no file " + host.string() + ")." : ".");
  std::string reason;
  switch (code) {
    case err::BadFileName: reason = "it is a folder, FIFO or device, not a database file"; break;
    case err::DiskWriteProtect: reason = "permission denied"; break;
    case err::DeviceIOError: reason = "an input/output error"; break;
    case err::DiskFull: reason = "the disk is full"; break;
    default: reason = faultInWords(code); break;
  }
  return "cannot read " + (named ? host.string() : drivePath) + ": " + reason + ".";
}

}  // namespace vitrine
