// Percent-encoding for URLs: the Shift_JIS bytes of a text, with the
// characters that stay as they are.
#include "net/qy_url_encode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(UrlEncode, ATextIsSentAsItsShiftJisBytesPercentEncoded) {
  const std::pair<std::u16string, std::string> cases[] = {
      {u"山田 太郎", "%8E%52%93%63%20%91%BE%98%59"},
      {u"staff-01_a.b*", "staff-01_a.b*"},
      {u"a&b=c/d", "a%26b%3Dc%2Fd"},
      {u"", ""},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(QyUrlEncode(text), encoded);
}

}  // namespace
