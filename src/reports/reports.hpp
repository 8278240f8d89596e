#pragma once
// Viewing and reports: the search menu and its listing with totals and hard copy,
// the insurance report and the slide show of all pieces.

#include <array>
#include <string>
#include <string_view>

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

/// The running state of one listing; a fresh value is the state after a reset.
/// Counts and sums are single precision, as the totals are formed.
struct ListingState {
  bool hardCopy = false;
  float pageNumber = 1;
  float lineCount = 0;  // printer lines of piece blocks on the current page
  float pieceTotal = 0;
  float totalCost = 0;
  float totalValue = 0;
  float appreciationValue = 0;
  float appreciationPercent = 0;
  float pieceCost = 0;
  float pieceValue = 0;
};

/// The appreciation in percent of the listing's totals: `appreciationValue` times 100
/// over `totalCost`, in single precision. The caller keeps its value when the cost is 0.
float appreciationPercentOf(float appreciationValue, float totalCost);

/// Choice 2 of the main menu.
void searchPieces(Program& p);
/// The request for menu choice 1-6 and the typed text, with the field labels as captions.
SearchRequest searchRequestFor(int choice, std::string_view text,
                               const std::array<std::string, FieldCount>& labels);
/// Whether the piece in the record buffer matches the request.
bool pieceMatches(const SearchRequest& request, const PieceBuffer& piece);

/// The listing of every indexed piece that matches, with totals and an optional hard copy.
ListingEnd listSearchResults(Program& p, const SearchRequest& request, ListingState& state);
/// Lists the piece in the record buffer under its record number and adds it to the totals.
void listPiece(Program& p, ListingState& state, int recordNumber);
/// The two-line page header of the hard copy.
void printListingHeader(Program& p, const SearchRequest& request, const ListingState& state);

/// Choice 3 of the main menu.
void printInsuranceReport(Program& p);
/// The page header of the insurance report, on the printer and on the screen.
void printInsuranceHeader(Program& p, float pageNumber);

/// Choice 5 of the main menu.
void reviewAllPieces(Program& p);

}  // namespace vitrine
