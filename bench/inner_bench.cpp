// The inner work, timed without a terminal and without targets: the number
// conversions, printing into the screen model, the sort, the listings and the
// insurance report over a database in a temporary folder, the frames that the
// renderer makes of a screen-only listing, a hard copy through the real printer beside
// writing its bytes at once, and the PDF report. What a user feels is judged by
// pty_bench.py; these figures show where the time goes.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/document_commands.hpp"
#include "console/numbers.hpp"
#include "drawing/drawn_documents.hpp"
#include "host/printer.hpp"
#include "host/screen_renderer.hpp"
#include "reports/reports.hpp"
#include "sort/sort.hpp"
#include "storage/storage.hpp"
#include "support/rig.hpp"
#include "support/stored_database.hpp"

namespace vitrine::bench {

namespace {

using testing::Rig;

/// `count` pieces whose names come in a scrambled order, so that the sort has real
/// work to do.
std::vector<std::vector<std::string>> scrambledPieces(int count) {
  std::vector<int> order(static_cast<std::size_t>(count));
  for (int n = 0; n < count; ++n) order[static_cast<std::size_t>(n)] = n + 1;
  std::uint32_t seed = 12345;
  for (std::size_t i = order.size(); i > 1; --i) {
    seed = seed * 1664525u + 1013904223u;
    std::swap(order[i - 1], order[seed % i]);
  }
  std::vector<std::vector<std::string>> pieces;
  for (const int n : order) {
    char name[32];
    std::snprintf(name, sizeof name, "PIECE %05d", n);
    pieces.push_back({name, "DESCRIPTION OF PIECE " + std::to_string(n), "MAKER CO", "CARS", "1:43",
                      std::to_string(n * 3) + ".50", std::to_string(n) + ".25", "06/85"});
  }
  return pieces;
}

/// The program over a database of `count` pieces with its sorted name index; every
/// key prompt is answered by `answer`, and any error spoils the figure.
struct Catalogue : Rig {
  explicit Catalogue(int count) {
    testing::writeDatabase(folder, "A:BENCH", testing::programDatabase(scrambledPieces(count)));
    useBenchDatabase(program);
    errors.throwOnRaise = true;
  }

  static void useBenchDatabase(Program& p) {
    setDatabasePaths(p.db, 'A', "BENCH");
    p.db.fieldLabels = FixedFieldLabels;
    p.moneyFormat = "$$##,###.##";
    p.totalFormat = "$$,###,###.##";
    p.percentFormat = "####.#";
  }

  /// One listing of every piece, on the printer too with `hardCopy`.
  void listEverything(bool hardCopy) {
    terminal.type(hardCopy ? "Y\r" : "N\r");
    ListingState listing;
    listSearchResults(program, searchRequestFor(6, "", program.db.fieldLabels), listing);
    closeAllFiles(program);
    con.endPrintJob(0);
    printer.output.clear();
    clock.pauses.clear();
  }
};

constexpr int Sizes[] = {250, 999};
void fileBound(benchmark::internal::Benchmark* b) {
  for (int count : Sizes) b->Arg(count);
  b->UseRealTime()->Unit(benchmark::kMillisecond);
}

const std::vector<float> NumberSamples{0.0f,        12.5f, -5.0f,   1.0f / 3.0f,
                                       12345678.0f, 1e-7f, 999.99f, 32767.0f};

void BM_numberText(benchmark::State& state) {
  for (auto _ : state)
    for (float x : NumberSamples) benchmark::DoNotOptimize(numberText(x));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(NumberSamples.size()));
}
BENCHMARK(BM_numberText);

void BM_formatNumber(benchmark::State& state) {
  const std::array<const char*, 3> formats{"$$##,###.##", "$$,###,###.##", "####.#"};
  for (auto _ : state)
    for (const char* f : formats)
      for (float x : NumberSamples) benchmark::DoNotOptimize(formatNumber(f, x));
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(NumberSamples.size() * formats.size()));
}
BENCHMARK(BM_formatNumber);

