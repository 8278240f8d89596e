#include "commands/handed_documents.hpp"

#include "commands/command_support.hpp"
#include "host/documents_program.hpp"

namespace vitrine {

namespace {

constexpr const char* ElsewhereProblem = "the documents program makes it";

}  // namespace

std::optional<int> HandedOverDocuments::handOver(std::ostream& err) const {
  return failWith(err, runDocumentsProgram(places_, argv_));
}

std::optional<std::string> HandedOverDocuments::reportPdf(const ReportContents&, Paper, const Date&,
                                                          const InsurerLines&, std::string& problem) const {
  problem = ElsewhereProblem;
  return std::nullopt;
}

std::optional<std::string> HandedOverDocuments::labelsPdf(const LabelDocument&, std::vector<LabelCut>&,
                                                          std::string& problem) const {
  problem = ElsewhereProblem;
  return std::nullopt;
}

bool HandedOverDocuments::spreadsheetBytes(const Sheet&, std::string& bytes, std::string& problem) const {
  bytes.clear();
  problem = ElsewhereProblem;
  return false;
}

}  // namespace vitrine
