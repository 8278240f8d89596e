#pragma once
// The search request and its matching rule, and the appreciation percent: what the
// search menu, the listings and the documents made from them share.

#include <array>
#include <string>
#include <string_view>

#include "storage/database.hpp"

namespace vitrine {

enum class MatchMode { WholeField, PurchaseYear, AllPieces };

struct SearchRequest {
  int fieldNumber = 1;
  MatchMode matchMode = MatchMode::AllPieces;
  std::string searchKey;
  std::string searchLabel;
  std::string searchText;
};

/// The field number (1-8) of a short name (FieldShortNames) in any case; 0 when it
/// names no field.
int fieldNumberOfShortName(std::string_view name);

/// The search menu's choices 1 to 5 pick a field; choice 6 lists all pieces.
inline constexpr int AllPiecesChoice = 6;
/// The field number that choice 1 to 5 searches.
int searchFieldOf(int choice);

/// The request for menu choice 1-6 and the typed text, with the field labels as captions.
SearchRequest searchRequestFor(int choice, std::string_view text,
                               const std::array<std::string, FieldCount>& labels);
/// The request that compares the whole of field 1 to 8 with the typed text, as the
/// search menu compares its fields.
SearchRequest wholeFieldRequest(int fieldNumber, std::string_view text,
                                const std::array<std::string, FieldCount>& labels);
/// Whether the piece in the record buffer matches the request.
bool pieceMatches(const SearchRequest& request, const PieceBuffer& piece);

/// The appreciation in percent of the listing's totals: `appreciationValue` times 100
/// over `totalCost`, in single precision. The caller keeps its value when the cost is 0.
float appreciationPercentOf(float appreciationValue, float totalCost);

}  // namespace vitrine
