#pragma once
// A table written as an xlsx workbook by libxlsxwriter.

#include <filesystem>
#include <string>

#include "documents/sheet.hpp"

namespace vitrine {

/// Writes `sheet` to `file`; on failure returns false with the reason in `problem`.
bool writeSpreadsheet(const Sheet& sheet, const std::filesystem::path& file, std::string& problem);
/// The bytes of the workbook, written through a temporary file that is removed again.
bool spreadsheetBytes(const Sheet& sheet, std::string& bytes, std::string& problem);

}  // namespace vitrine
