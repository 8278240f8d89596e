#pragma once
// `vitrine report`: the insurance report or a listing as a PDF document to hand to a
// reader, drawn with cairo and pango in DejaVu Sans.

#include <iosfwd>
#include <optional>
#include <string>

#include "console/ports.hpp"
#include "documents/report_contents.hpp"

namespace vitrine {

enum class Paper { A4, Letter };

struct ReportOptions {
  std::string database;  // "A:COINS", as checked by the command line
  ReportKind kind = ReportKind::Insurance;
  std::optional<std::string> search;  // FIELD=TEXT, for a listing
  Paper paper = Paper::A4;
  std::string outputFile;  // a host path; empty for standard output
  Date prepared;
};

/// The rows of pieces that one page of the table holds.
int rowsPerPage(Paper paper);

/// The document's bytes, or empty with the reason in `problem`.
std::optional<std::string> renderReportPdf(const ReportContents& report, Paper paper, const Date& prepared,
                                           std::string& problem);

}  // namespace vitrine
