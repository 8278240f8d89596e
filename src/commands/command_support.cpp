/*
 * Turns bad arguments, error codes and damage into the sentences the commands print, and checks
 * the database argument itself. Most of the functions return a string and leave the printing and
 * the exit status to the caller; failWith and reportDamage write to the stream they are given.
 * Error codes reach their words through faultReason, which falls back on faultInWords, and
 * readFailure picks a whole sentence around that reason. Text written through ShownTextBuffer
 * collects in its pending bytes until a newline or a flush, then goes to the target converted.
 */
#include "commands/command_support.hpp"

#include <ostream>

#include "console/cp437.hpp"
#include "console/errors.hpp"
#include "console/text.hpp"
#include "documents/document_maker.hpp"
#include "host/posix_files.hpp"
#include "storage/database_model.hpp"
#include "storage/database_writes.hpp"
#include "storage/storage.hpp"

namespace vitrine {

// An eof argument carries no character, so it adds nothing and returns a value other than eof,
// which the stream takes as success.
ShownTextBuffer::int_type ShownTextBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  pending_ += traits_type::to_char_type(c);
  if (c == '\n') sync();
  return c;
}

// A newline anywhere in the text sends all that is pending, including what follows the last
// newline: "a\nb" goes out whole, without waiting for the end of "b". The full count is returned
// even if the target fails.
std::streamsize ShownTextBuffer::xsputn(const char* text, std::streamsize count) {
  pending_.append(text, static_cast<std::size_t>(count));
  if (pending_.find('\n') != std::string::npos) sync();
  return count;
}

// The pending bytes are dropped even when the target has failed, so a later flush does not repeat
// them; the failure shows only in the -1.
int ShownTextBuffer::sync() {
  if (!pending_.empty()) {
    target_ << pcBytesShown(pending_);
    pending_.clear();
  }
  target_.flush();
  return target_ ? 0 : -1;
}

// Both streams are emptied first, because the drawer may hand the work to another program, whose
// output must come after what was already written here.
const DocumentDrawer* documentDrawer(const CommandEnvironment& env, int& status) {
  env.out.flush();
  env.err.flush();
  return env.documents.drawer(env.err, status);
}

