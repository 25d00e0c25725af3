#include "foundation/qy_shell.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/qy_profile_store.h"
#include "platform/plat_shell_folders.h"
#include "platform/plat_utf8.h"
#include "../support/run_command.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"

namespace {

TEST(QyRegWriteString, LandsInTheProgramsSettingsFile) {
  TestScratch dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.Path("config"));
  EXPECT_EQ(QyRegSectionName(u"A", u"B", u"C"), u"A\\B\\C");
  ASSERT_EQ(QyRegWriteString(u"A", u"B", u"C", u"V", u"x 測量"), 1);
  ASSERT_EQ(QyRegWriteDword(u"A", u"B", u"C", u"N", 4294967295u), 1);
  EXPECT_EQ(QyRegWriteString(u"A", u"B", u"C", u"", u"x"), 0);
  char16_t buffer[64] = {};
  QyReadProfileValue(u"A\\B\\C", u"V", u"", buffer, 64, u"@Reg");
  EXPECT_EQ(std::u16string(buffer), u"x 測量");
  QyReadProfileValue(u"A\\B\\C", u"N", u"", buffer, 64, u"@Reg");
  EXPECT_EQ(std::u16string(buffer), u"4294967295");
  EXPECT_EQ(QyGetRegProfilePath().rfind(dir.Wide("config/velunor/"), 0), 0u);
}

TEST(QyCreateSharedFolder, CreatesGroupWritableFoldersAndLeavesExistingOnes) {
  TestScratch dir;
  EXPECT_EQ(QyCreateSharedFolder(dir.Wide("shared")), 1);
  EXPECT_EQ(RunCommand("stat -c %a '" + dir.Path("shared") + "'"), "2775\n");
  ::chmod(dir.Path("shared").c_str(), 0700);
  EXPECT_EQ(QyCreateSharedFolder(dir.Wide("shared")), 2);
  EXPECT_EQ(RunCommand("stat -c %a '" + dir.Path("shared") + "'"), "700\n");  // unchanged
  EXPECT_EQ(QyCreateSharedFolder(dir.Wide("missing/shared")), 0);
  EXPECT_EQ(QyCreateSharedFolder(u""), 0);
}

TEST(QyGetSpecialFolderId, KnowsTheUsersFolders) {
  TestScratch dir;
  ScopedEnv home("HOME", dir.Path());
  ScopedEnv config("XDG_CONFIG_HOME", dir.Path("config"));
  const std::u16string desktop = plat::GetShellFolderPath(plat::shell_folder::kDesktopDirectory);
  ASSERT_FALSE(desktop.empty());
  EXPECT_EQ(QyGetSpecialFolderId(desktop), plat::shell_folder::kDesktopDirectory);
  EXPECT_EQ(QyGetSpecialFolderId(desktop.substr(0, desktop.size() - 1)), plat::shell_folder::kDesktopDirectory);
  EXPECT_EQ(QyGetSpecialFolderId(dir.Wide("data")), -1);
  EXPECT_EQ(QyGetSpecialFolderId(u""), -1);
}

TEST(QyCreateShellLink, WritesADesktopEntryThatDesktopFileValidateAccepts) {
  TestScratch dir;
  const std::string link = dir.Path("Velunor.desktop");
  ASSERT_EQ(QyCreateShellLink(u"/opt/velunor/velunor", plat::FromUtf8(link), u"Velunor 管理", {u"-Kanri", u"a b"}, u""), 1);
  const std::string text = TestScratch::ReadFile(link);
  EXPECT_NE(text.find("Name=Velunor 管理"), std::string::npos) << text;
  EXPECT_NE(text.find("Exec=/opt/velunor/velunor -Kanri \"a b\""), std::string::npos) << text;
  EXPECT_EQ(text.find("Icon="), std::string::npos);  // an empty icon file leaves the default
  if (!RunCommand("command -v desktop-file-validate").empty())
    EXPECT_EQ(RunCommand("desktop-file-validate '" + link + "' 2>&1 | grep -i error"), "");
  EXPECT_EQ(QyCreateShellLink(u"", plat::FromUtf8(link), u"x", {}, u""), 0);
}

}  // namespace
