/*
 * One stateless object fills both roles: drawer() hands out the object itself, and each document
 * call passes straight to a free function.
 */
#pragma once
// The documents made in this process, with cairo, pango and libxlsxwriter linked: the
// documents program's maker, and the tests'.

#include "documents/document_maker.hpp"
#include "drawing/pdf_labels.hpp"
#include "drawing/pdf_report.hpp"
#include "drawing/spreadsheet_file.hpp"

namespace vitrine {

class DrawnDocuments final : public DocumentMaker, public DocumentDrawer {
 public:
  // The pointer is valid only while this object lives; the stream and the int stay untouched.
  const DocumentDrawer* drawer(std::ostream&, int&) const override { return this; }

  std::optional<std::string> reportPdf(const ReportContents& report, Paper paper, const Date& prepared,
                                       const InsurerLines& insurer, std::string& problem) const override {
    return renderReportPdf(report, paper, prepared, insurer, problem);
  }

  // Cuts are appended to what `cuts` already holds, and those of labels drawn before a failure
  // stay in it; success leaves `problem` empty.
  std::optional<std::string> labelsPdf(const LabelDocument& labels, std::vector<LabelCut>& cuts,
                                       std::string& problem) const override {
    return renderLabelsPdf(labels, cuts, problem);
  }

  bool spreadsheetBytes(const Sheet& sheet, std::string& bytes, std::string& problem) const override {
    // Without the qualifier the name would find this member, which hides the namespace's function,
    // and the call would recurse without end.
    return vitrine::spreadsheetBytes(sheet, bytes, problem);
  }
};

}  // namespace vitrine