void BM_textToNumber(benchmark::State& state) {
  const std::vector<std::string> texts{
      "12.50", "  -5", "1234567.89", "3.5E+07", "06/85", "$12.00", "                          ", ".0001"};
  for (auto _ : state)
    for (const auto& t : texts) benchmark::DoNotOptimize(textToNumber(t));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_textToNumber);

/// 25 print statements of 79 characters each: the screen fills and scrolls once.
void BM_printFullScreen(benchmark::State& state) {
  Rig rig;
  std::vector<std::string> lines;
  for (int r = 0; r < Screen::Rows; ++r) lines.push_back(std::string(79, static_cast<char>('A' + r)));
  for (auto _ : state) {
    rig.con.clearScreen();
    for (const auto& line : lines) rig.con.print({line});
    benchmark::DoNotOptimize(rig.con.screen().at(24, 1));
  }
  state.SetItemsProcessed(state.iterations() * Screen::Rows * 79);
}
BENCHMARK(BM_printFullScreen);

void BM_sortMainFiles(benchmark::State& state) {
  Catalogue c(static_cast<int>(state.range(0)));
  for (auto _ : state) sortMainFiles(c.program);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_sortMainFiles)->Apply(fileBound);

void BM_screenListing(benchmark::State& state) {
  Catalogue c(static_cast<int>(state.range(0)));
  for (auto _ : state) c.listEverything(false);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_screenListing)->Apply(fileBound);

void BM_hardCopyListing(benchmark::State& state) {
  Catalogue c(static_cast<int>(state.range(0)));
  for (auto _ : state) c.listEverything(true);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_hardCopyListing)->Apply(fileBound);

