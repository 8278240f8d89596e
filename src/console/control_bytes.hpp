#pragma once
// Counting the bytes below 32 in printed texts: the printer does not count them as
// characters and the screen gives some of them an action of their own.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vitrine {

/// The number of bytes below 32 in `bytes`, taken eight at a time: a byte is below 32
/// when its top three bits are clear.
inline std::size_t countBelowSpace(std::string_view bytes) {
  constexpr std::uint64_t TopThree = 0xE0E0E0E0E0E0E0E0u;
  constexpr std::uint64_t LowSeven = 0x7F7F7F7F7F7F7F7Fu;
  constexpr std::uint64_t High = 0x8080808080808080u;
  std::size_t count = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    const std::uint64_t top = word & TopThree;
    // The high bit of each byte is set where its top bits are not all clear; no carry
    // crosses a byte, as the low seven bits hold at most 0x60 before 0x7F is added.
    const std::uint64_t nonzero = ((top & LowSeven) + LowSeven) | top;
    if (const std::uint64_t below = ~nonzero & High) count += static_cast<std::size_t>(std::popcount(below));
  }
  for (; i < bytes.size(); ++i) {
    if (static_cast<std::uint8_t>(bytes[i]) < 32) ++count;
  }
  return count;
}

}  // namespace vitrine
