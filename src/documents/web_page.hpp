#pragma once
// `vitrine export --format html`: the collection as one web page that needs nothing
// beside it. The table, the totals and the figures are in the HTML; its own style and
// script (allowed by their hashes, nothing fetched) add the find box and the sorting.

#include <string>
#include <string_view>

#include "console/ports.hpp"
#include "documents/export_formats.hpp"

namespace vitrine {

struct WebPageRequest {
  std::string database;  // "A:COINS", in UTF-8
  std::string title;     // UTF-8; empty for the database name
  std::string owner;     // UTF-8; empty for none
  Date made;             // the date that the page states
};

/// A text with the characters that HTML reads as markup (& < > " ') as references.
std::string htmlEscaped(std::string_view text);

/// The folding of vitrine find as a JSON array of the 256 PC codes: each code's glyph
/// and the glyph it folds to, or null where no field can hold it.
std::string foldTableJson();

/// The whole page of the pieces of `selection`, in its order: each piece a row with the
/// anchor pN (N its File#), then the totals and the figures by maker, code, scale and
/// year as vitrine stats gives them for those pieces, and the value by maker as a chart.
std::string webPageText(const ExportSelection& selection, const WebPageRequest& request);
/// The same page in parts, as writeCsv gives the CSV.
void writeWebPage(const ExportSelection& selection, const WebPageRequest& request, const PartWriter& write);

}  // namespace vitrine
