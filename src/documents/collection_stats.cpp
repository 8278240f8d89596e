/*
 * Sums the cost and value of pieces, over the whole collection and per group, and writes the sums
 * as text tables or JSON. Each piece goes through StatsTally::count, which adds it to the whole
 * and to one group in each grouping, kept in maps by name. result() then turns the maps into
 * sorted lists, which statsText, statsJson and valueByMaker read without going back to the
 * records. Groups, names and captions are matched by position, so their arrays must all follow the
 * order of Groupings.
 */
#include "documents/collection_stats.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>

#include "console/cp437.hpp"
#include "console/text.hpp"
#include "documents/report_contents.hpp"
#include "storage/piece_search.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

struct GroupingInfo {
  const char* heading;  // the text table's caption
  const char* key;      // the JSON member of the list
  const char* member;   // the JSON member of a group's name
};
// valueByMaker takes groups[0] as the makers; a reordering of Groupings stops the build here
// instead of charting another grouping.
static_assert(Groupings[0] == Grouping::Maker);

using GroupMap = std::map<std::string, GroupFigures, std::less<>>;

// Read with the same index as Groupings, so the rows must stay in its order; only the number of
// rows is tied to it by the type.
constexpr std::array<GroupingInfo, Groupings.size()> Info{{
    {"Manufactured by", "by_maker", "maker"},
    {"Code", "by_code", "code"},
    {"Scale", "by_scale", "scale"},
    {"Year purchased", "by_year", "year"},
}};

/// The last two characters of the stored Purchased field, without their filler.
std::string_view storedYear(const PieceBuffer& record) {
  // The field must be at least two characters long, or substr throws.
  const std::string_view purchased = pieceFieldText(record, field::Purchased);
  std::string_view year = purchased.substr(purchased.size() - 2);
  // The length 2 is given because a NUL is one of the fillers, and a plain literal would end
  // before it. A year stored as "7 " becomes "7", and a blank one becomes empty.
  const auto last = year.find_last_not_of(std::string_view(" \0", 2));
  return year.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string groupName(const PieceBuffer& record, Grouping grouping) {
  switch (grouping) {
    case Grouping::Maker: return cleanField(record, field::Maker);
    case Grouping::Code: return cleanField(record, field::Code);
    case Grouping::Scale: return cleanField(record, field::Scale);
    case Grouping::Year: {
      const std::string_view year = storedYear(record);
      // Two digits become a full year, so "87" is grouped as "1987"; other text keeps its own
      // group, and a blank field gives the empty name.
      if (const auto full = fullYear(year)) return std::to_string(*full);
      return cp437ToUtf8(year);
    }
  }
  return {};
}

void add(GroupFigures& group, const ExactAmount& cost, const ExactAmount& value) {
  group.pieces += 1;
  group.cost += cost;
  group.value += value;
}

// The map hands over its groups in name order and the sort is stable, so groups of equal value
// stay ordered by name.
std::vector<GroupFigures> largestFirst(GroupMap groups) {
  std::vector<GroupFigures> list;
  for (auto& [name, group] : groups) list.push_back(std::move(group));
  std::stable_sort(list.begin(), list.end(), [](const GroupFigures& a, const GroupFigures& b) {
    return compare(a.value, b.value) > 0;
  });
  return list;
}

/// The years in year order (four digits sort as numbers do), then the texts that are
/// no year, the pieces without one last.
std::vector<GroupFigures> inYearOrder(GroupMap groups) {
  std::vector<GroupFigures> list;
  for (auto& [name, group] : groups) list.push_back(std::move(group));
  // Only the class of a name is compared: 0 for four digits, 1 for other text, 2 for empty. Within
  // a class the stable sort keeps the map's order, so "1987" comes before "2003", then "8?", then
  // the empty name.
  const auto rank = [](const std::string& name) {
    const bool year = name.size() == 4 && std::all_of(name.begin(), name.end(), isDigit);
    return year ? 0 : name.empty() ? 2 : 1;
  };
  std::stable_sort(list.begin(), list.end(), [&rank](const GroupFigures& a, const GroupFigures& b) {
    return rank(a.name) < rank(b.name);
  });
  return list;
}

std::string percentCell(const GroupFigures& group) {
  const std::string percent = group.appreciationPercent();
  // The percentage is empty when the cost is 0; the dash keeps the column filled.
  return percent.empty() ? "-" : percent + " %";
}

struct TextRow {
  std::string name, pieces, cost, value, percent;
};

TextRow textRow(const std::string& name, const GroupFigures& group) {
  return {name, std::to_string(group.pieces), moneyText(group.cost), moneyText(group.value),
          percentCell(group)};
}

std::string padLeft(const std::string& text, std::size_t width) {
  // Counted in characters, not bytes, since a name in UTF-8 may take several bytes for one column.
  // A text already as wide as the column gets no padding, and the test keeps the unsigned
  // subtraction from wrapping.
  const std::size_t w = characterCount(text);
  return std::string(w < width ? width - w : 0, ' ') + text;
}

std::string padRight(const std::string& text, std::size_t width) {
  const std::size_t w = characterCount(text);
  return text + std::string(w < width ? width - w : 0, ' ');
}

nlohmann::ordered_json jsonFigures(const GroupFigures& group) {
  nlohmann::ordered_json figures;
  figures["pieces"] = group.pieces;
  figures["total_cost"] = group.cost.centsDouble();
  figures["total_value"] = group.value.centsDouble();
  const std::string percent = group.appreciationPercent();
  // Taken from the rounded text, so that JSON and table show the same figure. A
  // default-constructed value is null, which stands for a cost of 0.
  figures["appreciation_percent"] = percent.empty()
                                        ? nlohmann::ordered_json()
                                        : nlohmann::ordered_json(std::strtod(percent.c_str(), nullptr));
  return figures;
}

}  // namespace

