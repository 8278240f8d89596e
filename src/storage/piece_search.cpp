/*
 * Turns a search menu choice and the typed text into a SearchRequest, and tests piece records
 * against it. The key is prepared once, in the form its match mode compares: fitted to the field's
 * width, or cut to its last two characters. pieceMatches only compares, so a change to how a key
 * is built must be matched there.
 */
#include "storage/piece_search.hpp"

#include "console/text.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

struct SearchChoice {
  int fieldNumber;
  MatchMode mode;
};

/// Choices 1 to 5: the field searched and how.
constexpr SearchChoice FieldChoices[] = {
    {field::Name, MatchMode::WholeField},        {field::Maker, MatchMode::WholeField},
    {field::Code, MatchMode::WholeField},        {field::Scale, MatchMode::WholeField},
    {field::Purchased, MatchMode::PurchaseYear},
};

int widthOf(int fieldNumber) { return FieldWidths[static_cast<std::size_t>(fieldNumber - 1)]; }

}  // namespace

int fieldNumberOfShortName(std::string_view name) {
  const std::string wanted = lowerCase(name);
  for (std::size_t i = 0; i < FieldShortNames.size(); ++i)
    if (FieldShortNames[i] == wanted) return static_cast<int>(i) + 1;
  // wholeFieldRequest indexes with the number less 1, so 0 must be caught before it gets there.
  return 0;
}

// The choice indexes the table unchecked, so it must be 1 to 5.
int searchFieldOf(int choice) { return FieldChoices[choice - 1].fieldNumber; }

SearchRequest searchRequestFor(int choice, std::string_view text,
                               const std::array<std::string, FieldCount>& labels) {
  SearchRequest request;
  // 0 or 7 lists all pieces just as 6 does; the text is dropped and the key stays empty.
  if (choice < 1 || choice >= AllPiecesChoice) {
    request.matchMode = MatchMode::AllPieces;
    request.searchLabel = "ALL FILES:";
    return request;
  }
  const SearchChoice c = FieldChoices[choice - 1];
  if (c.mode == MatchMode::WholeField) return wholeFieldRequest(c.fieldNumber, text, labels);
  request.fieldNumber = c.fieldNumber;
  request.matchMode = c.mode;
  request.searchText = std::string(text);
  request.searchLabel = labels[static_cast<std::size_t>(c.fieldNumber - 1)];
  // "1985" gives "85"; a shorter text than two characters is kept and matches no piece.
  request.searchKey = text.size() < 2 ? std::string(text) : std::string(text.substr(text.size() - 2));
  return request;
}

SearchRequest wholeFieldRequest(int fieldNumber, std::string_view text,
                                const std::array<std::string, FieldCount>& labels) {
  SearchRequest request;
  request.fieldNumber = fieldNumber;
  request.matchMode = MatchMode::WholeField;
  request.searchText = std::string(text);
  request.searchLabel = labels[static_cast<std::size_t>(fieldNumber - 1)];
  // One blank fewer than the width: an empty text gives a key that no field equals.
  const int width = widthOf(fieldNumber);
  // With a width of 4, "AB" gains two blanks and "ABCDEF" is cut to "ABCD".
  request.searchKey = (std::string(text) + std::string(static_cast<std::size_t>(width - 1), ' '))
                          .substr(0, static_cast<std::size_t>(width));
  return request;
}

bool pieceMatches(const SearchRequest& request, const PieceBuffer& piece) {
  switch (request.matchMode) {
    case MatchMode::WholeField: return pieceFieldText(piece, request.fieldNumber) == request.searchKey;
    case MatchMode::PurchaseYear: {
      const std::string_view purchased = pieceFieldText(piece, field::Purchased);
      return purchased.size() >= 2 && purchased.substr(purchased.size() - 2) == request.searchKey;
    }
    case MatchMode::AllPieces: return true;
  }
  return false;
}

float appreciationPercentOf(float appreciationValue, float totalCost) {
  // 50 over 200 gives 25; dividing first could round differently in single precision.
  return (appreciationValue * 100.0f) / totalCost;
}

}  // namespace vitrine
