// The export as JSON and as a spreadsheet, read back with real readers, and the cells
// that a spreadsheet would run as formulas.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.hpp"
#include "commands/commands.hpp"
#include "documents/export_formats.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

using testing::Outcome;
using testing::runCommand;

using testing::programDatabase;
using testing::TempDataFolder;
using testing::writeDatabase;

// Gives the command an empty standard input. The last argument says whether its standard output
// counts as a terminal, which matters for the spreadsheet.
Outcome run(const TempDataFolder& folder, const std::vector<std::string>& args, bool terminal = false) {
  return runCommand(folder, args, "", terminal);
}

// Binary mode keeps each byte as it was written, so carriage returns and workbook bytes can be
// compared exactly.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A formula, a leading zero, PC letters, a comma and quotes, amounts that read and one
// that does not, and blank fields.
const std::vector<std::vector<std::string>> Pieces{
    {"=1+2", "0099", "M\x9aLLER, \"THE\" MAKER", "SHIP", "1:72", "125.50", "-12", "07/86"},
    {"\x80"
     "A VA",
     "", "", "", "", "1,250.00", "", ""},
    {"@HOME", "-DASH", "+PLUS", "'=QUOTED", "", "0.1", "&H10", "'86"},
};

// An apostrophe goes before a text that starts with = + - @, a tab or a carriage return, and also
// before one where such a character follows leading apostrophes. The second rule makes the way
// back exact: "'=QUOTED" becomes "''=QUOTED", and taking one off gives the original. Unguarded, it
// would come back as "=QUOTED". "'86" stays as it is both ways, because 8 starts no formula.
TEST(ExportFormats, FormulaCellsGetAnApostropheThatComesOffAgain) {
  const struct {
    std::string text, guarded;
  } cases[] = {
      {"=1+2", "'=1+2"},   {"+PLUS", "'+PLUS"}, {"-DASH", "'-DASH"},       {"@HOME", "'@HOME"},
      {"\tTAB", "'\tTAB"}, {"\rCR", "'\rCR"},   {"'=QUOTED", "''=QUOTED"}, {"''-X", "'''-X"},
      {"'86", "'86"},      {"'", "'"},          {"PLAIN", "PLAIN"},        {"", ""},
      {"A=B", "A=B"},      {" =X", " =X"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(guardFormula(c.text), c.guarded) << c.text;
    EXPECT_EQ(unguardFormula(c.guarded), c.text) << c.guarded;
  }
}

// The column and the value decide together: -12 in the cost column reads as a number and stays
// bare, while -DASH in the description gets its apostrophe.
TEST(ExportFormats, CsvGuardsFormulasButNotAmountsThatReadAsNumbers) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(Pieces));
  const Outcome result = run(folder, {"export", "A:COINS"});
  EXPECT_EQ(result.status, 0);
  std::istringstream lines(result.out);
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  // The header and three pieces. getline takes off only the line feed, so each expected row still
  // ends in a carriage return.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], "'=1+2,0099,\"M\u00dcLLER, \"\"THE\"\" MAKER\",SHIP,1:72,125.50,-12,07/86\r");
  EXPECT_EQ(rows[3], "'@HOME,'-DASH,'+PLUS,''=QUOTED,,0.1,&H10,'86\r");
}

// The mark is the three bytes EF BB BF, and the rest must equal the plain export byte for byte.
// The option also stands before the database name here.
TEST(ExportFormats, TheByteOrderMarkComesFirstWhenAsked) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(Pieces));
  const Outcome plain = run(folder, {"export", "A:COINS"});
  const Outcome marked = run(folder, {"export", "--bom", "A:COINS"});
  EXPECT_EQ(marked.status, 0);
  EXPECT_EQ(marked.out, "\xEF\xBB\xBF" + plain.out);
}

