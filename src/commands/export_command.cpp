// vitrine export A:NAME: the pieces of a database for spreadsheets and other programs,
// or as one web page to share.
#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

#include "commands/command_set.hpp"
#include "commands/document_commands.hpp"
#include "console/cp437.hpp"
#include "console/text.hpp"
#include "documents/document_maker.hpp"
#include "documents/export_formats.hpp"
#include "documents/report_contents.hpp"
#include "documents/web_page.hpp"
#include "host/clock.hpp"
#include "host/posix_files.hpp"

namespace vitrine {

namespace {

// The option parser writes straight into these fields, so the values set here are the defaults for
// options that are not given.
struct ExportRequest {
  std::string database;
  bool sorted = false;
  std::string format = "csv";
  bool bom = false;
  std::string output;  // empty: standard output
  // The web page's options.
  std::string title;
  std::string owner;
  std::string search;  // FIELD=TEXT, as report takes it; empty for every piece
};

/// What the export of the web page needs besides the pieces.
struct PageDetails {
  std::string database;
  Date made;
};

// The braces fill WebPageRequest by position, so the order here must follow the order of its
// fields.
WebPageRequest pageRequest(const ExportRequest& request, const PageDetails& page) {
  return {page.database, request.title, request.owner, page.made};
}

/// The export as bytes, or false with the reason when the spreadsheet cannot be made;
/// `drawer` draws the workbook (none for the texts).
bool exportBytes(const ExportRequest& request, const ExportSelection& selection, const PageDetails& page,
                 const DocumentDrawer* drawer, std::string& bytes, std::string& problem) {
  // The last branch takes every format not named before it. It relies on runExport having refused
  // unknown names and having fetched a drawer for xlsx, because `drawer` is used there without a
  // test.
  if (request.format == "html") {
    bytes = webPageText(selection, pageRequest(request, page));
  } else if (request.format == "json") {
    bytes = jsonText(selection);
  } else if (request.format == "csv") {
    bytes = csvText(selection, request.bom);
  } else {
    return drawer->spreadsheetBytes(sheetOf(selection), bytes, problem);
  }
  return true;
}

/// Writes the export where the request says; 0, or the failure reported.
int deliver(const ExportRequest& request, const ExportSelection& selection, const PageDetails& page,
            const DocumentDrawer* drawer, const CommandEnvironment& env) {
  // A text goes out as it is made; a file gets its bytes whole.
  if (request.output.empty() && request.format != "xlsx") {
    // Each part goes to the stream as it is made, so the whole text need not be held in memory.
    const PartWriter out = [&env](std::string_view part) { env.out << part; };
    if (request.format == "html")
      writeWebPage(selection, pageRequest(request, page), out);
    else if (request.format == "json")
      writeJson(selection, out);
    else
      writeCsv(selection, request.bom, out);
    // Output may still sit in the buffer; without the flush a full disk or a closed pipe could go
    // unnoticed until after the status was chosen.
    env.out.flush();
    if (!env.out) return failWith(env.err, "the export could not be written.");
    return exit_status::Done;
  }
  std::string problem;
  std::string bytes;
  if (!exportBytes(request, selection, page, drawer, bytes, problem))
    return failWith(env.err, problem + ".");
  // Only a workbook comes this far without an output file, since the texts returned above.
  if (request.output.empty()) {
    env.out << bytes;
    env.out.flush();
    if (!env.out) return failWith(env.err, "the export could not be written.");
    return exit_status::Done;
  }
  if (const int code = writeOutputFile(request.output, bytes))
    return failWith(env.err, outputFailure(request.output, code));
  return exit_status::Done;
}

// The order matters: the options are judged first, then the drawer is fetched, then the output
// path is checked, and only then is the database read. A wrong command line is thus refused before
// the disk is touched. Nothing goes out until deliver, so an early return leaves no partial
// document.
int runExport(const ExportRequest& request, const CommandEnvironment& env) {
  const std::string name = databaseArgument("export", request.database);
  // The name is compared as typed, so CSV in capitals is refused.
  if (request.format != "csv" && request.format != "json" && request.format != "xlsx" &&
      request.format != "html")
    throw UsageError("the export command writes csv, json, xlsx or html, not " + quotedInput(request.format) +
                     ".");
  if (request.bom && request.format != "csv") throw UsageError("--bom is for CSV only.");
  const bool page = request.format == "html";
  if (!page && !request.title.empty()) throw UsageError("--title is for the web page (--format html) only.");
  if (!page && !request.owner.empty()) throw UsageError("--owner is for the web page (--format html) only.");
  if (!page && !request.search.empty())
    throw UsageError("--search is for the web page (--format html) only.");
  // Stays empty without --search, which later means that every piece is kept. A FIELD=TEXT that
  // cannot be understood is refused here, before the database is read.
  std::optional<SearchRequest> search;
  if (!request.search.empty()) {
    std::string problem;
    search = searchRequestFromOption(request.search, problem);
    if (!search) throw UsageError(problem);
  }
  PageDetails details;
  if (page) {
    std::string problem;
    // Only the web page carries a date, so a date that cannot be had does not stop the other
    // formats.
    const auto made = documentDate(problem);
    if (!made) return failWith(env.err, problem);
    details.made = *made;
  }
  if (request.format == "xlsx" && request.output.empty() && env.outIsTerminal)
    throw UsageError("a spreadsheet is no text for the terminal; give -o FILE.");
  // The workbook needs the drawer; the texts do not.
  const DocumentDrawer* drawer = nullptr;
  // Fetched before any reading, because a drawer such as HandedOverDocuments runs another program
  // on the same command line. When none comes back, `status` already holds what to return.
  if (request.format == "xlsx") {
    int status = 0;
    drawer = documentDrawer(env, status);
    if (!drawer) return status;
  }

  // Checked before anything is written, so that -o cannot replace a file of a database in the data
  // folder with the export.
  if (!request.output.empty() && namesDatabaseFile(env.dataFolder, request.output))
    return failWith(env.err, refusedOutput(request.output));
  PosixFileStore files(env.dataFolder);
  StoredDatabase db;
  std::string failedPath;
  if (int code = readStoredDatabase(files, name, db, failedPath))
    return failWith(env.err, readFailure(code, failedPath, env.dataFolder, name));
  ExportSelection selection =
      selectPieces(db, request.sorted ? ExportOrder::NameIndex : ExportOrder::Records);
  if (search) {
    // Works on the stored bytes and keeps the remaining pieces in the order that selectPieces gave
    // them, so --sorted still holds after a search.
    std::erase_if(selection.pieces,
                  [&search](const ExportedPiece& piece) { return !pieceMatches(*search, piece.bytes); });
    // As report does: a search that picks nothing writes no file.
    if (selection.pieces.empty()) {
      warnOfNoMatch(db, request.search, env.err);
      // This return skips the end of the function, so the problems of the selection have to be
      // said here as well.
      for (const std::string& problem : selection.problems) env.err << "vitrine: " << problem << '\n';
      return exit_status::Reported;
    }
  }
  details.database = cp437ToUtf8(db.base);
  // The problems are told only after the export went out. They turn the status from Done into
  // Reported but do not hold the export back.
  if (const int status = deliver(request, selection, details, drawer, env)) return status;
  for (const std::string& problem : selection.problems) env.err << "vitrine: " << problem << '\n';
  return selection.problems.empty() ? exit_status::Done : exit_status::Reported;
}

}  // namespace

// The parser keeps references to the fields of the request and fills them after this function has
// returned. The request is therefore shared: the returned function holds a copy of the pointer,
// which keeps the fields alive until the command runs.
CommandRun defineExportCommand(CLI::App& command) {
  auto request = std::make_shared<ExportRequest>();
  command.add_option("DATABASE", request->database, "the database, as a drive and a name: A:COINS")
      ->type_name("")
      ->required();
  command.add_flag("--sorted", request->sorted, "in the order of the name index, as the listings show them");
  command.add_option("--format", request->format, "csv (the default), json, xlsx or html (one web page)")
      ->type_name("FORMAT");
  command.add_flag("--bom", request->bom, "put a UTF-8 byte-order mark before the CSV");
  command
      .add_option("-o", request->output,
                  "write to FILE, not to standard output (needed for "
                  "xlsx when standard output is a terminal)")
      ->type_name("FILE");
  command.add_option("--title", request->title, "the web page's title (the database name by default)")
      ->type_name("TEXT");
  command.add_option("--owner", request->owner, "the owner's name on the web page")->type_name("TEXT");
  command
      .add_option("--search", request->search,
                  "the web page of the pieces whose field is TEXT, as report --search picks them; FIELD is "
                  "name, maker, code, scale or year")
      ->type_name("FIELD=TEXT");
  return [request](const CommandEnvironment& env) { return runExport(*request, env); };
}

}  // namespace vitrine
