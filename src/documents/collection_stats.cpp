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

std::string groupName(const PieceBuffer& record, Grouping grouping) {
  switch (grouping) {
    case Grouping::Maker: return cleanField(record, field::Maker);
    case Grouping::Code: return cleanField(record, field::Code);
    case Grouping::Scale: return cleanField(record, field::Scale);
    case Grouping::Year: {
      const std::string_view purchased = pieceFieldText(record, field::Purchased);
      std::string year(purchased.substr(purchased.size() - 2));
      year.erase(year.find_last_not_of(std::string_view(" \0", 2)) + 1);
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

CollectionStats collectStats(const StoredDatabase& db) {
  CollectionStats stats;
  stats.database = cp437ToUtf8(db.base);
  std::array<std::map<std::string, GroupFigures>, Groupings.size()> groups;
  const int count = readablePieces(db);
  for (int n = 1; n <= count; ++n) {
    const PieceBuffer record = storedPiece(db, n);
    const ReportAmount cost = amountIn(record, field::Cost);
    const ReportAmount value = amountIn(record, field::Value);
    stats.unreadAmounts += (cost.unread.empty() ? 0 : 1) + (value.unread.empty() ? 0 : 1);
    add(stats.whole, cost.counted, value.counted);
    for (std::size_t g = 0; g < Groupings.size(); ++g) {
      const std::string name = groupName(record, Groupings[g]);
      GroupFigures& group = groups[g][name];
      group.name = name;
      add(group, cost.counted, value.counted);
    }
  }
  for (std::size_t g = 0; g < Groupings.size(); ++g) stats.groups[g] = largestFirst(std::move(groups[g]));
  return stats;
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
