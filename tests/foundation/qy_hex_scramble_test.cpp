#include "foundation/qy_hex_scramble.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(QyHexScramble, GroupsRotateLastByteFirstDigitsShiftChecksumPlain) {
  struct Case { std::string in; QyHexScrambleKey key; std::string out; std::uint16_t sum; };
  // "A": 0x41 ^ 0xFFF = 0xFBE, rotated once: 0xF7D; checksum 'F' + '7' + 'D'.
  // "AB": 'B' first (0xF7B), then 'A' rotated twice (0xEFB).
  const Case cases[] = {
      {"A", {0, 0, 0}, "FQD00C1", 0x00C1},
      {"A", {0, 0, 3}, "FTD00C1", 0x00C1},
      {"AB", {0, 0, 0}, "FTBEFB018C", 0x018C},
      {"", {5, 1, 2}, "0000", 0},
  };
  for (const auto& c : cases) {
    char out[64];
    EXPECT_EQ(QyHexScrambleText(out, c.in.c_str(), c.key), c.sum) << c.in;
    EXPECT_EQ(std::string(out), c.out) << c.in;
  }
}

TEST(QyHexScramble, OutputLengthAndAlphabet) {
  const QyHexScrambleKey key{122, 26, 58199};
  std::string in;
  for (int c = 1; c < 256; ++c) in.push_back(static_cast<char>(c));
  std::string out(3 * in.size() + 5, '\0');
  QyHexScrambleText(out.data(), in.c_str(), key);
  out.resize(out.find('\0'));
  ASSERT_EQ(out.size(), 3 * in.size() + 4);
  for (std::size_t i = 0; i < 3 * in.size(); ++i) {
    const char ch = out[i];
    EXPECT_TRUE((ch >= 'A' && ch <= 'F') || (ch >= 'H' && ch <= 'W')) << i << ch;
  }
}

TEST(QyHexScramble, KeyRecordLimit) {
  EXPECT_TRUE(QyHexScrambleKeyIsValid({122, 26, 0}));
  EXPECT_TRUE(QyHexScrambleKeyIsValid({0, 0, 0}));
  EXPECT_FALSE(QyHexScrambleKeyIsValid({10, 11, 0}));   // K1 > K0 overflows at c = 0
  EXPECT_FALSE(QyHexScrambleKeyIsValid({3900, 0, 0}));  // c + K0 leaves 12 bits
}

}  // namespace
