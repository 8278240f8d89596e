/*
 * Does decimal arithmetic on a sign, a whole-number magnitude and a count of decimals, so that
 * sums carry no binary rounding. ofText() and ofNumber() build an amount, += and -= bring two
 * amounts to a common scale, and the text and double methods round or convert only their result. A
 * magnitude of up to 19 digits lives in small_ and a longer one in digits_; a non-empty digits_
 * means that small_ is not in use. A sum that comes to zero is reset to the default amount, so it
 * has no sign or decimals left.
 */
#include "documents/exact_amount.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "console/numbers.hpp"

namespace vitrine {

namespace {

/// Decimals kept beyond any that an amount of the fields can reach in cents; smaller
/// parts are rounded off here.
constexpr int MostDecimals = 60;

void dropLeadingZeros(std::string& digits) {
  // For zeros alone the search gives npos, and min turns that into the whole length: "000" becomes
  // "", the form that zero has among these helpers.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
}

/// Compares two magnitudes of digits without leading zeros.
int compareDigits(const std::string& a, const std::string& b) {
  // Without leading zeros the longer number is the larger, "100" over "99"; at equal length the
  // order of the characters is the order of the numbers.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

std::string addDigits(const std::string& a, const std::string& b) {
  std::string out;
  int carry = 0;
  // The loop runs on while a carry is left, so "99" and "1" give the third digit of "100".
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
    // With "100" less "1" the last place borrows and gives 9, the middle one is -1 + 10 = 9 and
    // the first 0; the "099" then loses its zero.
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
  // Zeros in front make room for one digit before the point: "5" with 3 places becomes "0005" and
  // then "0.005", and an empty magnitude with 2 places "0.00".
  if (digits.size() <= static_cast<std::size_t>(places))
    digits.insert(0, static_cast<std::size_t>(places) + 1 - digits.size(), '0');
  digits.insert(digits.size() - static_cast<std::size_t>(places), ".");
  return digits;
}

/// The largest magnitude that small_ holds: 19 digits.
constexpr std::uint64_t SmallLimit = 10'000'000'000'000'000'000u;

/// v * 10^places, when it stays within 19 digits.
bool scaledUp(std::uint64_t v, int places, std::uint64_t& out) {
  out = v;
  for (int i = 0; i < places && out != 0; ++i) {
    // From 10^18 on, another factor of 10 would give a 20th digit, so the caller has to work on
    // digit strings instead.
    if (out >= SmallLimit / 10) return false;
    out *= 10;
  }
  return true;
}

/// The digits rounded half away from zero from `scale` to `places` decimals.
std::string roundDigits(const std::string& digits, int scale, int places) {
  if (scale <= places) return digits + std::string(static_cast<std::size_t>(places - scale), '0');
  const auto cut = static_cast<std::size_t>(scale - places);
  // With fewer digits than are cut, the first decimal dropped is a 0, so the number rounds to
  // zero: 0.0004 to cents has one digit and cuts two.
  if (digits.size() < cut) return "";
  std::string kept = digits.substr(0, digits.size() - cut);
  // Only the first dropped digit decides: 1.005 is "1005" with 3 decimals, keeps "100" for cents,
  // sees the 5 and gives "101", or 1.01.
  if (digits[digits.size() - cut] >= '5') kept = addDigits(kept, "1");
  dropLeadingZeros(kept);
  return kept;
}

}  // namespace

ExactAmount ExactAmount::ofText(std::string_view text) {
  const auto number = exactNumber(text);
  return number ? ofNumber(*number) : ExactAmount();
}

ExactAmount ExactAmount::ofNumber(const ExactNumber& number) {
  ExactAmount amount;
  if (number.digits.empty()) return amount;
  amount.negative_ = number.negative;
  // The amounts of the fields: a few digits and decimals, held in 64 bits at once.
  if (number.digits.size() <= 19 && number.exponent <= 0 && number.exponent >= -MostDecimals) {
    // Nineteen digits stay below 10^19, which 64 bits can hold. 1234.5 comes as "12345" with
    // exponent -1 and is held as 12345 with scale 1.
    for (const char c : number.digits) amount.small_ = amount.small_ * 10 + static_cast<std::uint64_t>(c - '0');
    amount.scale_ = static_cast<int>(-number.exponent);
    return amount;
  }
  std::string digits = number.digits;
  if (number.exponent >= 0) {
    digits.append(static_cast<std::size_t>(number.exponent), '0');
  } else {
    // The cap comes before the cast, so that a very long exponent still fits an int; what is left
    // above MostDecimals is rounded off next.
    amount.scale_ = static_cast<int>(std::min<long>(-number.exponent, 1'000'000));
    if (amount.scale_ > MostDecimals) {
      digits = roundDigits(digits, amount.scale_, MostDecimals);
      amount.scale_ = MostDecimals;
    }
  }
  dropLeadingZeros(digits);
  // A number that rounds away entirely becomes a plain 0, without the sign and scale set above.
  if (digits.empty()) return ExactAmount();
  amount.setMagnitude(std::move(digits));
  return amount;
}

std::string ExactAmount::magnitude() const {
  if (!digits_.empty()) return digits_;
  return small_ == 0 ? std::string() : std::to_string(small_);
}

void ExactAmount::setMagnitude(std::string digits) {
  if (digits.size() <= 19) {
    small_ = 0;
    for (const char c : digits) small_ = small_ * 10 + static_cast<std::uint64_t>(c - '0');
    // digits_ has to be emptied here, since magnitude() and isZero() look at it first.
    digits_.clear();
  } else {
    small_ = 0;
    digits_ = std::move(digits);
  }
}

ExactAmount& ExactAmount::operator+=(const ExactAmount& other) {
  const int scale = std::max(scale_, other.scale_);
  std::uint64_t a = 0, b = 0;
  // The fast path scales into locals, so falling through leaves the amount unchanged. For equal
  // signs a < SmallLimit - b keeps the sum within 19 digits; for opposite signs the difference
  // cannot grow. 1.5 and -0.25 become 150 and -25 at scale 2 and give 125, or 1.25.
  if (digits_.empty() && other.digits_.empty() && scaledUp(small_, scale - scale_, a) &&
      scaledUp(other.small_, scale - other.scale_, b) && (negative_ != other.negative_ || a < SmallLimit - b)) {
    if (negative_ == other.negative_) {
      small_ = a + b;
    } else if (a >= b) {
      small_ = a - b;
    } else {
      small_ = b - a;
      negative_ = other.negative_;
    }
    scale_ = scale;
    if (small_ == 0) *this = ExactAmount();
    return *this;
  }
  std::string x = magnitude(), y = other.magnitude();
  // Zero stays empty rather than becoming a row of zeros, because compareDigits() goes by length.
  if (!x.empty()) x.append(static_cast<std::size_t>(scale - scale_), '0');
  if (!y.empty()) y.append(static_cast<std::size_t>(scale - other.scale_), '0');
  std::string sum;
  if (negative_ == other.negative_) {
    sum = addDigits(x, y);
  } else if (compareDigits(x, y) >= 0) {
    sum = subtractDigits(x, y);
  } else {
    sum = subtractDigits(y, x);
    negative_ = other.negative_;
  }
  scale_ = scale;
  if (sum.empty()) return *this = ExactAmount();
  setMagnitude(std::move(sum));
  return *this;
}

ExactAmount& ExactAmount::operator-=(const ExactAmount& other) {
  ExactAmount negated = other;
  // Zero keeps its plain sign, so no negative zero enters the sum.
  if (!negated.isZero()) negated.negative_ = !negated.negative_;
  return *this += negated;
}

int compare(const ExactAmount& a, const ExactAmount& b) {
  // The subtraction evens out the scales, so 1.5 and 1.50 compare as equal.
  const ExactAmount difference = a - b;
  if (difference.isZero()) return 0;
  return difference.isNegative() ? -1 : 1;
}

std::string ExactAmount::roundedDigits(int places) const { return roundDigits(magnitude(), scale_, places); }

std::string ExactAmount::centsText() const {
  const std::string cents = roundedDigits(2);
  // The sign depends on the rounded digits: -0.004 leaves none and shows as "0.00".
  return (negative_ && !cents.empty() ? "-" : "") + pointed(cents, 2);
}

std::string ExactAmount::moneyText() const {
  const std::string cents = roundedDigits(2);
  const std::string text = pointed(cents, 2);
  std::string whole = text.substr(0, text.size() - 3);
  // Commas go in from the right, so earlier positions stay valid: "1234567" gets one at 4, then at
  // 1. The index is signed because it ends at 0 or below.
  for (auto at = static_cast<std::ptrdiff_t>(whole.size()) - 3; at > 0; at -= 3)
    whole.insert(static_cast<std::size_t>(at), ",");
  return (negative_ && !cents.empty() ? "-$" : "$") + whole + text.substr(text.size() - 3);
}

std::string ExactAmount::exactText() const {
  if (digits_.empty() && scale_ <= 19) {
    // The digits from the last, the point after `scale_` of them, and a 0 before a
    // point that would lead.
    char text[24];
    char* at = std::end(text);
    std::uint64_t rest = small_;
    for (int i = 0; i < scale_; ++i, rest /= 10) *--at = static_cast<char>('0' + rest % 10);
    if (scale_ > 0) *--at = '.';
    do {
      *--at = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    if (negative_) *--at = '-';
    return std::string(at, std::end(text));
  }
  return (negative_ ? "-" : "") + pointed(magnitude(), scale_);
}

double ExactAmount::nearestDouble() const {
  if (isZero()) return 0;
  // Digits with an exponent, such as "12345e-1", are rounded once by strtod; dividing a converted
  // whole number by a power of ten could round twice.
  const std::string text = (negative_ ? "-" : "") + magnitude() + "e-" + std::to_string(scale_);
  return std::strtod(text.c_str(), nullptr);
}

double ExactAmount::centsDouble() const { return std::strtod(centsText().c_str(), nullptr); }

std::string exactPercentText(const ExactAmount& part, const ExactAmount& whole) {
  if (whole.isZero()) return "";
  // Both as the doubles nearest them; a tenth of a percent is far above their error.
  const long double ratio =
      static_cast<long double>(part.nearestDouble()) * 100 / static_cast<long double>(whole.nearestDouble());
  // 2 of 3 gives 66.67 percent, 666.7 tenths, rounded to 667 and shown as "66.7".
  const long double tenths = std::round(ratio * 10);
  char text[64];
  std::snprintf(text, sizeof text, "%.1Lf", tenths / 10);
  std::string out = text;
  // A small negative share rounds to minus zero, which would print with its sign.
  if (out == "-0.0") out = "0.0";
  return out;
}

}  // namespace vitrine
