#include "platform/plat_compare_string.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

TEST(PlatCompareString, FoldsByTheRequestedFlags) {
  struct Case { unsigned flags; const char16_t* a; const char16_t* b; int result; };
  const Case cases[] = {
      {0, u"abc", u"abc", kCompareEqual},
      {0, u"abc", u"abd", kCompareLess},
      {0, u"b", u"a", kCompareGreater},
      {0, u"ABC", u"abc", kCompareLess},
      {kNormIgnoreCase, u"ÄBΓД", u"äbγд", kCompareEqual},
      {kNormIgnoreWidth, u"ＡＢ１　", u"AB1 ", kCompareEqual},
      {kNormIgnoreWidth, u"ｳﾞｶﾞﾊﾟﾎﾟｯ", u"ヴガパポッ", kCompareEqual},
      {kNormIgnoreWidth, u"ｯﾞ", u"ッ゛", kCompareEqual},        // a small tsu takes no mark
      {kNormIgnoreWidth, u"ｶﾟ", u"カ゜", kCompareEqual},         // no semi-voiced ka
      {kNormIgnoreKanaType, u"ひらがな", u"ヒラガナ", kCompareEqual},
      {kNormIgnoreNonSpace, u"résumé", u"resume", kCompareEqual},
      {kNormIgnoreNonSpace, u"e\u0301", u"e", kCompareEqual},
      {kNormIgnoreSymbols, u"a-b, c!", u"abc", kCompareEqual},
      {kNormIgnoreSymbols, u"々〇", u"々〇・", kCompareEqual},
      {kNormIgnoreCase | kNormIgnoreWidth, u"ａＢｃ", u"ABC", kCompareEqual},
  };
  for (const auto& c : cases) EXPECT_EQ(CompareStringW(c.flags, c.a, -1, c.b, -1), c.result) << c.flags;
}

TEST(PlatCompareString, HonoursLengthsAndRefusesNull) {
  EXPECT_EQ(CompareStringW(0, u"abcdef", 3, u"abcxyz", 3), kCompareEqual);
  EXPECT_EQ(CompareStringW(0, u"ab", 2, u"abc", -1), kCompareLess);
  EXPECT_EQ(CompareStringW(0, nullptr, -1, u"a", -1), 0);
}

TEST(PlatCompareString, LowerCaseFoldOrdersUnderscoreBeforeLetters) {
  EXPECT_EQ(FoldCase(u'A'), u'a');
  EXPECT_EQ(FoldCase(u'Ｚ'), u'ｚ');
  EXPECT_EQ(FoldCase(u'_'), u'_');
  EXPECT_LT(FoldCase(u'_'), FoldCase(u'A'));
  EXPECT_EQ(FoldCase(u'×'), u'×');
}

}  // namespace
