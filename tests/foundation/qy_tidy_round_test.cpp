#include "foundation/qy_tidy_round.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

double FromBits(uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

uint64_t Bits(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(QyTidyDouble, ZeroAndWholeNumbersPassThrough) {
  EXPECT_EQ(Bits(QyTidyDouble(0.0)), Bits(0.0));
  EXPECT_EQ(Bits(QyTidyDouble(-0.0)), Bits(0.0));  // -0 becomes +0
  EXPECT_EQ(QyTidyDouble(42.0), 42.0);
  EXPECT_EQ(QyTidyDouble(-2147483648.0), -2147483648.0);
  EXPECT_EQ(QyTidyDouble(2147483647.0), 2147483647.0);
}

TEST(QyTidyDouble, RemovesBinaryNoise) {
  EXPECT_NE(0.1 + 0.2, 0.3);
  EXPECT_EQ(QyTidyDouble(0.1 + 0.2), 0.3);
  EXPECT_EQ(QyTidyDouble(1.005 * 100), 100.5);
  EXPECT_EQ(QyTidyDouble(-(0.1 + 0.2)), -0.3);
  EXPECT_EQ(QyTidyDouble(1.1 * 1.1), 1.21);
  EXPECT_EQ(QyTidyDouble(2.9999999999999996), 3.0);
  // Whole numbers beyond the 32-bit range go through the decimal and survive.
  EXPECT_EQ(QyTidyDouble(1e20), 1e20);
  EXPECT_EQ(QyTidyDouble(4294967296.0), 4294967296.0);
  // Small magnitudes keep their 15 significant digits.
  EXPECT_EQ(QyTidyDouble(1.23456789012345e-30), 1.23456789012345e-30);
}

TEST(QyTidyDouble, FallsBackToNudgeBeyondTheDecimalRange) {
  // 1e30 is beyond the 96-bit decimal: the value moves one unit away from zero.
  EXPECT_EQ(QyTidyDouble(1e30), std::nextafter(1e30, kInf));
  EXPECT_EQ(QyTidyDouble(-1e30), std::nextafter(-1e30, -kInf));
  // Infinities would nudge into a NaN: they come back unchanged.
  EXPECT_EQ(QyTidyDouble(kInf), kInf);
  EXPECT_EQ(QyTidyDouble(-kInf), -kInf);
  EXPECT_TRUE(std::isnan(QyTidyDouble(kNaN)));
}

TEST(QyNudgeDouble, MovesOneUnitAwayFromZero) {
  EXPECT_EQ(QyNudgeDouble(1.0), std::nextafter(1.0, 2.0));
  EXPECT_EQ(QyNudgeDouble(-2.5), std::nextafter(-2.5, -3.0));
  EXPECT_EQ(QyNudgeDouble(100.49999999999999), 100.5);
  // Carry through bytes: low byte 0xFF becomes 0, the next byte goes up.
  EXPECT_EQ(Bits(QyNudgeDouble(FromBits(0x3FF00000000000FFull))), 0x3FF0000000000100ull);
  EXPECT_EQ(Bits(QyNudgeDouble(FromBits(0x3FF000FFFFFFFFFFull))), 0x3FF0010000000000ull);
}

TEST(QyNudgeDouble, AllSixLowBytesSetComeBackUnchanged) {
  for (uint64_t bits : {0x3FFFFFFFFFFFFFFFull, 0x3FF0FFFFFFFFFFFFull, 0xC00AFFFFFFFFFFFFull}) {
    EXPECT_EQ(Bits(QyNudgeDouble(FromBits(bits))), bits);
  }
}

TEST(QyTidyUpDown, DetourOrOneUnitEitherWay) {
  EXPECT_EQ(QyTidyUp(0.1 + 0.2), 0.3);
  EXPECT_EQ(QyTidyDown(0.1 + 0.2), 0.3);
  EXPECT_EQ(QyTidyUp(1e30), std::nextafter(1e30, kInf));
  EXPECT_EQ(QyTidyDown(1e30), std::nextafter(1e30, 0.0));
  EXPECT_EQ(QyTidyDown(-1e30), std::nextafter(-1e30, 0.0));
  // Borrow: the lowest non-zero byte goes down, the zero bytes below become 0xFF.
  double huge = FromBits(0x4630000000010000ull);  // about 2^100, beyond the decimal
  EXPECT_EQ(Bits(QyTidyDown(huge)), 0x463000000000FFFFull);
  // All six low bytes 0x00: the decrement leaves the value alone.
  EXPECT_EQ(QyTidyDown(std::ldexp(1.0, 100)), std::ldexp(1.0, 100));
  // All six low bytes 0xFF: the increment leaves the value alone.
  double full = FromBits(0x463FFFFFFFFFFFFFull);
  EXPECT_EQ(Bits(QyTidyUp(full)), 0x463FFFFFFFFFFFFFull);
  EXPECT_EQ(Bits(QyTidyDown(full)), 0x463FFFFFFFFFFFFEull);
}

TEST(QyFloorTidy, FloorsTheTidiedValue) {
  EXPECT_EQ(QyFloorTidy(0.0), 0.0);
  EXPECT_EQ(QyFloorTidy(2.9999999999999996), 3.0);  // plain floor gives 2
  EXPECT_EQ(QyFloorTidy(2.7), 2.0);
  EXPECT_EQ(QyFloorTidy(-2.2), -3.0);
  EXPECT_EQ(QyFloorTidy(kInf), kInf);
  EXPECT_TRUE(std::isnan(QyFloorTidy(kNaN)));
}

struct RoundCase {
  double x;
  int32_t n;
  int32_t mode;
  double expected;
};

class QyRoundDecimalsTable : public ::testing::TestWithParam<RoundCase> {};

TEST_P(QyRoundDecimalsTable, Rounds) {
  const RoundCase& c = GetParam();
  double got = QyRoundDecimals(c.x, c.n, c.mode);
  EXPECT_EQ(got, c.expected) << c.x << " n=" << c.n << " mode=" << c.mode;
  EXPECT_FALSE(std::signbit(got) && got == 0) << "negative zero";
}

INSTANTIATE_TEST_SUITE_P(
    WorkedValues, QyRoundDecimalsTable,
    ::testing::Values(
        // Half away from zero (mode 5, also 0 and anything above 4).
        RoundCase{1.005, 2, 5, 1.01}, RoundCase{0.285, 2, 5, 0.29},
        RoundCase{-0.125, 2, 5, -0.13}, RoundCase{2.5, 0, 5, 3.0}, RoundCase{-2.5, 0, 5, -3.0},
        RoundCase{1.005, 2, 0, 1.01}, RoundCase{2.5, 0, 7, 3.0}, RoundCase{2.5, 0, -1, 3.0},
        RoundCase{0.1 + 0.2, 15, 5, 0.3},
        // Floor (mode 1): a tidied product, so 2.3 * 10 is 23, not 22.999...
        RoundCase{2.3, 1, 1, 2.3}, RoundCase{2.39, 1, 1, 2.3}, RoundCase{-2.31, 1, 1, -2.4},
        RoundCase{2.5, 0, 1, 2.0}, RoundCase{-2.5, 0, 1, -3.0},
        // Ceiling (mode 2): 0.1 + 0.2 to one decimal stays 0.3.
        RoundCase{0.1 + 0.2, 1, 2, 0.3}, RoundCase{0.31, 1, 2, 0.4}, RoundCase{-0.39, 1, 2, -0.3},
        RoundCase{2.5, 0, 2, 3.0}, RoundCase{-2.5, 0, 2, -2.0},
        // Toward zero (mode 3); a value cut to zero gives +0.
        RoundCase{-1.239, 2, 3, -1.23}, RoundCase{1.239, 2, 3, 1.23}, RoundCase{-0.001, 2, 3, 0.0},
        RoundCase{2.5, 0, 3, 2.0}, RoundCase{-2.5, 0, 3, -2.0},
        // Half to even (mode 4).
        RoundCase{2.5, 0, 4, 2.0}, RoundCase{3.5, 0, 4, 4.0}, RoundCase{-2.5, 0, 4, -2.0},
        RoundCase{0.125, 2, 4, 0.12}, RoundCase{0.135, 2, 4, 0.14},
        // Negative decimals round to tens, hundreds.
        RoundCase{1250.0, -2, 5, 1300.0}, RoundCase{-1250.0, -2, 5, -1300.0},
        RoundCase{1250.0, -2, 4, 1200.0}, RoundCase{1299.0, -2, 1, 1200.0},
        RoundCase{1201.0, -2, 2, 1300.0}, RoundCase{-1299.0, -2, 3, -1200.0},
        RoundCase{15.0, -1, 5, 20.0}));

TEST(QyRoundDecimals, InfinitiesAndNaNComeBackUnchanged) {
  for (int32_t mode = 0; mode <= 5; ++mode) {
    EXPECT_EQ(QyRoundDecimals(kInf, 2, mode), kInf) << mode;
    EXPECT_EQ(QyRoundDecimals(-kInf, 2, mode), -kInf) << mode;
    EXPECT_TRUE(std::isnan(QyRoundDecimals(kNaN, 2, mode))) << mode;
    // The scaled value overflows: a double this large is already whole.
    EXPECT_EQ(QyRoundDecimals(1e307, 2, mode), 1e307) << mode;
  }
}

TEST(QyRoundDecimals, NamedModesMatchTheModeNumbers) {
  for (double x : {1.005, -0.125, 2.5, 1234.5678, -0.001}) {
    EXPECT_EQ(QyRoundFloor(x, 2), QyRoundDecimals(x, 2, 1));
    EXPECT_EQ(QyRoundCeiling(x, 2), QyRoundDecimals(x, 2, 2));
    EXPECT_EQ(QyRoundTowardZero(x, 2), QyRoundDecimals(x, 2, 3));
    EXPECT_EQ(QyRoundHalfEven(x, 2), QyRoundDecimals(x, 2, 4));
    EXPECT_EQ(QyRoundHalfAway(x, 2), QyRoundDecimals(x, 2, 5));
  }
}

TEST(QyRoundToLong, HalvesAwayFromZero) {
  EXPECT_EQ(QyRoundToLong(2.5), 3);
  EXPECT_EQ(QyRoundToLong(-2.5), -3);
  EXPECT_EQ(QyRoundToLong(2.4999), 2);
  EXPECT_EQ(QyRoundToLong(-2.4999), -2);
  EXPECT_EQ(QyRoundToLong(0.0), 0);
  EXPECT_EQ(QyRoundToLong(2147483647.4), 2147483647);
  EXPECT_EQ(QyRoundToLong(-2147483648.4), -2147483647 - 1);
  EXPECT_EQ(QyRoundToLong(3e9), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(QyRoundToLong(kNaN), std::numeric_limits<int32_t>::min());
}

}  // namespace
