#include "foundation/qy_text_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

int Find(const std::string& data, const std::string& pattern) {
  return QyBoyerMooreFind(reinterpret_cast<const unsigned char*>(data.data()),
                          static_cast<int>(data.size()),
                          reinterpret_cast<const unsigned char*>(pattern.data()),
                          static_cast<int>(pattern.size()));
}

TEST(QyBoyerMooreFind, FindsTheFirstMatch) {
  struct Case { std::string data, pattern; int at; };
  const Case cases[] = {
      {"xxabcabc", "abc", 2}, {"xxabcabc", "abd", -1}, {"abc", "", 0},
      {"ab", "abc", -1},      {"aaaaab", "aab", 3},     {"abcabdabcabcabd", "abcabd", 0},
      {"xyzabcabd", "abcabd", 3}, {std::string("a\0b\xff", 4), std::string("\0b\xff", 3), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(c.data, c.pattern), c.at) << c.data << "/" << c.pattern;
}

TEST(QyBoyerMooreFind, AgreesWithStringFindOnRandomData) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::string data(random() % 40, 'a'), pattern(1 + random() % 5, 'a');
    for (char& ch : data) ch = static_cast<char>('a' + random() % 3);
    for (char& ch : pattern) ch = static_cast<char>('a' + random() % 3);
    const size_t expected = data.find(pattern);
    ASSERT_EQ(Find(data, pattern), expected == std::string::npos ? -1 : static_cast<int>(expected))
        << data << "/" << pattern;
  }
}

TEST(QyFindBytes, ZeroLengthMeansTerminatedPattern) {
  const char data[] = "hello world";
  EXPECT_EQ(QyFindBytes(reinterpret_cast<const unsigned char*>(data), 11,
                        reinterpret_cast<const unsigned char*>("wor"), 0), 6);
  EXPECT_EQ(QyFindBytes(reinterpret_cast<const unsigned char*>(data), 11,
                        reinterpret_cast<const unsigned char*>("worx"), 3), 6);
}

TEST(QyStrStrI, IgnoresCaseAndStepsOverPairs) {
  const char16_t* text = u"\U00020B9FxABcÉ";
  EXPECT_EQ(QyStrStrI(text, u"abc"), text + 3);
  EXPECT_EQ(QyStrStrI(text, u"cé"), text + 5);
  EXPECT_EQ(QyStrStrI(text, u"\xDFA2"), nullptr);  // never inside a pair
  EXPECT_EQ(QyStrStrI(text, u""), nullptr);
  EXPECT_EQ(QyStrStrI(text, nullptr), nullptr);
  EXPECT_EQ(QyStrStrI(u"ab", u"abc"), nullptr);
}

TEST(QyFindText, WholeAndPartialByCaseMode) {
  const char16_t* text = u"Tokyo Station";
  EXPECT_EQ(QyFindText(text, u"station", 0, 0), text + 6);
  EXPECT_EQ(QyFindText(text, u"station", 0, 1), nullptr);
  EXPECT_EQ(QyFindText(text, u"Station", 0, 1), text + 6);
  EXPECT_EQ(QyFindText(text, u"tokyo station", 1, 0), text);
  EXPECT_EQ(QyFindText(text, u"tokyo station", 1, 1), nullptr);
  EXPECT_EQ(QyFindText(text, u"Tokyo", 1, 0), nullptr);
  EXPECT_EQ(QyFindText(text, u"", 0, 0), nullptr);
  const char16_t* empty = u"";
  EXPECT_EQ(QyFindText(empty, u"", 1, 0), empty);
  const char16_t* kana = u"ﾄｳｷｮｳ";
  EXPECT_EQ(QyFindText(kana, u"きょう", 0, 2), kana);   // case mode 2: the loose full-width match
  EXPECT_EQ(QyFindText(kana, u"おおさか", 0, 2), nullptr);
}

