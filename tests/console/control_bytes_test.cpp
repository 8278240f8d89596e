/*
 * Checks countBelowSpace, which counts the bytes under 32 in a text, against known counts and a
 * plain loop. Sizes are chosen around eight-byte words, where a count by words could miss a byte
 * or take one twice.
 */
#include "console/control_bytes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vitrine {
namespace {

// The cast matters where char is signed: bytes from 0x80 up would be negative there and count as
// below 32.
std::size_t countOneByOne(std::string_view bytes) {
  std::size_t count = 0;
  for (const char c : bytes) count += static_cast<unsigned char>(c) < 32 ? 1 : 0;
  return count;
}

TEST(CountBelowSpace, EveryByteValueAtEveryPlaceOfWordsAndTail) {
  // 19 bytes: two whole words and a tail of three.
  for (int value = 0; value < 256; ++value) {
    for (std::size_t place = 0; place < 19; ++place) {
      // The filler is above 31, so only the placed byte can change the count.
      std::string bytes(19, 'A');
      bytes[place] = static_cast<char>(value);
      EXPECT_EQ(countBelowSpace(bytes), value < 32 ? 1u : 0u) << "byte " << value << " at " << place;
    }
  }
}

TEST(CountBelowSpace, CountsMixedRunsAsOneByOne) {
  const std::vector<std::string> cases = {
      "",
      std::string(8, '\0'),
      std::string(17, '\x1F'),
      "\r\nNAME\x07\x1C\x1D\xE0\xFF\x20\x1F\x80\x9F\x60\x7F\t\f ok",
      std::string("\x20\x1F\x20\x1F\x20\x1F\x20\x1F", 8),
  };
  for (const auto& bytes : cases) EXPECT_EQ(countBelowSpace(bytes), countOneByOne(bytes)) << bytes.size();
}

TEST(CountBelowSpace, CountsEachByteOnceAtEveryLength) {
  // The last word of a text overlaps the words before it: no byte may count twice.
  for (std::size_t size = 0; size <= 25; ++size) {
    EXPECT_EQ(countBelowSpace(std::string(size, '\x01')), size) << size;
    std::string mixed(size, 'x');
    // Every third byte counts, so the hits fall at different places in successive words.
    for (std::size_t i = 0; i < size; i += 3) mixed[i] = '\n';
    EXPECT_EQ(countBelowSpace(mixed), countOneByOne(mixed)) << size;
  }
}

}  // namespace
}  // namespace vitrine
