// Numbers as text and text as numbers.
//
// Both printing paths start from the decimal expansion of the single-precision value,
// computed exactly, and then round that decimal half up. This two-step rounding is what
// makes 2.675 print as "$2.68" while 0.015 prints as "$0.01".
#include "console/numbers.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace vitrine {
namespace {

// ---------------------------------------------------------------------------
// A minimal unsigned big integer, just enough for the exact expansion:
// |x| * 10^k spans up to about 150 bits for the smallest and largest floats.
using BigInt = std::vector<std::uint32_t>;  // little-endian 32-bit limbs

void trim(BigInt& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

void multiply(BigInt& a, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto& limb : a) {
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) a.push_back(static_cast<std::uint32_t>(carry));
}

BigInt shiftedLeft(const BigInt& a, int bits) {
  if (a.empty()) return a;
  const auto limbs = static_cast<std::size_t>(bits / 32);
  const int rest = bits % 32;
  BigInt out(limbs, 0);
  std::uint32_t carry = 0;
  for (const auto limb : a) {
    out.push_back(rest == 0 ? limb : (limb << rest) | carry);
    carry = rest == 0 ? 0 : limb >> (32 - rest);
  }
  if (carry != 0) out.push_back(carry);
  return out;
}

int compare(const BigInt& a, const BigInt& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

void subtract(BigInt& a, const BigInt& b) {  // a >= b
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::int64_t d = std::int64_t{a[i]} - borrow - (i < b.size() ? std::int64_t{b[i]} : 0);
    borrow = d < 0 ? 1 : 0;
    if (d < 0) d += std::int64_t{1} << 32;
    a[i] = static_cast<std::uint32_t>(d);
  }
  trim(a);
}

/// numerator / denominator rounded to nearest, ties to even. The quotient is known to
/// be below 2^34.
std::uint64_t divideRoundingEven(BigInt numerator, const BigInt& denominator) {
  std::uint64_t quotient = 0;
  for (int bit = 34; bit >= 0; --bit) {
    const BigInt part = shiftedLeft(denominator, bit);
    if (compare(part, numerator) <= 0) {
      subtract(numerator, part);
      quotient |= std::uint64_t{1} << bit;
    }
  }
  const int half = compare(shiftedLeft(numerator, 1), denominator);
  if (half > 0 || (half == 0 && (quotient & 1) != 0)) ++quotient;
  return quotient;
}

// The same expansion in 128-bit integers, for the values whose numerator and
// denominator fit (every amount a user types): mantissa * 2^shift * 10^k rounded to
// nearest, ties to even. Nothing when they do not fit.
__extension__ typedef unsigned __int128 Wide;

constexpr int WideBits = 128;

constexpr int MaxPowerOfTen = 38;  // 10^38 < 2^127

constexpr std::array<Wide, MaxPowerOfTen + 1> PowersOfTen = [] {
  std::array<Wide, MaxPowerOfTen + 1> powers{};
  Wide p = 1;
  for (auto& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

int bitLength(Wide v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(v));
}

constexpr int MaxPower64 = 19;  // 10^19 < 2^64

constexpr std::array<std::uint64_t, MaxPower64 + 1> PowersOfTen64 = [] {
  std::array<std::uint64_t, MaxPower64 + 1> powers{};
  std::uint64_t p = 1;
  for (auto& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

/// The expansion of the values from about 3e-5 up to 2^24 (every amount), where
/// mantissa * 10^k fits in 64 bits and the denominator is 2^-shift: a shift and a mask.
std::optional<std::uint64_t> expansionInOneWord(std::uint32_t mantissa, int shift, int k) {
  constexpr int MaxScale = 12;  // 2^24 * 10^12 < 2^64
  if (k < 0 || k > MaxScale || shift > 0 || shift < -40) return std::nullopt;
  const std::uint64_t numerator = mantissa * PowersOfTen64[static_cast<std::size_t>(k)];
  const int bits = -shift;
  const std::uint64_t denominator = std::uint64_t{1} << bits;
  std::uint64_t quotient = numerator >> bits;
  const std::uint64_t twiceRemainder = (numerator & (denominator - 1)) * 2;  // below 2^64: bits <= 40
  if (twiceRemainder > denominator || (twiceRemainder == denominator && (quotient & 1) != 0)) ++quotient;
  return quotient;
}

std::optional<std::uint64_t> expansionInWideIntegers(std::uint32_t mantissa, int shift, int k) {
  if (k > MaxPowerOfTen || -k > MaxPowerOfTen) return std::nullopt;
  const Wide scale = PowersOfTen[static_cast<std::size_t>(std::abs(k))];
  Wide numerator = mantissa;
  Wide denominator = 1;
  if (k >= 0) {
    if (bitLength(scale) + 24 >= WideBits) return std::nullopt;
    numerator *= scale;
  } else {
    denominator = scale;
  }
  if (shift >= 0) {
    if (bitLength(numerator) + shift >= WideBits) return std::nullopt;
    numerator <<= shift;
  } else {
    if (-shift >= WideBits || bitLength(denominator) - shift >= WideBits) return std::nullopt;
    denominator <<= -shift;
  }
  // The denominator is often a power of two (a value below 2^24 with k >= 0): a shift.
  const bool powerOfTwo = (denominator & (denominator - 1)) == 0;
  const int denominatorBits = bitLength(denominator) - 1;
  Wide quotient = powerOfTwo ? numerator >> denominatorBits : numerator / denominator;
  const Wide remainder = powerOfTwo ? numerator & (denominator - 1) : numerator % denominator;
  const Wide twiceRemainder = remainder * 2;  // below 2^128: the remainder < 2^127
  if (twiceRemainder > denominator || (twiceRemainder == denominator && (quotient & 1) != 0)) ++quotient;
  return static_cast<std::uint64_t>(quotient);
}

/// ceil(n * log10(2)) for the n of every float (|n| well below 1650), where
/// n * 78913 / 2^18 gives floor(n * log10(2)); n * log10(2) is never whole but for n = 0.
constexpr int decimalPlacesFor(int n) {
  if (n == 0) return 0;
  const int below = static_cast<int>((static_cast<std::int64_t>(n) * 78913) >> 18);  // floors for negatives too
  return below + 1;
}

/// The expansion of zero and of the normal values whose expansion fits in one word
/// (every amount); nothing for the others.
std::optional<DecimalExpansion> commonExpansion(float value) {
  if (value == 0) return DecimalExpansion{};
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const auto biasedExponent = static_cast<int>((bits >> 23) & 0xFF);
  if (biasedExponent == 0 || biasedExponent == 0xFF) return std::nullopt;  // subnormal, infinite, NaN
  const std::uint32_t mantissa = (bits & 0x7FFFFF) | 0x800000;
  const int shift = biasedExponent - 150;
  const int k = decimalPlacesFor(24 - (shift + 23));
  const auto digits = expansionInOneWord(mantissa, shift, k);
  if (!digits) return std::nullopt;
  return DecimalExpansion{*digits, k, value < 0};
}

// ---------------------------------------------------------------------------
// A decimal value digits * 10^exponent, digits without leading zeros ("" is zero).
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal toDecimal(const DecimalExpansion& e) {
  if (e.digits == 0) return {};
  return {std::to_string(e.digits), -e.scale};
}

/// Adds one to a string of decimal digits.
void increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

void dropLeadingZeros(std::string& digits) {
  const auto first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() : first);
}

/// Rounds half up so that the last kept digit has place value 10^place; the result has
/// exactly that exponent (zeros appended where the value had fewer places).
Decimal roundAt(const Decimal& d, int place) {
  Decimal out{d.digits, place};
  if (d.digits.empty()) return out;
  if (d.exponent >= place) {
    out.digits.append(static_cast<std::size_t>(d.exponent - place), '0');
    return out;
  }
  const auto drop = static_cast<std::size_t>(place - d.exponent);
  if (drop > d.digits.size()) {
    out.digits.clear();
    return out;
  }
  const std::size_t keep = d.digits.size() - drop;
  const bool up = d.digits[keep] >= '5';
  out.digits.resize(keep);
  if (up) increment(out.digits);
  dropLeadingZeros(out.digits);
  return out;
}

/// The place value exponent of the first digit; meaningless for zero.
int leadingPlace(const Decimal& d) { return d.exponent + static_cast<int>(d.digits.size()) - 1; }

void dropTrailingZeros(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
}

std::string twoDigitExponent(int exponent) {
  std::string text = exponent < 0 ? "-" : "+";
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) text += '0';
  return text + std::to_string(magnitude);
}

/// |value| when it is a whole number of at most seven digits.
std::optional<std::uint32_t> smallWholeNumber(float value) {
  const float magnitude = std::fabs(value);
  if (!(magnitude < 1e7f) || magnitude != std::trunc(magnitude)) return std::nullopt;
  return static_cast<std::uint32_t>(magnitude);
}

std::string nonFiniteText(float value) {
  if (std::isnan(value)) return " NaN";
  return value < 0 ? "-Inf" : " Inf";
}

// ---------------------------------------------------------------------------
// Number printing.

constexpr int printedDigits = 7;

void appendPlain(std::string& text, const Decimal& d) {
  if (d.exponent >= 0) {
    text += d.digits;
    text.append(static_cast<std::size_t>(d.exponent), '0');
    return;
  }
  const auto decimals = static_cast<std::size_t>(-d.exponent);
  if (d.digits.size() > decimals) {
    const std::size_t whole = d.digits.size() - decimals;
    text.append(d.digits, 0, whole);
    text += '.';
    text.append(d.digits, whole);
    return;
  }
  text += '.';
  text.append(decimals - d.digits.size(), '0');
  text += d.digits;
}

void appendExponent(std::string& text, const Decimal& d) {
  text += d.digits[0];
  if (d.digits.size() > 1) {
    text += '.';
    text.append(d.digits, 1);
  }
  text += 'E';
  text += twoDigitExponent(leadingPlace(d));
}

// ---------------------------------------------------------------------------
// Formatted print.

struct Picture {
  std::size_t width = 0;
  bool dollar = false;
  bool commas = false;
  bool point = false;
  int wholePositions = 0;  // positions before the point that digits (or a sign) may take
  int decimals = 0;
};

constexpr Picture readPicture(std::string_view format) {
  Picture p;
  p.width = format.size();
  std::size_t i = 0;
  if (format.substr(0, 2) == "$$") {
    p.dollar = true;
    p.wholePositions = 1;  // "$$" is two positions; the "$" takes the other one
    i = 2;
  }
  for (; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '.' && !p.point) {
      p.point = true;
    } else if (c == '#') {
      if (p.point) {
        ++p.decimals;
      } else {
        ++p.wholePositions;
      }
    } else if (c == ',' && !p.point) {
      p.commas = true;
      ++p.wholePositions;
    }
  }
  return p;
}

/// The value rounded to the format's decimals: the sign, the "$", the whole digits (at
/// least "0", with commas where the format has them), then the point and exactly the
/// format's decimals. Blanks in front fill the field's width; a longer text has none.
/// `digits` are the value already rounded to the format's decimals, in units of its last
/// decimal place ("" for zero).
std::string plainFormatted(std::string_view digits, bool negative, const Picture& p) {
  const auto places = static_cast<std::size_t>(p.decimals);
  // Zeros in front where the value has no whole digit or fewer digits than decimals.
  const std::size_t zeros = digits.size() < places + 1 ? places + 1 - digits.size() : 0;
  const std::size_t whole = zeros + digits.size() - places;
  const auto digitAt = [&](std::size_t i) { return i < zeros ? '0' : digits[i - zeros]; };
  const std::size_t commas = p.commas ? (whole - 1) / 3 : 0;  // whole is at least 1
  const std::size_t length = (negative ? 1 : 0) + (p.dollar ? 1 : 0) + whole + commas + (p.point ? 1 + places : 0);

  std::string text(std::max(length, p.width), ' ');
  std::size_t at = text.size() - length;
  if (negative) text[at++] = '-';
  if (p.dollar) text[at++] = '$';
  for (std::size_t i = 0; i < whole; ++i) {
    if (p.commas && i > 0 && (whole - i) % 3 == 0) text[at++] = ',';
    text[at++] = digitAt(i);
  }
  if (p.point) {
    text[at++] = '.';
    for (std::size_t i = whole; i < whole + places; ++i) text[at++] = digitAt(i);
  }
  return text;
}

/// The form for values far too large for the field: a sign position, the "$", as many
/// whole digits as the field leaves beside the sign, the format's decimals, then the
/// exponent. The part before "E" is exactly as wide as the field.
std::string exponentFormatted(const Decimal& d, bool negative, const Picture& p) {
  const int wholeDigits = std::max(1, p.wholePositions - 1);
  int exponent = leadingPlace(d) - (wholeDigits - 1);
  Decimal rounded = roundAt(d, exponent - p.decimals);
  if (static_cast<int>(rounded.digits.size()) > wholeDigits + p.decimals) {
    rounded.digits.pop_back();  // the carry made a power of ten: one more place up
    ++exponent;
  }
  std::string text = negative ? "-" : " ";
  if (p.dollar) text += '$';
  const auto cut = static_cast<std::size_t>(wholeDigits);
  text += rounded.digits.substr(0, cut);
  if (p.point) text += "." + rounded.digits.substr(cut);
  return text + "E" + twoDigitExponent(exponent);
}

/// The expansion rounded half up (on its first dropped digit, as roundAt does) to
/// `decimals` places, as a whole number of units of the last place; nothing when that
/// does not fit in 64 bits.
std::optional<std::uint64_t> roundedToPlaces(const DecimalExpansion& e, int decimals) {
  const int drop = e.scale - decimals;
  if (drop <= 0) {
    if (-drop > MaxPower64) return e.digits == 0 ? std::optional<std::uint64_t>{0} : std::nullopt;
    const std::uint64_t factor = PowersOfTen64[static_cast<std::size_t>(-drop)];
    if (e.digits > std::numeric_limits<std::uint64_t>::max() / factor) return std::nullopt;
    return e.digits * factor;
  }
  if (drop > MaxPower64) return 0;  // every digit dropped, the first of them a zero
  // Cut all but the first dropped digit, then round on it: (q + 5) / 10 is q / 10 plus
  // one when the last digit of q is 5 or more. q + 5 cannot overflow: the expansion has
  // at most ten digits.
  const std::uint64_t withFirstDropped = e.digits / PowersOfTen64[static_cast<std::size_t>(drop - 1)];
  return (withFirstDropped + 5) / 10;
}

/// The plain formatted text, rounded in whole numbers where they hold the value.
std::string plainFormatted(const DecimalExpansion& e, bool negative, const Picture& p) {
  if (const auto units = roundedToPlaces(e, p.decimals)) {
    std::array<char, 24> digits{};
    char* end = digits.data();
    if (*units != 0) end = std::to_chars(digits.data(), digits.data() + digits.size(), *units).ptr;
    return plainFormatted(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())),
                          negative, p);
  }
  return plainFormatted(roundAt(toDecimal(e), -p.decimals).digits, negative, p);
}

