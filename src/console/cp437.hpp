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

/// A field's text given in UTF-8 (an imported value), folded character by character
/// as the masked field input folds typed keys. `bytes` holds the PC bytes to store;
/// `refused` the first character that no field can hold (outside the PC set, a control
/// code, or U+FFFD for bytes that are not UTF-8), in which case `bytes` is incomplete,
/// and `refusals` every such character once, in the order they first stand.
struct FoldedField {
  std::string bytes;
  std::optional<char32_t> refused;
  std::vector<char32_t> refusals;
};
FoldedField foldFieldText(std::string_view utf8);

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
