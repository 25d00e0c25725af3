#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "crs/small_angle_series.h"

namespace {

// The whole series, every term worked out.
double WholeSine(double d) {
  const double d2 = d * d;
  return d * (1 - d2 / 6 * (1 - d2 / 20 * (1 - d2 / 42 * (1 - d2 / 72))));
}
double WholeCosine(double d) {
  const double d2 = d * d;
  return 1 - d2 / 2 * (1 - d2 / 12 * (1 - d2 / 30 * (1 - d2 / 56 * (1 - d2 / 90))));
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectWholeSeries(double d) {
  EXPECT_TRUE(SameBits(WholeSine(d), SmallAngleSine(d, d * d))) << std::hexfloat << d;
  EXPECT_TRUE(SameBits(WholeCosine(d), SmallAngleCosine(d * d))) << std::hexfloat << d;
}

// Around each point where a factor turns to 1, a thousand angles either
// side, of both signs.
TEST(SmallAngleSeriesTest, AnglesAroundEveryCutAnswerAsTheWholeSeries) {
  for (const double k : {2.0, 6.0, 12.0, 20.0, 30.0, 42.0, 56.0, 72.0, 90.0}) {
    SCOPED_TRACE(k);
    const double cut = std::sqrt(k * kSmallAngleNoTerm);
    double below = cut, above = cut;
    for (int i = 0; i < 1000; ++i) {
      ExpectWholeSeries(below);
      ExpectWholeSeries(-above);
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, 1.0);
    }
  }
}

TEST(SmallAngleSeriesTest, AnglesFromZeroTo005AnswerAsTheWholeSeries) {
  for (const double d : {0.0, -0.0, 1e-300, 1e-160, 1e-17, 1e-9, 1e-5, 1e-3, 0.0499}) ExpectWholeSeries(d);
  std::mt19937_64 random(2027);
  std::uniform_real_distribution<double> exponent(-20, std::log10(0.05));
  for (int i = 0; i < 200000; ++i) {
    const double d = std::pow(10.0, exponent(random));
    ExpectWholeSeries(i % 2 ? d : -d);
  }
}

}  // namespace
