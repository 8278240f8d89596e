#pragma once
// A table to be written as an xlsx workbook.

#include <optional>
#include <string>
#include <vector>

namespace vitrine {

struct SheetCell {
  std::string text;              // UTF-8; a text cell unless `number` is set
  std::optional<double> number;  // a number cell, shown with two decimals or as many as it has
};

struct Sheet {
  std::vector<std::string> header;  // bold, kept in view, with an autofilter
  std::vector<std::vector<SheetCell>> rows;
  std::vector<double> widths;  // one per column, in characters
  /// One per column: true for a column of text, whose cells (new ones too) keep what is
  /// typed as text; false for a column of amounts.
  std::vector<bool> textColumns;
};

}  // namespace vitrine
