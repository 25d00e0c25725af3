#include "foundation/qy_scrambler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(QyScrambler, WheelBytesFollowTheKeyDerivation) {
  // Key "A": s advances by (65 + i) x 17 mod 256; d[i] = 65 x s + 65 mod 256.
  // The key byte of output 0 is d[0] ^ d[23] ^ d[47].
  std::vector<unsigned> d(72);
  unsigned s = 0;
  for (unsigned i = 0; i < 72; ++i) {
    s = (s + (65 + i) * 17) % 256;
    d[i] = (65 * s + 65) % 256;
  }
  std::uint8_t bytes[2] = {0, 0};
  QyScrambleBytes(bytes, 2, "A", 1);
  EXPECT_EQ(bytes[0], d[0] ^ d[23] ^ d[47]);
  EXPECT_EQ(bytes[1], d[1] ^ d[24] ^ d[48]);
}

TEST(QyScrambler, RoundTripAndPeriodOf13800) {
  const std::string key = "k3y-T3xt!";
  std::vector<std::uint8_t> data(20000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  auto scrambled = data;
  QyScrambleBytes(scrambled.data(), scrambled.size(), key.data(), key.size());
  EXPECT_NE(scrambled, data);
  QyUnscrambleBytes(scrambled.data(), scrambled.size(), key.data(), key.size());
  EXPECT_EQ(scrambled, data);

  std::vector<std::uint8_t> zeros(2 * 13800, 0);
  QyScrambleBytes(zeros.data(), zeros.size(), key.data(), key.size());
  EXPECT_TRUE(std::equal(zeros.begin(), zeros.begin() + 13800, zeros.begin() + 13800));
  EXPECT_FALSE(std::equal(zeros.begin(), zeros.begin() + 13799, zeros.begin() + 1));
}

TEST(QyScrambler, ApplyContinuesTheStreamAcrossCalls) {
  const std::string key = "abc";
  std::vector<std::uint8_t> whole(1000, 0x33), pieces(1000, 0x33);
  QyScrambler(key.data(), key.size(), 0).Apply(whole.data(), whole.size());
  QyScrambler scrambler(key.data(), key.size(), 1);
  scrambler.Apply(pieces.data(), 1);
  scrambler.Apply(pieces.data() + 1, 498);
  scrambler.Apply(pieces.data() + 499, 501);
  EXPECT_EQ(pieces, whole);
}

TEST(QyScrambler, NoKeyLeavesBytesAsTheyAre) {
  std::vector<std::uint8_t> data(10, 0x42);
  QyScrambleBytes(data.data(), data.size(), nullptr, 0);
  EXPECT_EQ(data, std::vector<std::uint8_t>(10, 0x42));
}

}  // namespace
