// One reader of the name index and one rule of the pieces a reader takes: the screens'
// listing, the PDF, export --sorted and check side by side on the same files, and one
// damaged piece file through every reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_run.hpp"
#include "console/errors.hpp"
#include "documents/report_contents.hpp"
#include "reports/fixture.hpp"
#include "reports/reports.hpp"
#include "storage/database_model.hpp"
#include "support/case_names.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

using testing::IndexRecord;
using testing::Outcome;
using testing::Piece;
using testing::Rig;
using testing::runCommand;
using testing::TempDataFolder;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

/// The names a screen listing of all pieces shows on the hard copy, and whether it met error 6.
std::vector<std::string> screenNames(const std::string& dat, const std::string& key, bool& overflow) {
  // Runs the real listing against a rig whose printer keeps its output. The two files must be in
  // the rig's folder before the listing starts, since it reads them from there.
  Rig rig;
  testing::chooseTestDatabase(rig);
  rig.folder.write("A:TEST.DAT", dat);
  rig.folder.write("A:TEST.KEY", key);
  // The answer is typed ahead because the listing runs to its end inside one call. The names are
  // then read from the printer and not from the screen.
  rig.terminal.type("Y\r");
  ListingState state;
  listSearchResults(rig.program, searchRequestFor(6, "", FixedFieldLabels), state);
  // Set afresh, so what the caller had in it does not count; one overflow among the errors raised
  // is enough to make it true.
  overflow = false;
  for (const auto& raised : rig.errors.raised) overflow = overflow || raised.first == err::Overflow;
  std::vector<std::string> names;
  const std::string& out = rig.printer.output;
  for (std::size_t at = out.find("Name "); at != std::string::npos; at = out.find("Name ", at + 1)) {
    // The name starts 5 characters on, past "Name ", and fills 26 columns padded with blanks,
    // which the loop below takes off: "ALPHA" and 21 blanks give "ALPHA".
    std::string name = out.substr(at + 5, 26);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    names.push_back(name);
  }
  return names;
}

/// The names of export --sorted's CSV rows.
std::vector<std::string> csvNames(const std::string& csv) {
  std::vector<std::string> names;
  // Starts at the line break that ends the heading, so the heading is not taken for a name. The
  // break after the last row has nothing behind it and ends the loop. The name runs to the first
  // comma, so this suits names without commas or quotes, as the tests here use.
  for (std::size_t at = csv.find('\n'); at != std::string::npos && at + 1 < csv.size(); at = csv.find('\n', at + 1))
    names.push_back(csv.substr(at + 1, csv.find(',', at + 1) - at - 1));
  return names;
}

struct EndCase {
  const char* what;
  // The entries as they stand in the file, the number as text. A case may leave out EndEntry, as
  // the one with the number 0 does; its BETA entry stands after that 0 and must not be reached.
  std::vector<IndexRecord> index;
  std::vector<std::string> listed;
  // Whether the screen listing raises the overflow error; the documents read the same entries and
  // have to stop at the same place.
  bool overflow;
  std::string checkLine;  // what check says of the index; empty when nothing
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// EndCase. A failing case then shows its own words instead of the bytes of the struct.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.what; }

class IndexEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(IndexEnd, TheScreensAndTheDocumentsListTheSamePieces) {
  const EndCase& c = GetParam();
  const std::vector<Piece> pieces{{"ALPHA", "", "", "", "", "1", "1", ""}, {"BETA", "", "", "", "", "2", "2", ""}};
  // Both files are made once and handed to all the readers, so a difference between their lists
  // comes from the reader.
  const std::string dat = testing::pieceFile(pieces);
  const std::string key = testing::indexFile(c.index);

  bool overflow = false;
  // The call also fills `overflow`, so it has to come before the check of that flag.
  EXPECT_EQ(screenNames(dat, key, overflow), c.listed);
  EXPECT_EQ(overflow, c.overflow);

  TempDataFolder folder;
  folder.write("A:TEST.DAT", dat);
  folder.write("A:TEST.KEY", key);
  const Outcome exported = runCommand(folder, {"export", "--sorted", "A:TEST"});
  EXPECT_EQ(csvNames(exported.out), c.listed);

