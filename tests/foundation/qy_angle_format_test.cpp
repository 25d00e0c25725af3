#include "foundation/qy_angle_format.h"

#include <gtest/gtest.h>

#include "foundation/qy_angle_parse.h"

namespace {

std::string Ascii(const char16_t* s) { return std::string(s, s + std::u16string(s).size()); }

TEST(QyFormatDms, PrintsWithCarry) {
  struct Case { double degrees; int decimals; const char* text; };
  const Case cases[] = {
      {35.5, 1, "35:30:00.0"},     {-139.7671, 2, "-139:46:01.56"}, {35.999999, 1, "36:00:00.0"},
      {10.99999999, 1, "11:00:00.0"}, {0, 0, "0:00:00"},             {59.9999999, 0, "60:00:00"},
      {1.0 / 60 * 59.99999, 1, "1:00:00.0"}, {12.5, 3, "12:30:00.000"},
      {-0.5, 0, "-0:30:00"},       {135.25, 2, "135:15:00.00"},
  };
  for (const auto& c : cases) {
    char16_t buffer[64];
    EXPECT_EQ(Ascii(QyFormatDms(c.degrees, c.decimals, buffer)), c.text) << c.degrees;
    EXPECT_EQ(Ascii(QyFormatDms(c.degrees, c.decimals, nullptr)), c.text);
    EXPECT_EQ(QyFormatDmsStr(c.degrees, c.decimals), std::u16string(QyFormatDms(c.degrees, c.decimals, buffer)));
  }
}

TEST(QyFormatDms, ReadsBackThroughTheParser) {
  for (double degrees : {35.6812, -139.7671, 0.0001, 89.99999}) {
    const double back = QyParseDms(QyFormatDmsStr(degrees, 3).c_str());
    EXPECT_NEAR(back, degrees, 0.0005 / 3600) << degrees;
  }
}

TEST(QyFormatDm, PrintsDecimalMinutesWithCarry) {
  struct Case { double degrees; int decimals; const char* text; };
  const Case cases[] = {
      {35.5083, 2, "35:30.50"}, {-35.5083, 2, "-35:30.50"}, {35.5, 0, "35:30"},
      {35.9999999, 2, "36:00.00"}, {10.0 + 5.999 / 60, 2, "10:06.00"}, {1.25, 1, "1:15.0"},
  };
  for (const auto& c : cases) {
    char16_t buffer[64];
    EXPECT_EQ(Ascii(QyFormatDm(c.degrees, c.decimals, buffer)), c.text) << c.degrees;
  }
}

TEST(QyFormatDmsParts, NineTextsOfTheAbsoluteAngle) {
  std::vector<std::u16string> parts{u"stale"};
  QyFormatDmsParts(-35.0 - 5.0 / 60 - 7.25 / 3600, 2, parts);
  const std::vector<std::u16string> expected{u"35", u"05", u"07.25", u"35", u" 5", u" 7.25", u"35", u"5", u"7.25"};
  EXPECT_EQ(parts, expected);
  QyFormatDmsParts(35.999999, 0, parts);
  EXPECT_EQ(parts, (std::vector<std::u16string>{u"36", u"00", u"00", u"36", u" 0", u" 0", u"36", u"0", u"0"}));
}

TEST(QyFormatLatLon, HemisphereLettersAndFolding) {
  char16_t buffer[64];
  EXPECT_EQ(Ascii(QyFormatLatitude(35.25, 1, buffer)), "N35:15:00.0");
  EXPECT_EQ(Ascii(QyFormatLatitude(-35.25, 1, buffer)), "S35:15:00.0");
  EXPECT_EQ(Ascii(QyFormatLatitude(100, 0, buffer)), "N80:00:00");      // over the pole
  EXPECT_EQ(Ascii(QyFormatLongitude(139.5, 1, buffer)), "E139:30:00.0");
  EXPECT_EQ(Ascii(QyFormatLongitude(-139.5, 1, nullptr)), "W139:30:00.0");
  EXPECT_EQ(Ascii(QyFormatLongitude(190, 0, buffer)), "W170:00:00");
}

}  // namespace
