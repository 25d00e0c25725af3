// Reading decimal texts as doubles: every reading, the short whole-number
// forms included, equals the C library's strtod of the same text bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "foundation/qy_char16.h"

namespace {

std::uint64_t DecimalBits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Texts of 1 to 19 digits with the point at every place, signs and
// exponents, against strtod (the process runs in the C locale). Seed 124.
TEST(QyToDoubleA, EqualsStrtodBitForBit) {
  std::mt19937_64 rng(124);
  const char* fixed[] = {"0", "-0", "-0.0", "0.1", "0.3", "1.", ".5", "30000.125", "-12000.25", "89.99",
                         "999999999999999", "9999999999999999", "123456789012345.6", "0.000000000000001",
                         "1e3", "1e", "1.5E-2", "+7.25", "12abc", "  42.5"};
  for (const char* text : fixed)
    EXPECT_EQ(DecimalBits(qy_text::ToDoubleA(text)), DecimalBits(std::strtod(text, nullptr))) << text;
  for (int i = 0; i < 200000; ++i) {
    const int count = 1 + static_cast<int>(rng() % 19);
    std::string digits;
    for (int k = 0; k < count; ++k) digits.push_back(static_cast<char>('0' + rng() % 10));
    const int point = static_cast<int>(rng() % (count + 2));
    std::string text = rng() % 4 == 0 ? "-" : "";
    text += point <= count ? digits.substr(0, point) + "." + digits.substr(point) : digits;
    if (rng() % 8 == 0) text += "e" + std::to_string(static_cast<int>(rng() % 40) - 20);
    ASSERT_EQ(DecimalBits(qy_text::ToDoubleA(text.c_str())), DecimalBits(std::strtod(text.c_str(), nullptr))) << text;
  }
}

}  // namespace
