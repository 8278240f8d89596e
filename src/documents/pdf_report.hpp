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

/// What the insurance report's lines for the insurer hold; blank rules where empty.
struct InsurerLines {
  std::string owner;    // UTF-8
  std::string address;  // UTF-8; a line end in it starts the second line
  std::string policy;   // UTF-8
};

struct ReportOptions {
  std::string database;  // "A:COINS", as checked by the command line
  ReportKind kind = ReportKind::Insurance;
  std::optional<std::string> search;  // FIELD=TEXT, for a listing
  Paper paper = Paper::A4;
  std::string outputFile;  // a host path; empty for standard output
  Date prepared;
  InsurerLines insurer;
};

/// The rows of pieces that one page of the table holds.
int rowsPerPage(Paper paper);

/// The document's bytes, or empty with the reason in `problem`.
std::optional<std::string> renderReportPdf(const ReportContents& report, Paper paper, const Date& prepared,
                                           const InsurerLines& insurer, std::string& problem);

}  // namespace vitrine
