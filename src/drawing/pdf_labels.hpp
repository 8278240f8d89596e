#pragma once
// Sheets of labels as a PDF document, drawn with cairo and pango in DejaVu Sans, each
// label with a QR code of its link made by libqrencode where it has one.

#include <optional>
#include <string>
#include <vector>

#include "documents/label_sheets.hpp"

namespace vitrine {

/// The document's bytes, or nothing with the reason in `problem`; what did not fit its
/// label is added to `cuts`.
std::optional<std::string> renderLabelsPdf(const LabelDocument& labels, std::vector<LabelCut>& cuts,
                                           std::string& problem);

}  // namespace vitrine
