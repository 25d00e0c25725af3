#include "foundation/qy_chars.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::u16string kIvs = u"\U000E0100";   // DB40 DD00
const std::u16string kIvsLast = u"\U000E01EF";
const std::u16string kPair = u"\U00020B9F";  // 𠮟

TEST(QyChars, UnitClasses) {
  EXPECT_TRUE(QyIsSurrogate(0xD800));
  EXPECT_TRUE(QyIsSurrogate(0xDFFF));
  EXPECT_FALSE(QyIsSurrogate(0xE000));
  EXPECT_TRUE(QyIsHighSurrogate(0xDBFF));
  EXPECT_FALSE(QyIsHighSurrogate(0xDC00));
  EXPECT_TRUE(QyIsIvsSelector(0xDB40, 0xDD00));
  EXPECT_TRUE(QyIsIvsSelector(0xDB40, 0xDDEF));
  EXPECT_FALSE(QyIsIvsSelector(0xDB40, 0xDDF0));
  EXPECT_FALSE(QyIsIvsSelector(0xDB40, 0xDCFF));
  EXPECT_TRUE(QyIsIvsLead(0xDB40));
  EXPECT_FALSE(QyIsIvsLead(0xDB41));
}

TEST(QyChars, CountingAndCutting) {
  const std::u16string text = u"葛" + kIvs + u"城" + kPair + u"市" + kIvsLast;
  EXPECT_EQ(QyCountChars(u"葛" + kIvs), 1);
  EXPECT_EQ(QyCountChars(text), 4);
  EXPECT_EQ(QyCountChars(u""), 0);
  struct Case { int start, count; std::u16string out; };
  const Case cases[] = {
      {0, 1, u"葛" + kIvs},               // the selector goes with its character
      {1, 1, u"城"},                      // the one before the start is dropped
      {1, 2, u"城" + kPair},
      {2, 1, kPair},
      {3, 1, u"市" + kIvsLast},
      {3, 5, u"市" + kIvsLast},
      {-3, 2, u"葛" + kIvs + u"城"},
      {4, 1, u""},
      {9, 1, u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QyMidChars(text, c.start, c.count), c.out) << c.start << "," << c.count;
  }
  EXPECT_EQ(QyLeftChars(text, 2), u"葛" + kIvs + u"城");
  EXPECT_EQ(QyRightChars(text, 2), kPair + u"市" + kIvsLast);
  EXPECT_EQ(QyRightChars(text, 9), text);
  // A lone surrogate at the end is one character by itself.
  std::u16string lone = u"a";
  lone.push_back(char16_t(0xD800));
  EXPECT_EQ(QyCountChars(lone), 2);
  EXPECT_EQ(QyMidChars(lone, 1, 1), lone.substr(1));
}

TEST(QyChars, VariationSelectors) {
  const std::u16string text = u"葛" + kIvs + u"飾" + kIvsLast + u"区";
  std::u16string out = u"junk";
  EXPECT_EQ(QyStripIvs(text, out), 3);
  EXPECT_EQ(out, u"葛飾区");
  EXPECT_EQ(QyHasIvs(text, 0), 1);
  EXPECT_EQ(QyHasIvs(text, 1), 2);
  EXPECT_EQ(QyHasIvs(u"葛飾区", 0), 0);
  EXPECT_EQ(QyHasIvs(u"葛飾区", 1), 0);
  EXPECT_EQ(QyHasIvs(kPair, 1), 0);  // another supplementary character is no selector
}

TEST(QyChars, Escapes) {
  EXPECT_EQ(QyEscapeUnicode(u"A"), u"\\u0041");
  EXPECT_EQ(QyEscapeUnicode(u"東\n"), u"\\u6771\\u000a");
  struct Case { std::u16string in, out; };
  const Case cases[] = {
      {u"\\u0041\\n", u"An"},
      {u"\\U6771x", u"東x"},
      {u"\\u6f22\\u5B57", u"漢字"},
      {u"ab\\u12", u"ab2"},       // too short: backslash, u and the next character go
      {u"ab\\u", u"ab"},
      {u"a\\\\b", u"a\\b"},
      {u"tail\\", u"tail"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(QyUnescapeUnicode(c.in), c.out);
  const std::u16string all = u"測点 No.1 \U00020B9F";
  EXPECT_EQ(QyUnescapeUnicode(QyEscapeUnicode(all)), all);
}

TEST(QyChars, HexDigitValue) {
  const std::u16string digits = u"0123456789abcdefABCDEF";
  const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
  for (size_t i = 0; i < digits.size(); ++i) EXPECT_EQ(QyHexDigitValue(digits[i]), values[i]);
  for (char16_t c : u"gG/:@`ｆ") EXPECT_EQ(QyHexDigitValue(c), 0);
}

}  // namespace
