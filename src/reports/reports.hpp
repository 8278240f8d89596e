#pragma once
// Viewing and reports: the search menu and its listing with totals and hard copy,
// the insurance report and the slide show of all pieces.

#include <array>
#include <string>
#include <string_view>

#include "storage/piece_search.hpp"
#include "storage/program.hpp"

namespace vitrine {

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

/// Choice 2 of the main menu.
void searchPieces(Program& p);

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
