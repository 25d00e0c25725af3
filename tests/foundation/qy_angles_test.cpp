#include "foundation/qy_angles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct AngleCase {
  double (*fn)(double, double);
  const char* name;
  double dx, dy, expected;
};

TEST(QyAngles, TableOfDirections) {
  const AngleCase cases[] = {
      {QyAtan2, "atan2", 0, 0, kQyHalfPi},
      {QyAtan2, "atan2", 0, -1, -kQyHalfPi},
      {QyAtan2, "atan2", -1, 0, kQyPi},
      {QyAtan2, "atan2", 1, 1, kQyPi / 4},
      {QyDirectionAngle, "direction", 0, 0, kQyThreeHalfPi},
      {QyDirectionAngle, "direction", 0, 2, kQyHalfPi},
      {QyDirectionAngle, "direction", 1, 0, 0},
      {QyDirectionAngle, "direction", 1, -1, kQyTwoPi - kQyPi / 4},
      {QyDirectionAngle, "direction", -1, -1, kQyPi + kQyPi / 4},
      {QyDirectionAngle, "direction", -1, 1, kQyPi - kQyPi / 4},
      {QyAngle0To2Pi, "0to2pi", -1, 0, kQyPi},
      {QyAngle0To2Pi, "0to2pi", 0, -1, kQyThreeHalfPi},
      {QyAngle0To2Pi, "0to2pi", 1, -1, kQyTwoPi - kQyPi / 4},
      {QyLineAngle, "line", -1, -1, kQyPi / 4},
      {QyLineAngle, "line", -1, 1, -kQyPi / 4},
      {QyLineAngle, "line", 0, -1, -kQyHalfPi},
      {QyHalfTurnAngle, "halfturn", -1, -1, -3 * kQyPi / 4},
      {QyHalfTurnAngle, "halfturn", -1, 0, kQyPi},
  };
  for (const AngleCase& c : cases) {
    EXPECT_NEAR(c.fn(c.dx, c.dy), c.expected, 1e-15) << c.name << " " << c.dx << "," << c.dy;
  }
}

TEST(QyWrapValue, FoldsByRemainder) {
  EXPECT_EQ(QyWrapValue(-360, 360), 0.0);
  EXPECT_TRUE(std::signbit(QyWrapValue(-360, 360)));  // -0
  EXPECT_EQ(QyWrapValue(725, 360), 5);
  EXPECT_EQ(QyWrapValue(-725, 360), -5);
  EXPECT_EQ(QyWrapValue(359.5, 360), 359.5);
  EXPECT_EQ(QyWrapValue(-359.5, 360), -359.5);
  EXPECT_EQ(QyWrapValue(1234.5, 0), 1234.5);
}

TEST(QyNormalize, LongitudeAndLatitude) {
  const struct { double in, lon, lat; } cases[] = {
      {190, -170, -10},  {100, 100, 80},   {200, -160, -20}, {-100, -100, -80},
      {300, -60, -60},   {-300, 60, 60},   {-200, 160, 20},  {45, 45, 45},
      {720 + 30, 30, 30}, {-180, -180, 0}, {180, 180, 0},    {-190, 170, 10},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(QyNormalizeLongitude(c.in), c.lon) << c.in;
    EXPECT_DOUBLE_EQ(QyNormalizeLatitude(c.in) + 0.0, c.lat) << c.in;
  }
}

}  // namespace