// JSON has no formulas to fear, so its texts carry no added apostrophe, and amounts stay strings
// exactly as typed: "125.50" keeps its last zero and "1,250.00" its comma.
TEST(ExportFormats, JsonParsesBackToThePieces) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(Pieces));
  const Outcome result = run(folder, {"export", "--format", "json", "A:COINS"});
  ASSERT_EQ(result.status, 0) << result.err;
  const nlohmann::json pieces = nlohmann::json::parse(result.out);
  ASSERT_TRUE(pieces.is_array());
  ASSERT_EQ(pieces.size(), 3u);
  // This comparison ignores the order of the keys, because nlohmann::json keeps them sorted. The
  // order in the output needs the ordered parse further down.
  const nlohmann::json first = {{"record", 1},
                                {"name", "=1+2"},
                                {"description", "0099"},
                                {"manufactured_by", "M\u00dcLLER, \"THE\" MAKER"},
                                {"code", "SHIP"},
                                {"scale", "1:72"},
                                {"current_value", "125.50"},
                                {"initial_cost", "-12"},
                                {"purchased", "07/86"}};
  EXPECT_EQ(pieces[0], first);
  EXPECT_EQ(pieces[1]["name"], "\u00c7A VA");
  EXPECT_EQ(pieces[1]["current_value"], "1,250.00");
  // This apostrophe is part of the piece itself. The CSV of the same piece shows two.
  EXPECT_EQ(pieces[2]["code"], "'=QUOTED");
  EXPECT_EQ(pieces[2]["record"], 3);
  // The keys in field order.
  const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(result.out);
  std::vector<std::string> keys;
  for (const auto& item : ordered[0].items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"record", "name", "description", "manufactured_by", "code",
                                            "scale", "current_value", "initial_cost", "purchased"}));
}

// Prints what openpyxl reads from the workbook as JSON.
const char* ReadWorkbook = R"(import json, sys
import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
rows = [[{"v": c.value, "t": c.data_type, "f": c.number_format, "b": bool(c.font.b)} for c in row]
        for row in ws.iter_rows()]
widths = {k: v.width for k, v in ws.column_dimensions.items()}
columns = {k: v.number_format for k, v in ws.column_dimensions.items()}
print(json.dumps({"rows": rows, "freeze": ws.freeze_panes, "filter": ws.auto_filter.ref, "widths": widths,
                  "columns": columns}))
)";

// Writes the Python script into the test's folder, runs it on the workbook and parses what it
// prints. A failed run is only noted by the expectation. If it left no whole JSON behind, the
// parse then throws and ends the test. Needs python3 with openpyxl at the given path.
nlohmann::json readWorkbook(const TempDataFolder& folder, const std::filesystem::path& file) {
  const auto script = folder.path() / "read.py";
  const auto json = folder.path() / "read.json";
  // The unnamed stream closes at the end of this statement, so the script is complete on disk
  // before Python starts.
  std::ofstream(script) << ReadWorkbook;
  const std::string command =
      "/usr/bin/python3 '" + script.string() + "' '" + file.string() + "' > '" + json.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << "openpyxl (python3-openpyxl) could not read " << file;
  return nlohmann::json::parse(readFile(json));
}