// The program's own formats, read once here: the formatted print looks them up.
struct KnownPicture {
  std::string_view format;
  Picture picture;
};
constexpr std::array<KnownPicture, 3> KnownPictures{{
    {"$$##,###.##", readPicture("$$##,###.##")},
    {"$$,###,###.##", readPicture("$$,###,###.##")},
    {"####.#", readPicture("####.#")},
}};

Picture pictureOf(std::string_view format) {
  for (const auto& known : KnownPictures) {
    if (known.format == format) return known.picture;
  }
  return readPicture(format);
}

// "000" to "999", three characters each.
constexpr std::array<char, 3000> ThreeDigits = [] {
  std::array<char, 3000> digits{};
  for (std::size_t n = 0; n < 1000; ++n) {
    digits[3 * n] = static_cast<char>('0' + n / 100);
    digits[3 * n + 1] = static_cast<char>('0' + n / 10 % 10);
    digits[3 * n + 2] = static_cast<char>('0' + n % 10);
  }
  return digits;
}();

/// Writes the last `count` (1 to 3) digits of `group` (below 1000) in front of `at`.
char* putDigits(char* at, std::uint64_t group, int count) {
  const char* const digits = &ThreeDigits[3 * group];
  at[-1] = digits[2];
  if (count >= 2) at[-2] = digits[1];
  if (count == 3) at[-3] = digits[0];
  return at - count;
}

