#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vitrine {

/// The Unicode code point of the glyph that the PC text screen shows for a byte
/// (0 shows as a blank, 1 to 31 and 127 as their graphic forms).
char32_t cp437Glyph(std::uint8_t code);
/// The same glyph encoded as UTF-8.
std::string cp437Utf8(std::uint8_t code);
/// A string of code-page-437 bytes as UTF-8.
std::string cp437ToUtf8(std::string_view bytes);
/// The same, added to `out`.
void appendCp437Utf8(std::string& out, std::string_view bytes);
/// A message for the terminal: its UTF-8 as it stands, and every byte that is not part
/// of UTF-8 (a PC letter of a database name or path) as the glyph of that PC code.
std::string pcBytesShown(std::string_view text);

/// The PC character code of a Unicode character above the ASCII range, if the PC
/// character set has it (codes 128 to 255 only).
std::optional<std::uint8_t> pcCodeOf(char32_t character);

/// What a piece field keeps of one typed PC character: small letters a to z become
/// capitals and "{", "|", "}", "~" become "[", "\", "]", "^"; the PC letters that
/// have a capital in the set (ç ü é ä å æ ö ñ) become it; every other character from
/// blank to "z" and from 128 to 254 stays as typed. Control codes, 123 to 127 after
/// the fold and 255 are refused (none).
std::optional<std::uint8_t> foldFieldCharacter(std::uint8_t code);

/// A text given in UTF-8 as PC bytes. `bytes` holds the bytes to store; when the text
/// holds a character that cannot be kept, `refused` is the first and `refusals` each
/// such character once, in the order they first stand, and when it holds bytes that are
/// not UTF-8, `notUtf8` is set (the reading stops there); `bytes` is then incomplete.
struct PcText {
  std::string bytes;
  std::optional<char32_t> refused;
  std::vector<char32_t> refusals;
  bool notUtf8 = false;
  bool whole() const { return !refused && !notUtf8; }
};

/// A field's text given in UTF-8 (an imported value or a search text), folded
/// character by character as the masked field input folds typed keys; a character
/// outside the PC set or a control code is refused.
PcText foldFieldText(std::string_view utf8);

/// A text given in UTF-8 as the PC bytes it names, as typed (no fold); a character
/// outside the PC set or a control code is refused.
PcText pcTextOf(std::string_view utf8);

/// A UTF-8 text with the characters that no field holds but that stand for one it does
/// written as that one: the typographic quotes, dashes and ellipsis that word processors
/// type (“ ” as ", ‘ ’ as ', – — as -, … as ...), the no-break spaces as blanks, and
/// the capitals whose small letter alone the PC set has (Ë as ë). `count` is how many
/// characters were written so.
struct PlainForms {
  std::string utf8;
  int count = 0;
};
PlainForms withPlainForms(std::string_view utf8);

}  // namespace vitrine
