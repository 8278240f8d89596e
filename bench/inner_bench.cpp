// The inner work, timed without a terminal: the number conversions, printing into the
// screen model, the sort, the hard-copy listing and the insurance report over a
// database in a temporary folder, and the floor that the file work sets: the same
// record reads and writes done alone with plain system calls. At the end it prints each
// file-bound figure beside its floor, and the time per piece at growing database sizes;
// it exits 1 when a ratio is beyond its target.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/pdf_report.hpp"
#include "console/console.hpp"
#include "console/numbers.hpp"
#include "host/posix_files.hpp"
#include "host/printer.hpp"
#include "program.hpp"
#include "reports/reports.hpp"
#include "sort/sort.hpp"
#include "storage/storage.hpp"

namespace vitrine::bench {

namespace {

namespace fs = std::filesystem;

constexpr int StandardCount = 999;
constexpr double FloorTarget = 2.0;

/// A terminal that shows nothing and answers every key prompt with "Y".
class QuietTerminal : public Terminal {
 public:
  void show(const Screen&) override {}
  void showSoon(const Screen&) override {}
  Key waitKey() override { return charKey('Y'); }
  std::optional<Key> pollKey() override { return std::nullopt; }
};

class NoPauses : public Clock {
 public:
  void pause(int) override {}
  Date today() override { return {1987, 7, 4}; }
};

class CapturedPrinter : public PrinterPort {
 public:
  int send(std::string_view bytes) override {
    output.append(bytes);
    return 0;
  }
  int endJob() override { return 0; }
  std::string output;
};

/// Any error spoils the figure: the work would have been cut short.
class FailOnError : public ErrorSink {
 public:
  void raise(int code, int location) override {
    throw std::runtime_error("run-time error " + std::to_string(code) + " at " + std::to_string(location));
  }
};

/// Where the databases go: $VITRINE_BENCH_FOLDER, else /dev/shm where there is one, so
/// that the disk's flush time does not hide the work of the program, else the
/// temporary folder.
fs::path benchFolder() {
  if (const char* chosen = std::getenv("VITRINE_BENCH_FOLDER"); chosen && *chosen) return chosen;
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec)) return "/dev/shm";
  return fs::temp_directory_path();
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (benchFolder() / "vitrine-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

/// A piece file of `count` pieces whose names come in a scrambled order, so that
/// the sort has real work to do.
std::string pieceFileBytes(int count) {
  std::vector<int> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 1);
  std::uint32_t seed = 12345;
  for (std::size_t i = order.size(); i > 1; --i) {
    seed = seed * 1664525u + 1013904223u;
    std::swap(order[i - 1], order[seed % i]);
  }
  std::string bytes;
  for (int r = 1; r <= count; ++r) {
    const int n = order[static_cast<std::size_t>(r - 1)];
    char name[32];
    std::snprintf(name, sizeof name, "PIECE %05d", n);
    const std::array<std::string, FieldCount> fields{
        name, "DESCRIPTION OF PIECE " + std::to_string(n), "MAKER CO", "CARS", "1:43",
        std::to_string(n * 3) + ".50", std::to_string(n) + ".25", "06/85"};
    for (int f = 0; f < FieldCount; ++f) bytes += padded(fields[static_cast<std::size_t>(f)], FieldWidths[static_cast<std::size_t>(f)]);
    bytes += padded(numberText(static_cast<float>(r == 1 ? count : r - 1)), CountWidth);
    bytes += std::string(ReservedWidth, '\0');
  }
  return bytes;
}

enum class PrintTo { Capture, HostFile };

/// The program over a database of `count` pieces with its sorted name index; its
/// printing is captured in memory, or goes through the host printer to a file.
struct Catalogue {
  explicit Catalogue(int count, PrintTo to = PrintTo::Capture) : pieces(count), printTo(to) {
    fs::create_directories(folder.path() / "A");
    std::ofstream(folder.path() / "A" / "BENCH.DAT", std::ios::binary) << pieceFileBytes(count);
    setDatabasePaths(program.db, 'A', "BENCH");
    program.db.fieldLabels = FixedFieldLabels;
    program.moneyFormat = "$$##,###.##";
    program.totalFormat = "$$,###,###.##";
    program.percentFormat = "####.#";
    sortMainFiles(program);
  }