// The gain is measured against the cost: a cost of 30 and a value of 50 give 20 over 30, "66.7".
std::string GroupFigures::appreciationPercent() const { return exactPercentText(value - cost, cost); }

std::optional<int> fullYear(std::string_view yy) {
  if (yy.size() != 2 || !isDigit(yy[0]) || !isDigit(yy[1])) return std::nullopt;
  const int year = (yy[0] - '0') * 10 + (yy[1] - '0');
  // The century turns at 50: "49" is 2049 and "50" is 1950.
  return year < 50 ? 2000 + year : 1900 + year;
}

std::optional<int> purchaseMonth(const PieceBuffer& record) {
  const auto year = fullYear(storedYear(record));
  if (!year) return std::nullopt;
  const std::string_view purchased = pieceFieldText(record, field::Purchased);
  int month = 0;
  // The first two characters exist, since storedYear has already taken two from this field.
  if (isDigit(purchased[0]) && isDigit(purchased[1]))
    month = (purchased[0] - '0') * 10 + (purchased[1] - '0');
  // "03/87" gives 198703. A month above 12 falls back to 0, so "13/87" gives 198700 and sorts
  // before the dated months of its year.
  return *year * 100 + (month <= 12 ? month : 0);
}

CollectionStats collectStats(const StoredDatabase& db) {
  std::vector<PieceBuffer> records;
  const int count = readablePieces(db);
  // A negative count would turn into a huge size when cast, so it is raised to 0 first; the loop
  // below then reads nothing.
  records.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int n = 1; n <= count; ++n) records.push_back(storedPiece(db, n));
  // The name is converted here because the other overload expects UTF-8.
  return collectStats(cp437ToUtf8(db.base), records);
}

StatsTally::StatsTally(std::string database) { stats_.database = std::move(database); }

void StatsTally::count(const ReportAmount& cost, const ReportAmount& value,
                       const std::array<std::string_view, Groupings.size()>& names) {
  // A piece can add up to two here, one for each amount. Its counted amounts still enter the sums
  // below, so it is never left out of the piece counts.
  stats_.unreadAmounts += (cost.unread.empty() ? 0 : 1) + (value.unread.empty() ? 0 : 1);
  add(stats_.whole, cost.counted, value.counted);
  for (std::size_t g = 0; g < Groupings.size(); ++g) {
    // The map's transparent comparison lets a string_view be looked up directly; a string is built
    // only for the first piece of a group.
    auto found = groups_[g].find(names[g]);
    if (found == groups_[g].end()) {
      found = groups_[g].emplace(std::string(names[g]), GroupFigures{}).first;
      found->second.name = std::string(names[g]);
    }
    add(found->second, cost.counted, value.counted);
  }
}

void StatsTally::count(const PieceBuffer& record, const ReportAmount& cost, const ReportAmount& value,
                       const std::array<std::string_view, 3>& makerCodeScale) {
  // Held in a local because count takes views; the order of the four names is that of Groupings.
  const std::string year = groupName(record, Grouping::Year);
  count(cost, value, {makerCodeScale[0], makerCodeScale[1], makerCodeScale[2], year});
}

