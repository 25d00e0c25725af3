#include "foundation/qy_angle_format.h"

#include <gtest/gtest.h>

#include "foundation/qy_angle_parse.h"
#include "foundation/qy_point.h"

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
  auto texts = [](const CArray<std::u16string>& a) {
    std::vector<std::u16string> out;
    for (ptrdiff_t i = 0; i < a.GetSize(); ++i) out.push_back(a[i]);
    return out;
  };
  CArray<std::u16string> parts;
  parts.Add(u"stale");
  QyFormatDmsParts(-35.0 - 5.0 / 60 - 7.25 / 3600, 2, parts);
  const std::vector<std::u16string> expected{u"35", u"05", u"07.25", u"35", u" 5", u" 7.25", u"35", u"5", u"7.25"};
  EXPECT_EQ(texts(parts), expected);
  QyFormatDmsParts(35.999999, 0, parts);
  EXPECT_EQ(texts(parts), (std::vector<std::u16string>{u"36", u"00", u"00", u"36", u" 0", u" 0", u"36", u"0", u"0"}));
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

TEST(QyFormatLonLat, FoldsAndLabelsBothParts) {
  struct Case { double lon, lat; unsigned flags; const char* text; };
  const Case cases[] = {
      {139.5, 35.25, 1, "E139:30:00.0 N35:15:00.0"},
      {-139.5, -35.25, 0, "W139:30:00 S35:15:00"},
      {190, 100, 0, "W170:00:00 N80:00:00"},
      {370, -100, 0, "E10:00:00 S80:00:00"},
      {0, 300, 0, "E0:00:00 S60:00:00"},
      {190, 100, 0x100, "E190:00:00 N100:00:00"},
      {139.76710, 35.68120, 0x102, "E139:46:01.56 N35:40:52.32"},
  };
  for (const auto& c : cases) {
    char16_t buffer[64];
    EXPECT_EQ(Ascii(QyFormatLonLat(_FPOINT(c.lon, c.lat), c.flags, buffer)), c.text);
    EXPECT_EQ(Ascii(QyFormatLonLat(_FPOINT(c.lon, c.lat), c.flags, nullptr)), c.text);
  }
}

TEST(QyParseLonLat, ReadsBothPartsWithLettersOrSigns) {
  struct Case { const char16_t* text; double lon, lat; };
  const Case cases[] = {
      {u"-139:30:00 -35:15:00", -139.5, -35.25}, {u"W139:30:00 S35:15:00", -139.5, -35.25},
      {u"E139:30:00 N35:15:00", 139.5, 35.25},   {u"139:30:00  35:15:00", 139.5, 35.25},
      {u"139:30", 139.5, 0},                     {u"", 0, 0},
  };
  for (const auto& c : cases) {
    const _FPOINT p = QyParseLonLat(c.text);
    EXPECT_NEAR(p.x, c.lon, 1e-12);
    EXPECT_NEAR(p.y, c.lat, 1e-12);
    EXPECT_EQ(p.z, 0);
  }
  char16_t buffer[64];
  const _FPOINT p = QyParseLonLat(QyFormatLonLat(_FPOINT(-70.25, -33.5), 3, buffer));
  EXPECT_NEAR(p.x, -70.25, 1e-9);
  EXPECT_NEAR(p.y, -33.5, 1e-9);
}

}  // namespace
