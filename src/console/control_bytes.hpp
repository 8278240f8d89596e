#pragma once
// Counting the bytes below 32 in printed texts: the printer does not count them as
// characters and the screen gives some of them an action of their own.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vitrine {

namespace detail {
/// The bytes below 32 in one word of eight bytes, as the high bits of their bytes: a
/// byte is below 32 when its top three bits are clear.
inline std::uint64_t belowSpaceBits(std::uint64_t word) {
  constexpr std::uint64_t TopThree = 0xE0E0E0E0E0E0E0E0u;
  constexpr std::uint64_t LowSeven = 0x7F7F7F7F7F7F7F7Fu;
  constexpr std::uint64_t High = 0x8080808080808080u;
  const std::uint64_t top = word & TopThree;
  // The high bit of each byte is set where its top bits are not all clear; no carry
  // crosses a byte, as the low seven bits hold at most 0x60 before 0x7F is added.
  const std::uint64_t nonzero = ((top & LowSeven) + LowSeven) | top;
  return ~nonzero & High;
}

inline std::uint64_t wordAt(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}
}  // namespace detail

/// The number of bytes below 32 in `bytes`, taken eight at a time. The last bytes of a
/// text of eight or more are taken as its last word, without the bytes already counted.
inline std::size_t countBelowSpace(std::string_view bytes) {
  using detail::belowSpaceBits;
  const std::size_t size = bytes.size();
  const char* data = bytes.data();
  if (size < 8) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < size; ++i) count += static_cast<std::uint8_t>(data[i]) < 32 ? 1 : 0;
    return count;
  }
  std::size_t count = 0;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    if (const std::uint64_t below = belowSpaceBits(detail::wordAt(data + i))) {
      count += static_cast<std::size_t>(std::popcount(below));
    }
  }
  if (const std::size_t rest = size - i) {
    // The last word starts 8 - rest bytes before i; those low bytes are counted already.
    const std::uint64_t fresh = ~std::uint64_t{0} << (8 * (8 - rest));
    if (const std::uint64_t below = belowSpaceBits(detail::wordAt(data + size - 8)) & fresh) {
      count += static_cast<std::size_t>(std::popcount(below));
    }
  }
  return count;
}

}  // namespace vitrine
