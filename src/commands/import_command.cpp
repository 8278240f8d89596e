// vitrine import A:NAME FILE: the rows of a CSV file added as new pieces, all or none.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>

#include "commands/command_set.hpp"
#include "commands/database_lock.hpp"
#include "commands/import_command.hpp"
#include "console/cp437.hpp"
#include "console/errors.hpp"
#include "documents/spreadsheet_rows.hpp"
#include "host/posix_files.hpp"
#include "storage/database_model.hpp"
#include "storage/database_writes.hpp"
#include "storage/import_plan.hpp"

namespace vitrine {

namespace {

/// Far more than 999 pieces can take in any encoding; a longer input is refused unread.
constexpr std::size_t MostInputBytes = std::size_t{16} << 20;
/// Problems beyond this many are counted, not listed.
constexpr std::size_t ProblemsListed = 20;

// Whole also stands for an input cut off at the point where the rows pass the room left.
enum class InputRead { Whole, TooLong, Failed };

/// Reads until the end, or until the rows pass the room that `watch` follows.
InputRead readStream(std::istream& in, RowRoomWatch& watch, std::string& text) {
  std::array<char, 64 * 1024> chunk{};
  while (in) {
    // The last read is usually short and sets the fail bit along with the end bit. The bytes it
    // did get still count, so gcount gives the length and the loop ends only after they were
    // added.
    in.read(chunk.data(), chunk.size());
    const std::string_view got(chunk.data(), static_cast<std::size_t>(in.gcount()));
    text.append(got);
    // The watch answers with the length to keep, counted from the start of the input, so `text`
    // must be empty when the reading begins.
    if (const auto enough = watch.take(got)) {
      text.resize(*enough);
      return InputRead::Whole;
    }
    // Tested after a chunk was added, so `text` can pass the limit by at most one chunk of 64 KiB;
    // an input of exactly 16 MiB is still taken.
    if (text.size() > MostInputBytes) return InputRead::TooLong;
  }
  // The fail bit is set at every normal end of input, so only bad() tells a real read fault from
  // the end.
  return in.bad() ? InputRead::Failed : InputRead::Whole;
}

/// The input, or the sentence that says why it cannot be had.
std::optional<std::string> readInput(const ImportRequest& request, const CommandEnvironment& env,
                                     RowRoomWatch& watch, std::string& text) {
  const std::string source = request.file == "-" ? std::string("standard input") : request.file;
  InputRead read = InputRead::Failed;
  if (request.file == "-") {
    read = readStream(env.in, watch, text);
  } else {
    std::error_code error;
    // Asked first because some systems open a folder as a file and fail only when it is read. If
    // the path cannot be examined, the answer is false and the opening below reports the trouble.
    if (std::filesystem::is_directory(request.file, error))
      return request.file + " is a folder; import takes a CSV file.";
    std::ifstream in(request.file, std::ios::binary);
    if (!in) return "cannot read " + source + ".";
    read = readStream(in, watch, text);
  }
  if (read == InputRead::TooLong)
    return source + " holds more than 16 MiB, far more than the 999 pieces a database can count; " +
           (request.dryRun ? "nothing of it would be imported." : "nothing of it was imported.");
  if (read == InputRead::Failed) return "cannot read " + source + ".";
  return std::nullopt;
}

/// The database as it lies on the disk; a missing piece file is a new database.
int readCurrent(FileStore& files, const std::string& name, const CommandEnvironment& env, bool dryRun,
                StoredDatabase& db) {
  std::string failedPath;
  const int code = readStoredDatabase(files, name, db, failedPath);
  // Only a missing piece file means a new database. Any other file that cannot be read is a
  // failure, even when the code is the same.
  if (code == err::FileNotFound && failedPath == name + ".DAT") {
    // Clears whatever the reading left behind. runImport also passes the same `db` twice, so
    // nothing of the first reading may linger.
    db = StoredDatabase{};
    db.base = name;
    return 0;
  }
  if (code) return failWith(env.err, readFailure(code, failedPath, env.dataFolder, name));
  // New pieces are not added to a damaged database; each damage is named, and the closing sentence
  // fits a dry run or a real one.
  if (const std::vector<std::string> damage = damageBeforeAdding(db); !damage.empty()) {
    for (const std::string& line : damage) env.err << "vitrine: " << line << '\n';
    return failWith(env.err, std::string(dryRun ? "nothing would be imported" : "nothing was imported") +
                                 "; vitrine check --repair " + name + " mends the database.");
  }
  return 0;
}

std::string plural(int n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The last record is the first plus the count less one: 3 pieces from record 12 on are records 12
// to 14. With no pieces added there is no range, so that case is answered first.
std::string summary(const std::string& name, const ImportPlan& plan, const SpreadsheetRows& rows,
                    bool dryRun) {
  if (plan.added == 0) return name + ": the file holds no pieces to add" + readingNotes(rows) + ".";
  std::string text = name + (dryRun ? ": would add " : ": added ") + std::to_string(plan.added) +
                     (plan.added == 1 ? " piece, record " + std::to_string(plan.firstRecord)
                                      : " pieces, records " + std::to_string(plan.firstRecord) + " to " +
                                            std::to_string(plan.firstRecord + plan.added - 1));
  if (!plan.newCodes.empty()) {
    text += "; new codes:";
    for (std::size_t i = 0; i < plan.newCodes.size(); ++i) text += (i ? ", " : " ") + plan.newCodes[i];
  }
  return text + readingNotes(rows) + (dryRun ? ". Nothing was written." : ".");
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

/// The files of the import in the order that the add function writes them: the codes,
/// the pieces, then the index. A file that stays as it is, is not written.
std::vector<FileImage> importImages(const ImportPlan& plan, const StoredDatabase& db) {
  std::vector<FileImage> images;
  // The codes are written when their file is missing, even if there are none to add, or when the
  // plan changed them. The pieces below are always written, and the index only when the plan holds
  // one.
  if (!db.codes.exists || bytesOf(plan.codes) != db.codes.bytes)
    images.push_back({db.codePath(), bytesOf(plan.codes), {}});
  images.push_back({db.piecePath(), bytesOf(plan.pieces), {}});
  if (plan.index) images.push_back({db.indexPath(), bytesOf(*plan.index), {}});
  return images;
}

/// Writes the planned files under the lock through the one write of a database.
int writeImport(FileStore& files, DatabaseLock* lock, const ImportPlan& plan, const StoredDatabase& db,
                const CommandEnvironment& env, std::vector<std::string>& copies) {
  const DatabaseWrite write = writeDatabase(files, lock, db, importImages(plan, db));
  // Handed out before the report, so the caller has the names of the kept copies whatever the
  // write came to.
  copies = write.copies;
  return reportWrite(write, db, env, "nothing was imported");
}

/// The options of how the rows are read; the sentence that refuses one, or empty.
std::string readingChoices(const ImportRequest& request, SpreadsheetOptions& reading) {
  // An option that was not given is empty and leaves the setting in `reading` as it was. The first
  // choice that is refused ends the function, with `reading` perhaps partly filled, so the caller
  // must not use it after a sentence comes back.
  if (request.decimalMark == "point") {
    reading.decimalMark = DecimalMark::Point;
  } else if (request.decimalMark == "comma") {
    reading.decimalMark = DecimalMark::Comma;
  } else if (!request.decimalMark.empty()) {
    return "--decimal-mark takes point or comma, not " + quotedInput(request.decimalMark) + ".";
  }
  if (request.dateOrder == "dmy") {
    reading.dateOrder = DateOrder::DayMonthYear;
  } else if (request.dateOrder == "mdy") {
    reading.dateOrder = DateOrder::MonthDayYear;
  } else if (!request.dateOrder.empty()) {
    return "--date-order takes dmy or mdy, not " + quotedInput(request.dateOrder) + ".";
  }
  reading.shorten = request.shorten;
  for (const std::string& column : request.columns) {
    const auto choice = columnChoiceOf(column);
    if (!choice)
      return "--column takes LABEL=FIELD, FIELD one of name, description, maker, code, scale, value, cost "
             "and purchased, not " +
             quotedInput(column) + ".";
    reading.columns.push_back(*choice);
  }
  return "";
}

}  // namespace

// Reads the database, then the input, plans the import, and for a real import takes the lock,
// reads the database again and plans anew before writing. Whichever plan was made last decides
// what is reported. Rows are added all or none: a single problem in the plan keeps the write from
// starting.
int runImport(const ImportRequest& request, FileStore& files, const CommandEnvironment& env) {
  const std::string name = databaseArgument("import", request.database);
  const std::optional<TextEncoding> encoding = encodingNamed(request.encoding);
  if (!encoding)
    return failWith(env.err,
                    "--encoding takes utf-8, cp1252 or cp437, not " + quotedInput(request.encoding) + ".");
  SpreadsheetOptions reading;
  reading.encoding = *encoding;
  reading.exact = request.exact;
  reading.skipUnknownColumns = request.skipUnknownColumns;
  if (const std::string why = readingChoices(request, reading); !why.empty()) return failWith(env.err, why);
  // A dry run judges the rows against the database as it is. An import reads its
  // input first, then takes the lock and judges the rows against the database as read
  // under it, so that a database open elsewhere is said to be in use. The count read
  // before only bounds how much of the input is read.
  StoredDatabase db;
  if (int status = readCurrent(files, name, env, request.dryRun, db)) return status;
  // Must be set before the watch is made from `reading`. With 990 pieces stored and a limit of 999
  // there would be room for 9 rows. A database with no count to read, such as a new one, gets the
  // full room.
  reading.rowRoom = MostPieces - storedPieceCount(db).value_or(0);
  RowRoomWatch watch(reading);
  std::string text;
  if (const auto problem = readInput(request, env, watch, text)) return failWith(env.err, *problem);
  const SpreadsheetRows rows = readSpreadsheetRows(text, reading);
  text.clear();
  // Taking rows exactly as exported includes repeated ones, so --exact allows duplicates without
  // the other option.
  const ImportOptions options{request.allowDuplicates || request.exact};
  // Taken from the first reading; it later tells lockForCommand whether it may make the piece
  // file.
  const bool isNew = !db.pieces.exists;
  // A new database is made only for rows that can all be added to it.
  ImportPlan plan = planImport(rows, db, options);
  std::vector<std::string> copies;
  // Problems in the rows of a new database stop here, so no folder, lock or empty database is left
  // behind. For an existing one the work goes on in spite of them, so that a database in use is
  // said to be so and the problems are judged against its latest state.
  if (!request.dryRun && (plan.problems.empty() || !isNew)) {
    // The lock file lies beside the database, so the folder has to be there before the lock is
    // asked for.
    if (const std::string why = prepareDataFolder(env.dataFolder); !why.empty())
      return failWith(env.err, why + ".");
    // Lives until the end of this block, which covers the second reading, the planning and the
    // write; it is let go before the summary is printed.
    std::unique_ptr<DatabaseLock> lock;
    if (int status = lockForCommand(files, name, isNew, lock, env.err)) return status;
    // Another program may have changed the database between the first reading and the lock, so
    // only what is read now can be built upon.
    if (int status = readCurrent(files, name, env, false, db)) return status;
    // The first plan may hold stale record numbers, codes and index. Writing it could undo what
    // another program has added since.
    plan = planImport(rows, db, options);
    if (plan.problems.empty())
      if (int status = writeImport(files, lock.get(), plan, db, env, copies)) return status;
  }
  if (!plan.problems.empty()) {
    // With 23 problems, 20 are listed and the line after them says that there are 3 problems more.
    const std::size_t listed = std::min(plan.problems.size(), ProblemsListed);
    for (std::size_t i = 0; i < listed; ++i) env.err << "vitrine: " << plan.problems[i] << '\n';
    if (plan.problems.size() > listed)
      env.err << "vitrine: and "
              << plural(static_cast<int>(plan.problems.size() - listed), "problem", "problems") << " more.\n";
    env.err << (request.dryRun ? "vitrine: nothing would be imported.\n"
                               : "vitrine: nothing was imported.\n");
    return exit_status::Reported;
  }
  // Warnings about the rows are told only when the import went through; a refused one ends above
  // with its problems alone.
  for (const std::string& warning : rows.warnings) env.err << "vitrine: " << warning << '\n';
  env.out << pcBytesShown(summary(name, plan, rows, request.dryRun)) << '\n';
  if (!copies.empty())
    env.out << "The files as they were are kept in " << pcBytesShown(listedNames(copies)) << ".\n";
  env.out.flush();
  return exit_status::Done;
}

// As the parser fills the request through references after this function has returned, it is
// shared with the returned function, which keeps it alive.
CommandRun defineImportCommand(CLI::App& command) {
  auto request = std::make_shared<ImportRequest>();
  command
      .add_option("DATABASE", request->database,
                  "the database, as a drive and a name: A:COINS; made when new")
      ->type_name("")
      ->required();
  command
      .add_option("FILE", request->file,
                  "the CSV file, with a header row of the column names; - for standard input")
      ->type_name("")
      ->required();
  command.add_flag("--dry-run", request->dryRun,
                   "check the rows and tell what would be added, writing nothing");
  command
      .add_option("--encoding", request->encoding,
                  "the file's character set when it is not UTF-8: cp1252 or cp437 (UTF-16 with its mark "
                  "is read as it is)")
      ->type_name("NAME");
  command.add_flag("--exact", request->exact,
                   "take every row and field as export wrote it, byte for byte: no fold to capitals, "
                   "amounts and dates kept as text, empty and repeated rows kept");
  command.add_flag("--skip-unknown-columns", request->skipUnknownColumns,
                   "leave out the columns that name no field, and say which");
  command.add_flag("--allow-duplicates", request->allowDuplicates,
                   "add rows whose eight fields equal a stored piece's or an earlier row's");
  // An option bound to a list would otherwise go on taking the words after it, the database and
  // the file included. One value for each use, with all uses gathered, lets --column be repeated
  // and stand before them.
  command
      .add_option("--column", request->columns,
                  "the column of that label holds the field of that short name (name, description, maker, "
                  "code, scale, value, cost, purchased); may be given again")
      ->type_name("LABEL=FIELD")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command
      .add_option("--decimal-mark", request->decimalMark,
                  "point: a dot is the decimal point and commas group thousands, also in a semicolon "
                  "file; comma: a comma may be the decimal mark, in any file")
      ->type_name("point|comma");
  command
      .add_option("--date-order", request->dateOrder,
                  "how a Purchased date whose day and month could be swapped is read: day first (dmy) or "
                  "month first (mdy)")
      ->type_name("dmy|mdy");
  command.add_flag("--shorten", request->shorten,
                   "keep as much of a name, description, maker, code or scale as fits, cut at a blank "
                   "near the end, rather than refusing the file");
  // The file store is made only when the command runs, because the data folder comes with the
  // environment. runImport takes the store as an argument, so it can work on another one.
  return [request](const CommandEnvironment& env) {
    PosixFileStore files(env.dataFolder);
    return runImport(*request, files, env);
  };
}

}  // namespace vitrine
