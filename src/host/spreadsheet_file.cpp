/*
 * Writes a sheet as a workbook through libxlsxwriter, which is loaded with dlopen while the
 * program runs, so that a missing library becomes a message instead of a failed start. Each
 * writeSpreadsheet call loads the library, creates the workbook, has fillSheet add its one
 * worksheet, and closes the workbook, which is when the file gets written. Failures come back as
 * false with a sentence in `problem`. The variant that returns bytes goes through a temporary
 * file, which it reads back and removes.
 */
#include "host/spreadsheet_file.hpp"

#include <dlfcn.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vitrine {

namespace {

/// The functions of libxlsxwriter that the workbook needs, looked up once it is loaded.
class XlsxLibrary {
 public:
  XlsxLibrary() {
    // The versioned name is tried first, and the search stops at the first library that loads,
    // even if a function then turns out to be missing from it.
    for (const char* name : {"libxlsxwriter.so.4", "libxlsxwriter.so"}) {
      handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (handle_) break;
    }
    if (!handle_) return;
    // The chain stops at the first name that is not found and leaves the later pointers null, so
    // nothing may be called through this object unless usable() is true.
    complete_ = find(newWorkbook, "workbook_new") && find(addWorksheet, "workbook_add_worksheet") &&
                find(addFormat, "workbook_add_format") && find(setBold, "format_set_bold") &&
                find(setNumberFormat, "format_set_num_format") &&
                find(writeString, "worksheet_write_string") &&
                find(writeNumber, "worksheet_write_number") &&
                find(freezePanes, "worksheet_freeze_panes") && find(autofilter, "worksheet_autofilter") &&
                find(setColumn, "worksheet_set_column") && find(closeWorkbook, "workbook_close") &&
                find(errorText, "lxw_strerror");
  }
  // Unloading makes the function pointers invalid, so a workbook must be closed before this object
  // goes.
  ~XlsxLibrary() {
    if (handle_) ::dlclose(handle_);
  }
  XlsxLibrary(const XlsxLibrary&) = delete;
  XlsxLibrary& operator=(const XlsxLibrary&) = delete;

  bool usable() const { return complete_; }

  // decltype takes each signature from the library's header without referring to the function
  // itself, so the program needs no link to the library.
  decltype(&::workbook_new) newWorkbook = nullptr;
  decltype(&::workbook_add_worksheet) addWorksheet = nullptr;
  decltype(&::workbook_add_format) addFormat = nullptr;
  decltype(&::format_set_bold) setBold = nullptr;
  decltype(&::format_set_num_format) setNumberFormat = nullptr;
  decltype(&::worksheet_write_string) writeString = nullptr;
  decltype(&::worksheet_write_number) writeNumber = nullptr;
  decltype(&::worksheet_freeze_panes) freezePanes = nullptr;
  decltype(&::worksheet_autofilter) autofilter = nullptr;
  decltype(&::worksheet_set_column) setColumn = nullptr;
  decltype(&::workbook_close) closeWorkbook = nullptr;
  decltype(&::lxw_strerror) errorText = nullptr;

 private:
  template <typename F>
  bool find(F& function, const char* name) {
    function = reinterpret_cast<F>(::dlsym(handle_, name));
    return function != nullptr;
  }

  void* handle_ = nullptr;
  bool complete_ = false;
};

/// Fills the worksheet; the first error of the library, or LXW_NO_ERROR.
lxw_error fillSheet(const XlsxLibrary& lib, lxw_workbook* book, const Sheet& sheet) {
  lxw_worksheet* ws = lib.addWorksheet(book, nullptr);
  lxw_format* bold = lib.addFormat(book);
  lxw_format* amount = lib.addFormat(book);
  if (!ws || !bold || !amount) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  lib.setBold(bold);
  lib.setNumberFormat(amount, "0.00");
  // The header alone decides how many columns get a title, a width and the filter; a data row may
  // still hold more or fewer cells.
  const auto columns = static_cast<lxw_col_t>(sheet.header.size());
  for (lxw_col_t c = 0; c < columns; ++c) {
    if (lxw_error e = lib.writeString(ws, 0, c, sheet.header[c].c_str(), bold)) return e;
    // `widths` may be shorter than the header; the columns beyond it keep the library's default
    // width.
    if (c < sheet.widths.size())
      if (lxw_error e = lib.setColumn(ws, c, c, sheet.widths[c], nullptr)) return e;
  }
  for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
    // Row 0 holds the header, so the data starts one lower: sheet.rows[0] goes to worksheet row 1.
    const auto row = static_cast<lxw_row_t>(r + 1);
    for (lxw_col_t c = 0; c < sheet.rows[r].size(); ++c) {
      const SheetCell& cell = sheet.rows[r][c];
      // An empty text cell would hold nothing; the cell is left out instead.
      lxw_error e = LXW_NO_ERROR;
      // A number wins over a text in the same cell, and is stored as a number shown with two
      // decimals.
      if (cell.number) {
        e = lib.writeNumber(ws, row, c, *cell.number, amount);
      } else if (!cell.text.empty()) {
        e = lib.writeString(ws, row, c, cell.text.c_str(), nullptr);
      }
      if (e) return e;
    }
  }
  lib.freezePanes(ws, 1, 0);
  // The filter covers the header and all data rows: 3 rows of 4 columns give the range (0, 0) to
  // (3, 3). Without columns, `columns - 1` would wrap to a huge unsigned column, hence the check.
  if (columns > 0) {
    if (lxw_error e = lib.autofilter(ws, 0, 0, static_cast<lxw_row_t>(sheet.rows.size()), columns - 1))
      return e;
  }
  return LXW_NO_ERROR;
}

}  // namespace

bool writeSpreadsheet(const Sheet& sheet, const std::filesystem::path& file, std::string& problem) {
  // Declared first, so that it is unloaded last, after the workbook is closed and the error text
  // copied into `problem`.
  const XlsxLibrary lib;
  if (!lib.usable()) {
    problem = "the spreadsheet library libxlsxwriter (package libxlsxwriter4) is not installed";
    return false;
  }
  lxw_workbook* book = lib.newWorkbook(file.c_str());
  if (!book) {
    problem = "cannot make the workbook " + file.string();
    return false;
  }
  const lxw_error filled = fillSheet(lib, book, sheet);
  // Closing writes the file and frees the workbook, whether or not it was filled.
  const lxw_error closed = lib.closeWorkbook(book);
  // The error from filling is reported ahead of the one from closing, since it came first.
  if (filled || closed) {
    problem = std::string("cannot write ") + file.string() + ": " + lib.errorText(filled ? filled : closed);
    return false;
  }
  return true;
}

bool spreadsheetBytes(const Sheet& sheet, std::string& bytes, std::string& problem) {
  // mkstemp replaces the six X in place, so the name must be a writable string of our own. It also
  // creates the file, which reserves the name until the workbook is written over it.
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
    // A file that could not be opened leaves the stream neither good nor at its end.
    if (!in.good() && !in.eof()) {
      problem = "cannot read back the workbook " + name;
      written = false;
    }
  }
  std::error_code ignored;
  // Removed whether or not the writing worked; a failure to remove is ignored and does not change
  // the result.
  std::filesystem::remove(file, ignored);
  return written;
}

}  // namespace vitrine
