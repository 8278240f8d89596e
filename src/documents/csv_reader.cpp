#include "documents/csv_reader.hpp"

namespace vitrine {

namespace {

const std::string_view ByteOrderMark = "\xEF\xBB\xBF";

class CsvScanner {
 public:
  explicit CsvScanner(std::string_view text) : text_(text) {}

  CsvText readAll() {
    CsvText csv;
    while (pos_ < text_.size()) {
      CsvRecord record{line_, {}};
      if (!readRecord(record.fields)) {
        csv.problem = problem_;
        csv.records.clear();
        return csv;
      }
      if (!(record.fields.size() == 1 && record.fields[0].empty() && !quotedLast_))
        csv.records.push_back(std::move(record));
    }
    return csv;
  }

 private:
  /// One record up to its line end or the end of the text.
  bool readRecord(std::vector<std::string>& fields) {
    for (;;) {
      std::string field;
      if (!readField(field)) return false;
      fields.push_back(std::move(field));
      if (pos_ >= text_.size()) return true;
      const char c = text_[pos_];
      if (c == ',') {
        ++pos_;
        if (pos_ >= text_.size()) fields.emplace_back();
        continue;
      }
      endLine();
      return true;
    }
  }

  /// Passes over CR LF or LF.
  void endLine() {
    if (text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    ++line_;
  }

  bool atFieldEnd() const {
    return pos_ >= text_.size() || text_[pos_] == ',' || text_[pos_] == '\n' ||
           (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ||
           (text_[pos_] == '\r' && pos_ + 1 == text_.size());
  }

  bool readField(std::string& field) {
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

  bool readQuoted(std::string& field) {
    const int opened = line_;
    ++pos_;
    for (;;) {
      if (pos_ >= text_.size()) {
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
      if (c == '\n') ++line_;
      field += c;
    }
  }

  bool fail(const std::string& what) {
    problem_ = "line " + std::to_string(line_) + ": " + what + ".";
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool quotedLast_ = false;
  std::string problem_;
};

}  // namespace

CsvText readCsv(std::string_view text) {
  if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
  return CsvScanner(text).readAll();
}

}  // namespace vitrine
