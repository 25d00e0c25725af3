#include "foundation/qy_number_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Ascii(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(QyFormatDouble, CompactTextWithFifteenDigits) {
  struct Case { double value; int decimals; const char* text; };
  const Case cases[] = {
      {1.5, 3, "1.5"},
      {2.0, 6, "2"},
      {-0.0001, 3, "0"},
      {123456789.123456, 10, "123456789.123456"},
      {2e16, 3, "2.000e+16"},
      {1e-12, 2, "1.00e-12"},
      {1e-120, 3, "0"},
      {0.1, 20, "0.1"},
      {1.0 / 3.0, 20, "0.33333333333333"},
      {1e15, 3, "1000000000000000"},
      {-2.5, 0, "-3"},                 // halves away from zero
      {0.1 + 0.2, 20, "0.3"},          // tidied first
      {-1234.5678, 2, "-1234.57"},
      {-0.0, 5, "0"},
      {99999999999999.9, 20, "100000000000000"},  // the integer text already takes 15 digits
      {1.5, -2, "2"},
      {-3e-11, 1, "-3.0e-11"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Ascii(QyFormatDouble(c.value, c.decimals)), c.text) << c.value << " " << c.decimals;
}

TEST(QyFormatFixed, KeepsTrailingZeros) {
  EXPECT_EQ(QyFormatFixed(1.005, 2), u"1.01");
  EXPECT_EQ(QyFormatFixed(2.5, 0), u"3");
  EXPECT_EQ(QyFormatFixed(-1.25, 1), u"-1.3");
  EXPECT_EQ(QyFormatFixed(3, 3), u"3.000");
}

TEST(QyFormatNumberGrouped, InsertsThousandsSeparators) {
  struct Case { double value; int decimals; const char* text; };
  const Case cases[] = {
      {1234567.891, 2, "1,234,567.89"}, {-1234.5, 1, "-1,234.5"}, {-123.5, 1, "-123.5"},
      {123456, 0, "123,456"},           {-123456, 0, "-123,456"}, {12, 2, "12.00"},
      {1e-11, 2, "0.00"},               {999.999, 2, "1,000.00"}, {0, 0, "0"},
      {2e15, 2, "2.000000000000000e+15"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ascii(QyFormatNumberGroupedStr(c.value, c.decimals)), c.text) << c.value;
    char16_t buffer[64];
    EXPECT_EQ(Ascii(QyFormatNumberGrouped(buffer, c.value, c.decimals)), c.text);
  }
  EXPECT_EQ(std::u16string(QyFormatNumberGrouped(nullptr, 1000, 0)), u"1,000");
  EXPECT_EQ(QyFormatNumberGroupedStr(-2e16, 0), u"-2.000000000000000e+16");
}

}  // namespace
