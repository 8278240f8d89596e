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

  /// Runs the documents program; none, with the status of its failure.
  const DocumentDrawer* drawer(std::ostream& err, int& status) const override;

 private:
  std::vector<std::string> argv_;
  std::vector<std::filesystem::path> places_;
};

}  // namespace vitrine
