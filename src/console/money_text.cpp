/*
 * Reads an amount as people write it into plain digits with a decimal dot. Blanks, one sign and
 * one currency sign are taken off first; the counts of dots, commas and blanks in the rest then
 * decide which mark is the decimal one and which groups thousands. The text is cut at the decimal
 * mark, its groups are checked, and the pieces are joined again behind the sign. A separate
 * function shortens such a plain text for display.
 */
#include "console/money_text.hpp"

#include <algorithm>
#include <optional>

#include "console/numbers.hpp"

namespace vitrine {

namespace {

constexpr std::string_view CurrencySigns[] = {"$", "\xC2\xA3", "\xE2\x82\xAC", "\xC2\xA5"};

// True for an empty text as well; callers for whom that matters test for it themselves.
bool allDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view withoutBlanks(std::string_view s) {
  while (s.starts_with(' ')) s.remove_prefix(1);
  while (s.ends_with(' ')) s.remove_suffix(1);
  return s;
}

/// The digits of a whole part whose thousands `mark` groups: a first group of 1 to 3
/// digits that does not begin with 0, then groups of exactly 3; nothing when the groups
/// are otherwise.
std::optional<std::string> ungrouped(std::string_view whole, char mark) {
  std::string digits;
  for (bool first = true;; first = false) {
    const std::size_t at = whole.find(mark);
    const std::string_view part = whole.substr(0, at);
    // An empty part means a mark at either end or two in a row, so "1,250," gives nothing, as does
    // "12,50" with its last group of two.
    if (part.empty() || !allDigits(part)) return std::nullopt;
    if (first ? part.size() > 3 || part[0] == '0' : part.size() != 3) return std::nullopt;
    digits += part;
    if (at == std::string_view::npos) return digits;
    whole.remove_prefix(at + 1);
  }
}

/// The text between an optional sign and an optional currency sign, in either order.
struct MoneyParts {
  std::string sign;
  bool currency = false;
  std::string_view number;
};

MoneyParts moneyParts(std::string_view text) {
  MoneyParts parts;
  std::string_view rest = withoutBlanks(text);
  const auto takeSign = [&] {
    if (parts.sign.empty() && (rest.starts_with('-') || rest.starts_with('+'))) {
      parts.sign = rest.substr(0, 1);
      rest = withoutBlanks(rest.substr(1));
    }
  };
  takeSign();
  // The front is tried before the end, and only one currency sign is taken: "$5$" leaves "5$",
  // which the reader then refuses.
  for (const bool front : {true, false}) {
    for (const std::string_view s : CurrencySigns) {
      if (!parts.currency && (front ? rest.starts_with(s) : rest.ends_with(s))) {
        front ? rest.remove_prefix(s.size()) : rest.remove_suffix(s.size());
        parts.currency = true;
      }
    }
  }
  rest = withoutBlanks(rest);
  // Finds a sign behind the currency sign, as in "$-5"; it takes nothing when a sign was already
  // found in front.
  takeSign();
  parts.number = rest;
  return parts;
}

}  // namespace

AmountReading readAmountText(std::string_view utf8, DecimalMark mark) {
  using Kind = AmountReading::Kind;
  const MoneyParts parts = moneyParts(utf8);
  const std::string_view body = parts.number;
  // With a decimal comma, blanks may group thousands too ("1 250,00", as French sheets write).
  const std::string_view marks = mark == DecimalMark::Comma ? "0123456789., " : "0123456789.,";
  if (body.empty() || body.find_first_not_of(marks) != std::string_view::npos) {
    if (!parts.currency && readsFullyAsNumber(utf8)) return {Kind::Number, {}, {}};
    return {};
  }
  const auto dots = std::count(body.begin(), body.end(), '.');
  const auto commas = std::count(body.begin(), body.end(), ',');
  const auto blanks = std::count(body.begin(), body.end(), ' ');
  // The decimal mark, and the mark that groups thousands (0 where there is none).
  char decimal = '.', group = ',';
  // Only a decimal comma lets blanks get this far. They take the grouping role, which leaves room
  // for one other mark: "1 250,00" is cut at the comma.
  if (blanks > 0) {
    if (dots > 0 && commas > 0) return {};
    decimal = commas > 0 ? ',' : '.';
    group = ' ';
  } else if (mark == DecimalMark::Comma) {
    if (dots > 0 && commas > 0) {
      decimal = body.find_last_of(".,") == body.rfind(',') ? ',' : '.';
      group = decimal == ',' ? '.' : ',';
    } else {
      // One mark alone is the decimal mark; the same mark several times groups.
      const char only = commas > 0 ? ',' : '.';
      // "1.250.000" has no decimal mark and groups by dots, while "1,5" has a decimal comma and no
      // grouping.
      const bool several = std::max(dots, commas) > 1;
      decimal = several ? 0 : only;
      group = several ? only : 0;
    }
  }
  if (decimal != 0 && std::count(body.begin(), body.end(), decimal) > 1) return {};
  const std::size_t point = decimal == 0 ? std::string_view::npos : body.find(decimal);
  const std::string_view whole = body.substr(0, point);
  const std::string_view decimals = point == std::string_view::npos ? "" : body.substr(point + 1);
  // A grouping mark behind the decimal mark fails here: with DecimalMark::Point, "1.250,00" leaves
  // the decimals "250,00" and is no amount.
  if (!allDigits(decimals) || (whole.empty() && decimals.empty())) return {};
  const bool grouped = group != 0 && whole.find(group) != std::string_view::npos;
  std::string digits(whole);
  if (grouped) {
    const auto plainDigits = ungrouped(whole, group);
    if (!plainDigits) {
      // "0,125": a thousands comma after a 0 is more likely a decimal comma.
      const std::size_t comma = whole.find(',');
      // "0,125" gives `plain` "0.125" and `grouped` "0125"; "0,12" lacks the three digits and is
      // no amount.
      if (mark == DecimalMark::Point && commas == 1 && dots == 0 && comma >= 1 && comma <= 3 &&
          whole[0] == '0' && whole.size() - comma - 1 == 3)
        return {Kind::TwoWays,
                parts.sign + std::string(whole.substr(0, comma)) + "." + std::string(whole.substr(comma + 1)),
                parts.sign + std::string(whole.substr(0, comma)) + std::string(whole.substr(comma + 1))};
      return {};
    }
    digits = *plainDigits;
  } else if (!allDigits(whole)) {
    return {};
  }
  const std::string plain =
      parts.sign + digits + (point == std::string_view::npos ? "" : "." + std::string(decimals));
  // Must stand before the Number test, which would otherwise accept "1.250" as typed. Here it
  // gives `plain` "1.250" and `grouped` "1250".
  if (mark == DecimalMark::Comma && decimal == '.' && dots == 1 && commas == 0 && blanks == 0 &&
      decimals.size() == 3)
    return {Kind::TwoWays, plain, parts.sign + digits + std::string(decimals)};
  if (!parts.currency && !grouped && decimal != ',') return {Kind::Number, {}, {}};
  return {Kind::Money, plain, {}};
}

std::string shownAmount(std::string_view plain) {
  std::string text(plain);
  const std::size_t signs = text.starts_with('-') || text.starts_with('+') ? 1 : 0;
  const std::size_t point = text.find('.');
  // Zeros are dropped only behind a point, so "100" keeps its own, and the point stops the loop at
  // the latest.
  if (point != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  const std::size_t firstDigit = text.find_first_not_of('0', signs);
  const std::size_t wholeEnd = std::min(text.find('.'), text.size());
  // No digit other than 0 stands before the point, so the whole part becomes a single 0: ".5" and
  // "00.5" both give "0.5". Otherwise only the leading zeros go, and "007.5" gives "7.5".
  if (firstDigit == std::string::npos || firstDigit >= wholeEnd)
    text.replace(signs, std::min(firstDigit, wholeEnd) - signs, "0");
  else
    text.erase(signs, firstDigit - signs);
  return text;
}

}  // namespace vitrine