  std::string hostPath(const char* extension) const {
    return (folder.path() / "A" / (std::string("BENCH.") + extension)).string();
  }

  std::string printerFile() const { return (folder.path() / "printer.txt").string(); }

  int pieces;
  PrintTo printTo;
  TempFolder folder;
  QuietTerminal terminal;
  NoPauses clock;
  CapturedPrinter printer;
  HostPrinter hostPrinter{printerFile()};
  PosixFileStore files{folder.path()};
  FailOnError errors;
  Console con{terminal, clock, printTo == PrintTo::Capture ? static_cast<PrinterPort&>(printer) : hostPrinter,
              files, errors};
  Program program{con};
};

// ---- Plain system calls: the floor -----------------------------------------------

class Fd {
 public:
  explicit Fd(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ < 0) throw std::runtime_error("cannot open " + path);
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  off_t size() const {
    struct stat st {};
    ::fstat(fd_, &st);
    return st.st_size;
  }
  void read(int n, std::span<std::uint8_t> out) const {
    if (::pread(fd_, out.data(), out.size(), static_cast<off_t>(n - 1) * static_cast<off_t>(out.size())) < 0)
      throw std::runtime_error("read failed");
  }
  void write(int n, std::span<const std::uint8_t> data) const {
    if (::pwrite(fd_, data.data(), data.size(), static_cast<off_t>(n - 1) * static_cast<off_t>(data.size())) !=
        static_cast<ssize_t>(data.size()))
      throw std::runtime_error("write failed");
  }
  /// Flushes to the disk and closes, as the program closes a file it wrote.
  void flushAndClose() {
    ::fsync(fd_);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

/// What the sort cannot do without: the count record, every piece record, the index
/// records written (the pieces, the end entry and the empty entry) and the flush.
void sortFloor(const Catalogue& c) {
  PieceBuffer piece{};
  IndexBuffer entry{};
  {
    Fd pieces(c.hostPath("DAT"));
    benchmark::DoNotOptimize(pieces.size());
    pieces.read(1, piece);
    for (int r = 1; r <= c.pieces; ++r) {
      pieces.read(r, piece);
      benchmark::DoNotOptimize(piece);
    }
  }
  Fd index(c.hostPath("KEY"));
  benchmark::DoNotOptimize(index.size());
  entry.fill(' ');
  for (int k = 1; k <= c.pieces + 2; ++k) index.write(k, entry);
  index.flushAndClose();
}

/// What a listing of every piece cannot do without: the count record, then each index
/// entry up to the end entry and the piece it names.
void listingFloor(const Catalogue& c) {
  PieceBuffer piece{};
  IndexBuffer entry{};
  Fd pieces(c.hostPath("DAT"));
  Fd index(c.hostPath("KEY"));
  benchmark::DoNotOptimize(pieces.size());
  pieces.read(1, piece);
  benchmark::DoNotOptimize(index.size());
  for (int k = 2; k <= c.pieces + 2; ++k) {
    index.read(k, entry);
    benchmark::DoNotOptimize(entry);
    if (k <= c.pieces + 1) {
      pieces.read(k - 1, piece);
      benchmark::DoNotOptimize(piece);
    }
  }
}

/// The listing's reads, then the bytes it prints written to the printer file at once.
void printedListingFloor(const Catalogue& c, std::string_view printed) {
  listingFloor(c);
  const int fd = ::open(c.printerFile().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, printed.data(), printed.size()) != static_cast<ssize_t>(printed.size()))
    throw std::runtime_error("cannot write the printer file");
  ::close(fd);
}

/// Empties the printer file, so that it does not grow from one run to the next.
void emptyPrinterFile(const Catalogue& c) {
  if (::truncate(c.printerFile().c_str(), 0) != 0 && errno != ENOENT)
    throw std::runtime_error("cannot empty the printer file");
}

// ---- The benchmarks --------------------------------------------------------------

/// The database sizes (a piece file holds at most 999 pieces), timed in real time with
/// repetitions, whose median is taken: the file work varies from run to run.
constexpr int Sizes[] = {250, 500, StandardCount};
void fileBound(benchmark::internal::Benchmark* b) {
  for (int count : Sizes) b->Arg(count);
  b->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

const std::vector<float> NumberSamples{0.0f, 12.5f, -5.0f, 1.0f / 3.0f, 12345678.0f, 1e-7f, 999.99f, 32767.0f};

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
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(NumberSamples.size() * formats.size()));
}
BENCHMARK(BM_formatNumber);

void BM_textToNumber(benchmark::State& state) {
  const std::vector<std::string> texts{"12.50", "  -5", "1234567.89", "3.5E+07", "06/85", "$12.00",
                                       "                          ", ".0001"};
  for (auto _ : state)
    for (const auto& t : texts) benchmark::DoNotOptimize(textToNumber(t));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_textToNumber);

/// 25 print statements of 79 characters each: the screen fills and scrolls once.
void BM_printFullScreen(benchmark::State& state) {
  QuietTerminal terminal;
  NoPauses clock;
  CapturedPrinter printer;
  PosixFileStore files(fs::temp_directory_path());
  FailOnError errors;
  Console con(terminal, clock, printer, files, errors);
  std::vector<std::string> lines;
  for (int r = 0; r < Screen::Rows; ++r) lines.push_back(std::string(79, static_cast<char>('A' + r)));
  for (auto _ : state) {
    con.clearScreen();
    for (const auto& line : lines) con.print({line});
    benchmark::DoNotOptimize(con.screen().at(24, 1));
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

void BM_sortFloor(benchmark::State& state) {
  Catalogue c(static_cast<int>(state.range(0)));
  for (auto _ : state) sortFloor(c);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_sortFloor)->Apply(fileBound);

void BM_hardCopyListing(benchmark::State& state) {
  Catalogue c(static_cast<int>(state.range(0)));
  const SearchRequest everything = searchRequestFor(6, "", c.program.db.fieldLabels);
  for (auto _ : state) {
    ListingState listing;
    c.printer.output.clear();
    listSearchResults(c.program, everything, listing);
    closeAllFiles(c.program);
    c.con.endPrintJob(0);
    benchmark::DoNotOptimize(c.printer.output.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_hardCopyListing)->Apply(fileBound);

/// The hard-copy listing through the host printer into a file, as a user prints it.
void BM_printedListing(benchmark::State& state) {
  Catalogue c(static_cast<int>(state.range(0)), PrintTo::HostFile);
  const SearchRequest everything = searchRequestFor(6, "", c.program.db.fieldLabels);
  for (auto _ : state) {
    emptyPrinterFile(c);
    ListingState listing;
    listSearchResults(c.program, everything, listing);
    closeAllFiles(c.program);
    c.con.endPrintJob(0);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_printedListing)->Apply(fileBound);

void BM_printedListingFloor(benchmark::State& state) {
  Catalogue c(static_cast<int>(state.range(0)));
  const SearchRequest everything = searchRequestFor(6, "", c.program.db.fieldLabels);
  ListingState listing;
  listSearchResults(c.program, everything, listing);
  closeAllFiles(c.program);
  c.con.endPrintJob(0);
  const std::string printed = c.printer.output;
  for (auto _ : state) {
    emptyPrinterFile(c);
    printedListingFloor(c, printed);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_printedListingFloor)->Apply(fileBound);

void BM_insuranceReport(benchmark::State& state) {
  Catalogue c(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    c.printer.output.clear();
    printInsuranceReport(c.program);
    closeAllFiles(c.program);
    c.con.endPrintJob(0);
    benchmark::DoNotOptimize(c.printer.output.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_insuranceReport)->Apply(fileBound);

/// The insurance report as a PDF document: the files read, the pages laid out and drawn,
/// and the document written to a file. Timed, with no target.
void BM_pdfInsuranceReport(benchmark::State& state) {
  Catalogue c(static_cast<int>(state.range(0)));
  ReportOptions options;
  options.database = "A:BENCH";
  options.outputFile = (c.folder.path() / "report.pdf").string();
  std::istringstream in;
  std::ostringstream out, err;
  const CommandEnvironment env{c.folder.path(), in, out, err};
  for (auto _ : state) {
    if (runReport(options, c.files, env) != 0) state.SkipWithError(err.str().c_str());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_pdfInsuranceReport)->Apply(fileBound);

void BM_listingFloor(benchmark::State& state) {
  Catalogue c(static_cast<int>(state.range(0)));
  for (auto _ : state) listingFloor(c);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_listingFloor)->Apply(fileBound);

// ---- The summary -----------------------------------------------------------------

/// Keeps the real time of every run (the median where there are repetitions).
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.error_occurred) continue;
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (single || median) times[keyOf(run)] = run.GetAdjustedRealTime() * multiplier(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  /// Times by "function/argument", in nanoseconds.
  std::map<std::string, double> times;

 private:
  static std::string keyOf(const Run& run) {
    return run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
  }
  static double multiplier(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1;
    }
  }
};

std::string sized(const std::string& name, int count) { return name + "/" + std::to_string(count); }

/// Prints the ratios; false when a target is missed.
bool summarise(const std::map<std::string, double>& times) {
  bool allMet = true;
  const auto time = [&](const std::string& name, int count) -> std::optional<double> {
    const auto found = times.find(sized(name, count));
    if (found == times.end()) return std::nullopt;
    return found->second;
  };
  std::printf("\ndatabases in %s\n", benchFolder().c_str());
  std::printf("%-22s %7s %12s %12s %7s  %s\n", "work", "pieces", "time ms", "floor ms", "ratio", "target");
  const struct {
    const char* work;
    const char* floor;
    bool target;
  } pairs[] = {{"BM_sortMainFiles", "BM_sortFloor", true},
               {"BM_hardCopyListing", "BM_listingFloor", true},
               {"BM_printedListing", "BM_printedListingFloor", true},
               {"BM_insuranceReport", "BM_listingFloor", false}};
  for (const auto& pair : pairs) {
    for (int count : Sizes) {
      const auto work = time(pair.work, count);
      const auto floor = time(pair.floor, count);
      if (!work || !floor) continue;
      const double ratio = *work / *floor;
      const bool judged = pair.target && count == StandardCount;
      const bool met = !judged || ratio <= FloorTarget;
      allMet = allMet && met;
      std::printf("%-22s %7d %12.3f %12.3f %7.2f  %s%s\n", pair.work + 3, count, *work / 1e6, *floor / 1e6, ratio,
                  judged ? "<= 2" : "", met ? "" : "  MISSED");
    }
  }
  for (int count : Sizes) {
    if (const auto pdf = time("BM_pdfInsuranceReport", count)) {
      std::printf("%-22s %7d %12.3f %12s %7s  (no target)\n", "pdfInsuranceReport", count, *pdf / 1e6, "", "");
    }
  }
  // Linear work takes the same time per piece at every size.
  constexpr int Small = Sizes[0];
  std::printf("\n%-22s %18s %18s %7s\n", "work", "us/piece at 250", "us/piece at 999", "growth");
  for (const char* work : {"BM_sortMainFiles", "BM_sortFloor", "BM_hardCopyListing", "BM_printedListing",
                           "BM_insuranceReport", "BM_listingFloor", "BM_printedListingFloor",
                           "BM_pdfInsuranceReport"}) {
    const auto small = time(work, Small);
    const auto large = time(work, StandardCount);
    if (!small || !large) continue;
    const double perSmall = *small / Small / 1e3;
    const double perLarge = *large / StandardCount / 1e3;
    std::printf("%-22s %18.3f %18.3f %7.2f\n", work + 3, perSmall, perLarge, perLarge / perSmall);
  }
  return allMet;
}

}  // namespace

}  // namespace vitrine::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  vitrine::bench::KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return vitrine::bench::summarise(reporter.times) ? 0 : 1;
}
