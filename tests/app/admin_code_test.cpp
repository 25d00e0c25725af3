// The administrator access code: where it may come from and how it compares.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/admin_access_code.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"

namespace {

class AdminCode : public ::testing::Test {
 protected:
  AdminCode() : config_("XDG_CONFIG_HOME", scratch.Path()) {}
  void SetUp() override {
    ::unsetenv("VELUNOR_ADMIN_CODE");
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  }
  void TearDown() override { QyResetProfileStore(); }
  void WriteCodeFile(const std::string& code, mode_t mode) {
    const std::string path = scratch.Write("velunor/admin-code", code + "\n");
    ::chmod(path.c_str(), mode);
  }
  TestScratch scratch;
  ScopedEnv config_;
};

TEST_F(AdminCode, NothingConfiguredGrantsNothing) {
  EXPECT_FALSE(AdminCodeMatches(u"1234"));
  EXPECT_FALSE(AdminCodeMatches(u""));
}

TEST_F(AdminCode, ComparedWithTheScrambledSetting) {
  QyWriteProfileText(u"App", u"AdminCode", u"4711", 1);
  EXPECT_NE(QyGetProfileString(u"App", u"AdminCode", u""), u"4711");  // not kept in the clear
  EXPECT_TRUE(AdminCodeMatches(u"4711"));
  EXPECT_FALSE(AdminCodeMatches(u"4712"));
  EXPECT_FALSE(AdminCodeMatches(u"47110"));
  EXPECT_FALSE(AdminCodeMatches(u""));
}

TEST_F(AdminCode, OfferedFromCommandLineEnvironmentOrPrivateFile) {
  EXPECT_EQ(OfferedAdminCode(false, u""), u"");
  WriteCodeFile("1111", 0600);
  EXPECT_EQ(OfferedAdminCode(false, u""), u"1111");
  WriteCodeFile("1111", 0644);  // others may read it: not taken
  EXPECT_EQ(OfferedAdminCode(false, u""), u"");
  ScopedEnv env("VELUNOR_ADMIN_CODE", "2222");
  EXPECT_EQ(OfferedAdminCode(false, u""), u"2222");
  EXPECT_EQ(OfferedAdminCode(true, u"3333"), u"3333");
}

TEST(ConstantTimeEquals, Cases) {
  EXPECT_TRUE(ConstantTimeEquals(u"", u""));
  EXPECT_TRUE(ConstantTimeEquals(u"0042", u"0042"));
  EXPECT_FALSE(ConstantTimeEquals(u"0042", u"0043"));
  EXPECT_FALSE(ConstantTimeEquals(u"004", u"0042"));
  EXPECT_FALSE(ConstantTimeEquals(u"00420", u"0042"));
}

}  // namespace
