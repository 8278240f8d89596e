#pragma once
// What the commands share: where they read and write, their exit statuses, and the
// sentences for a mistaken argument, a damaged database or a file that cannot be read.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "storage/stored_database.hpp"

namespace vitrine {

/// The exit statuses of the program and its commands; --help shows them in one table.
namespace exit_status {
inline constexpr int Done = 0;      // done; a check found nothing to report
inline constexpr int Reported = 1;  // damage found, rows refused, or the program ended on an error
inline constexpr int Failed = 2;    // a mistaken command line; a file unreadable or in use
}  // namespace exit_status

class DocumentDrawer;
class DocumentMaker;

/// Where a command works: the data folder, the three standard streams, and where the
/// PDF reports and spreadsheets are made.
struct CommandEnvironment {
  std::filesystem::path dataFolder;
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  const DocumentMaker& documents;
  /// Whether standard output is a terminal (a spreadsheet file must then go to -o FILE).
  bool outIsTerminal = false;
  /// Why the environment names no data folder; a command then does nothing but say it.
  std::string dataFolderProblem = {};
  /// Whether standard output is one of the files of a database in the data folder
  /// (`vitrine export A:COINS >> A/COINS.DAT`): nothing is then written to it.
  bool outIsDatabaseFile = false;
};

/// The commands' standard error: each line reaches `target` as the terminal shows it,
/// with the PC letters of database names and paths as their glyphs (pcBytesShown).
class ShownTextBuffer : public std::streambuf {
 public:
  explicit ShownTextBuffer(std::ostream& target) : target_(target) {}
  ~ShownTextBuffer() override { sync(); }
  ShownTextBuffer(const ShownTextBuffer&) = delete;
  ShownTextBuffer& operator=(const ShownTextBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  std::ostream& target_;
  std::string pending_;
};

/// A mistake in the arguments, found after they were read; the command line reports it
/// with the command's usage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// For a command whose document needs the documents' libraries, once its arguments are
/// known to be right: the drawer of this process; or, where another program makes the
/// documents, runs it on the same command line, and so gives none, with the status of
/// its failure (said on standard error) in `status`.
const DocumentDrawer* documentDrawer(const CommandEnvironment& env, int& status);

/// "A, B and C".
std::string listedNames(const std::vector<std::string>& names);

/// The host name of a drive-form path of the data folder, for the messages; the path
/// itself where it names no file there.
std::string hostName(const CommandEnvironment& env, const std::string& path);

/// Writes "vitrine: " and the sentence to `err`; returns the status for a failure.
int failWith(std::ostream& err, const std::string& sentence);

/// The database argument in drive form ("a:COINS" gives "A:COINS"); throws UsageError
/// with the sentence that says what is wrong with it.
std::string databaseArgument(const std::string& command, std::string_view arg);

/// Why a file could not be read or written, in words ("the disk is full"); a fault
/// without a sentence of its own as faultInWords gives it.
std::string faultReason(int code);

/// The sentence for an output file that could not be written (and so is as it was).
std::string outputFailure(const std::string& file, int code);

/// The sentence for an -o FILE that names one of the files of a database.
std::string refusedOutput(const std::string& file);

/// Says on `err` what the one damage rule finds in the piece file of `db`, and that
/// `what` (the figures, the document) holds the pieces of its whole records; true when
/// it found damage, for the command to end with status 1.
bool reportDamage(std::ostream& err, const StoredDatabase& db, const std::string& what);

/// A fault of the error table in its words, with its number: "Bad file name (error 64)".
std::string faultInWords(int code);

/// The sentence for a database whose write was cut short and cannot be finished, for
/// `reason` (an error code).
std::string halfWrittenSentence(const std::string& base, int reason);

/// The sentence for a database file that cannot be read, with its host path; for the
/// intent file, that the database is being written or could not be finished.
std::string readFailure(int code, const std::string& drivePath, const std::filesystem::path& dataFolder,
                        const std::string& database);

}  // namespace vitrine
