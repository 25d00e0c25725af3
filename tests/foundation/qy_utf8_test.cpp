#include "foundation/qy_utf8.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../platform/iconv_reference.h"

namespace {

TEST(QyUtf8, EncodeAndDecodeSupplementary) {
  const char16_t pair[] = {0xD842, 0xDF9F};  // U+20B9F
  char bytes[16];
  EXPECT_EQ(QyUtf8Encode(pair, 2, bytes), 4);
  EXPECT_STREQ(bytes, "\xf0\xa0\xae\x9f");
  char16_t wide[8];
  EXPECT_EQ(QyUtf8Decode(bytes, 4, wide), 1);  // one character, two units
  EXPECT_EQ(std::u16string(wide), std::u16string(pair, 2));

  struct Case { std::u16string text; std::string utf8; };
  const Case cases[] = {
      {u"A", "A"}, {u"é", "\xc3\xa9"}, {u"あ", "\xe3\x81\x82"}, {u"\uFFFF", "\xef\xbf\xbf"},
      {std::u16string(1, char16_t(0xD800)), "\xed\xa0\x80"},  // a lone surrogate by itself
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QyUtf8Encode(c.text.data(), static_cast<int>(c.text.size()), bytes),
              static_cast<int>(c.utf8.size()));
    EXPECT_EQ(std::string(bytes), c.utf8);
    EXPECT_EQ(QyUtf8DecodeBmp(c.utf8.data(), static_cast<int>(c.utf8.size()), wide),
              static_cast<int>(c.text.size()));
    EXPECT_EQ(std::u16string(wide), c.text);
  }
}

TEST(QyUtf8, UnitsEncodedOneByOne) {
  const char16_t text[] = {u'a', 0xD842, 0xDF9F, 0};
  char bytes[16];
  EXPECT_EQ(QyWideToUtf8Units(text, 0, bytes), 7);
  EXPECT_STREQ(bytes, "a\xed\xa1\x82\xed\xbe\x9f");
  EXPECT_EQ(QyWideToUtf8Units(text, 1, bytes), 1);
  EXPECT_EQ(QyWideToUtf8Units(nullptr, 0, bytes), 0);
  EXPECT_STREQ(bytes, "");
}

TEST(QyUtf8, TruncatedSequencesStopAtTheEnd) {
  // Each input sits in a buffer of exactly its length: the decoders must not
  // read beyond it and must terminate what they wrote.
  const std::string cases[] = {"\xe3", "\xe3\x81", "\xf0\xa0\xae", "\xc3", "ab\xe3\x81"};
  for (const auto& c : cases) {
    std::vector<char> exact(c.begin(), c.end());
    char16_t wide[8];
    int n = QyUtf8Decode(exact.data(), static_cast<int>(exact.size()), wide);
    EXPECT_LE(n, 2);
    int m = QyUtf8DecodeBmp(exact.data(), static_cast<int>(exact.size()), wide);
    EXPECT_EQ(wide[m], 0);
  }
  char16_t wide[8];
  EXPECT_EQ(QyUtf8Decode("ab\xe3\x81", 4, wide), 2);
  EXPECT_EQ(std::u16string(wide), u"ab");
  EXPECT_EQ(QyUtf8Decode(nullptr, 3, wide), 0);
  EXPECT_EQ(wide[0], 0);
}

TEST(QyUtf8, JisToSjis) {
  struct Case { int c, d, sjis; };
  const Case cases[] = {{0x21, 0x21, 0x8140}, {0x5F, 0x21, 0xE040}, {0x30, 0x21, 0x889F},
                        {0x74, 0x26, 0xEAA4}, {0x20, 0x21, 0},      {0x21, 0x7F, 0},
                        {0x7F, 0x21, 0},      {0x21, 0x20, 0}};
  for (const auto& c : cases) EXPECT_EQ(QyJisToSjis(c.c, c.d), c.sjis) << c.c << "," << c.d;
}

TEST(QyUtf8, EucJpToSjisBytes) {
  struct Case { std::string euc; std::string sjis; };
  const Case cases[] = {
      {"\x8e\xb1", "\xb1"},                  // single shift 2: half-width katakana
      {"a\xa4\xa2z", "a\x82\xa0z"},
      {"\xff\xa1z", "z"},                    // a pair out of range: nothing, two bytes gone
      {"\x8f\xb0\xa1", "?"},                 // JIS X 0212 with no Shift_JIS form
      {"\x8f\xa2\xb7", "\x81\x60"},          // JIS X 0212 tilde: the code page's wave dash
      {"\xa4", ""},                          // truncated pair
      {"\x8e", ""},
      {"\x8f\xb0", ""},
  };
  for (const auto& c : cases) {
    std::vector<char> exact(c.euc.begin(), c.euc.end());
    char out[16];
    int n = QyEucJpToSjis(exact.data(), static_cast<int>(exact.size()), out);
    EXPECT_EQ(std::string(out, n), c.sjis) << c.euc;
  }
}

// The whole 94 x 94 square of JIS X 0208 in EUC-JP, against the iconv program.
TEST(QyUtf8, EucJpSquareMatchesTheIconvProgram) {
  if (!iconvref::Available()) GTEST_SKIP() << "no iconv program";
  TestScratch dir;
  std::string file;
  std::vector<std::string> codes;
  for (int c = 0xA1; c <= 0xFE; ++c) {
    for (int d = 0xA1; d <= 0xFE; ++d) {
      std::string code{static_cast<char>(c), static_cast<char>(d)};
      codes.push_back(code);
      file += code + "\n";
    }
  }
  // Byte conversion: the same as iconv's EUC-JP -> Shift_JIS for every code
  // iconv knows (iconv drops the others; ours maps every position).
  auto refSjis = iconvref::SplitBytes(iconvref::Run(dir, file, "EUC-JP", "SHIFT_JIS"));
  auto refWide = iconvref::SplitUtf16Le(iconvref::Run(dir, file, "EUC-JP", "UTF-16LE"));
  ASSERT_EQ(refSjis.size(), codes.size());
  ASSERT_EQ(refWide.size(), codes.size());
  // Where Shift_JIS in its Windows form reads a JIS code as another character
  // than the JIS mapping of iconv's EUC-JP does.
  const std::map<char16_t, char16_t> windowsForm = {
      {0x301C, 0xFF5E}, {0x2016, 0x2225}, {0x2212, 0xFF0D}, {0x00A2, 0xFFE0},
      {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}};
  int known = 0, differing = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    char sjis[4];
    int n = QyEucJpToSjis(codes[i].data(), 2, sjis);
    char16_t wide[4];
    int m = QyEucJpToWide(codes[i].data(), 2, wide);
    if (refSjis[i].empty()) continue;
    ++known;
    ASSERT_EQ(std::string(sjis, n), refSjis[i]) << std::hex << i;
    ASSERT_EQ(m, 1);
    ASSERT_EQ(refWide[i].size(), 1u);
    if (wide[0] != refWide[i][0]) {
      auto it = windowsForm.find(refWide[i][0]);
      ASSERT_TRUE(it != windowsForm.end() && it->second == wide[0])
          << std::hex << int(refWide[i][0]) << " vs " << int(wide[0]);
      ++differing;
    }
  }
  EXPECT_GE(known, 6879);
  EXPECT_EQ(differing, static_cast<int>(windowsForm.size()));
}

}  // namespace
