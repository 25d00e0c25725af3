#include "foundation/qy_codepage.h"
#include "platform/plat_logfont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const std::u16string kIvsBase = u"葛\U000E0100";  // a kanji with its variation selector

TEST(QyCodePage, RoundTripsThroughEachCodePage) {
  struct Case { unsigned cp; std::u16string text; std::string bytes; };
  const Case cases[] = {
      {932, u"東京都 abc ｱ①", "\x93\x8c\x8b\x9e\x93\x73 abc \xb1\x87\x40"},
      {0, u"あ", "\x82\xa0"},
      {1, u"あ", "\x82\xa0"},
      {20932, u"東京都 ｱ", "\xc5\xec\xb5\xfe\xc5\xd4 \x8e\xb1"},
      {65001, u"東京𠮟", "\xe6\x9d\xb1\xe4\xba\xac\xf0\xa0\xae\x9f"},
  };
  for (const auto& c : cases) {
    char16_t wide[64];
    int n = QyMultiByteToWide(c.bytes.c_str(), 0, wide, 64, c.cp);
    EXPECT_EQ(std::u16string(wide, n), c.text) << c.cp;
    EXPECT_EQ(wide[n], 0);
    char narrow[64];
    int m = QyWideToMultiByte(c.text.c_str(), 0, narrow, 64, c.cp);
    EXPECT_EQ(std::string(narrow, m), c.bytes) << c.cp;
    EXPECT_EQ(narrow[m], 0);
    EXPECT_EQ(QyMultiByteToWideStr(c.bytes.c_str(), static_cast<int>(c.cp)), c.text) << c.cp;
    EXPECT_EQ(QyWideToMultiByteStr(c.text, c.cp), c.bytes) << c.cp;
  }
}

TEST(QyCodePage, VariationSelectorsGoExceptForUtf8) {
  char narrow[16];
  EXPECT_EQ(QyWideToMultiByte(kIvsBase.c_str(), 0, narrow, 16, 932), 2);
  EXPECT_STREQ(narrow, "\x8a\x8b");
  EXPECT_EQ(QyWideToMultiByte(kIvsBase.c_str(), 0, narrow, 16, 65001), 7);
  EXPECT_STREQ(narrow, "\xe8\x91\x9b\xf3\xa0\x84\x80");
  EXPECT_EQ(QyWideToMultiByteStr(kIvsBase, 932), "\x8a\x8b");
  EXPECT_EQ(QyWideToMultiByteStr(kIvsBase, 20932), "\xb3\xeb");
  EXPECT_EQ(QyWideToMultiByteStr(kIvsBase, 65001), "\xe8\x91\x9b\xf3\xa0\x84\x80");
  EXPECT_EQ(QyWideToAnsi(kIvsBase.c_str(), -1, narrow, 16), 2);
  EXPECT_EQ(QyWideToAnsi(kIvsBase.c_str(), -1, nullptr, 0), 2);
  EXPECT_EQ(QyWideToOem(kIvsBase.c_str(), 0, narrow, 16), 2);
  // Other characters a code page cannot hold become '?'.
  EXPECT_EQ(QyWideToMultiByteStr(u"a€b", 932), "a?b");
  EXPECT_EQ(QyWideToMultiByteStr(u"a\U00020B9Fb", 932), "a?b");
}

