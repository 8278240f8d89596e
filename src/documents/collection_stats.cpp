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
constexpr std::array<GroupingInfo, Groupings.size()> Info{{
    {"Manufactured by", "by_maker", "maker"},
    {"Code", "by_code", "code"},
    {"Scale", "by_scale", "scale"},
    {"Year purchased", "by_year", "year"},
}};

/// The last two characters of the stored Purchased field, without their filler.
std::string_view storedYear(const PieceBuffer& record) {
  const std::string_view purchased = pieceFieldText(record, field::Purchased);
  std::string_view year = purchased.substr(purchased.size() - 2);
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

std::vector<GroupFigures> largestFirst(std::map<std::string, GroupFigures> groups) {
  std::vector<GroupFigures> list;
  for (auto& [name, group] : groups) list.push_back(group);
  std::stable_sort(list.begin(), list.end(), [](const GroupFigures& a, const GroupFigures& b) {
    return compare(a.value, b.value) > 0;
  });
  return list;
}

/// The years in year order (four digits sort as numbers do), then the texts that are
/// no year, the pieces without one last.
std::vector<GroupFigures> inYearOrder(std::map<std::string, GroupFigures> groups) {
  std::vector<GroupFigures> list;
  for (auto& [name, group] : groups) list.push_back(group);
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
  figures["appreciation_percent"] = percent.empty()
                                        ? nlohmann::ordered_json()
                                        : nlohmann::ordered_json(std::strtod(percent.c_str(), nullptr));
  return figures;
}

}  // namespace

std::string GroupFigures::appreciationPercent() const { return exactPercentText(value - cost, cost); }

std::optional<int> fullYear(std::string_view yy) {
  if (yy.size() != 2 || !isDigit(yy[0]) || !isDigit(yy[1])) return std::nullopt;
  const int year = (yy[0] - '0') * 10 + (yy[1] - '0');
  return year < 50 ? 2000 + year : 1900 + year;
}

std::optional<int> purchaseMonth(const PieceBuffer& record) {
  const auto year = fullYear(storedYear(record));
  if (!year) return std::nullopt;
  const std::string_view purchased = pieceFieldText(record, field::Purchased);
  int month = 0;
  if (isDigit(purchased[0]) && isDigit(purchased[1]))
    month = (purchased[0] - '0') * 10 + (purchased[1] - '0');
  return *year * 100 + (month <= 12 ? month : 0);
}

CollectionStats collectStats(const StoredDatabase& db) {
  std::vector<PieceBuffer> records;
  const int count = readablePieces(db);
  for (int n = 1; n <= count; ++n) records.push_back(storedPiece(db, n));
  return collectStats(cp437ToUtf8(db.base), records);
}

namespace {

/// One piece as the figures count it: its amounts and the name of its group in each
/// grouping.
struct CountedPiece {
  const ReportAmount& cost;
  const ReportAmount& value;
  std::array<std::string, Groupings.size()> names;
};

/// The figures of `count` pieces, the i-th as counted(i) gives it.
template <typename Counted>
CollectionStats collect(const std::string& database, std::size_t count, Counted counted) {
  CollectionStats stats;
  stats.database = database;
  std::array<std::map<std::string, GroupFigures>, Groupings.size()> groups;
  for (std::size_t i = 0; i < count; ++i) {
    const CountedPiece piece = counted(i);
    stats.unreadAmounts += (piece.cost.unread.empty() ? 0 : 1) + (piece.value.unread.empty() ? 0 : 1);
    add(stats.whole, piece.cost.counted, piece.value.counted);
    for (std::size_t g = 0; g < Groupings.size(); ++g) {
      GroupFigures& group = groups[g][piece.names[g]];
      group.name = piece.names[g];
      add(group, piece.cost.counted, piece.value.counted);
    }
  }
  for (std::size_t g = 0; g < Groupings.size(); ++g) {
    stats.groups[g] = Groupings[g] == Grouping::Year ? inYearOrder(std::move(groups[g]))
                                                     : largestFirst(std::move(groups[g]));
  }
  return stats;
}

}  // namespace

CollectionStats collectStats(const std::string& database, const std::vector<PieceBuffer>& records) {
  ReportAmount cost, value;
  return collect(database, records.size(), [&](std::size_t i) {
    const PieceBuffer& record = records[i];
    cost = amountIn(record, field::Cost);
    value = amountIn(record, field::Value);
    return CountedPiece{cost,
                        value,
                        {groupName(record, Grouping::Maker), groupName(record, Grouping::Code),
                         groupName(record, Grouping::Scale), groupName(record, Grouping::Year)}};
  });
}

CollectionStats collectStats(const std::string& database, const std::vector<PieceBuffer>& records,
                             const std::vector<ReportPiece>& pieces) {
  return collect(database, records.size(), [&](std::size_t i) {
    const ReportPiece& piece = pieces[i];
    return CountedPiece{piece.cost,
                        piece.value,
                        {piece.maker, piece.code, piece.scale, groupName(records[i], Grouping::Year)}};
  });
}

std::string statsText(const CollectionStats& stats) {
  // Every table shares its column widths, so that they line up one under the other.
  std::vector<std::vector<TextRow>> tables;
  tables.push_back({{"Collection " + stats.database, "Pieces", "Total cost", "Total value", "Appreciation"},
                    textRow("Whole collection", stats.whole)});
  for (std::size_t g = 0; g < Groupings.size(); ++g) {
    std::vector<TextRow> table{{Info[g].heading, "Pieces", "Total cost", "Total value", "Appreciation"}};
    for (const GroupFigures& group : stats.groups[g])
      table.push_back(textRow(group.name.empty() ? "(none)" : group.name, group));
    tables.push_back(std::move(table));
  }
  std::array<std::size_t, 5> w{};
  for (const auto& table : tables) {
    for (const TextRow& row : table) {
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
      item.update(jsonFigures(group));
      list.push_back(std::move(item));
    }
    doc[Info[g].key] = std::move(list);
  }
  doc["amounts_not_read_fully"] = stats.unreadAmounts;
  return doc.dump(2) + "\n";
}

}  // namespace vitrine
