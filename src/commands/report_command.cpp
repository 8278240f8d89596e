// vitrine report A:NAME: the insurance report or a listing as a PDF document.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <ostream>

#include "commands/command_set.hpp"
#include "commands/document_commands.hpp"
#include "console/cp437.hpp"
#include "console/text.hpp"
#include "documents/document_maker.hpp"
#include "host/clock.hpp"
#include "host/posix_files.hpp"
#include "storage/stored_database.hpp"

namespace vitrine {

namespace {

// Holds the option values as typed. CLI11 fills the fields during parsing, and the command turns
// them into ReportOptions only when it runs.
struct ReportRequest {
  std::string database;
  bool insurance = false;
  bool listing = false;
  std::string search;
  std::string paper = "a4";
  std::string output;
  InsurerLines insurer;
};

// Writes nothing when both the count of unindexed pieces and the list of index problems are empty.
// runReport calls it for a search without a match as well as after a written document, since an
// omitted piece may explain either result.
void warnOfOmissions(const ReportContents& report, std::ostream& err) {
  if (report.unindexed > 0) {
    err << "vitrine: " << report.unindexed << (report.unindexed == 1 ? " piece has" : " pieces have")
        << " no entry in the name index of " << report.database << " and "
        << (report.unindexed == 1 ? "is" : "are")
        << " not in the report; sorting the database (S on the main menu) adds them.\n";
  }
  for (const std::string& problem : report.indexProblems) err << "vitrine: " << problem << '\n';
  // The pointer to the check command comes once, after the last problem, however many there are.
  if (!report.indexProblems.empty())
    err << "vitrine: vitrine check " << report.database << " tells more.\n";
}

int fail(std::ostream& err, const std::string& sentence) { return failWith(err, sentence); }

/// The File# of the pieces in order: "piece 3", "pieces 2 and 7", "pieces 1, 4, 9 and 12 more".
std::string pieceNumbers(const std::vector<ReportPiece>& pieces) {
  // The most numbers a message spells out. With 13 pieces the first ten are joined by commas and "
  // and 3 more" follows; with exactly ten, all are named and " and " stands before the last.
  constexpr std::size_t Named = 10;
  std::vector<int> numbers;
  for (const ReportPiece& piece : pieces) numbers.push_back(piece.record);
  // Sorting comes before the cut at Named, so the numbers spelled out are the lowest ones,
  // whatever order the pieces arrive in.
  std::sort(numbers.begin(), numbers.end());
  std::string text = numbers.size() == 1 ? "piece " : "pieces ";
  const std::size_t shown = std::min(numbers.size(), Named);
  for (std::size_t i = 0; i < shown; ++i) {
    // The second test keeps " and " out of a shortened list, where the closing "and N more"
    // already supplies it.
    if (i > 0) text += (i + 1 == shown && numbers.size() <= Named) ? " and " : ", ";
    text += std::to_string(numbers[i]);
  }
  if (numbers.size() > Named) text += " and " + std::to_string(numbers.size() - Named) + " more";
  return text;
}

}  // namespace

// Expects an option that searchRequestFromOption has accepted, with the field before the first
// equals sign and the text after it. It repeats the search with the text in capitals and suggests
// that spelling only if it finds something; otherwise it points to the find command.
void warnOfNoMatch(const StoredDatabase& db, const std::string& option, std::ostream& err) {
  err << "vitrine: --search " << quotedInput(option) << " finds no piece of " << db.base
      << ", so no document was written.\n";
  const auto equals = option.find('=');
  const std::string text = option.substr(equals + 1);
  const PcText folded = foldFieldText(text);
  const std::string capitals = cp437ToUtf8(folded.bytes);
  // When the folded text equals the typed one, a second search would only repeat the one that
  // found nothing, so it is skipped.
  if (folded.whole() && capitals != text) {
    std::string problem;
    // For name=box this builds name=BOX. The reason for a refusal is not shown: a refused request
    // counts as no pieces, and the general hint below is given instead.
    const auto request = searchRequestFromOption(option.substr(0, equals) + "=" + capitals, problem);
    const std::vector<ReportPiece> inCapitals =
        request ? gatherReport(db, ReportKind::Listing, *request).pieces : std::vector<ReportPiece>{};
    if (!inCapitals.empty()) {
      err << "vitrine: the screens store texts in capitals: --search "
          << quotedInput(option.substr(0, equals) + "=" + capitals) << " picks " << pieceNumbers(inCapitals) << ".\n";
      // Leaves out the general hint, because the spelling just shown is known to find pieces.
      return;
    }
  }
  err << "vitrine: the search compares the whole field; vitrine find " << db.base << " " << quotedInput(text)
      << " looks in any part of every field.\n";
}

// Checks the options first, then reads the database, gathers the pieces, draws the PDF and writes
// it, so a refused option costs no reading and a failed read leaves an earlier output file
// untouched. Returns the status of the first failure, Reported when there is something to warn of,
// or Done.
int runReport(const ReportOptions& options, FileStore& files, const CommandEnvironment& env) {
  std::ostream& err = env.err;
  // The address is measured for a listing too, before the kind of report is looked at.
  if (const std::size_t lines = addressLines(options.insurer.address).size(); lines > MostAddressLines) {
    return fail(err, "the address has " + std::to_string(lines) +
                         " lines, and the insurance report has room for " + std::to_string(MostAddressLines) +
                         "; join some of them.");
  }
  // The request used when no search is given, with field 0 and an empty text; --search replaces it
  // as a whole.
  SearchRequest request = searchRequestFor(0, "", FixedFieldLabels);
  if (options.search) {
    // The command line already ties --search to --listing; this test holds the same rule for
    // callers that fill ReportOptions themselves.
    if (options.kind != ReportKind::Listing) return fail(err, "--search picks the pieces of a --listing.");
    std::string problem;
    const auto picked = searchRequestFromOption(*options.search, problem);
    if (!picked) return fail(err, problem);
    request = *picked;
  }
  if (options.outputFile.empty() && env.outIsTerminal) {
    return fail(err, "a PDF is not for the terminal; name a file with -o FILE or send the output to one.");
  }
  // Tested before anything is read or written, so that the PDF cannot replace a file of a database
  // in the data folder.
  if (!options.outputFile.empty() && namesDatabaseFile(env.dataFolder, options.outputFile))
    return fail(err, refusedOutput(options.outputFile));
  StoredDatabase db;
  std::string failedPath;
  if (int code = readStoredDatabase(files, options.database, db, failedPath)) {
    return fail(err, readFailure(code, failedPath, env.dataFolder, options.database));
  }
  const ReportContents report = gatherReport(db, options.kind, request);
  // A search that matches nothing writes no document, as find prints no line; a file
  // written earlier stays.
  if (options.search && report.pieces.empty()) {
    warnOfOmissions(report, err);
    warnOfNoMatch(db, *options.search, err);
    return exit_status::Reported;
  }
  std::string problem;
  int status = 0;
  // Without a drawer the status it has set is returned as it stands, and no message is added here.
  const DocumentDrawer* drawer = documentDrawer(env, status);
  if (!drawer) return status;
  const auto pdf = drawer->reportPdf(report, options.paper, options.prepared, options.insurer, problem);
  if (!pdf) return fail(err, "the document could not be made: " + problem + ".");
  if (options.outputFile.empty()) {
    // Written by length and not as text, because a PDF may hold zero bytes.
    env.out.write(pdf->data(), static_cast<std::streamsize>(pdf->size()));
    // The flush must come before the test: a write that fails may show only when the buffered
    // bytes leave the stream.
    env.out.flush();
    if (!env.out) return fail(err, "the document could not be written.");
  } else if (const int code = writeOutputFile(options.outputFile, *pdf)) {
    return fail(err, outputFailure(options.outputFile, code));
  }
  // The warnings wait until the document is out, and go to the error stream so that they never mix
  // with a PDF on standard output.
  warnOfOmissions(report, err);
  // A damaged database still has its report, from its whole records, and says so.
  const bool damaged = reportDamage(err, db, "the document");
  // The file is written either way; the status says that it lacks a piece asked for.
  const bool leftOut = report.unindexed > 0 || !report.indexProblems.empty();
  // Two unindexed pieces in an undamaged database give Reported, although the PDF has been
  // written.
  return damaged || leftOut ? exit_status::Reported : exit_status::Done;
}

// CLI11 keeps references to the fields of the request and fills them after this function has
// returned. The shared pointer in the returned function keeps them alive until the command has
// run.
CommandRun defineReportCommand(CLI::App& command) {
  auto request = std::make_shared<ReportRequest>();
  command.add_option("DATABASE", request->database, "the database, as a drive and a name: A:COINS")
      ->type_name("")
      ->required();
  CLI::Option* insurance = command.add_flag("--insurance", request->insurance,
                                            "every piece with its values, a summary and the "
                                            "value by maker (the default)");
  CLI::Option* listing =
      command.add_flag("--listing", request->listing, "the search listing with its totals");
  // Both flags together are refused during parsing. With neither, the insurance report is made,
  // since the kind is chosen by --listing alone.
  insurance->excludes(listing);
  command
      .add_option("--search", request->search,
                  "with --listing, the pieces whose field is TEXT as the search menu finds them; FIELD is "
                  "name, maker, code, scale or year")
      ->type_name("FIELD=TEXT")
      ->needs(listing);
  // Case is ignored, so "A4" and "Letter" pass; the empty description leaves the list of values
  // out of the help, where the type name already shows it.
  command.add_option("--paper", request->paper, "the paper size (a4 by default)")
      ->type_name("a4|letter")
      ->check(CLI::IsMember({"a4", "letter"}, CLI::ignore_case).description(""));
  command.add_option("-o", request->output, "write the PDF to FILE, not to standard output")
      ->type_name("FILE");
  command
      .add_option("--owner", request->insurer.owner,
                  "the owner's name on the insurance report's lines for the insurer")
      ->type_name("TEXT");
  command
      .add_option("--address", request->insurer.address,
                  "the owner's address there, each line end starting a line of its own (up to 6)")
      ->type_name("TEXT");
  command.add_option("--policy", request->insurer.policy, "the policy number there")->type_name("TEXT");
  return [request](const CommandEnvironment& env) {
    ReportOptions options;
    options.database = databaseArgument("report", request->database);
    int status = 0;
    // Asked here only to stop before the database is read when no document can be drawn; runReport
    // asks again for the drawer it uses.
    if (!documentDrawer(env, status)) return status;
    options.kind = request->listing ? ReportKind::Listing : ReportKind::Insurance;
    // An empty --search counts as none, so the listing then holds what the default request picks.
    if (!request->search.empty()) options.search = request->search;
    options.paper = lowerCase(request->paper) == "letter" ? Paper::Letter : Paper::A4;
    options.outputFile = request->output;
    std::string problem;
    // The date is fixed once here and passed in, so runReport itself reads no clock.
    const auto prepared = documentDate(problem);
    if (!prepared) return failWith(env.err, problem);
    options.prepared = *prepared;
    options.insurer = request->insurer;
    PosixFileStore files(env.dataFolder);
    return runReport(options, files, env);
  };
}

}  // namespace vitrine
