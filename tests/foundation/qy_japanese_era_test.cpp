#include "foundation/qy_japanese_era.h"

#include <gtest/gtest.h>

namespace {

TEST(QyJapaneseEra, EraOfADateAtTheBoundaries) {
  struct Case { int y, m, d; const char16_t* name; int era_year; };
  const Case cases[] = {
      {1868, 1, 1, u"明治", 1},     {1912, 7, 29, u"明治", 45}, {1912, 7, 30, u"大正", 1},
      {1926, 12, 24, u"大正", 15},  {1926, 12, 25, u"昭和", 1}, {1989, 1, 7, u"昭和", 64},
      {1989, 1, 8, u"平成", 1},     {2019, 4, 30, u"平成", 31}, {2019, 5, 1, u"令和", 1},
      {2026, 12, 15, u"令和", 8},
  };
  for (const auto& c : cases) {
    const QyJapaneseEra* era = QyFindJapaneseEra(c.y, c.m, c.d);
    ASSERT_NE(era, nullptr);
    EXPECT_EQ(std::u16string(era->name), c.name) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(QyJapaneseEraYear(*era, c.y), c.era_year);
    EXPECT_EQ(QyJapaneseEraToGregorianYear(*era, c.era_year), c.y);
  }
  EXPECT_EQ(QyFindJapaneseEra(1867, 12, 31), nullptr);
}

TEST(QyJapaneseEra, FindsErasByNameShortNameEnglishAndLetter) {
  const auto eras = QyJapaneseEras();
  ASSERT_EQ(eras.size(), 5u);
  const char16_t letters[] = u"MTSHR";
  for (size_t i = 0; i < eras.size(); ++i) EXPECT_EQ(eras[i].letter, letters[i]);
  struct Case { const char16_t* name; char16_t letter; };
  const Case cases[] = {
      {u"平成", u'H'}, {u"令", u'R'}, {u"Showa", u'S'}, {u"shōwa", u'S'}, {u"TAISHŌ", u'T'},
      {u"m", u'M'},    {u"R", u'R'},
  };
  for (const auto& c : cases) {
    const QyJapaneseEra* era = QyFindJapaneseEraByName(c.name);
    ASSERT_NE(era, nullptr);
    EXPECT_EQ(era->letter, c.letter);
  }
  EXPECT_EQ(QyFindJapaneseEraByName(u"X"), nullptr);
  EXPECT_EQ(QyFindJapaneseEraByName(u""), nullptr);
}

}  // namespace
