#pragma once
// Where the documents that need cairo, pango, libqrencode and libxlsxwriter are made:
// the PDF report, the label sheets and the xlsx export. The screen program links none of
// those libraries, so that it starts without them: its maker hands the command line to
// the documents program, which makes them in its own process, as the tests do.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "console/ports.hpp"
#include "documents/label_sheets.hpp"
#include "documents/report_contents.hpp"
#include "documents/report_options.hpp"
#include "documents/sheet.hpp"

namespace vitrine {

/// What draws the documents, in a process that links their libraries.
class DocumentDrawer {
 public:
  virtual ~DocumentDrawer() = default;

  /// The PDF document's bytes, or nothing with the reason in `problem`.
  virtual std::optional<std::string> reportPdf(const ReportContents& report, Paper paper,
                                               const Date& prepared, const InsurerLines& insurer,
                                               std::string& problem) const = 0;

  /// The PDF of the label sheets, or nothing with the reason in `problem`; what did not
  /// fit its label is added to `cuts`.
  virtual std::optional<std::string> labelsPdf(const LabelDocument& labels, std::vector<LabelCut>& cuts,
                                               std::string& problem) const = 0;

  /// The bytes of the workbook of `sheet`; false with the reason in `problem`.
  virtual bool spreadsheetBytes(const Sheet& sheet, std::string& bytes, std::string& problem) const = 0;
};

class DocumentMaker {
 public:
  virtual ~DocumentMaker() = default;

  /// The drawer of this process, where it makes the documents. Where another program
  /// makes them there is none: that program is run in place of this one on the same
  /// command line, so this returns only when it cannot, with nothing, after saying why
  /// on `err` and setting `status` to the exit status.
  virtual const DocumentDrawer* drawer(std::ostream& err, int& status) const = 0;
};

}  // namespace vitrine
