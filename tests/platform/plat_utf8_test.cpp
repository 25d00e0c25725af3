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

// Plain ASCII goes over eight bytes at a time: a sequence that is not ASCII
// (valid or not) at any place in a long ASCII text, and a text read into a
// string that held a longer one before, come out as the sequence alone does
// between the ASCII around it.
TEST(PlatUtf8, AsciiAroundSequencesAtEveryOffset) {
  struct Case { std::string in; std::u16string out; };
  const Case cases[] = {
      {"\xE6\x9D\xB1", u"東"},             {"\xC3\xA9", u"é"},
      {"\xF0\xA0\xAE\x9F", u"𠮟"},        {"\x80", u"\uFFFD"},
      {"\xE3\x81", u"\uFFFD"},             {"\xFF", u"\uFFFD"},
      {"\x7F", u"\x7F"},
  };
  const std::string ascii = "0123456789abcdefghijklmnopqrstuvwxyz-ABC";
  std::u16string into(200, u'x');
  for (const auto& c : cases)
    for (size_t at = 0; at <= 20; ++at)
      for (size_t tail : {size_t{0}, size_t{3}, size_t{8}, size_t{19}}) {
        const std::string in = ascii.substr(0, at) + c.in + ascii.substr(0, tail);
        std::u16string out;
        for (char a : ascii.substr(0, at)) out += static_cast<char16_t>(a);
        out += c.out;
        for (char a : ascii.substr(0, tail)) out += static_cast<char16_t>(a);
        EXPECT_EQ(plat::FromUtf8(in), out) << at << " " << tail;
        plat::FromUtf8Into(in, &into);
        EXPECT_EQ(into, out) << at << " " << tail;
      }
  plat::FromUtf8Into("", &into);
  EXPECT_TRUE(into.empty());
}

}  // namespace
