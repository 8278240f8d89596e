#pragma once
// Amounts as people write money: a currency sign, commas or dots that group thousands,
// a decimal comma. Read into the plain number text that the amount fields store and the
// text-to-number conversion reads fully ("$1,250.00" gives "1250.00").

#include <string>
#include <string_view>

namespace vitrine {

/// How the comma and the dot of an amount are read. `Point`: the dot is the decimal
/// point and a comma groups thousands, after a first group of 1 to 3 digits that does
/// not begin with 0. `Comma`, as decimal-comma spreadsheets write: where both stand, the
/// last of the two is the decimal mark and the other groups thousands; a comma alone is
/// the decimal mark; a dot alone is the decimal point unless exactly three digits follow;
/// blanks may group thousands, beside one decimal mark.
enum class DecimalMark { Point, Comma };

struct AmountReading {
  enum class Kind {
    Number,    // the text is a number as it stands: it is kept as typed
    Money,     // a money text: `plain` is the number it means
    TwoWays,   // `plain` reads the mark as the decimal mark, `grouped` as thousands
    NoAmount,  // neither
  };
  Kind kind = Kind::NoAmount;
  std::string plain;
  std::string grouped;
};

/// Reads a text meant as an amount, given in UTF-8: an optional sign, a currency sign
/// ($, £, €, ¥) before or after the number with or without blanks between, and the
/// number's digits with the marks that `mark` reads. Blanks around the text are passed
/// over. A text that the text-to-number conversion reads fully, with no comma, no
/// currency and no second reading, is a Number.
AmountReading readAmountText(std::string_view utf8, DecimalMark mark);

/// The number that a reading's plain text stands for, as a message shows it: trailing
/// zeros of the decimals dropped ("12.500" gives "12.5", "0125" gives "125").
std::string shownAmount(std::string_view plain);

}  // namespace vitrine
