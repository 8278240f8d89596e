// vitrine import A:NAME FILE: the rows of a CSV file added as new pieces, all or none.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <fstream>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>

#include "commands/command_set.hpp"
#include "commands/database_lock.hpp"
#include "commands/import_command.hpp"
#include "commands/piece_import.hpp"
#include "console/errors.hpp"
#include "host/posix_files.hpp"
#include "storage/database_model.hpp"
#include "storage/database_writes.hpp"

namespace vitrine {

namespace {

bool readInput(const ImportRequest& request, const CommandEnvironment& env, std::string& text) {
  if (request.file == "-") {
    text.assign(std::istreambuf_iterator<char>(env.in), std::istreambuf_iterator<char>());
    return !env.in.bad();
  }
  std::ifstream in(request.file, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

/// The database as it lies on the disk; a missing piece file is a new database.
int readCurrent(FileStore& files, const std::string& name, const CommandEnvironment& env,
                StoredDatabase& db) {
  std::string failedPath;
  const int code = readStoredDatabase(files, name, db, failedPath);
  if (code == err::FileNotFound && failedPath == name + ".DAT") {
    db = StoredDatabase{};
    db.base = name;
    return 0;
  }
  if (code) return failWith(env.err, readFailure(code, failedPath, env.dataFolder, name));
  if (const std::vector<std::string> damage = damageBeforeAdding(db); !damage.empty()) {
    for (const std::string& line : damage) env.err << "vitrine: " << line << '\n';
    return failWith(env.err, "nothing was imported; vitrine check --repair " + name + " mends the database.");
  }
  return 0;
}

std::string summary(const std::string& name, const ImportPlan& plan, bool dryRun) {
  if (plan.added == 0) return name + ": the file holds no pieces to add.";
  std::string text = name + (dryRun ? ": would add " : ": added ") + std::to_string(plan.added) +
                     (plan.added == 1 ? " piece, record " + std::to_string(plan.firstRecord)
                                      : " pieces, records " + std::to_string(plan.firstRecord) + " to " +
                                            std::to_string(plan.firstRecord + plan.added - 1));
  if (!plan.newCodes.empty()) {
    text += "; new codes:";
    for (std::size_t i = 0; i < plan.newCodes.size(); ++i) text += (i ? ", " : " ") + plan.newCodes[i];
  }
  return text + (dryRun ? ". Nothing was written." : ".");
}

/// The host name of a drive-form path, for the messages.
std::string hostName(const CommandEnvironment& env, const std::string& path) {
  std::filesystem::path host;
  if (PosixFileStore(env.dataFolder).hostFile(path, host) != 0) return path;
  return host.string();
}

/// "A, B and C".
std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

/// The files of the import in the order that the add function writes them: the codes,
/// the pieces, then the index. A file that stays as it is, is not written.
std::vector<FileImage> importImages(const ImportPlan& plan, const StoredDatabase& db) {
  std::vector<FileImage> images;
  if (!db.codes.exists || bytesOf(plan.codes) != db.codes.bytes)
    images.push_back({db.codePath(), bytesOf(plan.codes)});
  images.push_back({db.piecePath(), bytesOf(plan.pieces)});
  if (plan.index) images.push_back({db.indexPath(), bytesOf(*plan.index)});
  return images;
}

/// The file names of drive-form paths ("COINS.INF"), in the order piece, code, index file.
std::vector<std::string> fileNames(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  for (const std::string& path : paths) names.push_back(path.substr(2));
  return names;
}

std::string isAre(const std::vector<std::string>& names) { return names.size() == 1 ? " is " : " are "; }

/// Says what a failed write left: the database as it was, or which files are new.
int reportFailedWrite(const OrderedWrite& write, const StoredDatabase& db, const CommandEnvironment& env) {
  const std::string failed =
      "cannot write " + hostName(env, write.failedPath) + ": " + faultReason(write.code);
  if (write.notPutBack.empty()) {
    const std::string back =
        write.putBack.empty() ? "" : "every file written was put back from its copy, so ";
    return failWith(env.err, failed + "; " + back + db.base + " is as it was before this file.");
  }
  std::vector<std::string> old;
  for (const std::string& path : {db.piecePath(), db.codePath(), db.indexPath()})
    if (std::find(write.notPutBack.begin(), write.notPutBack.end(), path) == write.notPutBack.end())
      old.push_back(path);
  const std::vector<std::string> fresh = fileNames(write.notPutBack);
  return failWith(env.err, failed + "; putting the files back failed too (" + faultReason(write.putBackCode) +
                               "): " + listed(fresh) + isAre(fresh) + "new, " + listed(fileNames(old)) +
                               isAre(old) +
                               "as they were. The .bak copies beside them hold the files as they were.");
}

/// Writes the planned files under the lock: the copies first, then the files in order,
/// put back from the copies when a write fails.
int writeImport(FileStore& files, DatabaseLock* lock, const ImportPlan& plan, const StoredDatabase& db,
                const CommandEnvironment& env, std::vector<std::string>& copies) {
  DatabaseBackUp backUp;
  std::string failedPath;
  if (const int code = backUpDatabase(files, db, backUp, failedPath)) {
    return failWith(env.err, "cannot make the copy " + hostName(env, failedPath) + ".bak: " +
                                 faultReason(code) + "; nothing was imported, " + db.base + " is as it was.");
  }
  copies = backUp.copyNames();
  const std::vector<FileImage> images = importImages(plan, db);
  const OrderedWrite write = replaceInOrder(files, lock, images, backUp);
  if (write.code) return reportFailedWrite(write, db, env);
  return 0;
}

}  // namespace

int runImport(const ImportRequest& request, FileStore& files, const CommandEnvironment& env) {
  const std::string name = databaseArgument("import", request.database);
  std::string text;
  if (!readInput(request, env, text))
    return failWith(
        env.err, "cannot read " + (request.file == "-" ? std::string("standard input") : request.file) + ".");
  const CsvText csv = readCsv(text);

  StoredDatabase db;
  if (int status = readCurrent(files, name, env, db)) return status;
  ImportPlan plan = planImport(csv, db);
  std::vector<std::string> copies;
  if (plan.problems.empty() && !request.dryRun) {
    if (const std::string why = prepareDataFolder(env.dataFolder); !why.empty())
      return failWith(env.err, why + ".");
    // Under the lock the files are read again, in case they changed before it was taken.
    std::unique_ptr<DatabaseLock> lock;
    if (int status = lockForCommand(files, name, !db.pieces.exists, lock, env.err)) return status;
    if (int status = readCurrent(files, name, env, db)) return status;
    plan = planImport(csv, db);
    if (plan.problems.empty())
      if (int status = writeImport(files, lock.get(), plan, db, env, copies)) return status;
  }
  if (!plan.problems.empty()) {
    for (const std::string& problem : plan.problems) env.err << "vitrine: " << problem << '\n';
    env.err << "vitrine: nothing was imported.\n";
    return exit_status::Reported;
  }
  env.out << summary(name, plan, request.dryRun) << '\n';
  if (!copies.empty()) env.out << "The files as they were are kept in " << listed(copies) << ".\n";
  env.out.flush();
  return exit_status::Done;
}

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
  return [request](const CommandEnvironment& env) {
    PosixFileStore files(env.dataFolder);
    return runImport(*request, files, env);
  };
}

}  // namespace vitrine
