#pragma once
// The insurance report or a listing as a PDF document, drawn with cairo and pango in
// DejaVu Sans.

#include <optional>
#include <string>

#include "console/ports.hpp"
#include "documents/report_contents.hpp"
#include "documents/report_options.hpp"

namespace vitrine {

/// The rows of pieces that one page of the table holds.
int rowsPerPage(Paper paper);

/// The document's bytes, or empty with the reason in `problem`.
std::optional<std::string> renderReportPdf(const ReportContents& report, Paper paper, const Date& prepared,
                                           const InsurerLines& insurer, std::string& problem);

}  // namespace vitrine
