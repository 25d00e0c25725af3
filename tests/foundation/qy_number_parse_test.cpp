#include "foundation/qy_number_parse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(QyParseNumber, IgnoresCommasAndReadsFractions) {
  struct Case { const char16_t* text; double value; };
  const Case cases[] = {
      {u"1,234.5", 1234.5}, {u"3/4", 0.75}, {u"3/0", 3}, {u"-3/-4", -3}, {u"1,5/2", 7.5},
      {u"  -2.5e2xyz", -250}, {u"", 0}, {nullptr, 0}, {u"abc", 0}, {u".5", 0.5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(QyParseNumber(c.text), c.value);
}

TEST(QyParseNumber, LongTextsAndTextsAfterTheNumber) {
  // Leading zeros far beyond a short number's length still read.
  const std::u16string zeros = std::u16string(300, u'0') + u"12.5";
  EXPECT_DOUBLE_EQ(QyParseNumber(zeros.c_str()), 12.5);
  const std::u16string longFraction = std::u16string(200, u'0') + u"3/" + std::u16string(200, u'0') + u"4";
  EXPECT_DOUBLE_EQ(QyParseNumber(longFraction.c_str()), 0.75);
  // Only the first 990 characters (without commas) count.
  const std::u16string cut = std::u16string(989, u'0') + u"12";
  EXPECT_DOUBLE_EQ(QyParseNumber(cut.c_str()), 1);
  const std::u16string commas = std::u16string(20, u',') + std::u16string(989, u'0') + u"12";
  EXPECT_DOUBLE_EQ(QyParseNumber(commas.c_str()), 1);
  EXPECT_DOUBLE_EQ(QyParseNumber(u"12.5メートル"), 12.5);
}

TEST(QyParseFraction64, PacksNumeratorLowDenominatorHigh) {
  struct Case { const char16_t* text; int32_t low, high; };
  const Case cases[] = {
      {u"3/4", 3, 4}, {u"3/-4", -3, 4}, {u"-3/-4", 3, 4}, {u"//7/8", 7, 8},
  };
  for (const auto& c : cases) {
    const uint64_t v = static_cast<uint64_t>(QyParseFraction64(c.text));
    EXPECT_EQ(static_cast<int32_t>(v & 0xFFFFFFFFu), c.low);
    EXPECT_EQ(static_cast<int32_t>(v >> 32), c.high);
  }
  EXPECT_EQ(QyParseFraction64(u"5"), 0);
  EXPECT_EQ(QyParseFraction64(u"5/"), 0);
  EXPECT_EQ(QyParseFraction64(nullptr), 0);
}

TEST(QyParseIntN, SkipsLeadingTextAndStopsAfterTheNumber) {
  struct Case { const char* text; int count; int value; };
  const Case cases[] = {
      {"ab-12cd", 10, -12}, {"0042x7", 10, 42}, {"12-3", 10, 12}, {"123456", 3, 123},
      {"x", 1, 0},          {"-0-5", 10, -5},   {"7 8", 10, 7},  {"", 5, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QyParseIntNA(c.text, c.count), c.value) << c.text;
    std::u16string wide(c.text, c.text + std::strlen(c.text));
    EXPECT_EQ(QyParseIntN(wide.c_str(), c.count), c.value) << c.text;
  }
}

TEST(QyParseHex, DigitsSignAndEnd) {
  EXPECT_EQ(QyParseHexInt(u"0x1F"), 0x1F);
  EXPECT_EQ(QyParseHexInt(u"ff zz 12"), 0xFF);
  EXPECT_EQ(QyParseHexInt(u"-a0"), -0xA0);
  EXPECT_EQ(QyParseHexInt(u"FFFFFFFF"), -1);
  EXPECT_EQ(QyParseHexInt(u""), 0);
  EXPECT_EQ(QyParseHexInt(nullptr), 0);
  EXPECT_EQ(QyParseHexNA("abcdef", 2), 0xAB);
  EXPECT_EQ(QyParseHexInt64(u"123456789abcdef0"), 0x123456789ABCDEF0LL);
}

TEST(QyParseHexColor, HashSwapsRedAndBlue) {
  EXPECT_EQ(QyParseHexColor(u"#0000FF"), 0xFF0000u);
  EXPECT_EQ(QyParseHexColor(u"#AABBCC"), 0xCCBBAAu);
  EXPECT_EQ(QyParseHexColor(u"#80FF0000"), 0x800000FFu);
  EXPECT_EQ(QyParseHexColor(u"AABBCC"), 0xAABBCCu);
  EXPECT_EQ(QyParseHexColor(u""), 0u);
  EXPECT_EQ(QyParseHexArgb(u"#ff0000"), 0xFF0000FFu);
  EXPECT_EQ(QyParseHexArgb(u"#80ff0000"), 0x800000FFu);
  EXPECT_EQ(QyParseHexArgb(u"00ff00"), 0xFF00FF00u);
  EXPECT_EQ(QyParseHexArgb(nullptr), 0u);
}

TEST(QyParseDoubleN, ReadsAtMostCountBytes) {
  EXPECT_DOUBLE_EQ(QyParseDoubleN("12.5678", 4), 12.5);
  EXPECT_DOUBLE_EQ(QyParseDoubleN("-1e3", 4), -1000);
  EXPECT_DOUBLE_EQ(QyParseDoubleN("abc", 3), 0);
  EXPECT_DOUBLE_EQ(QyParseDoubleN(nullptr, 3), 0);
}

}  // namespace
