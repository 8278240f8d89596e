#include "drawing/spreadsheet_file.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vitrine {

namespace {

/// Fills the worksheet; the first error of the library, or LXW_NO_ERROR.
lxw_error fillSheet(lxw_workbook* book, const Sheet& sheet) {
  lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
  lxw_format* bold = workbook_add_format(book);
  lxw_format* amount = workbook_add_format(book);
  lxw_format* text = workbook_add_format(book);
  if (!ws || !bold || !amount || !text) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  format_set_bold(bold);
  // Two decimals at least, and every further one that the amount has, so that a
  // spreadsheet that saves the cells as shown keeps 0.001 and 19.995.
  format_set_num_format(amount, "0.00##########");
  format_set_num_format(text, "@");
  const auto columns = static_cast<lxw_col_t>(sheet.header.size());
  const auto isText = [&](lxw_col_t c) { return c < sheet.textColumns.size() && sheet.textColumns[c]; };
  for (lxw_col_t c = 0; c < columns; ++c) {
    if (lxw_error e = worksheet_write_string(ws, 0, c, sheet.header[c].c_str(), bold)) return e;
    const double width = c < sheet.widths.size() ? sheet.widths[c] : LXW_DEF_COL_WIDTH;
    if (lxw_error e = worksheet_set_column(ws, c, c, width, isText(c) ? text : amount)) return e;
  }
  for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
    const auto row = static_cast<lxw_row_t>(r + 1);
    for (lxw_col_t c = 0; c < sheet.rows[r].size(); ++c) {
      const SheetCell& cell = sheet.rows[r][c];
      // An empty text cell would hold nothing; the cell is left out instead.
      lxw_error e = LXW_NO_ERROR;
      if (cell.number) {
        e = worksheet_write_number(ws, row, c, *cell.number, amount);
      } else if (!cell.text.empty()) {
        e = worksheet_write_string(ws, row, c, cell.text.c_str(), text);
      }
      if (e) return e;
    }
  }
  worksheet_freeze_panes(ws, 1, 0);
  if (columns > 0) {
    if (lxw_error e = worksheet_autofilter(ws, 0, 0, static_cast<lxw_row_t>(sheet.rows.size()), columns - 1))
      return e;
  }
  return LXW_NO_ERROR;
}

/// While it lives, the library's own "[ERROR]" lines on standard error go nowhere: the
/// program says what failed in its own words.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

/// What went wrong, in words: the system's reason where the file could not be made,
/// else the library's sentence without its doubled full stop.
std::string failureText(lxw_error error, int systemError) {
  if (error == LXW_ERROR_CREATING_XLSX_FILE && systemError != 0)
    return std::generic_category().message(systemError);
  std::string text = lxw_strerror(error);
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

bool writeSpreadsheet(const Sheet& sheet, const std::filesystem::path& file, std::string& problem) {
  lxw_workbook* book = workbook_new(file.c_str());
  if (!book) {
    problem = "cannot make the workbook " + file.string();
    return false;
  }
  const lxw_error filled = fillSheet(book, sheet);
  // Closing writes the file and frees the workbook, whether or not it was filled.
  lxw_error closed = LXW_NO_ERROR;
  int systemError = 0;
  {
    const QuietStandardError quiet;
    errno = 0;
    closed = workbook_close(book);
    systemError = errno;
  }
  if (filled || closed) {
    problem = "cannot write " + file.string() + ": " + failureText(filled ? filled : closed, systemError);
    return false;
  }
  return true;
}

bool spreadsheetBytes(const Sheet& sheet, std::string& bytes, std::string& problem) {
  std::string name = (std::filesystem::temp_directory_path() / "vitrine-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    problem = "cannot make a temporary file for the workbook: " + std::generic_category().message(errno);
    return false;
  }
  ::close(fd);
  const std::filesystem::path file(name);
  bool written = writeSpreadsheet(sheet, file, problem);
  if (written) {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      problem = "cannot read back the workbook " + name;
      written = false;
    }
  }
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return written;
}

}  // namespace vitrine