  PosixFileStore files(folder.path());
  StoredDatabase db;
  std::string failed;
  // An assertion and not an expectation, because gatherReport below works on what this call puts
  // into `db`.
  ASSERT_EQ(readStoredDatabase(files, "A:TEST", db, failed), 0);
  std::vector<std::string> reported;
  for (const ReportPiece& piece : gatherReport(db, ReportKind::Insurance, {}).pieces) reported.push_back(piece.name);
  EXPECT_EQ(reported, c.listed);

  // The PDF is written; when it lacks a piece its status says so, as export's does.
  const Outcome report = runCommand(folder, {"report", "A:TEST"});
  EXPECT_TRUE(report.out.starts_with("%PDF-"));
  // Both pieces listed gives 0; ALPHA alone, 1 of 2, gives 1, although the document is still
  // written.
  const int expected = c.listed.size() == pieces.size() ? 0 : 1;
  EXPECT_EQ(report.status, expected) << report.err;
  EXPECT_EQ(exported.status, expected) << exported.err;

  const Outcome check = runCommand(folder, {"check", "A:TEST"});
  // The entry that check names is one higher than its place in the case's list: GAMMA, second in
  // the list, is entry 3.
  if (!c.checkLine.empty()) {
    EXPECT_TRUE(contains(check.out, c.checkLine)) << check.out;
  }
  // The cases that lose a piece lose BETA, which is piece 2, so the text below can be fixed. A
  // case that loses another piece would need its own.
  if (c.listed.size() < pieces.size()) {
    EXPECT_TRUE(contains(check.out, "Piece 2 of A:TEST.DAT is not in the name index.")) << check.out;
    EXPECT_TRUE(contains(report.err, "1 piece has no entry in the name index of A:TEST")) << report.err;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexEnd,
    ::testing::Values(
        EndCase{"a whole index", {{"ALPHA", " 1"}, {"BETA", " 2"}, testing::EndEntry}, {"ALPHA", "BETA"}, false, ""},
        EndCase{"a number that overflows ends the list",
                {{"ALPHA", " 1"}, {"GAMMA", "9E99"}, {"BETA", " 2"}, testing::EndEntry}, {"ALPHA"}, true,
                "A:TEST.KEY entry 3 has the number \"9E99\", which names no piece; the listings end there."},
        EndCase{"a number of value 0 ends the list", {{"ALPHA", " 1"}, {"GAMMA", " 0"}, {"BETA", " 2"}},
                {"ALPHA"}, false, "A:TEST.KEY ends at entry 3 without its end entry."},
        EndCase{"a name beginning with ZZZZZZ is no end", {{"ALPHA", " 1"}, {"ZZZZZZ", " 2"}, testing::EndEntry},
                {"ALPHA", "BETA"}, false, ""}),
    ::vitrine::testing::CaseName{});
// clang-format on

TEST(DamagedPieceFile, EveryReaderTakesTheSamePieces) {
  // A count of 2 over 5 whole records, all indexed: every reader takes pieces 1 and 2.
  std::vector<Piece> pieces;
  std::vector<IndexRecord> index;
  for (const char* name : {"ANCHOR", "BOAT", "CAR", "DHOW", "EEL"}) {
    pieces.push_back({name, "FINDME", "", "", "", "1", "1", ""});
    // The size is taken after the piece is added, so the first entry is " 1". Numbers count from
    // 1.
    index.push_back({name, " " + std::to_string(pieces.size())});
  }
  index.push_back(testing::EndEntry);
  std::string dat = testing::pieceFile(pieces);
  // Changes the count alone and leaves all five records in place. The new text has to be
  // CountWidth characters long, or the bytes behind it would shift and the records with them.
  dat.replace(CountOffset, CountWidth, " 2  ");
  TempDataFolder folder;
  folder.write("A:TEST.DAT", dat);
  // CAR, DHOW and EEL keep their entries, so it is the count and not the index that has to hold
  // them back.
  folder.write("A:TEST.KEY", testing::indexFile(index));

  // Plain export goes by the file and --sorted by the index. The names are already in alphabetical
  // order, so one expected list serves both.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"export", "A:TEST"},
                                               std::vector<std::string>{"export", "--sorted", "A:TEST"}}) {
    const Outcome exported = runCommand(folder, args);
    EXPECT_EQ(exported.status, 1);
    // The number of arguments tells the two runs apart in a failure: 2 is the plain export, 3 the
    // sorted one.
    EXPECT_EQ(csvNames(exported.out), (std::vector<std::string>{"ANCHOR", "BOAT"})) << args.size();
  }
  const Outcome found = runCommand(folder, {"find", "--format", "json", "A:TEST", "findme"});
  // All five pieces have FINDME in their description, so a search over all the records would bring
  // CAR, piece 3, as well.
  EXPECT_TRUE(contains(found.out, "BOAT") && !contains(found.out, "CAR")) << found.out;
  const Outcome stats = runCommand(folder, {"stats", "--format", "json", "A:TEST"});
  EXPECT_EQ(stats.status, 1);
  EXPECT_TRUE(contains(stats.out, "\"pieces\": 2")) << stats.out;