// The last name is joined with " and ", the others with ", ". Two names give "A and B", one stands
// alone, and an empty list gives an empty string.
std::string listedNames(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

std::string hostName(const CommandEnvironment& env, const std::string& path) {
  std::filesystem::path host;
  if (PosixFileStore(env.dataFolder).hostFile(path, host) != 0) return path;
  return host.string();
}

int failWith(std::ostream& err, const std::string& sentence) {
  err << "vitrine: " << sentence << '\n';
  return exit_status::Failed;
}

// Checks run from the form of the argument to the details of the name, and the first failure
// decides the sentence. The result holds PC bytes, not UTF-8, so it needs conversion before a
// terminal shows it.
std::string databaseArgument(const std::string& command, std::string_view arg) {
  if (arg.empty()) throw UsageError("the " + command + " command needs a database name, such as A:COINS.");
  // "A:" has only two characters and is refused here, so the name taken from position 2 below has
  // at least one byte.
  if (arg.size() < 3 || arg[1] != ':') {
    throw UsageError(quotedInput(arg) +
                     " is not a database name. Give it as a drive A, B or C, a colon and the name, "
                     "such as A:COINS.");
  }
  // Only the drive letter is raised to a capital here: 'b' - 'a' + 'A' is 'B'.
  const char drive = static_cast<char>(arg[0] >= 'a' && arg[0] <= 'z' ? arg[0] - 'a' + 'A' : arg[0]);
  if (drive < 'A' || drive > 'C')
    throw UsageError("the drive must be A, B or C, not " + quotedInput(arg.substr(0, 1)) + ".");
  // The name as typing it at the name prompt gives it: PC letters, so that "é" names
  // the same file here as there.
  const std::string_view given = arg.substr(2);
  const PcText pc = pcTextOf(given);
  if (pc.notUtf8) throw UsageError("the database name " + quotedInput(given) + " " + notUtf8(given) + ".");
  if (pc.refused) {
    std::string refused;
    appendUtf8(refused, *pc.refused);
    throw UsageError(quotedInput(refused) + " in " + quotedInput(given) + " is no character of a PC file name.");
  }
  const std::string& name = pc.bytes;
  const NameFault fault = databaseNameFault(name);
  if (fault == NameFault::Empty)
    throw UsageError("the " + command + " command needs a database name after the drive, such as A:COINS.");
  if (fault == NameFault::Extension)
    throw UsageError("give the database name without an extension, such as A:COINS.");
  if (fault != NameFault::None)
    throw UsageError(quotedInput(given) + " is no database name: " + std::string(nameFaultReason(fault)) + ".");
  // Length is counted in PC letters after conversion, so "é", two bytes in UTF-8, counts as one.
  // Coming last, it leaves a name with an extension to the clearer sentence above.
  if (name.size() > DatabaseNameLength) throw UsageError("a database name has at most 8 characters.");
  return std::string(1, drive) + ":" + name;
}

std::string faultInWords(int code) {
  const std::string message = errorMessageOf(code);
  if (message.empty()) return "error " + std::to_string(code);
  return message + " (error " + std::to_string(code) + ")";
}

std::string faultReason(int code) {
  switch (code) {
    case err::FileNotFound: return "there is no such file or folder";
    case err::BadFileName: return "it is a folder, FIFO or device, not a regular file";
    case err::DiskWriteProtect: return "permission denied";
    case err::DeviceIOError: return "an input/output error";
    case err::DiskFull: return "the disk is full";
    default: return faultInWords(code);
  }
}

std::string outputFailure(const std::string& file, int code) {
  // With the error code overload a failed lookup does not throw; it counts as no file there, and
  // the sentence then makes no claim about old contents.
  std::error_code ec;
  const bool there = std::filesystem::is_regular_file(file, ec);
  return "cannot write " + file + ": " + faultReason(code) + (there ? "; it is as it was." : ".");
}

std::string refusedOutput(const std::string& file) {
  return "-o " + file + " names a file of a database (NAME.DAT, .INF, .KEY, .LCK, .JNL or a .bak copy); " +
         "nothing was written.";
}

bool reportDamage(std::ostream& err, const StoredDatabase& db, const std::string& what) {
  const std::vector<std::string> damage = pieceFileDamage(db);
  if (damage.empty()) return false;
  for (const std::string& line : damage) err << "vitrine: " << line << '\n';
  const int pieces = readablePieces(db);
  // The verb follows the last letter of `what`: "the figures" hold, "the document" holds. A new
  // caller's wording must fit that rule.
  err << "vitrine: " << what << " of " << db.base << " hold" << (what.ends_with('s') ? "" : "s") << " the "
      << pieces << (pieces == 1 ? " piece" : " pieces") << " of its whole records; vitrine check --repair "
      << db.base << " mends the database.\n";
  return true;
}

std::string halfWrittenSentence(const std::string& base, int reason) {
  return base + " was left half written by a vitrine that stopped, and it cannot be finished now (" +
         faultReason(reason) + "); once the drive can be written, vitrine check " + base + " finishes it.";
}

// The order of the tests matters: a database in use and an unfinished write come before the file
// tests, since their codes or paths would otherwise be told as an ordinary read error.
std::string readFailure(int code, const std::string& drivePath, const std::filesystem::path& dataFolder,
                        const std::string& database) {
  if (code == DatabaseBeingWritten)
    return database + " is being written by another program; nothing was read. Try again when it is done.";
  if (drivePath == intentPath(database)) return halfWrittenSentence(database, code);
  std::filesystem::path host;
  const bool named = PosixFileStore(dataFolder).hostFile(drivePath, host) == 0;
  std::error_code ec;
  // A missing file may only mean that the whole data folder is missing or is no folder, so that is
  // told first.
  if (code == err::FileNotFound && !std::filesystem::is_directory(dataFolder, ec)) {
    const std::string folder = "the data folder " + quotedPath(dataFolder.string());
    return std::filesystem::exists(dataFolder, ec)
               ? folder + " is not a folder (set VITRINE_HOME to a folder)."
               : folder + " does not exist, so there is no database " + database + ".";
  }
  if (code == err::FileNotFound)
    return "there is no database " + database + (named ? " (no file " + host.string() + ")." : ".");
  // faultReason words this code for files in general; here the sentence speaks of a database file
  // instead.
  const std::string reason =
      code == err::BadFileName ? "it is a folder, FIFO or device, not a database file" : faultReason(code);
  return "cannot read " + (named ? host.string() : drivePath) + ": " + reason + ".";
}

}  // namespace vitrine
