// vitrine report A:NAME: the insurance report or a listing as a PDF document.
#include <CLI/CLI.hpp>

#include <memory>

#include "commands/command_set.hpp"
#include "commands/pdf_report.hpp"
#include "host/clock.hpp"
#include "host/posix_files.hpp"

namespace vitrine {

namespace {

struct ReportRequest {
  std::string database;
  bool insurance = false;
  bool listing = false;
  std::string search;
  std::string paper = "a4";
  std::string output;
};

}  // namespace

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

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
  insurance->excludes(listing);
  command
      .add_option("--search", request->search,
                  "with --listing, the pieces whose field is TEXT as the search menu finds them; FIELD is "
                  "name, maker, code, scale or year")
      ->type_name("FIELD=TEXT")
      ->needs(listing);
  command.add_option("--paper", request->paper, "the paper size (a4 by default)")
      ->type_name("a4|letter")
      ->check(CLI::IsMember({"a4", "letter"}, CLI::ignore_case).description(""));
  command.add_option("-o", request->output, "write the PDF to FILE, not to standard output")
      ->type_name("FILE");
  return [request](const CommandEnvironment& env) {
    ReportOptions options;
    options.database = databaseArgument("report", request->database);
    options.kind = request->listing ? ReportKind::Listing : ReportKind::Insurance;
    if (!request->search.empty()) options.search = request->search;
    options.paper = lowerCase(request->paper) == "letter" ? Paper::Letter : Paper::A4;
    options.outputFile = request->output;
    options.prepared = HostClock().today();
    PosixFileStore files(env.dataFolder);
    return runReport(options, files, env);
  };
}

}  // namespace vitrine