/// The plain formatted text of a value already rounded to the format's decimals
/// (`units` of its last decimal place), written from the right into a fixed buffer
/// whose last MaxWidth characters start as blanks. Every picture that `takes` lets
/// through keeps the text, "%" included, well inside the buffer.
class QuickText {
 public:
  static constexpr std::size_t MaxWidth = 32;
  static constexpr int MaxDecimals = 9;
  static bool takes(const Picture& p) { return p.width <= MaxWidth && p.decimals <= MaxDecimals; }

  QuickText(std::uint64_t units, bool negative, const Picture& p) {
    std::fill(end() - MaxWidth, end(), ' ');
    char* at = end();
    std::uint64_t whole = units;
    int decimals = p.decimals;
    for (; decimals >= 3; decimals -= 3) {
      at = putDigits(at, whole % 1000, 3);
      whole /= 1000;
    }
    if (decimals == 2) {
      at = putDigits(at, whole % 100, 2);
      whole /= 100;
    } else if (decimals == 1) {
      at = putDigits(at, whole % 10, 1);
      whole /= 10;
    }
    if (p.point) *--at = '.';
    for (; whole >= 1000; whole /= 1000) {
      at = putDigits(at, whole % 1000, 3);
      if (p.commas) *--at = ',';
    }
    at = putDigits(at, whole, whole >= 100 ? 3 : (whole >= 10 ? 2 : 1));  // at least "0"
    if (p.dollar) *--at = '$';
    if (negative) *--at = '-';
    length_ = static_cast<std::size_t>(end() - at);
  }

