// vitrine labels A:NAME: a PDF of label sheets, one label for each piece chosen, each
// with a QR code of its row on the published page when --link gives the page.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <ostream>
#include <set>

#include "commands/command_set.hpp"
#include "commands/document_commands.hpp"
#include "console/cp437.hpp"
#include "console/text.hpp"
#include "documents/document_maker.hpp"
#include "documents/label_sheets.hpp"
#include "host/clock.hpp"
#include "host/posix_files.hpp"
#include "storage/database_model.hpp"
#include "storage/piece_search.hpp"
#include "storage/stored_database.hpp"

namespace vitrine {

namespace {

// The option values as the command line gives them; checkedChoice turns them into a LabelsChoice.
// An empty string stands for an option that was not given, so --pieces "" counts as no --pieces at
// all.
struct LabelsRequest {
  std::string database;
  bool sorted = false;
  std::string search;
  std::string pieces;
  std::string sheet = "L7160";
  int skip = 0;
  std::string link;
  std::string output;
};

/// What the command line asks for, checked.
struct LabelsChoice {
  std::string database;  // "A:COINS"
  LabelSheet sheet;
  // An unset filter lets every piece through; when both are set, a piece needs to pass both to get
  // a label.
  std::optional<SearchRequest> search;
  std::optional<std::set<int>> pieces;
};

/// The File# numbers of --pieces 3,7,12-20; a UsageError for any other form.
std::set<int> pieceList(const std::string& text) {
  // Five digits keep a number at 99999 or less, so it fits an int and a range such as 1-99999
  // stays a bounded loop.
  constexpr std::size_t LongestNumber = 5;
  const std::string form =
      "--pieces takes File# numbers and ranges, such as 3,7,12-20, not " + quotedInput(text) + ".";
  // Takes one run of digits and throws for everything else: an empty part (as in "3,,7" or "-5"),
  // a number followed by other characters (the end pointer stops short), and 0, since File#
  // numbers start at 1.
  const auto number = [&](std::string_view digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || digits.size() > LongestNumber || error != std::errc() ||
        end != digits.data() + digits.size() || value < 1)
      throw UsageError(form);
    return value;
  };
  std::set<int> numbers;
  // The test is <= so that a comma at the very end still yields an empty last item, which number()
  // refuses. For "3,12-14" (7 characters) the items are "3" at 0 and "12-14" at 2; start then
  // becomes 8 and the loop ends with 3, 12, 13 and 14 in the set.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    const std::string_view item = std::string_view(text).substr(start, end - start);
    const std::size_t dash = item.find('-');
    // Without a dash, substr(0, npos) is the whole item, and the single number serves as both ends
    // of the range.
    const int first = number(item.substr(0, dash));
    const int last = dash == std::string_view::npos ? first : number(item.substr(dash + 1));
    // A range written backwards, such as 20-12, is refused rather than turned round; 7-7 is one
    // piece. So each item adds at least one number, and the returned set is not empty.
    if (last < first) throw UsageError(form);
    for (int n = first; n <= last; ++n) numbers.insert(n);
    start = end + 1;
  }
  return numbers;
}

/// The page's address for --link: no blank, no control character and no # of its own.
void checkLink(const std::string& link) {
  // The cast to unsigned char matters: where char is signed, the bytes of a UTF-8 letter would be
  // negative and count as blanks. A # is refused because the code's address is the link with #pN
  // after it.
  const bool plain = std::none_of(link.begin(), link.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte == 0x7F || c == '#';
  });
  // none_of holds for an empty string too, so emptiness needs a test of its own.
  if (link.empty() || !plain) {
    throw UsageError("--link takes the address of the published page, without blanks or a # part, such as "
                     "https://example.org/cars.html.");
  }
}

std::string piecesWord(int n) { return std::to_string(n) + (n == 1 ? " piece" : " pieces"); }

/// The pieces of `db` to label, in File# order or, when `sorted`, in the order of the
/// name index with the pieces it does not reach after them (said on `err`).
std::vector<int> piecesInOrder(const StoredDatabase& db, bool sorted, std::ostream& err) {
  const int count = readablePieces(db);
  std::vector<int> numbers;
  for (int n = 1; n <= count; ++n) numbers.push_back(n);
  if (!sorted) return numbers;
  // From File# to place in the index. Entries without a piece, or with a number outside 1 to
  // count, are passed over, so the keys are all pieces that can be read.
  std::map<int, std::size_t> positions;
  std::size_t position = 0;
  for (const IndexListEntry& entry : readIndexList(db).entries)
    if (entry.piece && *entry.piece >= 1 && *entry.piece <= count)
      positions.try_emplace(*entry.piece, position++);
  const auto placed = [&](int n) {
    const auto at = positions.find(n);
    return at == positions.end() ? positions.size() : at->second;
  };
  // The sort must be stable: the pieces that the index does not reach share one key, and stability
  // keeps them in the File# order that numbers started with.
  std::stable_sort(numbers.begin(), numbers.end(), [&](int a, int b) { return placed(a) < placed(b); });
  // The map holds a piece once at most, so the difference is the number of pieces without an
  // entry: with 40 pieces and 38 keys, 2 are named in the message.
  const int unplaced = count - static_cast<int>(positions.size());
  if (unplaced > 0) {
    err << "vitrine: " << piecesWord(unplaced) << " of " << db.base << (unplaced == 1 ? " is" : " are")
        << " not in the name index and come last, in File# order; sorting the database (S on the main menu) "
           "puts them in name order.\n";
  }
  return numbers;
}