TEST(QyMatchText, ModesWithoutExpression) {
  struct Case { const char16_t* pattern; const char16_t* text; int mode; int match; };
  const Case cases[] = {
      {u"ATI", u"station", 0, 1}, {u"xyz", u"station", 0, 0},
      {u"STA", u"station", 1, 1}, {u"tion", u"station", 1, 0},
      {u"station", u"station", 2, 1}, {u"Station", u"station", 2, 0},
      {u"ｶﾀｶﾅ", u"かたかな", 3, 1}, {u"Ａｂｃ", u"a-b c", 3, 1}, {u"abd", u"abc", 3, 0},
      {u"tion", u"station", 5, 1}, {u"", u"", 5, 0}, {u"sta", u"station", 5, 0},
      {u"ガ", u"ｶﾞｲﾄﾞ", 4, 1}, {u"ｶﾞ", u"ｶﾞｲﾄﾞ", 4, 0}, {u"ＡＢ", u"xAB", 4, 1},
      {u"がい", u"ﾏｶﾞｲﾄﾞ", 6, 1}, {u"ab", u"XＡＢY", 6, 1}, {u"abc", u"ab", 6, 0},
      {u"a", u"", 6, 0},
      {u"x", u"x", 7, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QyMatchText(nullptr, c.pattern, c.text, c.mode), c.match)
        << c.mode << " " << std::u16string(c.pattern).size();
}

TEST(QyMatchText, ModesWithExpression) {
  QyRegExp* re = QyNewRegExp(u"b+c");
  ASSERT_NE(re, nullptr);
  EXPECT_EQ(QyMatchText(re, nullptr, u"abbc", 0), 1);
  EXPECT_EQ(QyMatchText(re, nullptr, u"abbc", 1), 0);
  EXPECT_EQ(QyMatchText(re, nullptr, u"bbcx", 1), 1);
  EXPECT_EQ(QyMatchText(re, nullptr, u"bbcx", 2), 0);
  EXPECT_EQ(QyMatchText(re, nullptr, u"bbc", 2), 1);
  EXPECT_EQ(QyMatchText(re, nullptr, u"BBC", 2), 0);
  QyDeleteRegExp(re);
  QyRegExp* kanji = QyNewRegExp(u"^東.+駅$");
  ASSERT_NE(kanji, nullptr);
  EXPECT_EQ(QyMatchText(kanji, nullptr, u"東京\U00020B9F駅", 0), 1);
  QyDeleteRegExp(kanji);
  EXPECT_EQ(QyNewRegExp(u"(unclosed"), nullptr);
  QyDeleteRegExp(nullptr);
}

TEST(QyCompareText, PlainAndLocaleComparisons) {
  EXPECT_EQ(QyCompareText(u"ABC", u"abc", 0x8001), 0);
  EXPECT_NE(QyCompareText(u"ABC", u"abc", 0x8000), 0);
  EXPECT_LT(QyCompareText(u"abc", u"abd", 0x8000), 0);
  EXPECT_EQ(QyCompareText(u"ABC", u"abc", 1), 2);
  EXPECT_EQ(QyCompareText(u"ABC", u"abc", 0), 1);
  EXPECT_EQ(QyCompareText(u"b", u"a", 0), 3);
  EXPECT_EQ(QyCompareText(u"-abc", u"ーabc", 0), 2);     // one dash-like character skipped on both
  EXPECT_EQ(QyCompareText(u"-abc", u"abc", 0), 1);
  EXPECT_EQ(QyCompareText(u"ｱｲ", u"アイ", 0x10), 2);
  EXPECT_EQ(QyCompareText(u"ｶﾞｯﾂﾞﾊﾟ", u"ガッヅパ", 0x10), 2);
  EXPECT_EQ(QyCompareText(u"あい", u"アイ", 0x8), 2);
  EXPECT_EQ(QyCompareText(u"café", u"cafe", 0x2), 2);
  EXPECT_EQ(QyCompareText(u"a.b", u"ab", 0x4), 2);
  EXPECT_EQ(QyCompareText(nullptr, u"a", 0), -1);
  EXPECT_EQ(QyCompareText(nullptr, nullptr, 0), 0);
  EXPECT_EQ(QyCompareText(u"a", nullptr, 0), 1);
}

TEST(QyCompareSkipDash, SkipsOneDashOnBoth) {
  EXPECT_EQ(QyCompareSkipDash(u"\u2212Abc", u"\u2010abc"), 0);
  EXPECT_NE(QyCompareSkipDash(u"--a", u"-a"), 0);
  EXPECT_LT(QyCompareSkipDash(u"a", u"B"), 0);
}

TEST(QyIsDashChar, KnowsTheDashes) {
  for (char16_t c : {u'-', u'\u2010', u'\u2015', u'\u2212', u'\u30FC', u'\uFF70'}) EXPECT_EQ(QyIsDashChar(c), 1);
  for (char16_t c : {u'_', u'\u2016', u'\u30FB', u'\uFF0D'}) EXPECT_EQ(QyIsDashChar(c), 0);
}

}  // namespace
