#pragma once
// What the printed reports hold, gathered from the database files for a document: the
// pieces in name order as the listings reach them through the index, their amounts as
// the program counts them, the totals, and the value by maker.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/ports.hpp"
#include "documents/exact_amount.hpp"
#include "storage/piece_search.hpp"
#include "storage/stored_database.hpp"

namespace vitrine {

enum class ReportKind { Insurance, Listing };

/// One amount of a piece: the number the totals count (the decimal its text says; 0 for
/// a text that is no number), and the stored text when that text does not read fully as
/// a number (empty when it does, or when it is blank).
struct ReportAmount {
  ExactAmount counted;
  std::string unread;     // UTF-8, trailing blanks removed
  bool overflow = false;  // beyond single precision: counted as 0
  bool blank = false;     // nothing stored
};

/// Amount field `fieldNumber` (6 or 7) of a piece record.
ReportAmount amountIn(const PieceBuffer& record, int fieldNumber);

struct ReportPiece {
  int record = 0;
  std::string name, description, maker, code, scale, purchased;  // UTF-8, trimmed
  ReportAmount cost, value;
};

/// The totals of the listed pieces: exact sums, rounded only where they are shown.
struct ReportTotals {
  int pieces = 0;
  ExactAmount totalCost;
  ExactAmount totalValue;
  ExactAmount appreciationValue;
  std::string appreciationPercent;  // "66.7"; empty when the total cost is 0
};

/// Current value by maker, largest first; `makers` counts the makers in the row.
struct MakerShare {
  std::string maker;  // UTF-8, trimmed; empty for pieces without one
  int makers = 1;
  int pieces = 0;
  ExactAmount value;
};
inline constexpr std::size_t LargestMakersShown = 10;

struct ReportContents {
  ReportKind kind = ReportKind::Insurance;
  std::string database;   // "A:COINS"
  SearchRequest request;  // the listing's selection (all pieces for the insurance report)
  std::vector<ReportPiece> pieces;
  ReportTotals totals;
  /// The ten makers of largest value, then all others in one row with `makers` > 1.
  std::vector<MakerShare> byMaker;
  /// The piece count of the piece file.
  int pieceCount = 0;
  /// Pieces of the piece file asked for that the name index does not reach.
  int unindexed = 0;
  /// What the name index leaves out, one sentence each (storage's indexedPieces).
  std::vector<std::string> indexProblems;
};

/// The request for FIELD=TEXT (the text in UTF-8): FIELD a field's short name, whose
/// whole field is compared with the text as the search menu compares, or "year", the
/// last two characters of Purchased; or a sentence that says what is wrong in `problem`.
std::optional<SearchRequest> searchRequestFromOption(std::string_view option, std::string& problem);

/// One piece of the files as the documents show it: its texts and its amounts.
ReportPiece reportPiece(const PieceBuffer& record, int number);
/// The current value of the pieces by maker, as the reports chart it: the ten makers
/// of largest value, then all others in one row.
std::vector<MakerShare> valueByMaker(const std::vector<ReportPiece>& pieces);
/// The shares of every maker, given in the order of their names, as valueByMaker gives
/// them: largest first, the ten largest, then all others in one row.
std::vector<MakerShare> largestMakers(std::vector<MakerShare> shares);

/// Gathers the report from the files. `request` selects the pieces as the search menu's
/// listing does; the insurance report takes every indexed piece.
ReportContents gatherReport(const StoredDatabase& db, ReportKind kind, const SearchRequest& request);

/// The date as the documents state it: "January 3, 2027".
std::string longDateText(const Date& date);

/// An amount rounded to cents with thousands commas: "$1,234.50", "-$12.50".
inline std::string moneyText(const ExactAmount& amount) { return amount.moneyText(); }

}  // namespace vitrine
