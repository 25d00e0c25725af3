// The UTF-8 decoding of XML bytes beside the C library's iconv: runs of
// ASCII with characters of two, three and four bytes at every offset of an
// eight-byte word, read in pieces of several sizes (from two units, the room
// of a surrogate pair), and a zero byte that ends the text.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "net/xml_char_source.h"

namespace {

std::u16string IconvUtf16(const std::string& utf8) {
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::vector<char> out(utf8.size() * 4 + 16);
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* to = out.data();
  size_t out_left = out.size();
  EXPECT_NE(iconv(cd, &in, &in_left, &to, &out_left), static_cast<size_t>(-1));
  iconv_close(cd);
  std::u16string text;
  for (const char* p = out.data(); p + 1 < to; p += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8));
  return text;
}

std::u16string Decoded(const std::string& bytes, size_t piece) {
  XmlMemoryBytes reader(bytes.data(), bytes.size());
  XmlDecodingSource source(&reader, XmlByteEncoding::Utf8);
  std::u16string text;
  std::vector<char16_t> buffer(piece);
  for (size_t n; (n = source.Fill(buffer.data(), piece)) != 0;) text.append(buffer.data(), n);
  return text;
}

TEST(XmlCharSource, Utf8EqualsIconvAtEveryOffsetAndPieceSize) {
  const char* const wide[] = {"\xC3\xA9", "\xE6\x9D\xB1", "\xF0\x9F\x98\x80", "\xEF\xBD\xB1"};
  for (const char* character : wide)
    for (int offset = 0; offset < 10; ++offset) {
      std::string bytes = "<a b=\"" + std::string(static_cast<size_t>(offset), 'x') + character;
      for (int k = 0; k < 40; ++k) bytes += static_cast<char>('A' + k % 26);
      bytes += character;
      bytes += character;
      bytes += std::string(static_cast<size_t>(offset), '~') + "\"/>";
      const std::u16string expected = IconvUtf16(bytes);
      for (size_t piece : {2, 3, 7, 8, 9, 4096})
        EXPECT_EQ(Decoded(bytes, piece), expected) << character << " offset " << offset << " piece " << piece;
    }
}

TEST(XmlCharSource, AZeroByteEndsTheUtf8Text) {
  for (int at = 0; at < 20; ++at) {
    std::string bytes(32, 'q');
    bytes[static_cast<size_t>(at)] = '\0';
    EXPECT_EQ(Decoded(bytes, 4096), IconvUtf16(bytes.substr(0, static_cast<size_t>(at)))) << at;
  }
}

}  // namespace
