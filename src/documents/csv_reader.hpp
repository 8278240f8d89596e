#pragma once
// CSV as RFC 4180 has it, read from text: fields separated by commas, records by CR LF
// or LF, quoted fields with doubled quotes inside, which may hold commas and line ends.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vitrine {

struct CsvRecord {
  int line = 0;  // the line of the file on which the record begins, from 1
  std::vector<std::string> fields;
};

struct CsvText {
  std::vector<CsvRecord> records;  // empty lines are left out
  /// Set when the text is no CSV: the line and what is wrong there.
  std::optional<std::string> problem;
};

/// Reads the records of `text`; a UTF-8 byte-order mark at the start is passed over.
CsvText readCsv(std::string_view text);

}  // namespace vitrine