TEST(QyCodePage, ConsoleFamily) {
  EXPECT_EQ(QyConsoleCodePage(), 932u);
  char16_t wide[16];
  // Null buffer: units needed.
  EXPECT_EQ(QyAnsiToWide("\x82\xa0\x82\xa2z", -1, nullptr, 0), 3);
  // Capacity 0: length + 1.
  EXPECT_EQ(QyAnsiToWide("\x82\xa0\x82\xa2z", 5, wide, 0), 3);
  EXPECT_EQ(std::u16string(wide), u"あいz");
  // A length shorter than the text converts just that much.
  EXPECT_EQ(QyAnsiToWide("\x82\xa0\x82\xa2z", 2, wide, 16), 1);
  EXPECT_EQ(std::u16string(wide), u"あ");
  char narrow[16];
  EXPECT_EQ(QyWideToAnsi(u"あいz", -1, nullptr, 0), 5);
  EXPECT_EQ(QyWideToAnsi(u"あいz", 3, narrow, 0), 5);
  EXPECT_STREQ(narrow, "\x82\xa0\x82\xa2z");

  EXPECT_EQ(std::u16string(QyAnsiToWideBuf(wide, "\x82\xa0", 32)), u"あ");
  EXPECT_EQ(std::u16string(QyAnsiToWideBuf(wide, nullptr, 32)), u"");
  EXPECT_STREQ(QyWideToAnsiBuf(u"あ", narrow, 16), "\x82\xa0");
  EXPECT_STREQ(QyWideToAnsiBuf(u"", narrow, 16), "");

  std::u16string s = u"old";
  EXPECT_EQ(QyAnsiToCStringN("\x82\xa0\x82\xa2", 2, s), 1);
  EXPECT_EQ(s, u"あ");
  EXPECT_EQ(QyAnsiToCStringN("\x82\xa0\x82\xa2", 0, s), 2);
  QyAnsiToCString(s, nullptr);
  EXPECT_EQ(s, u"");
  QyAnsiToCString(s, "\x93\x8c");
  EXPECT_EQ(s, u"東");
}

TEST(QyCodePage, DetectionPicksUtf8OrTheOemCodePage) {
  EXPECT_EQ(QyMultiByteToWideStr("\xe6\x9d\xb1\xe4\xba\xac\xe9\x83\xbd", -1), u"東京都");
  EXPECT_EQ(QyMultiByteToWideStr("\x93\x8c\x8b\x9e\x93\x73\x90\xe7", -1), u"東京都千");
  EXPECT_EQ(QyMultiByteToWideStr("Caf\xc3\xa9 cr\xc3\xa8me", -1), u"Café crème");
  EXPECT_EQ(QyMultiByteToWideStr("", -1), u"");
  EXPECT_EQ(QyMultiByteToWideStr(static_cast<const char*>(nullptr), 932), u"");
  EXPECT_EQ(QyMultiByteToWideStr("abc", 4242), u"");  // a code page nobody knows
  EXPECT_EQ(QyWideToMultiByteStr(static_cast<const char16_t*>(nullptr), 932), "");
}

// Small capacities, null and empty inputs, bad bytes: always terminated,
// never past the capacity.
TEST(QyCodePage, TinyCapacitiesAndBadInputStayInside) {
  const char* inputs[] = {"", "a", "\x82", "\x82\xa0\x82\xa2\x82\xa4", "\xff\xfe\x80", "\xe3\x81"};
  for (unsigned cp : {932u, 20932u, 65001u}) {
    for (const char* in : inputs) {
      for (int cap = 1; cap <= 4; ++cap) {
        char16_t wide[8];
        std::fill(std::begin(wide), std::end(wide), u'#');
        int n = QyMultiByteToWide(in, 0, wide, cap, cp);
        ASSERT_LT(n, cap);
        EXPECT_EQ(wide[n], 0);
        EXPECT_EQ(wide[cap], u'#') << cp << " " << cap;
        char narrow[8];
        std::fill(std::begin(narrow), std::end(narrow), '#');
        int m = QyWideToMultiByte(u"あいう", 0, narrow, cap, cp);
        ASSERT_LT(m, cap);
        EXPECT_EQ(narrow[m], 0);
        EXPECT_EQ(narrow[cap], '#');
      }
    }
  }
  // A text that does not fit gives an empty output.
  char16_t wide[3];
  EXPECT_EQ(QyMultiByteToWide("abcdef", 0, wide, 3, 932), 0);
  EXPECT_EQ(wide[0], 0);
  // Null arguments.
  EXPECT_EQ(QyMultiByteToWide(nullptr, 0, wide, 3, 932), 0);
  EXPECT_EQ(wide[0], 0);
  EXPECT_EQ(QyMultiByteToWide("a", 0, nullptr, 3, 932), 0);
  EXPECT_EQ(QyWideToMultiByte(nullptr, 0, nullptr, 0, 932), 0);
  EXPECT_EQ(QyAnsiToWide(nullptr, 3, wide, 3), 0);
  EXPECT_EQ(QyWideToAnsi(nullptr, 3, nullptr, 0), 0);
  char16_t one[1] = {u'#'};
  EXPECT_EQ(QyAnsiToWideBuf(one, "abc", 1), one);  // under one unit: untouched
  EXPECT_EQ(one[0], u'#');
  EXPECT_EQ(QyAnsiToWideBuf(one, "abc", 2)[0], 0);
}

