// Numbers as text and text as numbers.
//
// Both printing paths start from the decimal expansion of the single-precision value,
// computed exactly, and then round that decimal half up. This two-step rounding is what
// makes 2.675 print as "$2.68" while 0.015 prints as "$0.01".
#include "console/numbers.hpp"

#include <algorithm>
#include <array>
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

/// ceil(n * log10 2): n * log10 2 is never whole but for n = 0, and never near enough
/// to a whole number for the double's error to matter at the n of a float.
int decimalPlacesFor(int n) { return static_cast<int>(std::ceil(n * 0.30102999566398120)); }

/// A whole number given by decimal digits, cut by `drop` digits and rounded to
/// nearest, ties to even.
std::uint64_t roundedToEven(std::string_view digits, std::size_t drop) {
  const std::string_view kept = digits.substr(0, digits.size() - drop);
  const std::string_view dropped = digits.substr(kept.size());
  std::uint64_t n = 0;
  std::from_chars(kept.data(), kept.data() + kept.size(), n);
  if (dropped.empty() || dropped[0] < '5') return n;
  const bool beyondHalf = dropped[0] > '5' || dropped.find_first_not_of('0', 1) != std::string_view::npos;
  return beyondHalf || n % 2 == 1 ? n + 1 : n;
}

// ---------------------------------------------------------------------------
// The decimal expansion by integer arithmetic, for the values whose exact scaled
// product fits in 128 bits: every normal float from about 1e-23 up.

__extension__ typedef unsigned __int128 Wide;

