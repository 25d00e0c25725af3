#include "platform/plat_utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatUtf8, RoundTripsJapaneseAndSupplementary) {
  const std::u16string text = u"東京都/データ/𠮟る.tif";
  const std::string utf8 = plat::ToUtf8(text);
  EXPECT_EQ(utf8, "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD/\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF/"
                  "\xF0\xA0\xAE\x9F\xE3\x82\x8B.tif");
  EXPECT_EQ(plat::FromUtf8(utf8), text);
}

TEST(PlatUtf8, InvalidInputBecomesReplacementCharacter) {
  struct Case { std::string in; std::u16string out; };
  const Case cases[] = {
      {"a\x80" "b", u"a\uFFFDb"},              // stray continuation byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong lead refused
      {"\xE3\x81", u"\uFFFD"},                 // truncated sequence
      {"\xED\xA0\x80", u"\uFFFD"},             // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},         // beyond U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(plat::FromUtf8(c.in), c.out) << c.in;
  EXPECT_EQ(plat::ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

}  // namespace
