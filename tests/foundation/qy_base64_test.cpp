#include "foundation/qy_base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Decode(const char16_t* text) {
  std::string out(QyBase64Decode(text, nullptr, 0), '\0');
  EXPECT_EQ(QyBase64Decode(text, out.data(), out.size()), out.size());
  return out;
}

TEST(QyBase64, PublishedVectorsBothWays) {
  struct Case { std::string bytes; std::u16string text; };
  const Case cases[] = {
      {"", u""},           {"f", u"Zg=="},         {"fo", u"Zm8="},
      {"foo", u"Zm9v"},    {"foob", u"Zm9vYg=="},  {"fooba", u"Zm9vYmE="},
      {"foobar", u"Zm9vYmFy"}, {"\xFB\xFF", u"+/8="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QyBase64Encode(c.bytes.data(), c.bytes.size()), c.text) << c.bytes;
    EXPECT_EQ(Decode(c.text.c_str()), c.bytes) << c.bytes;
  }
}

TEST(QyBase64, DecodingSkipsWhiteSpaceAndForeignCharacters) {
  EXPECT_EQ(Decode(u"Zm9v\r\nYm Fy"), "foobar");
  EXPECT_EQ(Decode(u"Zm9v*Ym-Fy"), "foobar");
  EXPECT_EQ(Decode(u"Zg"), "f");  // padding is not needed
  EXPECT_EQ(QyBase64Decode(nullptr, nullptr, 0), 0u);
  char out[2];
  EXPECT_EQ(QyBase64Decode(u"Zm9vYmFy", out, 2), 2u);  // stops at the capacity
  EXPECT_EQ(std::string(out, 2), "fo");
}

}  // namespace
