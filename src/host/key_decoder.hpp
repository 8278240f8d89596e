#pragma once
// Turns what the terminal library reports for one keypress into the program's key.

#include <cstdint>
#include <optional>

#include "console/cp437.hpp"
#include "console/keys.hpp"

namespace vitrine {

/// One input event as the terminal library returns it: a character (a Unicode code
/// point, already decoded from UTF-8) or a function-key code.
struct TerminalInput {
  enum class Kind { Character, KeyCode };
  Kind kind = Kind::Character;
  std::uint32_t value = 0;

  static constexpr TerminalInput character(std::uint32_t c) { return {Kind::Character, c}; }
  static constexpr TerminalInput keyCode(std::uint32_t k) { return {Kind::KeyCode, k}; }
};

/// The codes of the keys that the terminal description names only by extended
/// names; they differ from run to run, so they are looked up at start and passed in.
/// A negative code means the terminal does not define the key.
struct ExtendedKeys {
  int ctrlEnd = -1;
  int ctrlHome = -1;
  int ctrlLeft = -1;
  int ctrlRight = -1;
};

/// The key for one input event, or none for input that stands for no key the program
/// knows (unknown function keys, characters outside the PC character set).
std::optional<Key> decodeKey(TerminalInput input, const ExtendedKeys& extended);

}  // namespace vitrine
