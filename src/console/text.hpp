#pragma once
// The one reader of UTF-8 text that the commands take (names, paths, search texts, CSV
// files), the one quoting of input in messages, and the small text rules beside them:
// the character count and the lower-casing of ASCII letters.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vitrine {

/// The character at `at` of a UTF-8 text and its length in bytes. A sequence that is
/// overlong, a surrogate, beyond U+10FFFF, cut short, or a byte that begins none is no
/// character: none, with `length` the bytes that belong to the broken sequence (at least 1).
std::optional<char32_t> decodeUtf8At(std::string_view text, std::size_t at, std::size_t& length);

/// Appends the UTF-8 of a character.
void appendUtf8(std::string& out, char32_t character);

/// Where the first byte that is not part of UTF-8 stands, if any.
std::optional<std::size_t> firstNonUtf8(std::string_view text);

/// The one sentence part for text that is not UTF-8, naming its first broken bytes:
/// "holds bytes that are not UTF-8 (\xc1\x8d)".
std::string notUtf8(std::string_view text);

/// A text of the input as a message quotes it: in double quotes, at most 40 characters
/// (then "..."), control characters and bytes that are not UTF-8 written as \x1b.
std::string quotedInput(std::string_view utf8);

/// A file path as a message quotes it: as quotedInput, but never cut.
std::string quotedPath(std::string_view utf8);

/// The characters of a UTF-8 text (a broken sequence counts as one); each PC character
/// takes one column.
std::size_t characterCount(std::string_view utf8);

/// The text with the ASCII capitals A to Z as small letters; every other byte as it is.
std::string lowerCase(std::string_view text);

}  // namespace vitrine