/// What the label says that it does not show whole.
void reportCuts(const std::vector<LabelCut>& cuts, std::ostream& err) {
  for (const LabelCut& cut : cuts) {
    err << "vitrine: the label of piece " << cut.record;
    if (cut.shown.empty())
      err << " has no room for its " << cut.field << " \"" << cut.whole << "\".\n";
    else
      err << " shows its " << cut.field << " \"" << cut.whole << "\" as \"" << cut.shown
          << "\", all that fits at 6 pt.\n";
  }
}

// Sends the finished PDF to standard output when no file is named, else to the file, and returns
// the exit status.
int writeLabels(const std::string& bytes, const std::string& output, const CommandEnvironment& env) {
  if (output.empty()) {
    env.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Bytes may still sit in the stream's buffer after write(), so a full disk or closed pipe may
    // show only at the flush; the stream is tested after it.
    env.out.flush();
    if (!env.out) return failWith(env.err, "the labels could not be written.");
  } else if (const int code = writeOutputFile(output, bytes)) {
    return failWith(env.err, outputFailure(output, code));
  }
  return exit_status::Done;
}

// Reads the database, picks and orders the pieces, has the PDF drawn in memory and then writes it.
// The choice must come from checkedChoice on the same request. Messages go to standard error
// throughout, because standard output may be carrying the PDF.
int runLabels(const LabelsRequest& request, const LabelsChoice& choice, const CommandEnvironment& env) {
  std::ostream& err = env.err;
  // Tested before anything is read or drawn, so that -o cannot replace one of the database's own
  // files with a PDF.
  if (!request.output.empty() && namesDatabaseFile(env.dataFolder, request.output))
    return failWith(err, refusedOutput(request.output));
  PosixFileStore files(env.dataFolder);
  StoredDatabase db;
  std::string failedPath;
  if (const int code = readStoredDatabase(files, choice.database, db, failedPath))
    return failWith(err, readFailure(code, failedPath, env.dataFolder, choice.database));
  const int count = readablePieces(db);
  // The set is sorted, so rbegin() is its largest number, and upper_bound(count) finds the
  // smallest one that is too large. With 40 pieces and --pieces 3,50,60 the message names 50. The
  // test on empty() guards rbegin(), which needs an element.
  if (choice.pieces && !choice.pieces->empty() && *choice.pieces->rbegin() > count) {
    const int beyond = *choice.pieces->upper_bound(count);
    return failWith(err, "there is no piece " + std::to_string(beyond) + " among the " + piecesWord(count) +
                             " of " + db.base + "; nothing was written.");
  }

  LabelDocument document;
  document.database = cp437ToUtf8(db.base);
  document.made = HostClock().today();
  document.sheet = choice.sheet;
  document.skip = request.skip;
  // The order is settled over the whole database first; the two filters then only leave pieces
  // out, so they do not disturb it.
  for (const int n : piecesInOrder(db, request.sorted, err)) {
    if (choice.pieces && !choice.pieces->contains(n)) continue;
    const PieceBuffer record = storedPiece(db, n);
    if (choice.search && !pieceMatches(*choice.search, record)) continue;
    document.labels.push_back(pieceLabel(record, n, document.database, request.link));
  }
  // With --pieces alone this is not reached, as its list has a number and all its numbers are
  // within count. What remains is a search without a match or a database with no readable piece.
  // Damage is told first, since it may be why a piece was not found.
  if (document.labels.empty()) {
    for (const std::string& line : pieceFileDamage(db)) err << "vitrine: " << line << '\n';
    if (choice.search && choice.pieces)
      err << "vitrine: none of the pieces that --pieces names matches --search " << request.search << ".\n";
    else if (choice.search)
      warnOfNoMatch(db, request.search, err);  // which says that no document was written
    else
      err << "vitrine: " << db.base << " holds no piece.\n";
    // warnOfNoMatch has already said that nothing was written, so the closing line is left out
    // after it, unless there is damage, whose line also names the repair.
    const bool said = choice.search && !choice.pieces;
    if (!pieceFileDamage(db).empty())
      err << "vitrine: no labels were written; vitrine check --repair " << db.base << " mends the database.\n";
    else if (!said)
      err << "vitrine: no labels were written.\n";
    return exit_status::Reported;
  }

  std::vector<LabelCut> cuts;
  std::string problem;
  int failed = 0;
  // A null drawer leaves the exit status to return in failed.
  const DocumentDrawer* drawer = documentDrawer(env, failed);
  if (!drawer) return failed;
  const auto pdf = drawer->labelsPdf(document, cuts, problem);
  if (!pdf) return failWith(err, "the labels could not be made: " + problem + ".");
  // The notes on codes and cut texts come after this, so they are about labels that were in fact
  // written.
  if (const int status = writeLabels(*pdf, request.output, env)) return status;
  // A sheet too small for the code is no error: the labels are made without it, and the user is
  // told why.
  if (!request.link.empty() && !carriesLinkCode(choice.sheet)) {
    err << "vitrine: the labels are " << millimetreText(choice.sheet.width) << " x "
        << millimetreText(choice.sheet.height) << " mm, less than " << millimetreText(LeastLinkedLabelSide)
        << " mm high or wide, so they carry no QR code.\n";
  }
  reportCuts(cuts, err);
  // A damaged database still has its labels, from its whole records, and says so.
  return reportDamage(err, db, "the labels") ? exit_status::Reported : exit_status::Done;
}

