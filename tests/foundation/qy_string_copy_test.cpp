#include "foundation/qy_string_copy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(QyStrCopyN, CopiesCutsAndReportsChange) {
  char16_t buf[5] = u"";
  EXPECT_EQ(QyStrCopyN(buf, u"abc", 5), 1);
  EXPECT_EQ(std::u16string(buf), u"abc");
  EXPECT_EQ(QyStrCopyN(buf, u"abc", 5), 0);
  EXPECT_EQ(QyStrCopyN(buf, u"abcdef", 5), 1);
  EXPECT_EQ(std::u16string(buf), u"abcd");
  EXPECT_EQ(QyStrCopyN(buf, u"", 5), 1);
  EXPECT_EQ(std::u16string(buf), u"");
  EXPECT_EQ(QyStrCopyN(buf, nullptr, 5), 0);
  EXPECT_EQ(QyStrCopyN(buf, u"x", 0), 0);
  buf[0] = u'q';
  EXPECT_EQ(QyStrCopyN(buf, u"x", 1), 1);  // capacity 1 only empties
  EXPECT_EQ(buf[0], 0);
}

TEST(QyTrimRightCopy, CutsTrailingSpaces) {
  char16_t out[16];
  QyTrimRightCopyW(u"ab \u3000 \u3000xyz", 6, out);
  EXPECT_EQ(std::u16string(out), u"ab");
  QyTrimRightCopyW(u"   ", 3, out);
  EXPECT_EQ(std::u16string(out), u"");

  char narrow[16];
  QyTrimRightCopyA("ab \x81\x40 \x81\x40", 8, narrow);
  EXPECT_EQ(std::string(narrow), "ab");
  // 0x88 0x81 is one character: its trail byte 0x81 and the '@' after it are
  // not an ideographic space.
  QyTrimRightCopyA("\x88\x81\x40 ", 4, narrow);
  EXPECT_EQ(std::string(narrow), "\x88\x81\x40");
}

TEST(QyAnsiLength, CountsShiftJisBytes) {
  EXPECT_EQ(QyAnsiLength(u"ab東京ｱ"), 7);
  EXPECT_EQ(QyAnsiLength(u""), 0);
  EXPECT_EQ(QyAnsiLength(nullptr), 0);
}

}  // namespace
