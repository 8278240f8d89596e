#pragma once
// The screen program's documents: it links none of cairo, pango and libxlsxwriter, so
// the documents program makes them, run in its place on the same command line.

#include <filesystem>
#include <string>
#include <vector>

#include "documents/document_maker.hpp"

namespace vitrine {

class HandedOverDocuments final : public DocumentMaker {
 public:
  /// `argv` is the program's command line, its name first; `places` where the documents
  /// program is looked for, in order (host/documents_program.hpp).
  HandedOverDocuments(std::vector<std::string> argv, std::vector<std::filesystem::path> places)
      : argv_(std::move(argv)), places_(std::move(places)) {}

  std::optional<int> handOver(std::ostream& err) const override;

  // Never reached: every command that makes such a document hands over first.
  std::optional<std::string> reportPdf(const ReportContents&, Paper, const Date&, const InsurerLines&,
                                       std::string& problem) const override;
  std::optional<std::string> labelsPdf(const LabelDocument&, std::vector<LabelCut>&,
                                       std::string& problem) const override;
  bool spreadsheetBytes(const Sheet&, std::string& bytes, std::string& problem) const override;

 private:
  std::vector<std::string> argv_;
  std::vector<std::filesystem::path> places_;
};

}  // namespace vitrine
