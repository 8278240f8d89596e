// How import reads what spreadsheets and collectors' own sheets hold: amounts by the
// file's separator and --decimal-mark, column labels and --column, typographic
// characters, dates and --date-order, texts too long for their field and --shorten.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_run.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

using testing::Outcome;
using testing::runCommand;
using testing::TempDataFolder;

// What one import did: its status and messages, and the pieces it left in the database.
struct Imported {
  Outcome outcome;
  std::string rows;  // the pieces as export writes them, without the header
};

// Each call works in a new data folder, so the database does not exist beforehand and the records
// are numbered from 1. The text goes in as standard input, which the file name "-" stands for, and
// the options come before the names.
Imported importInto(const std::string& csv, std::vector<std::string> options = {}) {
  TempDataFolder folder;
  std::vector<std::string> args{"import"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("A:SHEET");
  args.push_back("-");
  Imported result{runCommand(folder, args, csv), ""};
  // A refused import is expected to leave no piece file. The rows then stay empty, which is what
  // the tests of refusals compare with.
  if (folder.exists("A:SHEET.DAT")) {
    const std::string exported = runCommand(folder, {"export", "A:SHEET"}).out;
    // Skips the header and its two-byte line end, so that the expected texts hold only piece rows.
    result.rows = exported.substr(exported.find("\r\n") + 2);
  }
  return result;
}

/// The first line of standard error without its "vitrine: ".
std::string firstProblem(const Outcome& outcome) {
  // Without a line end, find gives npos and the whole text is taken. A line without the "vitrine:
  // " prefix, which is 9 characters long, comes back uncut and so fails the comparison.
  const std::string line = outcome.err.substr(0, outcome.err.find('\n'));
  return line.starts_with("vitrine: ") ? line.substr(9) : line;
}

/// One amount in a file of one row, and what Current Value stores or the refusal.
struct AmountCase {
  // Used both to build the file and to pick the reading: the same "12,750" is 12.750 in a
  // semicolon file and 12750 in a comma file.
  char separator;
  const char* decimalMark;  // empty: unsaid
  const char* typed;
  // In each case exactly one of this and the refusal is set, and the test branches on this one.
  const char* stored;   // empty: refused
  const char* refusal;  // the message after "line 2, Current Value: "
};

// A single mark with three digits behind it may be a decimal mark or may group thousands. In a
// semicolon file "12.500" is therefore refused, while "12.50" can only be a decimal and is taken.
// Where both marks occur, the last is the decimal mark, so "1.250,00" and "1,250.00" both give
// 1250.00. The decimals are kept as typed: "0,500" becomes 0.500, not 0.5.
TEST(ImportReading, AmountsAreStoredAsTheyWereMeant) {
  // clang-format off
  const AmountCase cases[] = {
      // A semicolon file, as decimal-comma spreadsheets write it.
      {';', "", "0,500", "0.500", ""},
      {';', "", "12,750", "12.750", ""},
      {';', "", "1.250,00", "1250.00", ""},
      {';', "", "1,250.00", "1250.00", ""},
      {';', "", "12.50", "12.50", ""},
      {';', "", "12,50 \xE2\x82\xAC", "12.50", ""},
      {';', "", "$1,250.00", "1250.00", ""},
      {';', "", "1\xC2\xA0" "250,00\xC2\xA0\xE2\x82\xAC", "1250.00", ""},  // no-break spaces
      {';', "", "1\xE2\x80\xAF" "250,00", "1250.00", ""},                // a narrow one
      {';', "", "12.500", "", "\"12.500\" reads two ways, as 12.5 or as 12500; --decimal-mark point reads it as 12.5, "
                              "and 12500 is written without the dot."},
      {';', "", "1,2,3", "", "\"1,2,3\" reads as no amount: its commas and dots neither group thousands in threes "
                             "nor end in one decimal mark."},
      {';', "point", "12.500", "12.500", ""},
      {';', "point", "12,750", "12750", ""},
      {';', "point", "0,500", "", "\"0,500\" reads two ways, as 0.5 or as 500; --decimal-mark comma reads it as 0.5, "
                                  "and 500 is written without the comma."},
      // A comma file: a comma groups thousands, a dot is the decimal point.
      {',', "", "12,750", "12750", ""},
      {',', "", "$1,250.00", "1250.00", ""},
      {',', "", "12.500", "12.500", ""},
      {',', "", "0,125", "", "\"0,125\" reads two ways, as 0.125 or as 125; --decimal-mark comma reads it as 0.125, "
                             "and 125 is written without the comma."},
      {',', "", "12,50", "", "\"12,50\" holds a comma that groups no thousands; write the amount with a dot for the "
                             "decimals, as 12.50, or give --decimal-mark comma to read the comma as the decimal mark."},
      {',', "comma", "0,125", "0.125", ""},
      {',', "comma", "12,50", "12.50", ""},
      {',', "comma", "12.500", "", "\"12.500\" reads two ways, as 12.5 or as 12500; --decimal-mark point reads it as "
                                   "12.5, and 12500 is written without the dot."},
      // A tab file reads as a comma file.
      {'\t', "", "12,750", "12750", ""},
      {'\t', "", "0,125", "", "\"0,125\" reads two ways, as 0.125 or as 125; --decimal-mark comma reads it as 0.125, "
                              "and 125 is written without the comma."},
      {'\t', "comma", "1.250,00", "1250.00", ""},
  };
  // clang-format on
  for (const AmountCase& c : cases) {
    const std::string sep(1, c.separator);
    // A tab is spelled out so that a failure message can be read.
    SCOPED_TRACE(std::string(c.typed) + " with " + (c.separator == '\t' ? "tab" : sep) + " " + c.decimalMark);
    // A comma file quotes an amount that holds a comma.
    const std::string typed = c.separator == ',' ? "\"" + std::string(c.typed) + "\"" : c.typed;
    std::vector<std::string> options;
    // The first character of an empty text is its closing zero, so the option is left out when the
    // case does not state a mark.
    if (*c.decimalMark) options = {"--decimal-mark", c.decimalMark};
    const Imported result = importInto("Name" + sep + "Value\r\nVASE" + sep + typed + "\r\n", options);
    if (*c.stored) {
      EXPECT_EQ(result.outcome.status, 0) << result.outcome.err;
      // Current Value is the sixth of eight fields: five commas come before it and two after.
      EXPECT_EQ(result.rows, "VASE,,,,," + std::string(c.stored) + ",,\r\n");
    } else {
      EXPECT_EQ(result.outcome.status, 1);
      EXPECT_EQ(firstProblem(result.outcome), "line 2, Current Value: " + std::string(c.refusal));
      // A refused amount must stop the whole import, so that no piece is stored without its value.
      EXPECT_EQ(result.rows, "");
    }
  }
}

TEST(ImportReading, ASemicolonFileAsCalcWritesItWithDecimalCommas) {
  // The literals are split before "Delft" because D is a hex digit and would be taken into the
  // escape before it. The quoted Description holds a comma, which is no separator in this file.
  const Imported result =
      importInto("Name;Description;Maker;Code;Scale;Current Value;Initial Cost;Purchased\r\n"
                 "VASE;\"Blue, \xE2\x80\x9C"
                 "Delft\xE2\x80\x9D\";Royal;POT;;0,500;12,750;15.03.1987\r\n"
                 "LINER;;Tri-ang;SHIP;1:1200;1.250,00;\"1.100,50 \xE2\x82\xAC\";1987\r\n");
  ASSERT_EQ(result.outcome.status, 0) << result.outcome.err;
  // The texts are stored in capitals. The curly quotes become plain ones, which export then
  // doubles. "1.100,50 €" loses its dot and its sign and gives 1100.50, and a year alone leaves
  // two blanks where the month would be.
  EXPECT_EQ(result.rows, "VASE,\"BLUE, \"\"DELFT\"\"\",ROYAL,POT,,0.500,12.750,03/87\r\n"
                         "LINER,,TRI-ANG,SHIP,1:1200,1250.00,1100.50,  /87\r\n");
  // Each kind of change is counted, with only its first place shown. The four amounts are both
  // values and both costs; the euro sign among them does not count as a typographic character. The
  // example shows "Blue" as typed, since the change to capitals is not reported.
  EXPECT_EQ(
      result.outcome.out,
      "A:SHEET: added 2 pieces, records 1 to 2; new codes: POT, SHIP; 4 amounts read from money texts "
      "(the first: line 2, Current Value: \"0,500\" as 0.500); 1 field with typographic characters written "
      "plainly (line 2, Description: \"Blue, \xE2\x80\x9C"
      "Delft\xE2\x80\x9D\" as \"Blue, \"Delft\"\"); 2 dates "
      "written as mm/yy (the first: line 2, Purchased (mm/yy): \"15.03.1987\" as 03/87).\n");
  EXPECT_EQ(result.outcome.err, "");
}

TEST(ImportReading, ColumnLabelsAndColumnChoices) {
  const struct {
    // Labels match in any case and with blanks around them, as " ITEM " does for the Name. Every
    // header has eight columns, to fit the one data row used for all cases.
    std::string header;
    std::vector<std::string> options;
    // Empty when the file is to be refused; this decides which branch below is checked.
    std::string rows;     // when imported
    std::string message;  // the summary after "A:SHEET: ", or the first problem
  } cases[] = {
      {"Model Name,Notes,Brand,Category,Size,Worth,Price Paid,Date Bought",
       {},
       "A,B,C,D,E,1,2,03/87\r\n",
       "added 1 piece, record 1; new codes: D."},
      {"Title,Details,Make,Type,Size,Estimated Value,Purchase Price,Acquired",
       {},
       "A,B,C,D,E,1,2,03/87\r\n",
       "added 1 piece, record 1; new codes: D."},
      {" ITEM ,condition,Manufacturer,group,scale,value,paid,Purchase Date",
       {},
       "A,B,C,D,E,1,2,03/87\r\n",
       "added 1 piece, record 1; new codes: D."},
      // A label for a field that another column names counts as unknown.
      {"Name,Notes,Description,Brand,Code,Value,Cost,Bought",
       {},
       "",
       "line 1: the column \"Notes\" would be the Description, but the column \"Description\" is; "
       "--column \"Notes=scale\" reads it as the Scale, --skip-unknown-columns leaves it out."},
      {"Name,Notes,Description,Brand,Code,Value,Cost,Bought",
       {"--skip-unknown-columns"},
       "A,C,D,E,,1,2,03/87\r\n",
       "added 1 piece, record 1; new codes: E; column skipped: \"Notes\"."},
      {"Model Name,Piece,Maker,Code,Scale,Value,Cost,Bought",
       {},
       "",
       "line 1: the column \"Piece\" names no field; --column \"Piece=description\" reads it as the "
       "Description, "
       "--skip-unknown-columns leaves it out."},
      {"Model Name,Piece,Maker,Code,Scale,Value,Cost,Bought",
       {"--column", "piece=description"},
       "A,B,C,D,E,1,2,03/87\r\n",
       "added 1 piece, record 1; new codes: D."},
      {"Model No,Model Name,Maker,Code,Scale,Value,Cost,Bought",
       {"--column", "Model No=name", "--column", " Model Name =DESCRIPTION"},
       "A,B,C,D,E,1,2,03/87\r\n",
       "added 1 piece, record 1; new codes: D."},
      // --column takes the field from the field's own label.
      {"Name,Label,Maker,Code,Scale,Value,Cost,Bought",
       {"--column", "Label=name"},
       "",
       "line 1: the column \"Name\" would be the Name, but the column \"Label\" is; --column "
       "\"Name=description\" reads it as the Description, --skip-unknown-columns leaves it out."},
      {"Name,Description,Maker,Code,Scale,Value,Cost,Bought",
       {"--column", "Remarks=description"},
       "",
       "--column \"Remarks=description\": the file has no column \"Remarks\"."},
      {"A,B,Maker,Code,Scale,Value,Cost,Bought",
       {"--column", "A=name", "--column", "B=name"},
       "",
       "--column \"B=name\": the column \"A\" is the Name already."},
      {"Name,NAME,Maker,Code,Scale,Value,Cost,Bought", {}, "", "line 1: the column \"NAME\" comes twice."},
      {"Name,,Maker,Code,Scale,Value,Cost,Bought",
       {},
       "",
       "line 1: column 2 has no label; --skip-unknown-columns leaves it out."},
      {"Name,,Maker,Code,Scale,Value,Cost,Bought",
       {"--skip-unknown-columns"},
       "A,,C,D,E,1,2,03/87\r\n",
       "added 1 piece, record 1; new codes: D; column skipped: \"\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    // The data row is the same for each header and its values are all different, so the exported
    // row shows which column went to which field. With "Notes" skipped, for instance, B is
    // missing, C becomes the Description and the Scale stays empty.
    const Imported result = importInto(c.header + "\r\nA,B,C,D,E,1,2,03/87\r\n", c.options);
    if (c.rows.empty()) {
      // A --column choice that does not suit the file also gives status 1, because it can only be
      // judged against the file's header.
      EXPECT_EQ(result.outcome.status, 1);
      EXPECT_EQ(firstProblem(result.outcome), c.message);
    } else {
      EXPECT_EQ(result.outcome.status, 0) << result.outcome.err;
      EXPECT_EQ(result.rows, c.rows);
      EXPECT_EQ(result.outcome.out, "A:SHEET: " + c.message + "\n");
    }
  }
}

TEST(ImportReading, AColumnChoiceThatIsNoLabelAndFieldIsRefused) {
  // The first has no equals sign and the last no label. "title" is accepted as a column label for
  // the Name, but it is not one of the field words that may follow the equals sign.
  for (const std::string choice : {"Model", "Model=title", "=name"}) {
    SCOPED_TRACE(choice);
    const Imported result = importInto("Name\r\nA\r\n", {"--column", choice});
    // A choice that is malformed in itself is a mistake in the command line, so it gives status 2
    // whatever the file holds.
    EXPECT_EQ(result.outcome.status, 2);
    EXPECT_EQ(
        firstProblem(result.outcome),
        "--column takes LABEL=FIELD, FIELD one of name, description, maker, code, scale, value, cost and "
        "purchased, not \"" +
            choice + "\".");
  }
}

TEST(ImportReading, TypographicCharactersAndCapitalsWithOnlyASmallForm) {
  const struct {
    const char* typed;
    // Export doubles quotes, so a stored "QUEEN" with plain quotes around it appears here with
    // three on each side. Ë and À have no capital in the PC character set and are stored as ë and
    // à, while É has one and stays.
    const char* stored;   // as export writes the Name; empty: refused
    // A character that comes twice is named once, as the euro sign in the last case. The hints
    // cover only characters with a known spelling, so the check mark is named but gets none.
    const char* refusal;  // after "line 2, Name: "
  } cases[] = {
      {"\xE2\x80\x9CQUEEN\xE2\x80\x9D", "\"\"\"QUEEN\"\"\"", ""},
      {"\xE2\x80\x98TIS \xE2\x80\x99", "'TIS '", ""},
      {"1930\xE2\x80\x93"
       "39 \xE2\x80\x94 MK\xE2\x80\xA6",
       "1930-39 - MK...", ""},
      {"A\xC2\xA0"
       "B",
       "A B", ""},
      {"NO\xC3\x8BL \xC3\x80 \xC3\x89", "NO\xC3\xABL \xC3\xA0 \xC3\x89", ""},
      {"10 \xE2\x82\xAC", "",
       "the character \"\xE2\x82\xAC\" (U+20AC) is not one a field can hold; write EUR for "
       "\"\xE2\x82\xAC\"."},
      {"\xE2\x82\xAC \xE2\x84\xA2 \xE2\x9C\x93 \xE2\x82\xAC", "",
       "the characters \"\xE2\x82\xAC\" (U+20AC), \"\xE2\x84\xA2\" (U+2122) and \"\xE2\x9C\x93\" (U+2713) "
       "are not ones "
       "a field can hold; write EUR for \"\xE2\x82\xAC\", TM for \"\xE2\x84\xA2\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The typed text is put in quotes as a CSV field; none of the cases holds a plain quote that
    // would have to be doubled.
    const Imported result = importInto("Name\r\n\"" + std::string(c.typed) + "\"\r\n");
    if (*c.stored) {
      EXPECT_EQ(result.outcome.status, 0) << result.outcome.err;
      EXPECT_EQ(result.rows, std::string(c.stored) + ",,,,,,,\r\n");
      // A capital stored in its small form is reported in the same words as a curly quote or a
      // dash.
      EXPECT_NE(
          result.outcome.out.find("1 field with typographic characters written plainly (line 2, Name: "),
          std::string::npos)
          << result.outcome.out;
    } else {
      EXPECT_EQ(result.outcome.status, 1);
      EXPECT_EQ(firstProblem(result.outcome), "line 2, Name: " + std::string(c.refusal));
    }
  }
}

TEST(ImportReading, DatesAsPeopleWriteThem) {
  const struct {
    const char* typed;
    // Needed only when day and month could change places. "15/03/1987" and "03/15/1987" each have
    // a number above 12 that must be the day, and "05/05/1987" gives 05/87 either way;
    // "05/03/1987" is refused until the order is stated.
    const char* order;   // --date-order, empty: unsaid
    const char* stored;  // empty: refused
    // The year must survive being cut to two digits: 49 is read as 2049, so "1949" is refused and
    // "2049" stored. "13/1987" has no month 13 and is not taken as a date, so it is reported as a
    // text of 7 characters in a field of 5.
    const char* refusal;
  } cases[] = {
      {"03/1987", "", "03/87", ""},
      {"3/87", "", "03/87", ""},
      {"1987-03", "", "03/87", ""},
      {"1987-03-15", "", "03/87", ""},
      {"03.1987", "", "03/87", ""},
      {"15/03/1987", "", "03/87", ""},
      {"03/15/1987", "", "03/87", ""},
      {"15.03.87", "", "03/87", ""},
      {"05/05/1987", "", "05/87", ""},
      {"1987", "", "  /87", ""},
      {"2049", "", "  /49", ""},
      {"03/87", "", "03/87", ""},
      {"05/03/1987", "dmy", "03/87", ""},
      {"05/03/1987", "mdy", "05/87", ""},
      {"05/03/1987", "", "",
       "\"05/03/1987\" reads two ways, as 03/87 (day first) or as 05/87 (month first); --date-order dmy or "
       "--date-order mdy says which."},
      {"1949", "", "",
       "\"1949\" has a year that mm/yy cannot hold: it reads 50 to 99 as 1950 to 1999 and 00 to 49 "
       "as 2000 to 2049."},
      {"03/2050", "", "",
       "\"03/2050\" has a year that mm/yy cannot hold: it reads 50 to 99 as 1950 to 1999 and 00 "
       "to 49 as 2000 to 2049."},
      {"13/1987", "", "", "7 characters, but the field holds 5."},
      {"SUMMER 1987", "", "", "11 characters, but the field holds 5."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " " + c.order);
    std::vector<std::string> options;
    if (*c.order) options = {"--date-order", c.order};
    const Imported result = importInto("Name,Purchased\r\nA," + std::string(c.typed) + "\r\n", options);
    if (*c.stored) {
      EXPECT_EQ(result.outcome.status, 0) << result.outcome.err;
      // Purchased is the last of the eight fields, so seven commas come before it.
      EXPECT_EQ(result.rows, "A,,,,,,," + std::string(c.stored) + "\r\n");
      EXPECT_EQ(result.outcome.err, "") << "a date read as mm/yy needs no warning";
    } else {
      EXPECT_EQ(result.outcome.status, 1);
      EXPECT_EQ(firstProblem(result.outcome), "line 2, Purchased (mm/yy): " + std::string(c.refusal));
    }
  }
  // The file has no date column, so the value of the option must be checked even when no date
  // needs it.
  EXPECT_EQ(firstProblem(importInto("Name\r\nA\r\n", {"--date-order", "ymd"}).outcome),
            "--date-order takes dmy or mdy, not \"ymd\".");
}

TEST(ImportReading, ShortenKeepsWhatFitsCutAtABlankNearTheEnd) {
  const struct {
    std::string name;
    // The Name has room for 26 characters. A blank at most 6 places before the cut ends the text
    // there, so 20 or 21 letters are kept. With the blank 7 places back, 19 letters, the blank and
    // 6 more letters fill all 26.
    std::string kept;
  } cases[] = {
      {"THE QUEEN MARY LARGE MODEL SHIP", "THE QUEEN MARY LARGE MODEL"},  // a blank just after the room
      {"ABCDEFGHIJKLMNOPQRSTU VWXYZ01", "ABCDEFGHIJKLMNOPQRSTU"},         // a blank 5 before the cut
      {"ABCDEFGHIJKLMNOPQRST UVWXYZ0", "ABCDEFGHIJKLMNOPQRST"},           // a blank 6 before the cut
      {"ABCDEFGHIJKLMNOPQRS TUVWXYZ0", "ABCDEFGHIJKLMNOPQRS TUVWXY"},     // 7 before: cut in the word
      {std::string(40, 'X'), std::string(26, 'X')},
  };
  std::string csv = "Name,Maker\r\n";
  for (const auto& c : cases) csv += c.name + ",M\r\n";
  // All five names go into one file, so the summary has to list several shortened fields at once.
  const Imported result = importInto(csv, {"--shorten"});
  ASSERT_EQ(result.outcome.status, 0) << result.outcome.err;
  std::string rows, listed;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    rows += cases[i].kept + ",,M,,,,,\r\n";
    listed += (i == 0 ? " line " : "; line ") + std::to_string(i + 2) + ", Name: \"" + cases[i].kept + "\"";
  }
  EXPECT_EQ(result.rows, rows);
  // Unlike the notes on amounts and dates, which show only the first change, all five shortened
  // fields are listed with the text that was kept.
  EXPECT_EQ(result.outcome.out,
            "A:SHEET: added 5 pieces, records 1 to 5; 5 fields shortened:" + listed + ".\n");
  // Amounts and dates are never shortened.
  EXPECT_EQ(firstProblem(importInto("Name,Value\r\nA,12345678.99\r\n", {"--shorten"}).outcome),
            "line 2, Current Value: 11 characters, but the field holds 10.");
  EXPECT_EQ(firstProblem(importInto("Name,Purchased\r\nA,JUNE 87\r\n", {"--shorten"}).outcome),
            "line 2, Purchased (mm/yy): 7 characters, but the field holds 5.");
}

TEST(ImportReading, ExactKeepsEveryFieldAsItStands) {
  // With --exact the curly quote is not turned into a plain one, so it is a character that the
  // field can not hold and the file is refused.
  const Imported result =
      importInto("Name;Value;Cost;Purchased\r\n\xE2\x80\x9CQueen\xE2\x80\x9D;0,500;$5;1987\r\n", {"--exact"});
  ASSERT_EQ(result.outcome.status, 1);
  EXPECT_EQ(firstProblem(result.outcome),
            "line 2, Name: the character \"\xE2\x80\x9C\" (U+201C) is not one a field can hold.");
  const Imported kept = importInto("Name;Value;Cost;Purchased\r\nQueen;0,500;$5;1987\r\n", {"--exact"});
  ASSERT_EQ(kept.outcome.status, 0) << kept.outcome.err;
  // The name keeps its small letters, the amounts their comma and dollar sign, and the year is not
  // made into mm/yy. "0,500" is quoted only because export writes a comma-separated file.
  EXPECT_EQ(kept.rows, "Queen,,,,,\"0,500\",$5,1987\r\n");
  // Nothing was changed, so the summary has no notes on amounts, characters or dates.
  EXPECT_EQ(kept.outcome.out, "A:SHEET: added 1 piece, record 1.\n");
}

TEST(ImportReading, AFlatOdsFileIsToldToBeSavedAsCsv) {
  // The XML declaration, an empty line and the opening tag with its spreadsheet type are enough to
  // recognise the file. It must be named for what it is, not refused for a column label that names
  // no field.
  const Imported result = importInto(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<office:document xmlns:office=\"urn:oasis:names:tc:"
      "opendocument:xmlns:office:1.0\" office:version=\"1.3\" office:mimetype=\"application/"
      "vnd.oasis.opendocument.spreadsheet\">\n");
  EXPECT_EQ(result.outcome.status, 1);
  EXPECT_EQ(
      firstProblem(result.outcome),
      "the file is a flat OpenDocument spreadsheet (.fods), not CSV text; save it as CSV (comma-separated "
      "values) and import that.");
}

}  // namespace
}  // namespace vitrine
