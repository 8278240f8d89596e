/*
 * Splits CSV text into records in one forward pass over a view, so the text must outlive the
 * scanner. next() has readRecord() gather fields up to a line end, and the first character of a
 * field decides whether it is read as plain or quoted. The methods share pos_ and line_, which
 * move forward except where an unclosed quote sets line_ back. The first failure fills problem_,
 * and from then on next() returns false.
 */
#include "documents/csv_reader.hpp"

namespace vitrine {

namespace {

const std::string_view ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

CsvScanner::CsvScanner(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {
  if (text_.starts_with(ByteOrderMark)) text_.remove_prefix(ByteOrderMark.size());
}

bool CsvScanner::next(CsvRecord& record) {
  while (problem_.empty() && pos_ < text_.size()) {
    record = CsvRecord{line_, {}};
    if (!readRecord(record.fields)) return false;
    // A blank line reads as one empty unquoted field and is skipped; a line holding just "" is
    // kept, because quotedLast_ is true for it.
    if (!(record.fields.size() == 1 && record.fields[0].empty() && !quotedLast_)) return true;
  }
  return false;
}

/// One record up to its line end or the end of the text.
bool CsvScanner::readRecord(std::vector<std::string>& fields) {
  for (;;) {
    std::string field;
    if (!readField(field)) return false;
    fields.push_back(std::move(field));
    if (pos_ >= text_.size()) return true;
    const char c = text_[pos_];
    if (c == delimiter_) {
      ++pos_;
      if (pos_ >= text_.size()) fields.emplace_back();
      continue;
    }
    endLine();
    return true;
  }
}

/// Passes over CR LF or LF.
void CsvScanner::endLine() {
  if (text_[pos_] == '\r') ++pos_;
  // A CR may be the last character of the text, so the end is checked again before looking for LF.
  if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  ++line_;
}

bool CsvScanner::atFieldEnd() const {
  return pos_ >= text_.size() || text_[pos_] == delimiter_ || text_[pos_] == '\n' ||
         (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ||
         (text_[pos_] == '\r' && pos_ + 1 == text_.size());
}

bool CsvScanner::readField(std::string& field) {
  quotedLast_ = pos_ < text_.size() && text_[pos_] == '"';
  if (quotedLast_) return readQuoted(field);
  while (!atFieldEnd()) {
    const char c = text_[pos_];
    if (c == '"') return fail("a quote inside a field that does not begin with one");
    if (c == '\r') return fail("a CR that is not part of a line end");
    field += c;
    ++pos_;
  }
  return true;
}

bool CsvScanner::readQuoted(std::string& field) {
  const int opened = line_;
  ++pos_;
  for (;;) {
    if (pos_ >= text_.size()) {
      // The message names the line of the opening quote, not the line where the text ran out.
      line_ = opened;
      return fail("a quoted field that is never closed");
    }
    const char c = text_[pos_++];
    if (c == '"') {
      if (pos_ < text_.size() && text_[pos_] == '"') {
        field += '"';
        ++pos_;
        continue;
      }
      if (!atFieldEnd()) return fail("text after the closing quote of a field");
      return true;
    }
    // Line ends inside quotes count too, so that later records keep their right line numbers.
    if (c == '\n') ++line_;
    field += c;
  }
}

bool CsvScanner::fail(const std::string& what) {
  problem_ = "line " + std::to_string(line_) + ": " + what + ".";
  return false;
}

}  // namespace vitrine
