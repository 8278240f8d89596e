/*
 * Gives no drawer in any case: whatever runDocumentsProgram returns is reported as the failure.
 */
#include "commands/handed_documents.hpp"

#include "commands/command_support.hpp"
#include "host/documents_program.hpp"

namespace vitrine {

const DocumentDrawer* HandedOverDocuments::drawer(std::ostream& err, int& status) const {
  status = failWith(err, runDocumentsProgram(places_, argv_));
  return nullptr;
}

}  // namespace vitrine