  PosixFileStore files(folder.path());
  StoredDatabase db;
  std::string failed;
  ASSERT_EQ(readStoredDatabase(files, "A:TEST", db, failed), 0);
  const ReportContents contents = gatherReport(db, ReportKind::Insurance, {});
  EXPECT_EQ(contents.pieces.size(), 2u);
  // The count a report states must agree with the pieces it holds and not with the 5 records of
  // the file.
  EXPECT_EQ(contents.pieceCount, 2);
  const Outcome report = runCommand(folder, {"report", "A:TEST"});
  EXPECT_EQ(report.status, 1);
  EXPECT_TRUE(contains(report.err, "the document of A:TEST holds the 2 pieces of its whole records")) << report.err;
}

TEST(ReportStatus, OneWhenTheDocumentLacksAPieceAskedFor) {
  const std::vector<Piece> pieces{{"ALPHA", "", "FORD", "", "", "1", "1", ""},
                                  {"BETA", "", "FORD", "", "", "2", "2", ""},
                                  {"GAMMA", "", "DINKY", "", "", "3", "3", ""}};
  const struct {
    const char* what;
    std::vector<IndexRecord> index;
    std::vector<std::string> args;
    // A piece without an entry matters when the search would have picked it. With maker=FORD a
    // missing GAMMA, a DINKY, leaves 0, while a missing BETA, a FORD, gives 1.
    int status;
    // Part of the error text; an empty one asks that nothing at all is said.
    std::string err;
  } cases[] = {
      {"every piece", {{"ALPHA", " 1"}, {"BETA", " 2"}, {"GAMMA", " 3"}, testing::EndEntry}, {}, 0, ""},
      {"an entry of -1 in the place of a piece", {{"ALPHA", " 1"}, {"BETA", "-1"}, {"GAMMA", " 3"}, testing::EndEntry},
       {}, 1, "A:TEST.KEY entry 3 points to piece -1, outside pieces 1 to 3; it is passed over."},
      {"a piece added after the sort", {{"ALPHA", " 1"}, {"GAMMA", " 3"}, testing::EndEntry}, {}, 1,
       "1 piece has no entry in the name index of A:TEST"},
      {"a search that the missing piece does not match", {{"ALPHA", " 1"}, {"BETA", " 2"}, testing::EndEntry},
       {"--listing", "--search", "maker=FORD"}, 0, ""},
      {"a search that the missing piece matches", {{"ALPHA", " 1"}, {"GAMMA", " 3"}, testing::EndEntry},
       {"--listing", "--search", "maker=FORD"}, 1, "1 piece has no entry in the name index of A:TEST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataFolder folder;
    folder.write("A:TEST.DAT", testing::pieceFile(pieces));
    folder.write("A:TEST.KEY", testing::indexFile(c.index));
    std::vector<std::string> args{"report"};
    // The case's options go between the command and the database name.
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("A:TEST");
    const Outcome report = runCommand(folder, args);
    EXPECT_EQ(report.status, c.status) << report.err;
    EXPECT_TRUE(report.out.starts_with("%PDF-"));
    // An empty text is found in any text, so contains would pass whatever was said; silence has to
    // be compared whole.
    if (c.err.empty()) {
      EXPECT_EQ(report.err, "");
    } else {
      EXPECT_TRUE(contains(report.err, c.err)) << report.err;
    }
  }
}

}  // namespace
}  // namespace vitrine