TEST(ExportFormats, TheSpreadsheetHoldsTextCellsAndNumberCellsForAmounts) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(Pieces));
  const auto file = folder.path() / "coins.xlsx";
  // Standard output counts as a terminal here, which is allowed because -o sends the workbook to a
  // file.
  const Outcome result = run(folder, {"export", "--format", "xlsx", "-o", file.string(), "A:COINS"}, true);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  const nlohmann::json book = readWorkbook(folder, file);
  const nlohmann::json& rows = book["rows"];
  ASSERT_EQ(rows.size(), 4u);
  // Sheet row 0 is the header, so piece n stands in row n when read back.
  for (std::size_t f = 0; f < FixedFieldLabels.size(); ++f) {
    EXPECT_EQ(rows[0][f]["v"], FixedFieldLabels[f]);
    EXPECT_TRUE(rows[0][f]["b"].get<bool>()) << "header cell " << f << " is bold";
  }
  // Freezing at A2 keeps row 1 in view. The filter spans the eight columns A to H and four rows,
  // the header and three pieces.
  EXPECT_EQ(book["freeze"], "A2");
  EXPECT_EQ(book["filter"], "A1:H4");
  // Texts stay texts: no formula, no lost leading zero, the PC letters in place.
  const auto text = [&](std::size_t r, std::size_t c) {
    EXPECT_EQ(rows[r][c]["t"], "s") << "row " << r << " column " << c;
    return rows[r][c]["v"].get<std::string>();
  };
  EXPECT_EQ(text(1, 0), "=1+2");
  EXPECT_EQ(text(1, 1), "0099");
  EXPECT_EQ(text(1, 2), "M\u00dcLLER, \"THE\" MAKER");
  EXPECT_EQ(text(2, 0), "\u00c7A VA");
  // The comma keeps this amount from reading fully as a number, so it stays text rather than being
  // cut to 1.
  EXPECT_EQ(text(2, 5), "1,250.00");
  EXPECT_EQ(text(3, 3), "'=QUOTED");
  EXPECT_EQ(text(3, 7), "'86");
  // Amounts that read fully are numbers, shown with two decimals or every one they have.
  const struct {
    // Rows and columns count from 0, so {1, 5} is the current value of the first piece. &H10 is
    // hexadecimal and gives 1 * 16 + 0 = 16.
    std::size_t row, column;
    double value;
  } numbers[] = {{1, 5, 125.5}, {1, 6, -12}, {3, 5, 0.1}, {3, 6, 16}};
  for (const auto& n : numbers) {
    const nlohmann::json& cell = rows[n.row][n.column];
    EXPECT_EQ(cell["t"], "n") << n.row << "," << n.column;
    EXPECT_EQ(cell["v"].get<double>(), n.value);
    // Two decimals are always shown and up to ten more when the value has them: 125.5 shows as
    // 125.50, and 0.001 would show in full.
    EXPECT_EQ(cell["f"], "0.00##########");
  }
  EXPECT_TRUE(rows[2][6]["v"].is_null()) << "a blank amount is an empty cell";
  // The maker column is wider than the scale column, and each fits its header.
  EXPECT_GT(book["widths"]["C"].get<double>(), book["widths"]["E"].get<double>());
  // The header of column H, "Purchased (mm/yy)", is 17 characters long.
  EXPECT_GE(book["widths"]["H"].get<double>(), 17.0);
}

// Amounts must reach the sheet as doubles. Through single precision 150000.35 would come back as
// 150000.34375, and the exact comparison below would fail.
TEST(ExportFormats, TheSpreadsheetHoldsTheAmountsTypedAndKeepsTextColumnsText) {
  TempDataFolder folder;
  const struct {
    // Blanks inside a number are skipped, so "1 2 3" reads as 123. 1E38 is near the top of the
    // single precision range.
    std::string typed;
    double value;
  } amounts[] = {{"150000.35", 150000.35}, {"99.99", 99.99},   {"1999999.99", 1999999.99},
                 {"0.001", 0.001},         {"19.995", 19.995}, {"&H10", 16},
                 {"1 2 3", 123},           {"-0.5", -0.5},     {"1E38", 1e38}};
  std::vector<std::vector<std::string>> pieces;
  // Each amount goes into both amount columns. The code 0042 and the scale 12/25 are texts that a
  // spreadsheet would gladly turn into a number and a date.
  for (const auto& a : amounts) pieces.push_back({"P", "", "", "0042", "12/25", a.typed, a.typed, ""});
  writeDatabase(folder, "A:COINS", programDatabase(pieces));
  const auto file = folder.path() / "coins.xlsx";
  ASSERT_EQ(run(folder, {"export", "--format", "xlsx", "-o", file.string(), "A:COINS"}, true).status, 0);
  const nlohmann::json book = readWorkbook(folder, file);
  for (std::size_t r = 0; r < std::size(amounts); ++r) {
    SCOPED_TRACE(amounts[r].typed);
    // Row 0 is the header, hence the shift by one.
    const nlohmann::json& row = book["rows"][r + 1];
    EXPECT_EQ(row[5]["v"].get<double>(), amounts[r].value);  // the double nearest the decimal typed
    EXPECT_EQ(row[6]["v"].get<double>(), amounts[r].value);
    EXPECT_EQ(row[3]["v"], "0042");
    // "@" is the text format of a spreadsheet. With it, editing the cell later does not lose the
    // leading zeros.
    EXPECT_EQ(row[3]["f"], "@");
    EXPECT_EQ(row[4]["f"], "@");
  }
  // New cells typed into the columns later keep the same formats.
  for (const char* column : {"A", "B", "C", "D", "E", "H"}) EXPECT_EQ(book["columns"][column], "@") << column;
  for (const char* column : {"F", "G"}) EXPECT_EQ(book["columns"][column], "0.00##########") << column;
}

