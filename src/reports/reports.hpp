#pragma once
#include <string>

#include "program.hpp"

namespace vitrine {

enum class MatchMode { WholeField, PurchaseYear, AllPieces };

struct SearchRequest {
  int fieldNumber = 1;
  MatchMode matchMode = MatchMode::AllPieces;
  std::string searchKey;
  std::string searchLabel;
  std::string searchText;
};

enum class ListingEnd { BackToSearchMenu, NoPieces };

/// Choice 2 of the main menu.
void searchPieces(Program& p);
/// Whether the piece in the record buffer matches the request.
bool pieceMatches(const SearchRequest& request, const PieceBuffer& piece);
/// Choice 3 of the main menu.
void printInsuranceReport(Program& p);
/// Choice 5 of the main menu.
void reviewAllPieces(Program& p);

}  // namespace vitrine