/// The request checked: a UsageError or a sentence on standard error for a mistake.
std::optional<LabelsChoice> checkedChoice(const LabelsRequest& request, const CommandEnvironment& env) {
  // Mistakes in the form of an option throw a UsageError; a search that cannot be used, and a PDF
  // bound for a terminal, are told here and give nullopt. No database has been read yet, so piece
  // numbers are checked against the real count later, in runLabels.
  LabelsChoice choice;
  choice.database = databaseArgument("labels", request.database);
  std::string problem;
  const auto sheet = labelSheetOf(request.sheet, problem);
  if (!sheet) throw UsageError(problem);
  choice.sheet = *sheet;
  const int perSheet = sheet->labelsPerSheet();
  // At least one label of the first sheet must remain: a sheet of 21 labels takes 0 to 20.
  if (request.skip < 0 || request.skip >= perSheet) {
    const std::string which = sheet->name == "custom" ? "the custom sheet" : "a sheet of " + sheet->name;
    throw UsageError("--skip takes 0 to " + std::to_string(perSheet - 1) + ": " + which + " holds " +
                     std::to_string(perSheet) + " labels.");
  }
  if (!request.pieces.empty()) choice.pieces = pieceList(request.pieces);
  if (!request.link.empty()) checkLink(request.link);
  if (!request.search.empty()) {
    const auto picked = searchRequestFromOption(request.search, problem);
    if (!picked) {
      failWith(env.err, problem);
      return std::nullopt;
    }
    choice.search = *picked;
  }
  if (request.output.empty() && env.outIsTerminal) {
    failWith(env.err, "a PDF is not for the terminal; name a file with -o FILE or send the output to one.");
    return std::nullopt;
  }
  return choice;
}

}  // namespace

CommandRun defineLabelsCommand(CLI::App& command) {
  // The options keep references to these fields and fill them when the command line is parsed,
  // after this function has returned. The returned function shares ownership, which keeps the
  // request alive until then and through the run.
  auto request = std::make_shared<LabelsRequest>();
  command.add_option("DATABASE", request->database, "the database, as a drive and a name: A:COINS")
      ->type_name("")
      ->required();
  command.add_flag("--sorted", request->sorted, "in the order of the name index, not of File#");
  command
      .add_option("--search", request->search,
                  "the pieces whose field is TEXT as the search menu finds them; FIELD is name, maker, code, "
                  "scale or year")
      ->type_name("FIELD=TEXT");
  command
      .add_option("--pieces", request->pieces, "only the pieces of these File# numbers, such as 3,7,12-20")
      ->type_name("LIST");
  command
      .add_option("--sheet", request->sheet,
                  "the label sheet: L7160 (the default), L7163, L7651, 5160, 5163, or "
                  "custom:PAPER,WxH,COLSxROWS,TOP,LEFT,ACROSS,DOWN in millimetres")
      ->type_name("NAME");
  command.add_option("--skip", request->skip, "leave the first N labels of the first sheet empty")
      ->type_name("N");
  command
      .add_option("--link", request->link,
                  "a QR code on each label of URL#pN, the piece's row on the page published at URL")
      ->type_name("URL");
  command.add_option("-o", request->output, "write the PDF to FILE, not to standard output")
      ->type_name("FILE");
  return [request](const CommandEnvironment& env) {
    const std::optional<LabelsChoice> choice = checkedChoice(*request, env);
    // checkedChoice has already written the reason, so only the status is passed on.
    if (!choice) return exit_status::Failed;
    int status = 0;
    // Asked for here, before the database is read, so that a missing drawer ends the run early;
    // runLabels asks again for the one it uses.
    if (!documentDrawer(env, status)) return status;
    return runLabels(*request, *choice, env);
  };
}

}  // namespace vitrine
