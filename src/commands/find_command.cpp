// vitrine find A:NAME TEXT: the pieces that hold a text in any field, in any case.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <ostream>

#include "commands/command_set.hpp"
#include "console/cp437.hpp"
#include "console/text.hpp"
#include "documents/export_formats.hpp"
#include "host/posix_files.hpp"
#include "storage/database_model.hpp"
#include "storage/piece_find.hpp"
#include "storage/piece_search.hpp"

namespace vitrine {

namespace {

// The defaults for options that are not given; the parser fills the rest before runFind sees it.
struct FindRequest {
  std::string database;
  std::string text;
  std::string field;  // a short field name; empty for every field
  std::string format = "text";
};

/// The columns of the table, in field order, and whether each is set to the right.
struct Column {
  int field;
  const char* heading;
  bool right;
};
// The order here is the order on the screen. pieceTable puts File# before these, so column c of a
// row is entry c - 1 here.
constexpr Column Columns[] = {{field::Name, "Name", false},
                              {field::Maker, "Manufactured by", false},
                              {field::Code, "Code", false},
                              {field::Value, "Current Value", true}};
constexpr const char* NumberHeading = "File#";

std::string padded(const std::string& text, std::size_t width, bool right) {
  // The width is counted in characters, not bytes, so that accented letters line up. The min keeps
  // the unsigned subtraction from wrapping: a text of 8 in a width of 5 gives 5 - 5 = 0 blanks and
  // is left uncut.
  const std::string fill(width - std::min(width, characterCount(text)), ' ');
  return right ? fill + text : text + fill;
}

/// One line for each piece: File#, then the columns, two blanks apart, aligned.
std::string pieceTable(const std::vector<ExportedPiece>& pieces) {
  // All rows are gathered before any is written, because a column's width is known only after its
  // longest cell has been seen.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::size_t> widths{characterCount(NumberHeading)};
  for (const Column& column : Columns) widths.push_back(characterCount(column.heading));
  for (const ExportedPiece& piece : pieces) {
    std::vector<std::string>& row = rows.emplace_back();
    row.push_back(std::to_string(piece.record));
    for (const Column& column : Columns) row.push_back(cleanField(piece.bytes, column.field));
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], characterCount(row[c]));
  }
  auto line = [&widths](const std::vector<std::string>& cells) {
    std::string text = padded(cells[0], widths[0], true);
    for (std::size_t c = 1; c < cells.size(); ++c)
      text += "  " + padded(cells[c], widths[c], Columns[c - 1].right);
    // Drops the blanks that padding leaves at the end, as when the last cell is empty. For a line
    // of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text + '\n';
  };
  std::vector<std::string> headings{NumberHeading};
  for (const Column& column : Columns) headings.push_back(column.heading);
  std::string table = line(headings);
  for (const std::vector<std::string>& row : rows) table += line(row);
  return table;
}

/// The sentence for a text that no piece holds.
std::string nothingFound(const FindRequest& request, const std::string& name, int fieldNumber) {
  std::string sentence = "no piece of " + name + " holds " + quotedInput(request.text);
  // Field numbers count from 1 and the labels from 0, hence the minus one; AnyField has no label
  // and must not get here.
  if (fieldNumber != AnyField)
    sentence += " in its " + FixedFieldLabels[static_cast<std::size_t>(fieldNumber - 1)];
  return sentence + ".";
}

int runFind(const FindRequest& request, const CommandEnvironment& env) {
  const std::string name = databaseArgument("find", request.database);
  int fieldNumber = AnyField;
  if (!request.field.empty()) {
    fieldNumber = fieldNumberOfShortName(request.field);
    // AnyField doubles as the answer for an unknown name, so a mistyped field is refused rather
    // than searched for everywhere.
    if (fieldNumber == AnyField) {
      throw UsageError(
          "--field takes name, description, maker, code, scale, value, cost or purchased, not " +
          quotedInput(request.field) + ".");
    }
  }
  // The check on --format ignores case but leaves the value as typed, so JSON in capitals has to
  // be folded before it is compared.
  const std::string format = lowerCase(request.format);
  const PcText text = foldFieldText(request.text);
  if (text.notUtf8)
    throw UsageError("the text " + quotedInput(request.text) + " " + notUtf8(request.text) + ".");

  PosixFileStore files(env.dataFolder);
  StoredDatabase db;
  std::string failedPath;
  if (int code = readStoredDatabase(files, name, db, failedPath))
    return failWith(env.err, readFailure(code, failedPath, env.dataFolder, name));

  // A damaged piece file is searched as far as its records are whole, and said to be so.
  ExportSelection found = selectPieces(db, ExportOrder::Records);
  // Damage is reported from pieceFileDamage further down, so the selection's own problems are
  // dropped here.
  found.problems.clear();
  // A text that could not be folded whole drops every piece; searching for the part that is left
  // would find pieces that do not hold what was typed.
  std::erase_if(found.pieces, [&](const ExportedPiece& piece) {
    return !text.whole() || !pieceHoldsText(piece.bytes, text.bytes, fieldNumber);
  });
  // JSON is written even when nothing was found, so a program reading it still gets a document;
  // the table is left out altogether, headings included.
  if (format == "json") {
    env.out << jsonText(found);
  } else if (!found.pieces.empty()) {
    env.out << pieceTable(found.pieces);
  }
  env.out.flush();
  if (!env.out) return failWith(env.err, "the pieces found could not be written.");

  // Comes after the output, so the pieces found are still shown, but before the Done below: a
  // search of a damaged file ends in failure even when it found something.
  if (const std::vector<std::string> damage = pieceFileDamage(db); !damage.empty()) {
    for (const std::string& line : damage) env.err << "vitrine: " << line << '\n';
    return failWith(env.err, "only the whole records of " + name + " were searched; vitrine check --repair " +
                                 name + " mends the database.");
  }
  if (!found.pieces.empty()) return exit_status::Done;
  // Tells a text that no field could hold apart from one that is merely absent.
  if (text.refused) {
    env.err << "vitrine: " << quotedInput(request.text)
            << " holds a character that no field can hold, so no piece holds it.\n";
  } else {
    env.err << "vitrine: " << nothingFound(request, name, fieldNumber) << '\n';
  }
  return exit_status::Reported;
}

}  // namespace

// The request is shared between the parser, which fills it later through references, and the
// returned function, which keeps it alive until the command runs.
CommandRun defineFindCommand(CLI::App& command) {
  auto request = std::make_shared<FindRequest>();
  command.add_option("DATABASE", request->database, "the database, as a drive and a name: A:COINS")
      ->type_name("")
      ->required();
  command
      .add_option("TEXT", request->text,
                  "the text to find: in any part of a field, small letters and capitals alike")
      ->type_name("")
      ->required();
  command
      .add_option("--field", request->field,
                  "look in this field only: name, description, maker, code, scale, value, cost or "
                  "purchased")
      ->type_name("FIELD");
  command.add_option("--format", request->format, "an aligned table (text, the default) or JSON")
      ->type_name("text|json")
      ->check(CLI::IsMember({"text", "json"}, CLI::ignore_case).description(""));
  return [request](const CommandEnvironment& env) { return runFind(*request, env); };
}

}  // namespace vitrine
