// Placeholder until the reports land.
#include <stdexcept>

#include "reports/reports.hpp"

namespace vitrine {
// Each of these bodies throws, so callers can be compiled and linked, while a call fails with the
// function's name instead of returning an invented result.
void searchPieces(Program&) { throw std::logic_error("searchPieces: not built yet"); }
bool pieceMatches(const SearchRequest&, const PieceBuffer&) { throw std::logic_error("pieceMatches: not built yet"); }
void printInsuranceReport(Program&) { throw std::logic_error("printInsuranceReport: not built yet"); }
void reviewAllPieces(Program&) { throw std::logic_error("reviewAllPieces: not built yet"); }
}  // namespace vitrine
