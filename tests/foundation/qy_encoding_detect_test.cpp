#include "foundation/qy_encoding_detect.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/qy_codepage.h"

namespace {

std::string Utf8(const std::u16string& s) { return QyWideToMultiByteStr(s, 65001); }
std::string Sjis(const std::u16string& s) { return QyWideToMultiByteStr(s, 932); }
std::string Utf16(const std::string& ascii, bool bigEndian) {
  std::string out;
  for (char c : ascii) {
    if (bigEndian) out += '\0';
    out += c;
    if (!bigEndian) out += '\0';
  }
  return out;
}

int IsUtf8Text(const std::string& s) { return QyIsUtf8Text(s.data(), static_cast<int>(s.size())); }

TEST(QyEncodingDetect, ScoringClassifier) {
  struct Case { const char* name; std::string bytes; int code; };
  const Case cases[] = {
      {"utf8 kanji", Utf8(u"東京都千代田区"), 2},
      {"sjis kanji", Sjis(u"東京都千代田区"), 3},
      {"utf8 hiragana", Utf8(u"あいうえおかきくけこ"), 2},
      {"sjis hiragana", Sjis(u"あいうえおかきくけこ"), 3},
      {"utf8 mixed", Utf8(u"測点 No.12 標高 35.6m 東経139°45′"), 2},
      {"utf8 two-byte only", Utf8(u"Café au lait, 20°C, crème brûlée"), 2},
      {"utf8 two-byte then kana", Utf8(u"é°あいう"), 2},
      {"utf8 supplementary", Utf8(u"𠮟られる𠮟られる"), 2},
      {"sjis with ascii", Sjis(u"地番,所有者,面積\r\n1-2,山田太郎,120.5\r\n"), 3},
      {"sjis half-width kana", Sjis(u"ﾃｽﾄﾃﾞｰﾀ ｱｲｳｴｵ"), 3},
      {"ascii", "plain ascii text, nothing else", 0},
      {"short", Utf8(u"東京"), 0},  // six bytes or fewer
      {"utf16le", Utf16("abcdefgh", false), 1},
      {"utf16be", Utf16("abcdefgh", true), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUtf8Text(c.bytes), c.code) << c.name;
  // A UTF-8 sequence cut off by the end of the piece handed over still counts.
  std::string cut = Utf8(u"あいうえおかきくけこ");
  cut.pop_back();
  EXPECT_EQ(IsUtf8Text(cut), 2);
  EXPECT_EQ(QyIsUtf8Text(nullptr, 100), 0);
}

TEST(QyEncodingDetect, Sniffer) {
  struct Case { const char* name; std::string bytes; int code; };
  const Case cases[] = {
      {"utf8 kanji", Utf8(u"abc東京都"), 2},
      {"two-byte then three-byte", Utf8(u"abc é 東京都"), 2},
      {"two-byte only", Utf8(u"Café crème brûlée"), 2},
      {"sjis", Sjis(u"abc東京都千代田区"), 0},
      {"sjis half-width kana", Sjis(u"ﾃｽﾄﾃﾞｰﾀ ｱｲｳｴｵ"), 0},
      {"ascii", "plain ascii text", 0},
      {"short", Utf8(u"東京"), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QySniffUtf8(c.bytes.c_str()), c.code) << c.name;
    EXPECT_EQ(QySniffUtf8(c.bytes.data(), static_cast<int>(c.bytes.size())), c.code) << c.name;
  }
  std::string le = Utf16("abcdefgh", false), be = Utf16("abcdefgh", true);
  EXPECT_EQ(QySniffUtf8(le.data(), static_cast<int>(le.size())), 1);
  EXPECT_EQ(QySniffUtf8(be.data(), static_cast<int>(be.size())), -1);
  EXPECT_EQ(QySniffUtf8(nullptr), 0);
}

TEST(QyEncodingDetect, LooksUtf8) {
  struct Case { const char* name; std::string bytes; int looks; };
  const Case cases[] = {
      {"utf8 kana", Utf8(u"あい"), 1},
      {"utf8 two-byte", Utf8(u"Café crème"), 1},
      {"utf8 supplementary", Utf8(u"𠮟"), 1},
      {"sjis", Sjis(u"東京都"), 0},
      {"sjis half-width kana", Sjis(u"ﾃｽﾄﾃﾞｰﾀ"), 0},
      {"ascii", "abcdef", 0},
      {"too short", "\xe3\x81", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(QyLooksUtf8(c.bytes.c_str()), c.looks) << c.name;
  EXPECT_EQ(QyLooksUtf8(nullptr), 0);
}

TEST(QyEncodingDetect, CountDbcsChars) {
  struct Case { std::string bytes; int count; };
  const Case cases[] = {
      {Sjis(u"東京都abc"), 3},
      {"abc", 0},
      {"\x82\xa0\x82", 1},            // a lead as the last byte ends the walk
      {"\x82\x20", -1},               // a lead with a bad trail
      {"\xb1\x82\xa0", -1},           // a single byte with the top bit set
      {std::string("\x82\xa0\0\xff", 4), 1},  // up to the first zero
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QyCountDbcsChars(c.bytes.data(), static_cast<int>(c.bytes.size())), c.count)
        << c.bytes;
  }
}

}  // namespace