void BM_insuranceReport(benchmark::State& state) {
  Catalogue c(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    c.terminal.type("\r\r");
    printInsuranceReport(c.program);
    closeAllFiles(c.program);
    c.con.endPrintJob(0);
    c.printer.output.clear();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_insuranceReport)->Apply(fileBound);

/// The slide show of every piece without pauses, to the final question.
void BM_reviewAllPieces(benchmark::State& state) {
  Catalogue c(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    c.terminal.idle(static_cast<int>(state.range(0)));
    c.terminal.type("\r");
    reviewAllPieces(c.program);
    closeAllFiles(c.program);
    c.clock.pauses.clear();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_reviewAllPieces)->Apply(fileBound);

/// A line of the main menu, and the review's last screen over it (the form, its codes
/// and a piece): the two screens that the terminal gets when a show of one piece ends.
struct ReviewScreens {
  Screen menu;
  Screen review;
};
ReviewScreens reviewScreens() {
  Catalogue c(1);
  c.terminal.idle(1);
  c.terminal.type("\r");
  c.con.printAt(10, 20, {"(1) = ENTER NEW PIECES"});
  ReviewScreens screens{c.con.screen(), {}};
  reviewAllPieces(c.program);
  screens.review = c.con.screen();
  return screens;
}

/// The frame of the review's last screen over the main menu.
void BM_reviewFrame(benchmark::State& state) {
  const ReviewScreens screens = reviewScreens();
  ScreenRenderer renderer(xtermCaps());
  std::size_t bytes = 0;
  for (auto _ : state) {
    renderer.forget();
    (void)renderer.frame(screens.menu, 0);
    bytes = renderer.frame(screens.review, 0).size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_reviewFrame);

/// The same two frames from a renderer that has worked out no move yet, as in a
/// program just started.
void BM_reviewFrameCold(benchmark::State& state) {
  const ReviewScreens screens = reviewScreens();
  for (auto _ : state) {
    ScreenRenderer renderer(xtermCaps());
    (void)renderer.frame(screens.menu, 0);
    benchmark::DoNotOptimize(renderer.frame(screens.review, 0).size());
  }
}
BENCHMARK(BM_reviewFrameCold);

/// The catalogue again, printing through the real printer into a file as a user's
/// hard copy does.
struct PrintingCatalogue {
  explicit PrintingCatalogue(int count) : c(count) { Catalogue::useBenchDatabase(program); }

  std::string printerFile() const { return (c.folder.path() / "printer.txt").string(); }
  /// Empties the printer file, so that it does not grow from one run to the next.
  void emptyPrinterFile() const { std::ofstream(printerFile(), std::ios::trunc); }

  Catalogue c;
  HostPrinter printer{printerFile()};
  Console con{c.terminal, c.clock, printer, c.files, c.errors};
  Program program{con};
};

/// The hard copy of every piece through the host printer into a file.
void BM_printedListing(benchmark::State& state) {
  PrintingCatalogue pc(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pc.emptyPrinterFile();
    pc.c.terminal.type("Y\r");
    ListingState listing;
    listSearchResults(pc.program, searchRequestFor(6, "", pc.program.db.fieldLabels), listing);
    closeAllFiles(pc.program);
    pc.con.endPrintJob(0);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_printedListing)->Apply(fileBound);

/// The record reads of a listing of every piece, as plain system calls: the count, then
/// each index entry and the piece it names.
void readAsTheListingDoes(const std::filesystem::path& drive, int count) {
  const int pieces = ::open((drive / "BENCH.DAT").c_str(), O_RDONLY | O_CLOEXEC);
  const int index = ::open((drive / "BENCH.KEY").c_str(), O_RDONLY | O_CLOEXEC);
  std::array<char, PieceRecordLength> piece{};
  std::array<char, IndexRecordLength> entry{};
  benchmark::DoNotOptimize(::pread(pieces, piece.data(), piece.size(), 0));
  for (int k = 2; k <= count + 1; ++k) {
    benchmark::DoNotOptimize(::pread(index, entry.data(), entry.size(), (k - 1) * IndexRecordLength));
    const int n = std::atoi(std::string(entry.data() + IndexNameWidth, IndexNumberWidth).c_str());
    benchmark::DoNotOptimize(::pread(pieces, piece.data(), piece.size(), off_t{n - 1} * PieceRecordLength));
  }
  ::close(pieces);
  ::close(index);
}

/// The floor of the printed listing: the same record reads, and the same bytes appended
/// to the same file at once.
void BM_printedListingFloor(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  PrintingCatalogue pc(count);
  pc.c.terminal.type("Y\r");
  ListingState listing;
  listSearchResults(pc.c.program, searchRequestFor(6, "", pc.c.program.db.fieldLabels), listing);
  closeAllFiles(pc.c.program);
  const std::string printed = pc.c.printer.output;
  for (auto _ : state) {
    pc.emptyPrinterFile();
    readAsTheListingDoes(pc.c.folder.path() / "A", count);
    std::ofstream(pc.printerFile(), std::ios::binary | std::ios::app) << printed;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_printedListingFloor)->Apply(fileBound);

/// The insurance report as a PDF document: the files read, the pages laid out and
/// drawn, and the document written to a file.
void BM_pdfInsuranceReport(benchmark::State& state) {
  Catalogue c(static_cast<int>(state.range(0)));
  ReportOptions options;
  options.database = "A:BENCH";
  options.outputFile = (c.folder.path() / "report.pdf").string();
  std::istringstream in;
  std::ostringstream out, err;
  const DrawnDocuments documents;
  const CommandEnvironment env{c.folder.path(), in, out, err, documents};
  for (auto _ : state)
    if (runReport(options, c.files, env) != 0) state.SkipWithError(err.str().c_str());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_pdfInsuranceReport)->Apply(fileBound);

/// The frames of a screen-only listing as an xterm gets them: every pause shows the
/// screen, as the real terminal does. The bytes are counted, not written.
void BM_listingFrames(benchmark::State& state) {
  Catalogue c(static_cast<int>(state.range(0)));
  ScreenRenderer renderer(xtermCaps());
  std::uint64_t drawnScrolls = 0;
  std::size_t bytes = 0;
  c.clock.onPause = [&] {
    const Screen& screen = c.con.screen();
    bytes += renderer.frame(screen, screen.scrollCount() - drawnScrolls).size();
    drawnScrolls = screen.scrollCount();
  };
  for (auto _ : state) c.listEverything(false);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["bytes/piece"] =
      static_cast<double>(bytes) / static_cast<double>(state.iterations() * state.range(0));
}
BENCHMARK(BM_listingFrames)->Apply(fileBound);

}  // namespace

}  // namespace vitrine::bench

BENCHMARK_MAIN();