/// 10^0 to 10^38, the powers that a 128-bit integer holds.
constexpr std::array<Wide, 39> WidePowersOfTen = [] {
  std::array<Wide, 39> powers{};
  Wide power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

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

Picture readPicture(std::string_view format) {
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
/// format's decimals. `digits` are the rounded value in units of its last decimal place
/// ("" for zero).
std::string plainFormatted(const std::string& digits, bool negative, const Picture& p) {
  const auto places = static_cast<std::size_t>(p.decimals);
  // Zeros in front where the value has no whole digit or fewer digits than decimals.
  const std::string padded =
      std::string(digits.size() < places + 1 ? places + 1 - digits.size() : 0, '0') + digits;
  const std::string whole = padded.substr(0, padded.size() - places);
  std::string text = negative ? "-" : "";
  if (p.dollar) text += '$';
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (p.commas && i > 0 && (whole.size() - i) % 3 == 0) text += ',';
    text += whole[i];
  }
  if (p.point) text += "." + padded.substr(whole.size());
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

/// An amount beyond the single-precision range, which no digits can show: the mark of a
/// text too large for its field, "%", before the sign, the dollar and "Inf".
std::string overflowMark(bool negative, const Picture& p) {
  return std::string("%") + (negative ? "-" : "") + (p.dollar ? "$" : "") + "Inf";
}

/// Right-justified in the field, or "%" in front of a text that does not fit.
std::string fitToField(std::string text, std::size_t width) {
  if (text.size() > width) return "%" + text;
  text.insert(0, width - text.size(), ' ');
  return text;
}

/// The expansion rounded half up to units of the format's last decimal place, as
/// roundAt rounds it, when that is below 10^18; none for larger values.
std::optional<std::uint64_t> unitsOfLastDecimal(const DecimalExpansion& e, int decimals) {
  const int drop = e.scale - decimals;
  if (drop > 19) return 0;  // below a tenth of a unit, since digits < 10^10
  Wide units = e.digits;
  if (drop > 0) {
    const auto unit = static_cast<std::uint64_t>(WidePowersOfTen[static_cast<std::size_t>(drop)]);
    const std::uint64_t kept = e.digits / unit;
    const std::uint64_t rest = e.digits - kept * unit;
    units = rest >= unit - rest ? kept + 1 : kept;
  } else if (drop < 0) {
    if (-drop > 18) return std::nullopt;
    units *= WidePowersOfTen[static_cast<std::size_t>(-drop)];
  }
  if (units >= WidePowersOfTen[18]) return std::nullopt;
  return static_cast<std::uint64_t>(units);
}

/// plainFormatted and fitToField of a value given in units of the last decimal, in one
/// pass without digit strings; none where the exponent form may stand in for it.
std::optional<std::string> plainFormattedUnits(std::uint64_t units, bool negative, const Picture& p) {
  // A picture of more decimals than units can have digits takes the general path, so
  // that the text below is at most a sign, a "$", 19 digits, 6 commas and a point.
  if (p.decimals > 18) return std::nullopt;
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), units).ptr;
  const auto count = static_cast<std::size_t>(end - digits.data());
  const auto places = static_cast<std::size_t>(p.decimals);
  // Zeros in front where the value has no whole digit or fewer digits than decimals.
  const std::size_t padded = std::max(count, places + 1);
  const std::size_t zeros = padded - count;
  const auto digitAt = [&](std::size_t i) { return i < zeros ? '0' : digits[i - zeros]; };
  const std::size_t whole = padded - places;
  std::array<char, 32> text{};
  std::size_t size = 0;
  if (negative) text[size++] = '-';
  if (p.dollar) text[size++] = '$';
  for (std::size_t i = 0; i < whole; ++i) {
    if (p.commas && i > 0 && (whole - i) % 3 == 0) text[size++] = ',';
    text[size++] = digitAt(i);
  }
  if (p.point) {
    text[size++] = '.';
    for (std::size_t i = whole; i < padded; ++i) text[size++] = digitAt(i);
  }
  if (size > p.width + 4) return std::nullopt;
  if (size > p.width) return "%" + std::string(text.data(), size);
  std::string field(p.width - size, ' ');
  field.append(text.data(), size);
  return field;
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
  bool atEnd() {
    peek();
    return pos_ >= text_.size();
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

/// The base that the letter after "&" names: H for 16, O or none for 8.
int basePrefix(Reader& in) {
  if (in.acceptEither('H')) return 16;
  in.acceptEither('O');
  return 8;
}

/// A number as the conversion reads it from the front of a text: the one grammar of
/// the text-to-number conversion, which the value, the full reading and the exact
/// number all take.
struct ScannedNumber {
  bool negative = false;
  int base = 10;
  std::string digits;            // base 10: the significant digits, leading zeros dropped
  long exponent = 0;             // base 10: value = digits * 10^exponent
  std::vector<int> basedDigits;  // base 8 or 16: the digits' values in order
  bool anyDigit = false;         // a digit was read
  bool wholeText = false;        // nothing but skipped characters follows the number
};

ScannedNumber scanNumber(std::string_view text) {
  Reader in(text);
  ScannedNumber n;
  if (in.accept('-')) {
    n.negative = true;
  } else {
    in.accept('+');
  }
  if (in.accept('&')) {
    n.base = basePrefix(in);
    for (int v = digitValue(in.peek(), n.base); v >= 0; v = digitValue(in.peek(), n.base)) {
      n.basedDigits.push_back(v);
      n.anyDigit = true;
      in.advance();
    }
    n.wholeText = in.atEnd();
    return n;
  }
  bool point = false;
  for (;; in.advance()) {
    const char c = in.peek();
    if (isDigit(c)) {
      n.anyDigit = true;
      if (!(n.digits.empty() && c == '0')) n.digits += c;
      if (point) --n.exponent;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (in.acceptEither('E') || in.acceptEither('D')) {
    const bool minus = in.accept('-');
    if (!minus) in.accept('+');
    long power = 0;
    for (; isDigit(in.peek()); in.advance()) power = std::min(power * 10 + (in.peek() - '0'), 1'000'000L);
    n.exponent += minus ? -power : power;
  }
  n.wholeText = in.atEnd();
  return n;
}

NumberValue valueOf(const ScannedNumber& n) {
  if (n.base != 10) {
    long double magnitude = 0;
    for (const int v : n.basedDigits) magnitude = magnitude * n.base + v;
    return inRange(magnitude, n.negative);
  }
  if (n.digits.empty()) return {};
  // Up to seven digits and a power of ten up to 10^10 are exact in single precision,
  // so one multiplication or division gives the nearest float, as the general
  // conversion does.
  if (n.digits.size() <= 7 && n.exponent >= -10 && n.exponent <= 10) {
    int whole = 0;
    for (const char digit : n.digits) whole = whole * 10 + (digit - '0');
    const auto power = static_cast<float>(WidePowersOfTen[static_cast<std::size_t>(n.exponent < 0 ? -n.exponent : n.exponent)]);
    const float magnitude = n.exponent < 0 ? static_cast<float>(whole) / power : static_cast<float>(whole) * power;
    return {n.negative ? -magnitude : magnitude, false};
  }
  const long leading = n.exponent + static_cast<long>(n.digits.size()) - 1;
  if (leading > 39) return {0, true};
  if (leading < -50) return {};
  const std::string text = n.digits + "e" + std::to_string(n.exponent);
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    if (leading > 0) return {0, true};
    return {};
  }
  return {n.negative ? -value : value, false};
}

bool readsFully(const ScannedNumber& n) {
  if (!n.anyDigit || !n.wholeText) return false;
  // A decimal below 10^38 is within the single-precision range: only larger ones need
  // the conversion to tell whether they overflow.
  if (n.base == 10 && (n.digits.empty() || n.exponent + static_cast<long>(n.digits.size()) <= 38)) return true;
  return !valueOf(n).overflow;
}

/// n / d rounded to nearest, ties to even.
Wide dividedToEven(Wide n, Wide d) {
  const Wide q = n / d;
  const Wide twice = (n - q * d) * 2;
  return twice > d || (twice == d && (q & 1) != 0) ? q + 1 : q;
}

/// The expansion of a normal float as decimalExpansion defines it, from its bits: the
/// value is m * 2^e exactly, so the scaled value is m * 10^k shifted by e places, and
/// the one rounding (ties to even) is done on the bits shifted out. None for denormals
/// and for values so small that m * 10^k would not fit.
std::optional<DecimalExpansion> expansionByIntegers(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 23) & 0xffu);
  if (biased == 0 || biased == 0xff) return std::nullopt;
  const Wide mantissa = (bits & 0x7fffffu) | 0x800000u;
  const int twos = biased - 150;  // value = mantissa * 2^twos
  const int k = decimalPlacesFor(24 - (biased - 127));
  if (k > 31) return std::nullopt;
  DecimalExpansion out;
  out.negative = (bits >> 31) != 0;
  out.scale = k;
  if (k < 0) {
    // A whole number from 2^28 up, cut by -k digits.
    const Wide whole = mantissa << twos;
    out.digits = static_cast<std::uint64_t>(dividedToEven(whole, WidePowersOfTen[static_cast<std::size_t>(-k)]));
    return out;
  }
  const Wide scaled = mantissa * WidePowersOfTen[static_cast<std::size_t>(k)];
  if (twos >= 0) {
    out.digits = static_cast<std::uint64_t>(scaled << twos);
    return out;
  }
  // The shift, rounded on the bits it drops.
  const int shift = -twos;
  const Wide kept = scaled >> shift;
  const Wide dropped = scaled - (kept << shift);
  const Wide half = Wide{1} << (shift - 1);
  const bool up = dropped > half || (dropped == half && (kept & 1) != 0);
  out.digits = static_cast<std::uint64_t>(up ? kept + 1 : kept);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------

DecimalExpansion decimalExpansion(float value) {
  DecimalExpansion out;
  if (value == 0 || !std::isfinite(value)) return out;
  if (const auto byIntegers = expansionByIntegers(value)) return *byIntegers;
  out.negative = value < 0;
  // A float is exactly a double, and the double's decimal text with k places is exact
  // and rounded ties to even. Every float from 2^28 up is whole and needs k < 0: its
  // whole digits are then cut by -k places the same way.
  const double magnitude = std::fabs(static_cast<double>(value));
  const int k = decimalPlacesFor(24 - std::ilogb(magnitude));
  out.scale = k;
  std::array<char, 80> text{};  // "0." and 53 places for the smallest float; 39 digits for the largest
  const auto end = std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::fixed,
                                 std::max(k, 0))
                       .ptr;
  std::string digits(text.data(), end);
  std::erase(digits, '.');
  out.digits = roundedToEven(digits, static_cast<std::size_t>(std::max(-k, 0)));
  return out;
}

std::string numberText(float value) {
  if (!std::isfinite(value)) return nonFiniteText(value);
  if (value == 0) return " 0";
  // A whole number of up to seven digits prints as its digits: the common case of
  // record numbers and counts.
  if (std::fabs(value) < 1e7f && value == std::trunc(value)) {
    std::array<char, 12> text{};
    text[0] = value < 0 ? '-' : ' ';
    const auto end = std::to_chars(text.data() + 1, text.data() + text.size(),
                                   static_cast<long>(std::fabs(value)))
                         .ptr;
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
  const Picture picture = readPicture(format);
  if (std::isinf(value)) return fitToField(overflowMark(value < 0, picture), picture.width);
  if (!std::isfinite(value)) return fitToField(nonFiniteText(value), picture.width);
  const bool negative = value < 0;
  const DecimalExpansion expansion = decimalExpansion(value);
  if (const auto units = unitsOfLastDecimal(expansion, picture.decimals))
    if (auto text = plainFormattedUnits(*units, negative, picture)) return *text;
  const Decimal d = toDecimal(expansion);
  std::string plain = plainFormatted(roundAt(d, -picture.decimals).digits, negative, picture);
  // The exponent form is the field plus "E+nn"; it stands in for a plain text only
  // when that would be longer still.
  if (plain.size() > picture.width + 4 && !d.digits.empty()) {
    return "%" + exponentFormatted(d, negative, picture);
  }
  return fitToField(std::move(plain), picture.width);
}

NumberValue textToNumber(std::string_view text) { return valueOf(scanNumber(text)); }

bool readsFullyAsNumber(std::string_view text) { return readsFully(scanNumber(text)); }

std::optional<ExactNumber> exactNumber(std::string_view text) {
  ScannedNumber scanned = scanNumber(text);
  if (!readsFully(scanned)) return std::nullopt;
  ExactNumber number;
  number.negative = scanned.negative;
  if (scanned.base != 10) {
    // The whole number in decimal digits, least significant first while it is built.
    std::string reversed;
    for (const int v : scanned.basedDigits) {
      int carry = v;
      for (char& digit : reversed) {
        const int product = (digit - '0') * scanned.base + carry;
        digit = static_cast<char>('0' + product % 10);
        carry = product / 10;
      }
      for (; carry > 0; carry /= 10) reversed += static_cast<char>('0' + carry % 10);
    }
    number.digits.assign(reversed.rbegin(), reversed.rend());
    return number;
  }
  number.digits = std::move(scanned.digits);
  number.exponent = number.digits.empty() ? 0 : scanned.exponent;
  return number;
}

std::optional<std::int16_t> roundToInteger(double value) {
  const double r = std::round(value);  // halves away from zero
  if (!(r >= -32768 && r <= 32767)) return std::nullopt;
  return static_cast<std::int16_t>(r);
}

}  // namespace vitrine
