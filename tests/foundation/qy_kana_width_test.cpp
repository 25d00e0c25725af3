#include "foundation/qy_kana_width.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/qy_variant_kanji.h"

namespace {

std::u16string ToHalf(const std::u16string& s, int hiragana) {
  std::vector<char16_t> out(2 * s.size() + 1, u'#');
  return QyToHalfWidth(s.c_str(), out.data(), hiragana);
}
std::u16string ToFull(const std::u16string& s) {
  std::vector<char16_t> out(s.size() + 1, u'#');
  return QyToFullWidth(s.c_str(), out.data());
}

TEST(QyKanaWidth, FullWidthCharacters) {
  struct Case { char16_t in, out; };
  const Case cases[] = {
      {u'A', u'Ａ'}, {u'z', u'ｚ'}, {u'0', u'０'}, {u' ', 0x3000}, {u'-', u'－'}, {u'!', u'！'},
      {u'"', u'”'}, {u'\'', u'’'}, {u'`', u'‘'}, {u'\\', u'￥'}, {u'~', u'￣'}, {u'|', u'｜'},
      {u'ｱ', u'ア'}, {u'ｶ', u'カ'}, {u'ｯ', u'ッ'}, {u'ｰ', u'ー'}, {u'ｦ', u'ヲ'}, {u'ﾝ', u'ン'},
      {u'｡', u'。'}, {u'･', u'・'}, {0xFF9E, 0x309B}, {0xFF9F, 0x309C},
      {u'あ', u'あ'}, {u'漢', u'漢'}, {u'Ａ', u'Ａ'},
      {u'é', u'é'}, {u'€', u'€'}, {u'한', u'한'},  // outside the code page: unchanged
      {u'\t', u'\t'}, {u'\n', u'\n'}, {0x7F, 0x7F},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(int(QyToFullWidthChar(c.in)), int(c.out)) << std::hex << int(c.in);
  }
}

TEST(QyKanaWidth, HalfWidthCharacters) {
  struct Case { char16_t in; int hiragana; char16_t out; };
  const Case cases[] = {
      {u'Ａ', 0, u'A'}, {u'０', 0, u'0'}, {0x3000, 0, u' '}, {u'”', 0, u'"'}, {u'￥', 0, u'\\'},
      {u'ア', 0, u'ｱ'}, {u'ガ', 0, u'ｶ'}, {u'パ', 0, u'ﾊ'}, {u'ッ', 0, u'ｯ'}, {u'。', 0, u'｡'},
      {0x309B, 0, 0xFF9E},
      {u'ー', 0, u'-'}, {0x2010, 0, u'-'}, {0x2015, 0, u'-'},
      {u'あ', 0, u'あ'}, {u'あ', 1, u'ｱ'}, {u'が', 1, u'ｶ'}, {u'ん', 1, u'ﾝ'},
      {u'ヴ', 0, u'ヴ'}, {u'ヶ', 0, u'ヶ'}, {u'ゐ', 1, u'ゐ'},  // no one-byte form
      {u'漢', 1, u'漢'}, {u'～', 0, u'～'}, {u'＼', 0, u'＼'},
      {0x2212, 0, u'-'},  // read by the code page as its full-width hyphen-minus
      {u'é', 0, u'é'}, {u'\r', 1, u'\r'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(int(QyToHalfWidthChar(c.in, c.hiragana)), int(c.out)) << std::hex << int(c.in);
  }
  char16_t out[2];
  EXPECT_EQ(QyToHalfWidthKana(u'ガ', 0, out), 2);
  EXPECT_EQ(out[0], u'ｶ');
  EXPECT_EQ(out[1], 0xFF9E);
  EXPECT_EQ(QyToHalfWidthKana(u'ポ', 0, out), 2);
  EXPECT_EQ(out[1], 0xFF9F);
  EXPECT_EQ(QyToHalfWidthKana(u'が', 0, out), 1);
  EXPECT_EQ(out[0], u'が');
  EXPECT_EQ(QyToHalfWidthKana(u'ぴ', 1, out), 2);
  EXPECT_EQ(out[1], 0xFF9F);
  EXPECT_EQ(QyToHalfWidthKana(u'カ', 0, out), 1);
}

TEST(QyKanaWidth, WholeTexts) {
  EXPECT_EQ(ToFull(u"ｶﾞ"), u"ガ");
  EXPECT_EQ(ToFull(u"ﾃﾞｰﾀﾍﾞｰｽ ﾊﾟｽ No.1"), u"データベース　パス　Ｎｏ．１");
  EXPECT_EQ(ToFull(u"か゛は゜"), u"がぱ");  // full-width marks after hiragana merge too
  EXPECT_EQ(ToFull(u"ｱﾞ"), u"ア゛");         // ア takes no mark
  EXPECT_EQ(ToFull(u"ｳﾞ"), u"ウ゛");
  EXPECT_EQ(ToFull(u"ﾊﾟﾟ"), u"パ゜");         // only one mark merges
  EXPECT_EQ(ToFull(u""), u"");
  EXPECT_EQ(ToHalf(u"ガ", 0), u"ｶ\uFF9E");
  EXPECT_EQ(ToHalf(u"が", 0), u"が");
  EXPECT_EQ(ToHalf(u"がっこう", 1), u"ｶ\uFF9Eｯｺｳ");
  EXPECT_EQ(ToHalf(u"データ　ＮＯ．１\t漢字", 0), u"ﾃﾞ-ﾀ NO.1\t漢字");  // ー becomes '-'
  EXPECT_EQ(ToHalf(u"ｰ", 0), u"ｰ");  // already half-width: copied
  EXPECT_EQ(ToHalf(u"", 0), u"");
  // Round trip of every half-width katakana (but ｰ, whose full form ー comes
  // back as '-') and printable ASCII.
  std::u16string all;
  for (char16_t c = 0xFF61; c <= 0xFF9F; ++c) {
    if (c != 0xFF70) all += c;
  }
  for (char16_t c = 0x21; c < 0x7F; ++c) all += c;
  EXPECT_EQ(ToHalf(ToFull(all), 0), all);
  // Characters below U+0020 pass every conversion.
  const std::u16string controls = u"\x01\t\n\r\x1F";
  EXPECT_EQ(ToFull(controls), controls);
  EXPECT_EQ(ToHalf(controls, 1), controls);
  char16_t out[8];
  EXPECT_EQ(std::u16string(QyToHalfWidth(nullptr, out, 0)), u"");
  EXPECT_EQ(std::u16string(QyToFullWidth(nullptr, out)), u"");
  EXPECT_EQ(QyToFullWidth(u"a", nullptr), nullptr);
}

TEST(QyKanaWidth, Digits) {
  char16_t out[32];
  EXPECT_EQ(std::u16string(QyToHalfWidthDigits(u"第１２３号ＡＢ-4", out)), u"第123号ＡＢ-4");
  EXPECT_EQ(std::u16string(QyToFullWidthDigits(u"No.09 ab ０", out)), u"No.０９ ab ０");
  EXPECT_EQ(std::u16string(QyToHalfWidthDigits(nullptr, out)), u"");
}

TEST(QyKanaWidth, WidthClasses) {
  for (char16_t c : std::u16string_view(u"Aa0 ~ｱﾟ\t¥")) EXPECT_EQ(QyIsHalfWidthChar(c), 1) << std::hex << int(c);
  for (char16_t c : std::u16string_view(u"あア漢Ａ　①°αЖ─")) {
    EXPECT_EQ(QyIsHalfWidthChar(c), 0) << std::hex << int(c);
    EXPECT_EQ(QyIsFullWidthChar(c), 1) << std::hex << int(c);
  }
  EXPECT_EQ(QyIsFullWidthChar(u'한'), 1);  // wide outside the code page
  EXPECT_EQ(QyIsFullWidthChar(u'é'), 0);
  EXPECT_EQ(QyIsFullWidthChar(0xD842), 1);
}

TEST(QyVariantKanji, Groups) {
  struct Case { char16_t a, b; int same; };
  const Case cases[] = {
      {u'沖', u'冲', 1}, {u'冲', u'沖', 1}, {u'沖', u'治', 0}, {u'治', u'冶', 1},
      {u'沖', u'沖', 1}, {u'東', u'東', 1}, {u'東', u'西', 0},
      {u'厩', u'廏', 1}, {u'廐', u'廏', 1},                      // a group of three
      {u'体', u'體', 1}, {u'躰', u'軆', 1},                      // four
      {u'弁', u'辯', 1}, {u'瓣', u'辧', 1},                      // five
      {u'剣', u'釼', 1}, {u'劔', u'剱', 1}, {u'劒', u'剣', 1},   // six
      {u'島', u'嶌', 1}, {u'麩', u'麸', 1},                      // the last group
      {u'島', u'麩', 0}, {u'剣', u'体', 0}, {u'嶌', u'東', 0}, {u'東', u'嶌', 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QyIsVariantKanji(c.a, c.b), c.same) << std::hex << int(c.a) << " " << int(c.b);
  }
}

}  // namespace
