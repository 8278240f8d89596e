#pragma once
#include <cstdint>
#include <string>

namespace vitrine {

/// The Unicode code point of the glyph that the PC text screen shows for a byte
/// (0 shows as a blank, 1 to 31 and 127 as their graphic forms).
char32_t cp437Glyph(std::uint8_t code);
/// The same glyph encoded as UTF-8.
std::string cp437Utf8(std::uint8_t code);
/// A string of code-page-437 bytes as UTF-8.
std::string cp437ToUtf8(const std::string& bytes);

}  // namespace vitrine
