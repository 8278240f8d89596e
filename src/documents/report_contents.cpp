/*
 * Turns stored piece records into what the printed reports show: trimmed texts, exact amounts,
 * totals and the value by maker. gatherReport walks the pieces in the order of the index, keeps
 * those that match the request, and then sums over the kept pieces, so the totals cover exactly
 * the pieces listed. An amount that does not read as a number counts as 0 but keeps its text for
 * the reader. searchRequestFromOption turns FIELD=TEXT into the kind of request that gatherReport
 * takes.
 */
#include "documents/report_contents.hpp"

#include <algorithm>
#include <map>

#include "console/cp437.hpp"
#include "console/numbers.hpp"
#include "console/text.hpp"
#include "storage/storage.hpp"

namespace vitrine {

namespace {

bool isBlank(std::string_view text) {
  // A NUL counts as a blank, so a field of zero bytes is one with nothing stored rather than a
  // text that cannot be read. An empty text is blank too.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\0' || c == '\t' || c == '\n'; });
}

std::string trimmedUtf8(std::string_view bytes) {
  // The length 2 is given because a plain string literal would end at its NUL and leave only the
  // space to trim.
  const auto last = bytes.find_last_not_of(std::string_view(" \0", 2));
  return cp437ToUtf8(bytes.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

}  // namespace

ReportAmount amountIn(const PieceBuffer& record, int fieldNumber) {
  const std::string_view text = pieceFieldText(record, fieldNumber);
  ReportAmount amount;
  if (isBlank(text)) {
    amount.blank = true;
  } else if (const auto number = exactNumber(text)) {
    amount.counted = ExactAmount::ofNumber(*number);
  } else {
    // `counted` keeps its initial zero here, so the totals pass over this amount while `unread`
    // still lets the document show what is stored.
    amount.overflow = textToNumber(text).overflow;
    amount.unread = trimmedUtf8(text);
  }
  return amount;
}

ReportPiece reportPiece(const PieceBuffer& record, int number) {
  const auto text = [&](int f) { return cleanField(record, f); };
  ReportPiece piece;
  piece.record = number;
  piece.name = text(field::Name);
  piece.description = text(field::Description);
  piece.maker = text(field::Maker);
  piece.code = text(field::Code);
  piece.scale = text(field::Scale);
  piece.purchased = text(field::Purchased);
  piece.cost = amountIn(record, field::Cost);
  piece.value = amountIn(record, field::Value);
  return piece;
}

std::vector<MakerShare> valueByMaker(const std::vector<ReportPiece>& pieces) {
  // The map hands the makers on in the order of their names, which largestMakers needs to settle
  // equal values.
  std::map<std::string, MakerShare> makers;
  for (const ReportPiece& piece : pieces) {
    MakerShare& share = makers[piece.maker];
    share.maker = piece.maker;
    share.pieces += 1;
    share.value += piece.value.counted;
  }
  std::vector<MakerShare> shares;
  for (auto& [name, share] : makers) shares.push_back(std::move(share));
  return largestMakers(std::move(shares));
}

std::vector<MakerShare> largestMakers(std::vector<MakerShare> shares) {
  // The sort is stable, so makers of equal value stay in the order of their names.
  std::stable_sort(shares.begin(), shares.end(),
                   [](const MakerShare& a, const MakerShare& b) { return compare(a.value, b.value) > 0; });
  // One maker beyond the ten is shown by name; more are gathered in one row.
  if (shares.size() <= LargestMakersShown + 1) return shares;
  // `makers` starts at 0 instead of its default 1 because the loop counts the gathered makers.
  // With 12 makers, ten keep their rows and this one ends with `makers` 2; with 11, the return
  // above has shown them all.
  MakerShare rest{"", 0, 0, {}};
  for (std::size_t i = LargestMakersShown; i < shares.size(); ++i) {
    rest.makers += 1;
    rest.pieces += shares[i].pieces;
    rest.value += shares[i].value;
  }
  shares.resize(LargestMakersShown);
  shares.push_back(rest);
  return shares;
}

std::optional<SearchRequest> searchRequestFromOption(std::string_view option, std::string& problem) {
  const auto equals = option.find('=');
  // The first equals sign divides the option, so the text itself may hold more of them. Without
  // one, the whole option is taken as the name and refused below.
  const std::string name = lowerCase(option.substr(0, equals));
  const bool year = name == "year";
  const int fieldNumber = fieldNumberOfShortName(name);
  if (equals == std::string_view::npos || (!year && fieldNumber == 0)) {
    problem = "--search takes FIELD=TEXT, where FIELD is name, description, maker, code, scale, value, cost, "
              "purchased or year (such as maker=FORD).";
    return std::nullopt;
  }
  const std::string_view given = option.substr(equals + 1);
  const PcText text = pcTextOf(given);
  if (text.notUtf8) {
    problem = "the search text " + quotedInput(given) + " " + notUtf8(given) + ".";
    return std::nullopt;
  }
  if (text.refused) {
    problem = "the search text " + quotedInput(given) +
              " holds a character that no field can hold, so no piece can match it.";
    return std::nullopt;
  }
  if (year) return searchRequestFor(5, text.bytes, FixedFieldLabels);
  return wholeFieldRequest(fieldNumber, text.bytes, FixedFieldLabels);
}

std::string longDateText(const Date& date) {
  constexpr const char* MonthNames[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
  // The clamp keeps the index inside the table: a month of 0 reads as January, 13 as December.
  const int month = std::clamp(date.month, 1, 12);
  return std::string(MonthNames[month - 1]) + " " + std::to_string(date.day) + ", " +
         std::to_string(date.year);
}

ReportContents gatherReport(const StoredDatabase& db, ReportKind kind, const SearchRequest& request) {
  ReportContents report;
  report.kind = kind;
  report.database = cp437ToUtf8(db.base);
  report.request = request;
  if (kind == ReportKind::Insurance) report.request = searchRequestFor(0, "", FixedFieldLabels);
  const int count = readablePieces(db);
  report.pieceCount = count;
  // Without pieces the index is not read, and the totals stay 0 with an empty percentage.
  if (count <= 0) return report;
  const IndexedPieces indexed = indexedPieces(db);
  for (const int n : indexed.pieces) {
    const PieceBuffer record = storedPiece(db, n);
    if (pieceMatches(report.request, record)) report.pieces.push_back(reportPiece(record, n));
  }
  // The pieces left out are those the report asks for.
  for (const int n : indexed.unindexed) report.unindexed += pieceMatches(report.request, storedPiece(db, n)) ? 1 : 0;
  report.indexProblems = indexed.leftOut;

  ReportTotals& totals = report.totals;
  for (const ReportPiece& piece : report.pieces) {
    totals.pieces += 1;
    totals.totalValue += piece.value.counted;
    totals.totalCost += piece.cost.counted;
  }
  totals.appreciationValue = totals.totalValue - totals.totalCost;
  // The percentage is of the cost: a value of 100 against a cost of 60 is an appreciation of 40,
  // shown as 66.7.
  totals.appreciationPercent = exactPercentText(totals.appreciationValue, totals.totalCost);
  report.byMaker = valueByMaker(report.pieces);
  return report;
}

}  // namespace vitrine
