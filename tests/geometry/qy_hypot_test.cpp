// QyHypot answers the very bits of std::hypot: at the edges of its own
// range and beyond them, for zeros, subnormals, infinities and not a
// number, and over random pairs across the exponent range.
#include "geometry/qy_hypot.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

double FromBits(uint64_t b) { return std::bit_cast<double>(b); }

// Not a number matches not a number; everything else bit for bit.
::testing::AssertionResult SameAsLibrary(double x, double y) {
  const double ours = QyHypot(x, y), theirs = std::hypot(x, y);
  if ((std::isnan(ours) && std::isnan(theirs)) || Bits(ours) == Bits(theirs)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << "QyHypot(" << x << ", " << y << ") = " << ours
                                       << ", std::hypot = " << theirs;
}

// 1.m × 2^e with the mantissa bits of `bits`, negative when asked.
double Scaled(uint64_t bits, int e, bool negative) {
  const double v = std::ldexp(1.0 + static_cast<double>(bits >> 12) * 0x1p-52, e);
  return negative ? -v : v;
}

TEST(QyHypotTest, SpecialValuesAndRangeEdges) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> values = {0.0,
                                      -0.0,
                                      inf,
                                      -inf,
                                      nan,
                                      std::numeric_limits<double>::denorm_min(),
                                      0x1.8p-1070,
                                      std::numeric_limits<double>::min(),
                                      std::nextafter(std::numeric_limits<double>::min(), 0.0),
                                      std::numeric_limits<double>::max(),
                                      0x1p-459,
                                      std::nextafter(0x1p-459, 0.0),
                                      std::nextafter(0x1p-459, 1.0),
                                      0x1p-460,
                                      0x1p511,
                                      std::nextafter(0x1p511, 0.0),
                                      std::nextafter(0x1p511, inf),
                                      0x1p512,
                                      0x1p-54,
                                      0x1p54,
                                      1.0,
                                      3.0,
                                      4.0,
                                      1e-300,
                                      1e300,
                                      0.1,
                                      12345678.9};
  for (const double x : values)
    for (const double y : values) {
      EXPECT_TRUE(SameAsLibrary(x, y));
      EXPECT_TRUE(SameAsLibrary(-x, y));
      EXPECT_TRUE(SameAsLibrary(x, -y));
    }
  // A signalling not a number and other stray bit patterns.
  EXPECT_TRUE(SameAsLibrary(FromBits(0x7ff0000000000001ULL), 1.0));
  EXPECT_TRUE(SameAsLibrary(FromBits(0x7ff0000000000001ULL), inf));
  EXPECT_TRUE(SameAsLibrary(-inf, FromBits(0xfff8000000000123ULL)));
}

TEST(QyHypotTest, RandomPairsOverTheExponentRange) {
  std::mt19937_64 random(20270101);
  for (int k = 0; k < 400000; ++k) {
    const uint64_t u = random(), v = random();
    // Any bit pattern at all.
    ASSERT_TRUE(SameAsLibrary(FromBits(u), FromBits(v)));
    // Exponents anywhere, the second within 40 binary orders of the first.
    const int e = static_cast<int>(u % 2100) - 1074;
    const double x = Scaled(u, e, u & 1), y = Scaled(v, e - static_cast<int>((v >> 40) % 41), v & 1);
    ASSERT_TRUE(SameAsLibrary(x, y));
    ASSERT_TRUE(SameAsLibrary(y, x));
  }
}

TEST(QyHypotTest, RandomPairsAboutTheEdgesOfTheInlineRange) {
  const int edges[] = {511, 512, 510, -459, -460, -458, -513, -537, -538, -1022, -1023, -1074, 1023, 0};
  std::mt19937_64 random(511459);
  for (int k = 0; k < 400000; ++k) {
    const uint64_t u = random(), v = random();
    const int e = edges[u % (sizeof edges / sizeof edges[0])];
    const double x = Scaled(u, e, u & 1), y = Scaled(v, e - static_cast<int>((v >> 40) % 64) + 4, v & 2);
    ASSERT_TRUE(SameAsLibrary(x, y));
    ASSERT_TRUE(SameAsLibrary(y, x));
  }
}

TEST(QyHypotTest, RandomCoordinateDifferences) {
  // Differences of survey coordinates: from a millimetre to a thousand
  // kilometres, the sides of every order of ratio.
  std::mt19937_64 random(4242);
  std::uniform_real_distribution<double> unit(-0.5, 0.5);
  for (int k = 0; k < 400000; ++k) {
    const double scale = std::ldexp(1.0, static_cast<int>(random() % 40) - 10);
    const double x = unit(random) * scale, y = unit(random) * scale * std::ldexp(1.0, -static_cast<int>(random() % 30));
    ASSERT_TRUE(SameAsLibrary(x, y));
    ASSERT_TRUE(SameAsLibrary(y, x));
  }
  // Integer sides, whose sums of squares are exact.
  for (int a = 0; a <= 300; ++a)
    for (int b = 0; b <= 300; ++b) ASSERT_TRUE(SameAsLibrary(a, b));
}

}  // namespace
