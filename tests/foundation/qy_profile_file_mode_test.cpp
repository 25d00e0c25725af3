// The settings file may hold secrets (the administrator code, scrambled):
// made for the user alone, it keeps the mode the user gave it across every
// rewrite, and the scrambled value follows the key setting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"

namespace {

unsigned Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

TEST(ProfileFileMode, NewFilesAreTheUsersAloneAndRewritesKeepTheMode) {
  TestScratch scratch;
  QyResetProfileStore();
  const std::string path = scratch.Path("velunor.ini");
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  ASSERT_EQ(QyWriteProfileText(u"App", u"AdminCode", u"s3cret", 1, nullptr), 1);
  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_EQ(TestScratch::ReadFile(path).find("s3cret"), std::string::npos);
  struct Case {
    unsigned mode;
  };
  for (const Case& c : {Case{0640}, Case{0600}, Case{0644}}) {
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    ASSERT_EQ(QyWriteProfileInt(u"App", u"Count", static_cast<int>(c.mode), nullptr), 1);
    EXPECT_EQ(Mode(path), c.mode);
  }
  std::u16string code;
  EXPECT_EQ(QyGetProfileText(code, u"App", u"AdminCode", 1, u"", nullptr), u"s3cret");
  // The scramble key is a setting: another key reads another text.
  ASSERT_EQ(QyWriteProfileString(u"BuiltinKeys", u"ProfileScrambleKey", u"another-key", nullptr), 1);
  EXPECT_NE(QyGetProfileText(code, u"App", u"AdminCode", 1, u"", nullptr), u"s3cret");
  ASSERT_EQ(QyWriteProfileText(u"App", u"AdminCode", u"s3cret", 1, nullptr), 1);
  EXPECT_EQ(QyGetProfileText(code, u"App", u"AdminCode", 1, u"", nullptr), u"s3cret");
  QyResetProfileStore();
}

}  // namespace
