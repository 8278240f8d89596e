#pragma once
// `vitrine stats`: the figures of a collection by maker, code, scale and year purchased.

#include <array>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/ports.hpp"
#include "documents/exact_amount.hpp"
#include "documents/report_contents.hpp"
#include "storage/stored_database.hpp"

namespace vitrine {

enum class StatsFormat { Text, Json };

struct StatsOptions {
  std::string database;  // "A:COINS", as checked by the command line
  StatsFormat format = StatsFormat::Text;
};

/// The pieces of one group; exact sums of the amounts, as the report forms its totals.
struct GroupFigures {
  std::string name;  // UTF-8, trimmed; empty for pieces that leave the field blank
  int pieces = 0;
  ExactAmount cost;
  ExactAmount value;
  /// The appreciation in percent with one decimal ("66.7"); empty when the cost is 0.
  std::string appreciationPercent() const;
};

/// What a piece is grouped by: the maker, the code, the scale, and the year purchased
/// (the last two characters of the stored Purchased field, as the year search takes,
/// with four digits as fullYear gives them).
enum class Grouping { Maker, Code, Scale, Year };
inline constexpr std::array<Grouping, 4> Groupings{Grouping::Maker, Grouping::Code, Grouping::Scale,
                                                   Grouping::Year};

/// The year of a purchase's two digits yy: 00-49 as 20yy, 50-99 as 19yy; nothing for a
/// text that is not two digits.
std::optional<int> fullYear(std::string_view yy);
/// The year and month of a stored Purchased field (mm/yy) as one number, yyyymm, for
/// putting purchases in date order (mm 00 where the month does not read); nothing
/// where the year does not read.
std::optional<int> purchaseMonth(const PieceBuffer& record);

struct CollectionStats {
  std::string database;
  GroupFigures whole;
  /// For each grouping, its groups with the largest value first (then by name); the
  /// years in year order, then other texts, the pieces without a year last.
  std::array<std::vector<GroupFigures>, Groupings.size()> groups;
  /// Amounts whose stored text does not read fully as a number.
  int unreadAmounts = 0;
};

/// The figures of pieces 1 to the piece count, in record order.
CollectionStats collectStats(const StoredDatabase& db);
/// The figures of the given records, for the database named (in UTF-8).
CollectionStats collectStats(const std::string& database, const std::vector<PieceBuffer>& records);

/// The figures gathered one piece at a time, for a document that reads each piece once.
class StatsTally {
 public:
  explicit StatsTally(std::string database);
  /// Counts a piece: its amounts, and the name of its group in each grouping.
  void count(const ReportAmount& cost, const ReportAmount& value,
             const std::array<std::string_view, Groupings.size()>& names);
  /// Counts the piece of `record` with its amounts and its maker, code and scale as
  /// reportPiece reads them; the year from the record.
  void count(const PieceBuffer& record, const ReportAmount& cost, const ReportAmount& value,
             const std::array<std::string_view, 3>& makerCodeScale);
  CollectionStats result() &&;

 private:
  using GroupMap = std::map<std::string, GroupFigures, std::less<>>;
  CollectionStats stats_;
  std::array<GroupMap, Groupings.size()> groups_;
};

/// The current value by maker as the reports chart it (valueByMaker), from the figures.
std::vector<MakerShare> valueByMaker(const CollectionStats& stats);

/// An aligned table of every grouping, the whole collection first.
std::string statsText(const CollectionStats& stats);
/// The same as JSON; amounts as numbers rounded to cents.
std::string statsJson(const CollectionStats& stats);

}  // namespace vitrine
