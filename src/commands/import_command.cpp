// vitrine import A:NAME FILE: the rows of a CSV file added as new pieces, all or none.
#include <CLI/CLI.hpp>

#include <fstream>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>

#include "commands/command_set.hpp"
#include "commands/database_lock.hpp"
#include "commands/piece_import.hpp"
#include "console/errors.hpp"
#include "host/posix_files.hpp"
#include "storage/database_model.hpp"

namespace vitrine {

namespace {

struct ImportRequest {
  std::string database;
  std::string file;  // "-" for standard input
  bool dryRun = false;
};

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

int replaceFile(FileStore& files, const std::string& path, const std::string& bytes,
                const CommandEnvironment& env, const std::string& name) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (int code = files.replace(path, {data, bytes.size()})) {
    std::filesystem::path host;
    PosixFileStore(env.dataFolder).hostFile(path, host);
    return failWith(env.err, "cannot write " + host.string() + ": " + faultInWords(code) + "; " + name +
                                 " is as it was before this file.");
  }
  return 0;
}

int runImport(const ImportRequest& request, const CommandEnvironment& env) {
  const std::string name = databaseArgument("import", request.database);
  std::string text;
  if (!readInput(request, env, text))
    return failWith(
        env.err, "cannot read " + (request.file == "-" ? std::string("standard input") : request.file) + ".");
  const CsvText csv = readCsv(text);

  PosixFileStore files(env.dataFolder);
  StoredDatabase db;
  if (int status = readCurrent(files, name, env, db)) return status;
  ImportPlan plan = planImport(csv, db);
  if (plan.problems.empty() && !request.dryRun) {
    // Under the lock the files are read again, in case they changed before it was taken.
    std::unique_ptr<DatabaseLock> lock;
    if (int status = lockForCommand(files, name, !db.pieces.exists, lock, env.err)) return status;
    if (int status = readCurrent(files, name, env, db)) return status;
    plan = planImport(csv, db);
    if (plan.problems.empty()) {
      // The codes, the pieces, then the index: each state between is one that the add
      // function itself passes through.
      if (int status = replaceFile(files, name + ".INF", plan.codes, env, name)) return status;
      if (int status = replaceFile(files, name + ".DAT", plan.pieces, env, name)) return status;
      // The lock went with the old piece file; it is taken again on the new one.
      std::unique_ptr<DatabaseLock> relock;
      files.lockDatabase(name + ".DAT", false, relock);
      if (plan.index)
        if (int status = replaceFile(files, name + ".KEY", *plan.index, env, name)) return status;
    }
  }
  if (!plan.problems.empty()) {
    for (const std::string& problem : plan.problems) env.err << "vitrine: " << problem << '\n';
    env.err << "vitrine: nothing was imported.\n";
    return exit_status::Reported;
  }
  env.out << summary(name, plan, request.dryRun) << '\n';
  env.out.flush();
  return exit_status::Done;
}

}  // namespace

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
  return [request](const CommandEnvironment& env) { return runImport(*request, env); };
}

}  // namespace vitrine
