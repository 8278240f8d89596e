/*
 * Characters and function-key codes take separate paths, because the same number can mean
 * different things in each. A character is mapped by its value or through the PC character set; a
 * key code is tried against two fixed keys, the extended codes, then the scan codes. No state is
 * kept between calls.
 */
#include "host/key_decoder.hpp"

// Must come before curses.h, which reads it on inclusion to decide whether to declare its
// wide-character functions.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <array>
#include <utility>

#include "console/cp437.hpp"

namespace vitrine {

namespace {

std::optional<Key> characterKey(std::uint32_t c) {
  if (c == 127) return charKey(code::Backspace);  // the byte most terminals send for Backspace
  // Ctrl-U stands for Ctrl-Backspace, which terminals cannot send.
  if (c == code::CtrlU) return charKey(code::CtrlBackspace);
  if (c < 128) return charKey(static_cast<std::uint8_t>(c));
  if (const auto code = pcCodeOf(static_cast<char32_t>(c))) return charKey(*code);
  return std::nullopt;
}

std::optional<std::uint8_t> namedScanCode(int k) {
  static constexpr std::array<std::pair<int, std::uint8_t>, 18> Table{{
      {KEY_IC, scan::Ins},
      {KEY_DC, scan::Del},
      {KEY_HOME, scan::Home},
      {KEY_END, scan::End},
      {KEY_PPAGE, scan::PageUp},
      {KEY_NPAGE, scan::PageDown},
      {KEY_UP, scan::Up},
      {KEY_DOWN, scan::Down},
      {KEY_LEFT, scan::Left},
      {KEY_RIGHT, scan::Right},
      {KEY_A1, scan::Home},
      {KEY_C1, scan::End},
      {KEY_A3, scan::PageUp},
      {KEY_C3, scan::PageDown},
      {KEY_BTAB, 15},
      {KEY_F(11), 133},
      {KEY_F(12), 134},
      {KEY_FIND, scan::Home},
  }};
  for (const auto& [keyCode, scanCode] : Table)
    if (keyCode == k) return scanCode;
  // Relies on KEY_F codes being consecutive: F3 gives scan::F1 + 2. F11 and F12 do not continue
  // that run, so the table holds them.
  if (k >= KEY_F(1) && k <= KEY_F(10)) return static_cast<std::uint8_t>(scan::F1 + (k - KEY_F(1)));
  return std::nullopt;
}

std::optional<Key> functionKey(int k, const ExtendedKeys& extended) {
  if (k == KEY_BACKSPACE) return charKey(code::Backspace);
  if (k == KEY_ENTER) return charKey(code::Enter);
  // An undefined extended key is negative and k never is, so it cannot match here.
  if (k == extended.ctrlEnd) return specialKey(scan::CtrlEnd);
  if (k == extended.ctrlHome) return specialKey(scan::CtrlHome);
  if (k == extended.ctrlLeft) return specialKey(scan::CtrlLeft);
  if (k == extended.ctrlRight) return specialKey(scan::CtrlRight);
  if (const auto scanCode = namedScanCode(k)) return specialKey(*scanCode);
  return std::nullopt;
}

}  // namespace

std::optional<Key> decodeKey(TerminalInput input, const ExtendedKeys& extended) {
  if (input.kind == TerminalInput::Kind::Character) return characterKey(input.value);
  // Keeps the cast in range: 0xffffffff would typically become -1, the default of an undefined
  // extended key.
  if (input.value > 0x7fffffff) return std::nullopt;
  const int k = static_cast<int>(input.value);
  if (k < 0) return std::nullopt;
  return functionKey(k, extended);
}

}  // namespace vitrine