TEST(QyCodePage, StrictConverterCountsAndConverts) {
  const char* text = "\xe6\x9d\xb1\xe4\xba\xac abc";
  EXPECT_EQ(QyMultiByteToWideStrict(text, 0, nullptr, 0, 65001), 6);
  char16_t wide[16];
  EXPECT_EQ(QyMultiByteToWideStrict(text, 0, wide, 16, 65001), 6);
  EXPECT_EQ(std::u16string(wide), u"東京 abc");
  EXPECT_EQ(QyMultiByteToWideStrict(text, 0, wide, 4, 65001), 0);  // does not fit
  EXPECT_EQ(wide[0], 0);
  EXPECT_EQ(QyMultiByteToWideStrict(nullptr, 0, wide, 4, 65001), 0);
}

TEST(QyCodePage, LogFonts) {
  LOGFONTA a{};
  a.lfHeight = -12;
  a.lfWeight = 700;
  a.lfCharSet = 128;
  a.lfPitchAndFamily = 49;
  std::memcpy(a.lfFaceName, "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e", 14);
  LOGFONTW w;
  std::memset(&w, 0x55, sizeof w);
  QyLogFontAToW(&a, &w);
  EXPECT_EQ(w.lfHeight, -12);
  EXPECT_EQ(w.lfWeight, 700);
  EXPECT_EQ(w.lfCharSet, 128);
  EXPECT_EQ(w.lfPitchAndFamily, 49);
  EXPECT_EQ(std::u16string(w.lfFaceName), u"ＭＳ ゴシック");
  // A face name that fills all 32 bytes without a zero is cut to 31.
  std::memset(a.lfFaceName, 'x', sizeof a.lfFaceName);
  QyLogFontAToW(&a, &w);
  EXPECT_EQ(std::u16string(w.lfFaceName), std::u16string(31, u'x'));
  LOGFONTW copy{};
  QyCopyLogFont(&w, &copy);
  EXPECT_EQ(std::memcmp(&w, &copy, sizeof w), 0);
  EXPECT_EQ(offsetof(LOGFONTW, lfItalic), 20u);
  EXPECT_EQ(offsetof(LOGFONTW, lfFaceName), 28u);
}

TEST(QyCodePage, StrCopyAuto) {
  char16_t dst[8] = u"abc";
  EXPECT_EQ(QyStrCopyAuto(u"abc", dst, 8), 0);
  EXPECT_EQ(QyStrCopyAuto(u"abcd", dst, 8), 1);
  EXPECT_EQ(std::u16string(dst), u"abcd");
  EXPECT_EQ(QyStrCopyAuto(u"abcdefghij", dst, 4), 1);  // cut to length - 1
  EXPECT_EQ(std::u16string(dst), u"abc");
  EXPECT_EQ(QyStrCopyAuto(u"abcdefghij", dst, 4), 0);
  EXPECT_EQ(QyStrCopyAuto(u"xy", dst, 0), 1);
  EXPECT_EQ(std::u16string(dst), u"xy");
  EXPECT_EQ(QyStrCopyAuto(nullptr, dst, 8), 1);
  EXPECT_EQ(dst[0], 0);
  EXPECT_EQ(QyStrCopyAuto(u"", dst, 8), 0);
}

}  // namespace
