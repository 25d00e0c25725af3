#include "foundation/qy_letter_code.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(QyLetterCode, EncodesHighNibbleFirstWithOptionalLineBreaks) {
  const unsigned char bytes[] = {0x00, 0xFF, 0x4A};
  struct Case { int width; std::u16string text; };
  const Case cases[] = {
      {0, u"AAPPEK"},
      {4, u"AAPP\r\nEK\r\n"},
      {6, u"AAPPEK\r\n"},
      {3, u"AAP\r\nPEK\r\n"},
  };
  for (const auto& c : cases) {
    std::vector<char16_t> out(64, u'#');
    const int written = QyEncodeLetters(bytes, 3, out.data(), c.width);
    EXPECT_EQ(std::u16string(out.data()), c.text) << c.width;
    EXPECT_EQ(written, static_cast<int>(c.text.size()) + 1);
    EXPECT_GE(QyEncodeLetters(bytes, 3, nullptr, c.width), written);

    std::u16string str = u"old";
    EXPECT_EQ(QyEncodeLettersStr(bytes, 3, str, c.width), written);
    EXPECT_EQ(str, c.text);

    char narrow[64];
    EXPECT_EQ(QyEncodeLettersA(bytes, 3, narrow, c.width), written);
    EXPECT_EQ(std::u16string(narrow, narrow + std::strlen(narrow)), c.text);
  }
}

TEST(QyLetterCode, EncodesTheBytesOfADoubleAndOfText) {
  const double tenth = 0.1;
  unsigned char raw[8];
  std::memcpy(raw, &tenth, 8);
  std::u16string text;
  QyEncodeLettersStr(raw, 8, text, 0);
  EXPECT_EQ(text, u"JKJJJJJJJJJJLJDP");
  QyEncodeLettersStr(reinterpret_cast<const unsigned char*>("abc"), 3, text, 0);
  EXPECT_EQ(text, u"GBGCGD");
  std::u16string empty = u"x";
  EXPECT_EQ(QyEncodeLettersStr(raw, 0, empty, 4), 1);
  EXPECT_EQ(empty, u"");
}

TEST(QyLetterCode, DecodesPairsSkippingOtherCharacters) {
  struct Case { std::u16string text; std::vector<unsigned char> bytes; };
  const Case cases[] = {
      {u"AA PP\r\nEK", {0x00, 0xFF, 0x4A}},
      {u"AAP", {0x00}},
      {u"aaAAqQPP", {0x00, 0xFF}},   // lower case and letters past P are skipped
      {u"", {}},
      {u"A-A", {0x00}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QyDecodeLetters(c.text.c_str(), nullptr), static_cast<int>(c.bytes.size()));
    std::vector<unsigned char> out(16, 0xEE);
    const int n = QyDecodeLetters(c.text.c_str(), out.data());
    out.resize(static_cast<size_t>(n));
    EXPECT_EQ(out, c.bytes);
  }
  EXPECT_EQ(QyDecodeLetters(nullptr, nullptr), 0);
}

TEST(QyLetterCode, RoundTripsEveryByteValue) {
  std::vector<unsigned char> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
  std::u16string text;
  QyEncodeLettersStr(all.data(), 256, text, 76);
  std::vector<unsigned char> back(256);
  ASSERT_EQ(QyDecodeLetters(text.c_str(), back.data()), 256);
  EXPECT_EQ(back, all);
}

}  // namespace
