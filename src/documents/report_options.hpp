#pragma once
// `vitrine report`: what the insurance report or a listing as a PDF document is asked
// for, to hand to a reader.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/ports.hpp"
#include "documents/report_contents.hpp"

namespace vitrine {

enum class Paper { A4, Letter };

/// What the insurance report's lines for the insurer hold; blank rules where empty.
struct InsurerLines {
  std::string owner;    // UTF-8
  std::string address;  // UTF-8; each line end in it starts a line of its own
  std::string policy;   // UTF-8
};

/// The most lines an address takes on the insurance report; the block grows to them
/// from the two lines it always has.
inline constexpr std::size_t MostAddressLines = 6;

/// The lines of an address, split at its line ends (LF or CR LF), without an empty last
/// line after a final line end.
inline std::vector<std::string> addressLines(std::string_view address) {
  std::vector<std::string> lines;
  while (!address.empty()) {
    const std::size_t end = address.find('\n');
    std::string_view line = address.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    address.remove_prefix(end + 1);
  }
  return lines;
}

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
