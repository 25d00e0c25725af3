#include "platform/plat_decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

double RoundTrip(double x, int* rc = nullptr) {
  plat::PlatDecimal d;
  int code = plat::VarDecFromR8(x, &d);
  if (rc) *rc = code;
  if (code != plat::kDecOk) return std::numeric_limits<double>::quiet_NaN();
  double back = 0;
  EXPECT_EQ(plat::VarR8FromDec(&d, &back), plat::kDecOk);
  return back;
}

TEST(PlatDecimal, KeepsFifteenSignificantDigits) {
  plat::PlatDecimal d;
  ASSERT_EQ(plat::VarDecFromR8(0.1 + 0.2, &d), plat::kDecOk);
  EXPECT_EQ(d.digits, 3u);
  EXPECT_EQ(d.exponent, -1);
  EXPECT_FALSE(d.negative);
  ASSERT_EQ(plat::VarDecFromR8(-123456.789012345678, &d), plat::kDecOk);
  EXPECT_EQ(d.digits, 123456789012346u);
  EXPECT_EQ(d.exponent, -9);
  EXPECT_TRUE(d.negative);
  EXPECT_EQ(RoundTrip(1.005 * 100), 100.5);
  EXPECT_EQ(RoundTrip(0.0), 0.0);
  EXPECT_EQ(RoundTrip(7.9e28), 7.9e28);
}

TEST(PlatDecimal, FailsWhereTheDecimalCannotHoldTheValue) {
  int rc = 0;
  for (double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN(), 79228162514264337593543950336.0, -1e29,
                   1e300}) {
    RoundTrip(x, &rc);
    EXPECT_EQ(rc, plat::kDecOverflow) << x;
  }
  EXPECT_EQ(plat::VarDecFromR8(1.0, nullptr), plat::kDecOverflow);
}

// Python's own float formatting gives the same 15-digit round trip.
TEST(PlatDecimal, AgreesWithPythonOnRandomDoubles) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("plat_decimal_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::mt19937_64 rng(20261215);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-40, 27);  // below the 7.9e28 limit
  std::vector<double> values;
  for (int i = 0; i < 3000; ++i) values.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
  // Near the halves between two 15-digit decimals, where the digits cannot
  // be had without printing, and next to powers of ten.
  std::uniform_int_distribution<int64_t> fifteen(100000000000000, 999999999999999);
  for (int i = 0; i < 1000; ++i)
    values.push_back((static_cast<double>(fifteen(rng)) + 0.5) * std::pow(10.0, exponent(rng) - 14));
  // A few units in the last place of the scaled digits either side of those
  // halves, at each binary magnitude the digits span.
  for (double offset : {-0.0703125, -0.0625, -0.03125, -0.015625, -0.0078125, -0.00390625, 0.00390625, 0.0078125,
                        0.015625, 0.03125, 0.0625, 0.0703125})
    for (int i = 0; i < 60; ++i)
      values.push_back((static_cast<double>(fifteen(rng)) + 0.5 + offset) * std::pow(10.0, exponent(rng) - 14));
  for (int e = -30; e <= 27; ++e)
    for (double near : {std::pow(10.0, e), std::nextafter(std::pow(10.0, e), 0.0), 9.999999999999995 * std::pow(10.0, e)})
      values.push_back(near);
  {
    std::ofstream in(dir / "in.txt");
    char text[64];
    for (double v : values) {
      std::snprintf(text, sizeof text, "%a\n", v);
      in << text;
    }
  }
  std::string command = "python3 -c \"import sys\nfor l in open(sys.argv[1]):\n"
                        "  print(float('%.15g' % float.fromhex(l)).hex())\" " +
                        (dir / "in.txt").string() + " > " + (dir / "out.txt").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream out(dir / "out.txt");
  std::string line;
  size_t index = 0;
  while (std::getline(out, line) && index < values.size()) {
    double expected = std::strtod(line.c_str(), nullptr);
    EXPECT_EQ(RoundTrip(values[index]), expected) << values[index];
    ++index;
  }
  EXPECT_EQ(index, values.size());
  fs::remove_all(dir);
}

}  // namespace
