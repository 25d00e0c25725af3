#include "foundation/qy_text_coder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/qy_file.h"
#include "foundation/qy_letter_code.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Sample() {
  Bytes data;
  for (int i = 0; i < 5000; ++i) data.push_back(static_cast<uint8_t>("survey "[i % 7] + (i / 700)));
  return data;
}

std::u16string Take(char16_t* text) {
  std::u16string out = text ? text : u"<null>";
  std::free(text);
  return out;
}

Bytes TakeBytes(uint8_t* bytes, int count) {
  Bytes out;
  if (bytes) out.assign(bytes, bytes + count);
  std::free(bytes);
  return out;
}

Bytes Letters(const std::u16string& text) {
  Bytes out(static_cast<size_t>(QyDecodeLetters(text.c_str(), nullptr)));
  QyDecodeLetters(text.c_str(), out.data());
  return out;
}

TEST(QyTextCoder, PlainCodingIsTheLetterCode) {
  QyTextCoder coder;
  const uint8_t bytes[] = {0x00, 0xFF, 0x4A};
  EXPECT_EQ(Take(coder.Encode(bytes, 3, 4)), u"AAPP\r\nEK\r\n");
  char* narrow = coder.EncodeA(bytes, 3, 0);
  EXPECT_STREQ(narrow, "AAPPEK");
  std::free(narrow);
  EXPECT_EQ(Take(coder.Encode(nullptr, 3, 0)), u"");
  EXPECT_EQ(Take(coder.Encode(bytes, 0, 0)), u"");
  int count = -1;
  EXPECT_EQ(TakeBytes(coder.Decode(u"AA PP EK", &count), 3), (Bytes{0x00, 0xFF, 0x4A}));
  EXPECT_EQ(coder.Decode(u"", &count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(coder.Decode(nullptr, &count), nullptr);
}

TEST(QyTextCoder, CompressedTextHoldsAZlibStream) {
  QyTextCoder coder;
  coder.compress = 1;
  const Bytes data = Sample();
  const std::u16string text = Take(coder.Encode(data.data(), static_cast<int>(data.size()), 76));
  const Bytes stream = Letters(text);
  ASSERT_LT(stream.size(), data.size());
  // zlib itself reads the stream back.
  Bytes plain(data.size());
  uLongf plain_size = static_cast<uLongf>(plain.size());
  ASSERT_EQ(uncompress(plain.data(), &plain_size, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
  EXPECT_EQ(plain, data);

  int count = 0;
  uint8_t* back = coder.Decode(text.c_str(), &count);
  EXPECT_EQ(TakeBytes(back, count), data);
  EXPECT_EQ(coder.Decode(u"ABCD", &count), nullptr);   // not a zlib stream
  EXPECT_EQ(count, 0);
}

TEST(QyTextCoder, KeyedCodingRoundTripsOnlyUnderTheSameKey) {
  const Bytes data = Sample();
  QyTextCoder plain;
  QyTextCoder keyed;
  keyed.compress = 1;
  keyed.SetKey(u"測量キー");
  EXPECT_EQ(keyed.keyed, 1);
  ASSERT_NE(keyed.key, nullptr);
  EXPECT_EQ(std::strlen(keyed.key), 8u);   // the key in the ANSI code page
  const std::u16string text = Take(keyed.Encode(data.data(), static_cast<int>(data.size()), 0));
  EXPECT_NE(text, Take(plain.Encode(data.data(), static_cast<int>(data.size()), 0)));

  int count = 0;
  uint8_t* back = keyed.Decode(text.c_str(), &count);
  EXPECT_EQ(TakeBytes(back, count), data);
  QyTextCoder other;
  other.compress = 1;
  other.SetKey("another");
  back = other.Decode(text.c_str(), &count);   // scrambled noise does not inflate
  EXPECT_EQ(back, nullptr);
  EXPECT_EQ(count, 0);

  keyed.SetKey(u"");
  EXPECT_EQ(keyed.keyed, 0);
  EXPECT_EQ(keyed.key, nullptr);
}

TEST(QyTextCoder, EncodesToFilesAndStrings) {
  QyTextCoder coder;
  const uint8_t bytes[] = {0x12, 0xAB};
  QyFile wide(QyFile::kMemory);
  EXPECT_EQ(coder.EncodeToFile(bytes, 2, wide, 0), 1);
  QyFile narrow(QyFile::kMemory);
  EXPECT_EQ(coder.EncodeToFileA(bytes, 2, narrow, 0), 1);
  EXPECT_EQ(coder.EncodeToFileA(bytes, 0, narrow, 0), 0);
  auto contents = [](QyFile& f) {
    std::string out(static_cast<size_t>(f.GetLength()), '\0');
    f.Seek(0, CFile::begin);
    f.Read(out.data(), static_cast<unsigned>(out.size()));
    return out;
  };
  EXPECT_EQ(contents(wide), std::string("B\0C\0K\0L\0", 8));
  EXPECT_EQ(contents(narrow), "BCKL");
  std::u16string text = u"old";
  EXPECT_EQ(coder.EncodeToString(bytes, 2, text, 0), 1);
  EXPECT_EQ(text, u"BCKL");
  EXPECT_EQ(coder.EncodeToString(nullptr, 0, text, 0), 0);
  EXPECT_EQ(text, u"");
}

TEST(QyScrambledText, RoundTripsTextUnderItsKey) {
  const std::u16string text = u"パスワード \U00020B9F";
  const std::u16string letters = QyEncodeScrambledText(text.c_str(), "k3y");
  EXPECT_EQ(letters.size(), text.size() * 4);
  EXPECT_EQ(letters.find_first_not_of(u"ABCDEFGHIJKLMNOP"), std::u16string::npos);
  EXPECT_EQ(QyDecodeScrambledText(letters.c_str(), "k3y"), text);
  EXPECT_NE(QyDecodeScrambledText(letters.c_str(), "k3z"), text);
  EXPECT_EQ(QyEncodeScrambledText(nullptr, "k"), u"");
  EXPECT_EQ(QyEncodeScrambledText(u"x", nullptr), u"");
  EXPECT_EQ(QyDecodeScrambledText(u"xyz", "k"), u"");
}

}  // namespace