TEST(ExportFormats, ASpreadsheetGoesToAFileOrAPipeButNotToTheTerminal) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(Pieces));
  // Only the terminal flag differs between this run and the piped one, so it alone decides the
  // refusal.
  const Outcome terminal = run(folder, {"export", "--format", "xlsx", "A:COINS"}, true);
  EXPECT_EQ(terminal.status, 2);
  EXPECT_EQ(terminal.out, "");
  EXPECT_EQ(terminal.err.substr(0, terminal.err.find('\n')),
            "vitrine: a spreadsheet is no text for the terminal; give -o FILE.");

  const Outcome piped = run(folder, {"export", "--format", "xlsx", "A:COINS"}, false);
  ASSERT_EQ(piped.status, 0) << piped.err;
  ASSERT_TRUE(piped.out.starts_with("PK")) << "an xlsx file is a zip archive";
  const auto file = folder.path() / "piped.xlsx";
  // Binary mode matters for a zip archive, where a changed byte can make it unreadable. Reading it
  // back shows that the piped bytes are a whole workbook.
  std::ofstream(file, std::ios::binary) << piped.out;
  EXPECT_EQ(readWorkbook(folder, file)["rows"].size(), 4u);
}

TEST(ExportFormats, AWorkbookThatCannotBeWrittenIsSaidSoInWords) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(Pieces));
  // The first path lies in a folder that does not exist, the second is an existing folder. Each
  // needs its own reason, in words rather than a library error code.
  const struct {
    std::filesystem::path file;
    std::string reason;
  } cases[] = {{folder.path() / "no such folder" / "coins.xlsx", "there is no such file or folder"},
               {folder.path(), "it is a folder, FIFO or device, not a regular file"}};
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    const Outcome result =
        run(folder, {"export", "--format", "xlsx", "-o", c.file.string(), "A:COINS"}, true);
    // The capture takes what is written to the process's own standard error, while the command's
    // messages arrive in result.err. That is how lines printed by the library are told apart from
    // the command's sentence.
    const std::string library = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "vitrine: cannot write " + c.file.string() + ": " + c.reason + ".\n");
    EXPECT_EQ(library, "") << "the spreadsheet library's own lines stay out of sight";
  }
}

// The file must hold the same bytes that standard output would get, and standard output must then
// stay empty.
TEST(ExportFormats, OutputGoesToTheNamedFile) {
  TempDataFolder folder;
  writeDatabase(folder, "A:COINS", programDatabase(Pieces));
  const Outcome direct = run(folder, {"export", "A:COINS"});
  const auto file = folder.path() / "coins.csv";
  const Outcome named = run(folder, {"export", "A:COINS", "-o", file.string()});
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.out, "");
  EXPECT_EQ(readFile(file), direct.out);

  const Outcome nowhere =
      run(folder, {"export", "A:COINS", "-o", (folder.path() / "no/such/x.csv").string()});
  EXPECT_EQ(nowhere.status, 2);
  EXPECT_TRUE(nowhere.err.starts_with("vitrine: cannot write ")) << nowhere.err;
}

}  // namespace
}  // namespace vitrine
