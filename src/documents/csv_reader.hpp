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

/// Reads the records of a text one at a time, fields separated by `delimiter`; a UTF-8
/// byte-order mark at the start is passed over. Empty lines are left out.
class CsvScanner {
 public:
  explicit CsvScanner(std::string_view text, char delimiter = ',');
  /// The next record; false at the end of the text or at a problem.
  bool next(CsvRecord& record);
  /// The line and what is wrong there, once the text turns out to be no CSV.
  std::optional<std::string> problem() const {
    return problem_.empty() ? std::nullopt : std::optional(problem_);
  }

 private:
  bool readRecord(std::vector<std::string>& fields);
  void endLine();
  bool atFieldEnd() const;
  bool readField(std::string& field);
  bool readQuoted(std::string& field);
  bool fail(const std::string& what);

  std::string_view text_;
  char delimiter_;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool quotedLast_ = false;
  std::string problem_;
};

}  // namespace vitrine
