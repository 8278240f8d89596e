#pragma once
// `vitrine report`: what the insurance report or a listing as a PDF document is asked
// for, to hand to a reader.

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

}  // namespace vitrine
