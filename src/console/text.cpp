/*
 * Walks UTF-8 text one sequence at a time. The loops here rest on decodeUtf8At, which sets a
 * length of at least 1 even where it finds no character, so they step over broken bytes and still
 * come to an end. Quoting, counting and the search for the first broken byte therefore agree on
 * where a sequence stops.
 */
#include "console/text.hpp"

#include <cstdint>
#include <cstdio>

namespace vitrine {

namespace {

constexpr std::size_t QuotedCharacters = 40;

bool isContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

/// The bytes a sequence with this lead byte claims; 0 for a byte that leads none.
std::size_t claimedLength(std::uint8_t lead) {
  // The lead alone decides, so 0xC1 claims 2 bytes and 0xF5 claims 4; decodeUtf8At turns such
  // sequences down later, by their value.
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

std::string hexByte(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned>(byte));
  return text;
}

std::string quoted(std::string_view utf8, bool cut) {
  std::string out = "\"";
  std::size_t shown = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    // Tested before the next character is read, so a text of exactly 40 characters ends the loop
    // whole, without the dots.
    if (cut && shown == QuotedCharacters) {
      out += "...";
      break;
    }
    std::size_t length = 1;
    const std::optional<char32_t> c = decodeUtf8At(utf8, at, length);
    // A broken sequence is escaped byte by byte yet counts as one character; so does U+0085, which
    // comes out as \xc2\x85.
    if (!c || *c < 0x20 || *c == 0x7F || (*c >= 0x80 && *c < 0xA0)) {
      for (std::size_t i = 0; i < length; ++i) out += hexByte(static_cast<std::uint8_t>(utf8[at + i]));
    } else {
      out += utf8.substr(at, length);
    }
    at += length;
    ++shown;
  }
  return out + "\"";
}

}  // namespace

std::optional<char32_t> decodeUtf8At(std::string_view text, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  const std::size_t claimed = claimedLength(byte(0));
  length = 1;
  if (claimed == 0) return std::nullopt;
  if (claimed == 1) return byte(0);
  // The broken sequence is the lead and the continuation bytes that follow it.
  while (length < claimed && at + length < text.size() && isContinuation(byte(length))) ++length;
  if (length < claimed) return std::nullopt;
  // The shift leaves the payload bits of the lead: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. E2 82
  // AC gives 0x2, then 0x82, then 0x20AC.
  char32_t c = byte(0) & (0x7F >> claimed);
  for (std::size_t i = 1; i < claimed; ++i) c = (c << 6) | (byte(i) & 0x3F);
  // Indexed by the claimed length: the smallest value that needs so many bytes. C1 8D yields 0x4D,
  // below 0x80, so it is refused with length left at 2.
  constexpr char32_t Shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < Shortest[claimed] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

// The value is taken as given: a surrogate would be written as three bytes that decodeUtf8At
// refuses.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::optional<std::size_t> firstNonUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 1;
    if (!decodeUtf8At(text, at, length)) return at;
    at += length;
  }
  return std::nullopt;
}

std::string notUtf8(std::string_view text) {
  std::string bytes;
  // For a text that is all UTF-8 the parentheses stay empty.
  if (const auto at = firstNonUtf8(text)) {
    std::size_t length = 1;
    decodeUtf8At(text, *at, length);
    for (std::size_t i = 0; i < length; ++i) bytes += hexByte(static_cast<std::uint8_t>(text[*at + i]));
  }
  return "holds bytes that are not UTF-8 (" + bytes + ")";
}

std::string quotedInput(std::string_view utf8) { return quoted(utf8, true); }

std::string quotedPath(std::string_view utf8) { return quoted(utf8, false); }

std::size_t characterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < utf8.size(); ++count) {
    std::size_t length = 1;
    decodeUtf8At(utf8, at, length);
    at += length;
  }
  return count;
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace vitrine
