/*
 * Converts between PC character codes and UTF-8, and folds typed text into what fields store. One
 * table of 256 code points serves both directions: output looks a byte up by index in a cached
 * UTF-8 copy, while input searches the table's upper half for the character. Text input is decoded
 * one character at a time, turned into a PC code and handed to a keep rule, and the folding and
 * the plain reading differ only in that rule. The plain forms are replaced from UTF-8 to UTF-8,
 * without the glyph table.
 */
#include "console/cp437.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "console/text.hpp"

namespace vitrine {

namespace {
// Indexed by PC code. Every entry lies below 0x10000, so its UTF-8 takes at most three bytes;
// GlyphBytes and the buffer in appendCp437Utf8 both rely on that.
constexpr std::array<char16_t, 256> Glyphs{
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

/// The UTF-8 bytes of one glyph.
struct GlyphBytes {
  std::array<char, 3> bytes{};
  std::uint8_t length = 0;
};

/// The 256 glyphs' UTF-8 bytes, encoded once.
const std::array<GlyphBytes, 256>& glyphUtf8() {
  // Built at the first call and constant from then on, so callers may hold the reference for as
  // long as the program runs.
  static const std::array<GlyphBytes, 256> table = [] {
    std::array<GlyphBytes, 256> made{};
    for (std::size_t code = 0; code < 256; ++code) {
      std::string bytes;
      appendUtf8(bytes, Glyphs[code]);
      std::copy(bytes.begin(), bytes.end(), made[code].bytes.begin());
      made[code].length = static_cast<std::uint8_t>(bytes.size());
    }
    return made;
  }();
  return table;
}

}  // namespace

char32_t cp437Glyph(std::uint8_t code) { return Glyphs[code]; }

std::string cp437Utf8(std::uint8_t code) {
  const GlyphBytes& glyph = glyphUtf8()[code];
  return std::string(glyph.bytes.data(), glyph.length);
}

std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  appendCp437Utf8(out, bytes);
  return out;
}

// `bytes` must not view the storage of `out`, because the resize below may move it.
void appendCp437Utf8(std::string& out, std::string_view bytes) {
  // Blank to "~" are their own glyphs, and most texts hold nothing else.
  const auto shownAsIs = [](char c) { return c >= ' ' && c <= '~'; };
  if (std::all_of(bytes.begin(), bytes.end(), shownAsIs)) {
    out += bytes;
    return;
  }
  // At most three bytes a glyph; the string is cut to its length at the end.
  const std::size_t start = out.size();
  // Each step writes three bytes but moves on by the glyph's length, so the next glyph overwrites
  // the unused ones. For the bytes 65 and 128, six bytes are added, "A" advances by one and "Ç" by
  // two, and the last resize leaves three.
  out.resize(start + bytes.size() * 3);
  char* to = out.data() + start;
  const auto& table = glyphUtf8();
  for (const char c : bytes) {
    const GlyphBytes& glyph = table[static_cast<std::uint8_t>(c)];
    to[0] = glyph.bytes[0];
    to[1] = glyph.bytes[1];
    to[2] = glyph.bytes[2];
    to += glyph.length;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

std::string pcBytesShown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 1;
    if (decodeUtf8At(text, at, length)) {
      out.append(text.substr(at, length));
    } else {
      // The failed decoding may have changed `length`; exactly one byte is shown as a glyph, and
      // reading resumes at the next. A lone byte 129 between two letters comes out as "ü".
      length = 1;
      out += cp437Utf8(static_cast<std::uint8_t>(text[at]));
    }
    at += length;
  }
  return out;
}

std::optional<std::uint8_t> pcCodeOf(char32_t character) {
  // ASCII characters are their own codes, so callers handle them before asking. The search starts
  // at 128, so a glyph that only a low code shows, such as "§" at 21, gives none.
  if (character < 128) return std::nullopt;
  for (int code = 128; code < 256; ++code)
    if (Glyphs[code] == character) return static_cast<std::uint8_t>(code);
  return std::nullopt;
}

namespace {

/// The small PC letters whose capital the set also has, with that capital.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 8> PcCapitals{{
    {135, 128},  // ç Ç
    {129, 154},  // ü Ü
    {130, 144},  // é É
    {132, 142},  // ä Ä
    {134, 143},  // å Å
    {145, 146},  // æ Æ
    {148, 153},  // ö Ö
    {164, 165},  // ñ Ñ
}};

