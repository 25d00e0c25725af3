#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_hex_scramble.h"
#include "net/qy_http_form.h"
#include "net/qy_url_encode.h"
#include "platform/plat_utf8.h"

namespace {

std::uint32_t FixedTick() { return 4242; }

std::string Form(const std::u16string& path, std::uint32_t flags, const std::u16string& ref = u"",
                 const std::u16string& comment = u"") {
  std::u16string form;
  EXPECT_TRUE(QyBuildFileRequestForm(form, u"", u"", u"", path, ref, comment, flags));
  return plat::ToUtf8(form);
}

}  // namespace

TEST(QyHttpForm, FieldsAndFlagsInTheirOrder) {
  const QyFormTickSource previous = QySetFormTickSource(&FixedTick);
  struct Case {
    std::u16string path, ref, comment;
    std::uint32_t flags;
    std::string form;
  };
  const std::vector<Case> cases = {
      {u"", u"", u"", 0x21, "Compress=17"},
      {u"", u"", u"", 0x20, "Compress=16"},
      {u"", u"", u"", 0x1, "Compress=1"},
      {u"a b.orv", u"", u"", 0, "FilePath=a%20b.orv"},
      {u"x*-._y", u"", u"", 0, "FilePath=x*-._y"},
      {u"p", u"", u"", 0x10000, "FilePathFG=p&ForeGround=1"},
      {u"p", u"r\\q.orv", u"c", 0x1206,
       "FilePath=p&RefPath=r%5Cq.orv&Comment=c&QueryFileInfo=1&ORVTYPE=ORV&TT=4242"},
      {u"", u"", u"", 0x1106, "QueryDefaultFile=1&ORVTYPE=ORV&TT=4242"},
      {u"", u"", u"", 0x40 | 0x400 | 0x20000 | 0x40000, "CryptEx=1&Login=1&LockFile=1&UnlockFile=1"},
      // Bits above the low 24 take no part.
      {u"", u"", u"", 0x1000000 | 0x1, "Compress=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Form(c.path, c.flags, c.ref, c.comment), c.form) << c.flags;
  QySetFormTickSource(previous);
}

TEST(QyHttpForm, DoubleByteCharacterIsTwoGroups) {
  // "あ" is 82 A0 in Shift_JIS; "ア" (83 41) keeps its ASCII-looking trail byte escaped.
  EXPECT_EQ(QyUrlEncode(u"あ"), "%82%A0");
  EXPECT_EQ(QyUrlEncode(u"ア"), "%83%41");
}

TEST(QyHttpForm, Utf8EncodingTakesEachByteAlone) {
  EXPECT_EQ(QyUrlEncodeUtf8(u"a b\\c.orv"), "a%20b%5Cc.orv");
  // E3 81 82: each byte by itself, nothing read past the end.
  EXPECT_EQ(QyUrlEncodeUtf8(u"あ"), "%E3%81%82");
  EXPECT_EQ(QyUrlEncodeUtf8(u""), "");
}

TEST(QyHttpForm, CredentialsAreScrambledNeverClear) {
  std::u16string form;
  ASSERT_TRUE(QyBuildFileRequestForm(form, u"", u"surveyor", u"s3cret", u"", u"", u"", 0));
  const std::string text = plat::ToUtf8(form);
  EXPECT_EQ(text.find("surveyor"), std::string::npos);
  EXPECT_EQ(text.find("s3cret"), std::string::npos);
  char expected[64] = {};
  QyHexScrambleText(expected, "s3cret", QyGetFormScrambleKey());
  EXPECT_NE(text.find(std::string("Passwd=") + expected), std::string::npos) << text;
  EXPECT_EQ(text.find("User="), 0u);
  // Three characters a byte and a four-character check.
  EXPECT_EQ(std::string(expected).size(), 3u * 6 + 4);
}

TEST(QyHttpForm, TooLongValuesAreRefused) {
  std::u16string form;
  EXPECT_TRUE(QyBuildFileRequestForm(form, u"", std::u16string(kQyFormScrambleLimit, u'u'), u"", u"", u"", u"", 0));
  EXPECT_FALSE(QyBuildFileRequestForm(form, u"", std::u16string(kQyFormScrambleLimit + 1, u'u'), u"", u"", u"",
                                      u"", 0));
  EXPECT_TRUE(form.empty());
  // 2,800 spaces encode to 8,400 characters, above the field's room.
  EXPECT_FALSE(QyBuildFileRequestForm(form, u"", u"", u"", std::u16string(2800, u' '), u"", u"", 0));
}
