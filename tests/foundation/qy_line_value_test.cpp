#include "foundation/qy_line_value.h"

#include <gtest/gtest.h>

namespace {

TEST(QyLineValue, FindsValuesAtLineStarts) {
  const char16_t* text = u"XName=a\r\nName=Tokyo\r\nCount=42\r\nEmpty=\r\nLast=end";
  char16_t out[kQyLineValueCapacity];
  EXPECT_EQ(QyFindLineValue(u"Name=", text, out), 1);
  EXPECT_EQ(std::u16string(out), u"Tokyo");
  EXPECT_EQ(QyFindLineValue(u"Empty=", text, out), 0);
  EXPECT_EQ(std::u16string(out), u"");
  EXPECT_EQ(QyGetLineValue(u"Last=", text, nullptr), u"end");
  EXPECT_EQ(QyGetLineValue(u"None=", text, u"dflt"), u"dflt");
  EXPECT_EQ(QyGetLineValue(u"None=", text, nullptr), u"");
  EXPECT_EQ(QyGetLineValueInt(u"Count=", text, -1), 42);
  EXPECT_EQ(QyGetLineValueInt(u"None=", text, -1), -1);

  std::u16string lng(5000, u'x');
  EXPECT_EQ(QyFindLineValue(u"K=", (u"K=" + lng).c_str(), out), 1);
  EXPECT_EQ(std::u16string(out).size(), 4095u);
}

TEST(QyLineValue, RemovesAndSetsLines) {
  std::u16string text = u"A=1\r\n\r\nB=2\r\n";
  EXPECT_EQ(QyRemoveLine(u"A=", text), 1);
  EXPECT_EQ(text, u"B=2\r\n");
  EXPECT_EQ(QyRemoveLine(u"C=", text), 0);
  std::u16string tail = u"x\r\nK=";
  EXPECT_EQ(QyRemoveLine(u"K=", tail), 0);   // ends exactly at the end of the text

  std::u16string lines = u"K=1\r\nM=2\r\nK=3\r\n";
  QySetLineValue(u"K=", u"9", lines);
  EXPECT_EQ(lines, u"M=2\r\nK=9\r\n");
  QySetLineValue(u"K=", nullptr, lines);
  EXPECT_EQ(lines, u"M=2\r\n");
  QySetLineValueInt(u"N=", -7, lines);
  EXPECT_EQ(lines, u"M=2\r\nN=-7\r\n");
  QySetLineValueDouble(u"M=", 1.0 / 3.0, lines);
  EXPECT_EQ(lines, u"N=-7\r\nM=0.33333333333333\r\n");
}

}  // namespace
