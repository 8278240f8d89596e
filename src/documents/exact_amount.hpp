#pragma once
// Amounts as the documents count them: the decimal number that an amount's text says,
// held exactly, summed exactly, and rounded to cents once where it is shown.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/numbers.hpp"

namespace vitrine {

class ExactAmount {
 public:
  ExactAmount() = default;
  /// The number of a text that reads fully as a number; 0 for any other text.
  static ExactAmount ofText(std::string_view text);
  /// The number that exactNumber gave.
  static ExactAmount ofNumber(const ExactNumber& number);

  ExactAmount& operator+=(const ExactAmount& other);
  ExactAmount& operator-=(const ExactAmount& other);
  friend ExactAmount operator+(ExactAmount a, const ExactAmount& b) { return a += b; }
  friend ExactAmount operator-(ExactAmount a, const ExactAmount& b) { return a -= b; }
  /// -1, 0 or 1 as a is below, equal to or above b.
  friend int compare(const ExactAmount& a, const ExactAmount& b);

  bool isZero() const { return digits_.empty() && small_ == 0; }
  bool isNegative() const { return negative_; }
  /// Rounded half away from zero to cents, with thousands commas: "$1,234.50", "-$12.50"
  /// ("$0.00" for any amount that rounds to zero).
  std::string moneyText() const;
  /// The same number rounded to cents as a plain decimal text: "1234.50", "-12.50".
  std::string centsText() const;
  /// The exact number as a plain decimal text, with the decimals it has: "1234.5",
  /// "-0.005", "0".
  std::string exactText() const;
  /// The double nearest the exact number, as a spreadsheet's number cell holds it.
  double nearestDouble() const;
  /// The double nearest the amount rounded to cents.
  double centsDouble() const;

 private:
  /// The magnitude's digits, rounded half away from zero to `places` decimals.
  std::string roundedDigits(int places) const;
  /// The magnitude * 10^scale_ as digits without leading zeros; empty for 0.
  std::string magnitude() const;
  /// Holds `digits` (without leading zeros) as the magnitude, in 64 bits where it fits.
  void setMagnitude(std::string digits);

  bool negative_ = false;
  // The magnitude * 10^scale_: in small_ while it has at most 19 digits, which the sums
  // of amounts of the fields all do; else in digits_, without leading zeros.
  std::uint64_t small_ = 0;
  std::string digits_;
  int scale_ = 0;  // decimals, from 0
};

/// (value - cost) / cost in percent, rounded to one decimal as "66.7"; empty when the
/// cost is 0.
std::string exactPercentText(const ExactAmount& part, const ExactAmount& whole);

}  // namespace vitrine