  std::size_t length() const { return length_; }

  /// Right-justified in `width`, or "%" in front when longer.
  std::string fitted(std::size_t width) {
    if (length_ > width) {
      char* const percent = end() - length_ - 1;
      *percent = '%';
      return std::string(percent, length_ + 1);
    }
    return std::string(end() - width, width);
  }

 private:
  char* end() { return buffer_.data() + buffer_.size(); }

  // Room for the "%", the sign, the "$", twenty digits with their commas, the point and
  // the decimals.
  std::array<char, 64> buffer_;
  std::size_t length_ = 0;
};

std::string fitToField(std::string text, std::size_t width) {
  if (text.size() > width) return "%" + text;
  text.insert(0, width - text.size(), ' ');
  return text;
}

// ---------------------------------------------------------------------------
// Text-to-number conversion.

bool isSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

/// Reads characters of a text while skipping blanks, tabs and line feeds everywhere.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  char peek() {
    while (pos_ < text_.size() && isSkipped(text_[pos_])) ++pos_;
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void advance() { ++pos_; }
  /// Where reading stands: the first character not yet read, blanks before it passed.
  std::size_t position() {
    peek();
    return pos_;
  }
  bool accept(char c) {
    if (peek() != c) return false;
    advance();
    return true;
  }
  bool acceptEither(char upper) {
    const char c = peek();
    if (c != upper && c != upper + ('a' - 'A')) return false;
    advance();
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitValue(char c, int base) {
  int v = -1;
  if (isDigit(c)) v = c - '0';
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  return v < base ? v : -1;
}

NumberValue inRange(long double magnitude, bool negative) {
  if (magnitude > static_cast<long double>(std::numeric_limits<float>::max())) {
    return {0, true};
  }
  const auto value = static_cast<float>(magnitude);
  return {negative ? -value : value, false};
}

NumberValue readBased(Reader& in, bool negative) {
  int base = 8;
  if (in.acceptEither('H')) {
    base = 16;
  } else {
    in.acceptEither('O');
  }
  long double magnitude = 0;
  for (int v = digitValue(in.peek(), base); v >= 0; v = digitValue(in.peek(), base)) {
    magnitude = magnitude * base + v;
    in.advance();
  }
  return inRange(magnitude, negative);
}

/// digits * 10^exponent where the digits and the power of ten are both exact floats:
/// one rounding of exact operands gives the correctly rounded value, as the full
/// conversion does. Nothing for other values.
std::optional<float> exactSmallValue(const std::string& digits, long exponent) {
  constexpr std::size_t MaxDigits = 7;  // below 2^24
  constexpr long MaxPower = 10;         // 5^10 is below 2^24
  if (digits.size() > MaxDigits || exponent < -MaxPower || exponent > MaxPower) return std::nullopt;
  constexpr std::array<float, MaxPower + 1> Powers{1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                   1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  std::uint32_t whole = 0;
  for (const char c : digits) whole = whole * 10 + static_cast<std::uint32_t>(c - '0');
  const auto value = static_cast<float>(whole);
  const float power = Powers[static_cast<std::size_t>(exponent < 0 ? -exponent : exponent)];
  return exponent < 0 ? value / power : value * power;
}

NumberValue readDecimal(Reader& in, bool negative) {
  std::string digits;  // significant digits, leading zeros dropped
  long exponent = 0;   // value = digits * 10^exponent
  bool point = false;
  for (;;) {
    const char c = in.peek();
    if (isDigit(c)) {
      if (!(digits.empty() && c == '0')) digits += c;
      if (point) --exponent;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    in.advance();
  }
  if (in.acceptEither('E') || in.acceptEither('D')) {
    const bool minus = in.accept('-');
    if (!minus) in.accept('+');
    long power = 0;
    while (isDigit(in.peek())) {
      power = std::min(power * 10 + (in.peek() - '0'), 1'000'000L);
      in.advance();
    }
    exponent += minus ? -power : power;
  }
  if (digits.empty()) return {};
  const long leading = exponent + static_cast<long>(digits.size()) - 1;
  if (leading > 39) return {0, true};
  if (leading < -50) return {};
  if (const auto exact = exactSmallValue(digits, exponent)) return {negative ? -*exact : *exact, false};
  const std::string text = digits + "e" + std::to_string(exponent);
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    if (leading > 0) return {0, true};
    return {};
  }
  return {negative ? -value : value, false};
}

constexpr int MaxExactPlaces = 10;  // 5^10 is below 2^24

constexpr std::array<float, MaxExactPlaces + 1> ExactPowersOfTen{1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                                 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// The blanks at the end of a text are found eight at a time where a word holds its
// first character in its lowest byte.
constexpr bool WordReads = std::endian::native == std::endian::little;
constexpr std::uint64_t EveryByte = 0x0101010101010101;

std::uint64_t wordAt(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

/// The text without the blanks at its end (stored fields are padded with them).
const char* endWithoutBlanks(const char* begin, const char* end) {
  if constexpr (WordReads) {
    while (end - begin >= 8) {
      const std::uint64_t notBlanks = wordAt(end - 8) ^ (0x20 * EveryByte);
      if (notBlanks != 0) return end - std::countl_zero(notBlanks) / 8;
      end -= 8;
    }
  }
  while (end != begin && end[-1] == ' ') --end;
  return end;
}

/// The common texts, such as "1234.25   " or " 12": blanks anywhere, a sign, at most
/// seven significant digits with at most ten of them after the point, and no exponent
/// or "&". These are exactly the texts whose value exactSmallValue gives, read here
/// without building the digits; nothing for every other text (and for a few of these).
std::optional<NumberValue> commonNumber(std::string_view text) {
  const char* at = text.data();
  const char* const end = endWithoutBlanks(at, at + text.size());
  const auto skip = [&] {
    while (at != end && isSkipped(*at)) ++at;
  };
  skip();
  bool negative = false;
  if (at != end && (*at == '-' || *at == '+')) {
    negative = *at == '-';
    ++at;
    skip();
  }
  if (at != end && *at == '&') return std::nullopt;
  // Leading zeros add nothing to `whole`, so it reaches DigitsLimit exactly when the
  // eighth significant digit comes. A run of at most MaxRun digits cannot overflow it.
  constexpr std::uint64_t DigitsLimit = 10'000'000;  // seven digits: below 2^24
  constexpr std::ptrdiff_t MaxRun = 11;              // 10^7 * 10^11 < 2^64
  std::uint64_t whole = 0;
  int places = 0;  // digits after the point
  bool point = false;
  while (at != end) {
    const char* const run = at;
    for (; at != end; ++at) {
      const auto digit = static_cast<std::uint64_t>(static_cast<unsigned char>(*at)) - '0';
      if (digit > 9) break;
      whole = whole * 10 + digit;
    }
    if (at - run > MaxRun || whole >= DigitsLimit) return std::nullopt;
    if (point) places += static_cast<int>(at - run);
    if (at == end) break;
    const char c = *at;
    if (c == '.' && !point) {
      point = true;
    } else if (!isSkipped(c)) {
      if (c == 'E' || c == 'e' || c == 'D' || c == 'd') return std::nullopt;
      break;  // the rest of the text is not read
    }
    ++at;
  }
  if (whole == 0) return NumberValue{};
  if (places > MaxExactPlaces) return std::nullopt;
  const float value = static_cast<float>(whole) / ExactPowersOfTen[static_cast<std::size_t>(places)];
  return NumberValue{negative ? -value : value, false};
}

}  // namespace

// ---------------------------------------------------------------------------

DecimalExpansion decimalExpansion(float value) {
  if (const auto common = commonExpansion(value)) return *common;
  DecimalExpansion out;
  if (value == 0 || !std::isfinite(value)) return out;
  out.negative = value < 0;
  // |x| = mantissa * 2^shift with a whole mantissa of 24 bits, its top bit set.
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const auto biasedExponent = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t mantissa = bits & 0x7FFFFF;
  int shift = biasedExponent - 150;
  if (biasedExponent == 0) {  // subnormal: no implicit bit, normalised here
    shift = -149;
    const int missing = std::countl_zero(mantissa) - 8;
    mantissa <<= missing;
    shift -= missing;
  } else {
    mantissa |= 0x800000;
  }
  const int b = shift + 23;  // the binary exponent of the leading bit
  const int k = decimalPlacesFor(24 - b);

  out.scale = k;
  if (const auto digits = expansionInWideIntegers(mantissa, shift, k)) {
    out.digits = *digits;
    return out;
  }
  BigInt numerator{mantissa};
  BigInt denominator{1};
  for (int i = 0; i < std::abs(k); ++i) multiply(k >= 0 ? numerator : denominator, 10);
  if (shift >= 0) {
    numerator = shiftedLeft(numerator, shift);
  } else {
    denominator = shiftedLeft(denominator, -shift);
  }
  out.digits = divideRoundingEven(numerator, denominator);
  return out;
}

std::string numberText(float value) {
  if (!std::isfinite(value)) return nonFiniteText(value);
  if (value == 0) return " 0";
  if (const auto whole = smallWholeNumber(value)) {
    // Record numbers and counts: at most seven digits, printed as they are.
    std::array<char, 16> text{value < 0 ? '-' : ' '};
    const auto end = std::to_chars(text.data() + 1, text.data() + text.size(), *whole).ptr;
    return std::string(text.data(), end);
  }
  Decimal d = toDecimal(decimalExpansion(value));
  const int length = static_cast<int>(d.digits.size());
  if (length > printedDigits) d = roundAt(d, d.exponent + length - printedDigits);
  dropTrailingZeros(d);
  const int lead = leadingPlace(d);
  const bool plain = lead < printedDigits && -d.exponent <= printedDigits;
  std::string text(1, value < 0 ? '-' : ' ');
  if (plain) {
    appendPlain(text, d);
  } else {
    appendExponent(text, d);
  }
  return text;
}

std::string formatNumber(std::string_view format, float value) {
  const Picture picture = pictureOf(format);
  if (QuickText::takes(picture)) {
    if (const auto e = commonExpansion(value)) {
      if (const auto units = roundedToPlaces(*e, picture.decimals)) {
        QuickText text(*units, value < 0, picture);
        if (text.length() <= picture.width + 4 || e->digits == 0) return text.fitted(picture.width);
      }
    }
  }
  return detail::formatNumberInFull(format, value);
}

NumberValue textToNumber(std::string_view text) {
  if (const auto common = commonNumber(text)) return *common;
  return detail::textToNumberInFull(text);
}

std::string detail::formatNumberInFull(std::string_view format, float value) {
  const Picture picture = readPicture(format);
  if (!std::isfinite(value)) return fitToField(nonFiniteText(value), picture.width);
  const bool negative = value < 0;
  const DecimalExpansion e = decimalExpansion(value);
  std::string plain = plainFormatted(e, negative, picture);
  // The exponent form is the field plus "E+nn"; it stands in for a plain text only
  // when that would be longer still.
  if (plain.size() > picture.width + 4 && e.digits != 0) {
    return "%" + exponentFormatted(toDecimal(e), negative, picture);
  }
  return fitToField(std::move(plain), picture.width);
}

namespace {

NumberValue readNumber(Reader& in) {
  bool negative = false;
  if (in.accept('-')) {
    negative = true;
  } else {
    in.accept('+');
  }
  if (in.accept('&')) return readBased(in, negative);
  return readDecimal(in, negative);
}

bool isPadding(char c) { return c == '\0' || isSkipped(c); }

}  // namespace

NumberValue detail::textToNumberInFull(std::string_view text) {
  Reader in(text);
  return readNumber(in);
}

bool readsFullyAsNumber(std::string_view text) {
  Reader in(text);
  readNumber(in);
  const std::string_view read = text.substr(0, in.position());
  const std::string_view rest = text.substr(read.size());
  // A digit of the number itself: before the exponent letter, or in a based number.
  const bool based = read.find('&') != std::string_view::npos;
  const std::string_view mantissa = based ? read : read.substr(0, read.find_first_of("EeDd"));
  const bool digits = mantissa.find_first_of(based ? "0123456789ABCDEFabcdef" : "0123456789") !=
                      std::string_view::npos;
  return digits && std::all_of(rest.begin(), rest.end(), isPadding);
}

std::optional<std::int16_t> roundToInteger(double value) {
  const double r = std::round(value);  // halves away from zero
  if (!(r >= -32768 && r <= 32767)) return std::nullopt;
  return static_cast<std::int16_t>(r);
}

}  // namespace vitrine
