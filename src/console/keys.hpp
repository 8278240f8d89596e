#pragma once
#include <cstdint>

namespace vitrine {

/// One key as the program sees it: a character code, or code 0 and the PC scan code
/// for a key that has no character (arrows, Ins, Del, function keys).
struct Key {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

namespace scan {
inline constexpr std::uint8_t F1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t F10 = 68;
inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t PageUp = 73;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t PageDown = 81;
inline constexpr std::uint8_t Ins = 82;
inline constexpr std::uint8_t Del = 83;
inline constexpr std::uint8_t CtrlLeft = 115;
inline constexpr std::uint8_t CtrlRight = 116;
inline constexpr std::uint8_t CtrlEnd = 117;
inline constexpr std::uint8_t CtrlHome = 119;
}  // namespace scan

/// The character codes of the keys that the screens give a meaning.
namespace code {
inline constexpr std::uint8_t CtrlB = 2;
inline constexpr std::uint8_t CtrlC = 3;  // also Ctrl-Break
inline constexpr std::uint8_t CtrlE = 5;
inline constexpr std::uint8_t CtrlF = 6;
inline constexpr std::uint8_t Backspace = 8;
inline constexpr std::uint8_t Tab = 9;
inline constexpr std::uint8_t CtrlJ = 10;
inline constexpr std::uint8_t CtrlK = 11;
inline constexpr std::uint8_t CtrlL = 12;
inline constexpr std::uint8_t Enter = 13;
inline constexpr std::uint8_t CtrlN = 14;
inline constexpr std::uint8_t CtrlR = 18;
inline constexpr std::uint8_t CtrlU = 21;
inline constexpr std::uint8_t Esc = 27;
inline constexpr std::uint8_t Right = 28;
inline constexpr std::uint8_t Left = 29;
/// Ctrl-Backspace: deletes at the cursor of the line prompt and starts a field of the
/// masked input again.
inline constexpr std::uint8_t CtrlBackspace = 127;
}  // namespace code

constexpr Key charKey(std::uint8_t code) { return Key{code, 0}; }
constexpr Key specialKey(std::uint8_t scanCode) { return Key{0, scanCode}; }

}  // namespace vitrine
