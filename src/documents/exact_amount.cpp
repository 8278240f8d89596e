#include "documents/exact_amount.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "console/numbers.hpp"

namespace vitrine {

namespace {

/// Decimals kept beyond any that an amount of the fields can reach in cents; smaller
/// parts are rounded off here.
constexpr int MostDecimals = 60;

void dropLeadingZeros(std::string& digits) {
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
}

/// Compares two magnitudes of digits without leading zeros.
int compareDigits(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

std::string addDigits(const std::string& a, const std::string& b) {
  std::string out;
  int carry = 0;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    const int x = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
    const int y = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
    const int sum = x + y + carry;
    out += static_cast<char>('0' + sum % 10);
    carry = sum / 10;
  }
  std::reverse(out.begin(), out.end());
  dropLeadingZeros(out);
  return out;
}

/// a - b for a >= b.
std::string subtractDigits(const std::string& a, const std::string& b) {
  std::string out;
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int x = a[a.size() - 1 - i] - '0' - borrow;
    const int y = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
    borrow = x < y ? 1 : 0;
    x += borrow * 10;
    out += static_cast<char>('0' + x - y);
  }
  std::reverse(out.begin(), out.end());
  dropLeadingZeros(out);
  return out;
}

/// Digits with a point before the last `places`: "123450", 2 gives "1234.50".
std::string pointed(std::string digits, int places) {
  if (places <= 0) return digits.empty() ? "0" : digits;
  if (digits.size() <= static_cast<std::size_t>(places))
    digits.insert(0, static_cast<std::size_t>(places) + 1 - digits.size(), '0');
  digits.insert(digits.size() - static_cast<std::size_t>(places), ".");
  return digits;
}

}  // namespace

ExactAmount ExactAmount::ofText(std::string_view text) {
  ExactAmount amount;
  const auto number = exactNumber(text);
  if (!number || number->digits.empty()) return amount;
  amount.negative_ = number->negative;
  amount.digits_ = number->digits;
  if (number->exponent >= 0) {
    amount.digits_.append(static_cast<std::size_t>(number->exponent), '0');
  } else {
    amount.scale_ = static_cast<int>(std::min<long>(-number->exponent, 1'000'000));
    if (amount.scale_ > MostDecimals) {
      amount.digits_ = amount.roundedDigits(MostDecimals);
      amount.scale_ = MostDecimals;
    }
  }
  dropLeadingZeros(amount.digits_);
  if (amount.digits_.empty()) amount = ExactAmount();
  return amount;
}

ExactAmount& ExactAmount::operator+=(const ExactAmount& other) {
  const int scale = std::max(scale_, other.scale_);
  std::string a = digits_, b = other.digits_;
  if (!a.empty()) a.append(static_cast<std::size_t>(scale - scale_), '0');
  if (!b.empty()) b.append(static_cast<std::size_t>(scale - other.scale_), '0');
  if (negative_ == other.negative_) {
    digits_ = addDigits(a, b);
  } else if (compareDigits(a, b) >= 0) {
    digits_ = subtractDigits(a, b);
  } else {
    digits_ = subtractDigits(b, a);
    negative_ = other.negative_;
  }
  scale_ = scale;
  if (digits_.empty()) *this = ExactAmount();
  return *this;
}

ExactAmount& ExactAmount::operator-=(const ExactAmount& other) {
  ExactAmount negated = other;
  if (!negated.isZero()) negated.negative_ = !negated.negative_;
  return *this += negated;
}

int compare(const ExactAmount& a, const ExactAmount& b) {
  const ExactAmount difference = a - b;
  if (difference.isZero()) return 0;
  return difference.isNegative() ? -1 : 1;
}

std::string ExactAmount::roundedDigits(int places) const {
  if (scale_ <= places) return digits_ + std::string(static_cast<std::size_t>(places - scale_), '0');
  const auto cut = static_cast<std::size_t>(scale_ - places);
  if (digits_.size() < cut) return "";
  std::string kept = digits_.substr(0, digits_.size() - cut);
  if (digits_[digits_.size() - cut] >= '5') kept = addDigits(kept, "1");
  dropLeadingZeros(kept);
  return kept;
}

std::string ExactAmount::centsText() const {
  const std::string cents = roundedDigits(2);
  return (negative_ && !cents.empty() ? "-" : "") + pointed(cents, 2);
}

std::string ExactAmount::moneyText() const {
  const std::string cents = roundedDigits(2);
  const std::string text = pointed(cents, 2);
  std::string whole = text.substr(0, text.size() - 3);
  for (auto at = static_cast<std::ptrdiff_t>(whole.size()) - 3; at > 0; at -= 3)
    whole.insert(static_cast<std::size_t>(at), ",");
  return (negative_ && !cents.empty() ? "-$" : "$") + whole + text.substr(text.size() - 3);
}

std::string ExactAmount::exactText() const { return (negative_ ? "-" : "") + pointed(digits_, scale_); }

double ExactAmount::nearestDouble() const {
  if (isZero()) return 0;
  const std::string text = (negative_ ? "-" : "") + digits_ + "e-" + std::to_string(scale_);
  return std::strtod(text.c_str(), nullptr);
}

double ExactAmount::centsDouble() const { return std::strtod(centsText().c_str(), nullptr); }

std::string exactPercentText(const ExactAmount& part, const ExactAmount& whole) {
  if (whole.isZero()) return "";
  // Both as the doubles nearest them; a tenth of a percent is far above their error.
  const long double ratio =
      static_cast<long double>(part.nearestDouble()) * 100 / static_cast<long double>(whole.nearestDouble());
  const long double tenths = std::round(ratio * 10);
  char text[64];
  std::snprintf(text, sizeof text, "%.1Lf", tenths / 10);
  std::string out = text;
  if (out == "-0.0") out = "0.0";
  return out;
}

}  // namespace vitrine