// Moves the groups and figures out, so it is called once, on a tally that is no longer needed.
CollectionStats StatsTally::result() && {
  for (std::size_t g = 0; g < Groupings.size(); ++g) {
    stats_.groups[g] = Groupings[g] == Grouping::Year ? inYearOrder(std::move(groups_[g]))
                                                      : largestFirst(std::move(groups_[g]));
  }
  return std::move(stats_);
}

CollectionStats collectStats(const std::string& database, const std::vector<PieceBuffer>& records) {
  StatsTally tally(database);
  std::array<std::string, Groupings.size()> names;
  for (const PieceBuffer& record : records) {
    for (std::size_t g = 0; g < Groupings.size(); ++g) names[g] = groupName(record, Groupings[g]);
    // The views point into names, which the next record overwrites; count copies a name when it
    // opens a group, so none of them outlives the call.
    tally.count(amountIn(record, field::Cost), amountIn(record, field::Value),
                {names[0], names[1], names[2], names[3]});
  }
  return std::move(tally).result();
}

std::vector<MakerShare> valueByMaker(const CollectionStats& stats) {
  std::vector<MakerShare> shares;
  for (const GroupFigures& group : stats.groups[0]) shares.push_back({group.name, 1, group.pieces, group.value});
  return largestMakers(std::move(shares));
}

std::string statsText(const CollectionStats& stats) {
  // Every table shares its column widths, so that they line up one under the other.
  std::vector<std::vector<TextRow>> tables;
  // The captions are an ordinary first row, so they too take part in the column widths.
  tables.push_back({{"Collection " + stats.database, "Pieces", "Total cost", "Total value", "Appreciation"},
                    textRow("Whole collection", stats.whole)});
  for (std::size_t g = 0; g < Groupings.size(); ++g) {
    std::vector<TextRow> table{{Info[g].heading, "Pieces", "Total cost", "Total value", "Appreciation"}};
    // Only the table writes "(none)"; JSON keeps the empty name.
    for (const GroupFigures& group : stats.groups[g])
      table.push_back(textRow(group.name.empty() ? "(none)" : group.name, group));
    tables.push_back(std::move(table));
  }
  std::array<std::size_t, 5> w{};
  for (const auto& table : tables) {
    for (const TextRow& row : table) {
      // The cells in column order, so that one index serves both a cell and its width.
      const std::string* cells[] = {&row.name, &row.pieces, &row.cost, &row.value, &row.percent};
      for (std::size_t i = 0; i < w.size(); ++i) w[i] = std::max(w[i], characterCount(*cells[i]));
    }
  }
  std::string text;
  for (const auto& table : tables) {
    if (!text.empty()) text += '\n';
    for (const TextRow& row : table) {
      text += padRight(row.name, w[0]) + "  " + padLeft(row.pieces, w[1]) + "  " + padLeft(row.cost, w[2]) +
              "  " + padLeft(row.value, w[3]) + "  " + padLeft(row.percent, w[4]);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      text += '\n';
    }
  }
  // Left out when every amount was read fully; the wording follows the number, "1 amount does" or
  // "2 amounts do".
  if (stats.unreadAmounts > 0) {
    text += "\n" + std::to_string(stats.unreadAmounts) +
            (stats.unreadAmounts == 1 ? " amount does" : " amounts do") +
            " not read fully as a number; the figures count " + (stats.unreadAmounts == 1 ? "it" : "each") +
            " as 0, as vitrine report does\n(which marks them); the screen's totals read " +
            (stats.unreadAmounts == 1 ? "it" : "each") +
            " up to the first character that cannot belong to a number.\n";
  }
  return text;
}

std::string statsJson(const CollectionStats& stats) {
  nlohmann::ordered_json doc;
  doc["database"] = stats.database;
  doc["collection"] = jsonFigures(stats.whole);
  for (std::size_t g = 0; g < Groupings.size(); ++g) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const GroupFigures& group : stats.groups[g]) {
      nlohmann::ordered_json item;
      item[Info[g].member] = group.name;
      // Members keep the order in which they are added, so the group's name comes before its
      // figures.
      item.update(jsonFigures(group));
      list.push_back(std::move(item));
    }
    doc[Info[g].key] = std::move(list);
  }
  doc["amounts_not_read_fully"] = stats.unreadAmounts;
  // dump throws on a string that is not valid UTF-8, so the database and group names must have
  // been converted before they reach the figures.
  return doc.dump(2) + "\n";
}

}  // namespace vitrine
