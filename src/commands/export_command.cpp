// vitrine export A:NAME: the pieces of a database for spreadsheets and other programs.
#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

#include "commands/command_set.hpp"
#include "commands/csv_export.hpp"
#include "host/posix_files.hpp"

namespace vitrine {

namespace {

struct ExportRequest {
  std::string database;
  bool sorted = false;
};

int runExport(const ExportRequest& request, const CommandEnvironment& env) {
  const std::string name = databaseArgument("export", request.database);
  PosixFileStore files(env.dataFolder);
  StoredDatabase db;
  std::string failedPath;
  if (int code = readStoredDatabase(files, name, db, failedPath))
    return failWith(env.err, readFailure(code, failedPath, env.dataFolder, name));
  if (!request.sorted && !storedPieceCount(db)) {
    return failWith(env.err, "the piece count of " + db.piecePath() + " is beyond any number of pieces; " +
                                 "vitrine check " + name + " tells more.");
  }
  if (request.sorted && !db.index.exists)
    env.err << "vitrine: " << db.indexPath() << " does not exist yet, so no piece is in name order.\n";
  env.out << exportCsv(db, request.sorted ? ExportOrder::NameIndex : ExportOrder::Records);
  env.out.flush();
  if (!env.out) return failWith(env.err, "the export could not be written.");
  return exit_status::Done;
}

}  // namespace

CommandRun defineExportCommand(CLI::App& command) {
  auto request = std::make_shared<ExportRequest>();
  command.add_option("DATABASE", request->database, "the database, as a drive and a name: A:COINS")
      ->type_name("")
      ->required();
  command.add_flag("--sorted", request->sorted, "in the order of the name index, as the listings show them");
  return [request](const CommandEnvironment& env) { return runExport(*request, env); };
}

}  // namespace vitrine