constexpr std::uint8_t LastPcFieldCode = 254;

}  // namespace

std::optional<std::uint8_t> foldFieldCharacter(std::uint8_t code) {
  // This test must come first: "a" to "z" would also pass the next one and stay small. 97 becomes
  // 65 and 126 becomes 94, while 127 passes neither range and is refused below.
  if (code >= 'a' && code <= '~') return static_cast<std::uint8_t>(code - 32);
  if (code >= ' ' && code <= 'z') return code;
  if (code < 128 || code > LastPcFieldCode) return std::nullopt;
  for (const auto& [small, capital] : PcCapitals)
    if (small == code) return capital;
  return code;
}

namespace {

/// The PC bytes of a UTF-8 text, each character as `keep` keeps its PC code.
template <typename Keep>
PcText pcText(std::string_view utf8, Keep keep) {
  PcText out;
  out.bytes.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t length = 1;
    const std::optional<char32_t> c = decodeUtf8At(utf8, at, length);
    if (!c) {
      out.notUtf8 = true;
      return out;
    }
    // ASCII control codes get a code here too; refusing them is left to `keep`.
    const auto code = *c < 128 ? std::optional(static_cast<std::uint8_t>(*c)) : pcCodeOf(*c);
    const auto kept = code ? keep(*code) : std::nullopt;
    if (!kept) {
      // After the first refusal the loop goes on only to collect further refused characters, and
      // `bytes` stops growing. With pcTextOf, "a€b™€" gives the bytes "a", `refused` "€" and the
      // refusals "€" and "™".
      if (!out.refused) out.refused = *c;
      if (std::find(out.refusals.begin(), out.refusals.end(), *c) == out.refusals.end())
        out.refusals.push_back(*c);
    } else if (!out.refused) {
      out.bytes += static_cast<char>(*kept);
    }
    at += length;
  }
  return out;
}

/// The characters written as a plain form, with that form.
constexpr std::pair<char32_t, std::string_view> PlainFormTable[] = {
    {0x201C, "\""},     {0x201D, "\""},     {0x2018, "'"},      {0x2019, "'"},      {0x2013, "-"},
    {0x2014, "-"},      {0x2026, "..."},    {0x00A0, " "},      {0x202F, " "},      {0x00CB, "\u00eb"},
    {0x00CF, "\u00ef"}, {0x0178, "\u00ff"}, {0x00C2, "\u00e2"}, {0x00CA, "\u00ea"}, {0x00CE, "\u00ee"},
    {0x00D4, "\u00f4"}, {0x00DB, "\u00fb"}, {0x00C0, "\u00e0"}, {0x00C8, "\u00e8"}, {0x00CC, "\u00ec"},
    {0x00D2, "\u00f2"}, {0x00D9, "\u00f9"}, {0x00C1, "\u00e1"}, {0x00CD, "\u00ed"}, {0x00D3, "\u00f3"},
    {0x00DA, "\u00fa"},
};

}  // namespace

PcText foldFieldText(std::string_view utf8) { return pcText(utf8, foldFieldCharacter); }

// Unlike the field fold, this rule lets code 255 through, so a no-break space is kept here and
// refused there.
PcText pcTextOf(std::string_view utf8) {
  return pcText(
      utf8, [](std::uint8_t code) { return code < 32 || code == 127 ? std::nullopt : std::optional(code); });
}

PlainForms withPlainForms(std::string_view utf8) {
  PlainForms out;
  out.utf8.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t length = 1;
    const std::optional<char32_t> c = decodeUtf8At(utf8, at, length);
    // Text that does not decode leaves `c` empty and matches no entry, so it is copied, not
    // replaced. `count` goes up once for each character replaced, whatever the length of its form:
    // "…" adds three dots but counts as one.
    const auto plain = std::find_if(std::begin(PlainFormTable), std::end(PlainFormTable),
                                    [&](const auto& entry) { return c && entry.first == *c; });
    if (plain == std::end(PlainFormTable)) {
      out.utf8 += utf8.substr(at, length);
    } else {
      out.utf8 += plain->second;
      out.count += 1;
    }
    at += length;
  }
  return out;
}

}  // namespace vitrine
