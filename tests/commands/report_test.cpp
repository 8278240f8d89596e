// The PDF report read back as a reader sees it: the text by pdftotext, the pages by
// pdfinfo; and the pieces, amounts and totals that it is drawn from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands/pdf_report.hpp"
#include "commands/report_contents.hpp"
#include "host/posix_files.hpp"
#include "support/stored_database.hpp"

namespace vitrine {
namespace {

using testing::programDatabase;
using testing::TempDataFolder;
using testing::writeDatabase;

using Pieces = std::vector<std::vector<std::string>>;

/// The output of a shell command.
std::string commandOutput(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  if (!pipe) return out;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

/// `count` pieces in name order, with makers in turn, PC letters in some of them and
/// amounts in cents that add up exactly.
Pieces collection(int count) {
  const std::vector<std::string> makers{"M\x9aLLER", "FORD", "CAF\x90 ROYAL", "\x9c" "STERLING", "MATCHBOX"};
  Pieces pieces;
  for (int n = 1; n <= count; ++n) {
    char name[27];
    std::snprintf(name, sizeof name, "PIECE %04d \x84", n);
    const std::string value = std::to_string(n) + ".50";
    const std::string cost = std::to_string(n);
    pieces.push_back({name, "DESCRIPTION OF " + std::to_string(n), makers[static_cast<std::size_t>(n) % makers.size()],
                      "CAR", "1:43", value, cost, "06/85"});
  }
  return pieces;
}

struct Document {
  int status = -1;
  std::string err;
  std::filesystem::path file;
};

class Report : public ::testing::Test {
 protected:
  Document make(const Pieces& pieces, ReportOptions options) {
    writeDatabase(folder, "A:COINS", programDatabase(pieces));
    return run(std::move(options));
  }
  Document run(ReportOptions options) {
    Document doc;
    doc.file = folder.path() / "report.pdf";
    if (options.database.empty()) options.database = "A:COINS";
    options.outputFile = doc.file.string();
    options.prepared = {2026, 12, 24};
    PosixFileStore files(folder.path());
    std::ostringstream out, err;
    doc.status = runReport(options, files, out, err);
    doc.err = err.str();
    return doc;
  }
  static std::string text(const Document& doc) {
    return commandOutput("pdftotext -layout '" + doc.file.string() + "' - 2>/dev/null");
  }
  static int pages(const Document& doc) {
    const std::string info = commandOutput("pdfinfo '" + doc.file.string() + "' 2>/dev/null");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
  }
  TempDataFolder folder;
};

TEST_F(Report, HundredAndTwentyPiecesAreAllThereWithTheTotals) {
  const Document doc = make(collection(120), {});
  ASSERT_EQ(doc.status, 0) << doc.err;
  const std::string shown = text(doc);
  for (int n = 1; n <= 120; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "PIECE %04d \u00e4", n);
    EXPECT_NE(shown.find(name), std::string::npos) << name;
  }
  // Values n + 0.50 and costs n for n = 1..120.
  EXPECT_NE(shown.find("$7,320.00"), std::string::npos);  // total value
  EXPECT_NE(shown.find("$7,260.00"), std::string::npos);  // total cost
  EXPECT_NE(shown.find("$60.00"), std::string::npos);     // appreciation
  EXPECT_NE(shown.find("0.8 %"), std::string::npos);
  EXPECT_NE(shown.find("M\u00dcLLER"), std::string::npos);
  EXPECT_NE(shown.find("CAF\u00c9 ROYAL"), std::string::npos);
  EXPECT_NE(shown.find("\u00a3STERLING"), std::string::npos);
  EXPECT_NE(shown.find("Page 1 of " + std::to_string(pages(doc))), std::string::npos);
  EXPECT_NE(shown.find("Prepared December 24, 2026"), std::string::npos);
  EXPECT_NE(shown.find("Database A:COINS"), std::string::npos);
}

}  // namespace
}  // namespace vitrine
