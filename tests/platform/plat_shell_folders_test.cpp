// The shell's special folders from the XDG variables and user-dirs.dirs.
#include "platform/plat_shell_folders.h"

#include <gtest/gtest.h>

#include "../support/scoped_env.h"
#include "../support/test_scratch.h"

namespace {

namespace sf = plat::shell_folder;

class ShellFolders : public ::testing::Test {
 protected:
  ShellFolders()
      : home_("HOME", scratch.Path("home")),
        config_("XDG_CONFIG_HOME", scratch.Path("config")),
        data_("XDG_DATA_HOME", scratch.Path("data")),
        dirs_("XDG_DATA_DIRS", scratch.Path("system") + ":/usr/share") {}
  TestScratch scratch;
  ScopedEnv home_, config_, data_, dirs_;
};

TEST_F(ShellFolders, UserFoldersComeFromUserDirsWithDefaultsUnderHome) {
  scratch.Write("config/user-dirs.dirs",
                "# written by xdg-user-dirs-update\n"
                "XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n"
                "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
  EXPECT_EQ(plat::GetShellFolderPath(sf::kDesktopDirectory), scratch.Wide("home/デスクトップ/"));
  EXPECT_EQ(plat::GetShellFolderPath(sf::kPersonal), u"/srv/docs/");
  EXPECT_EQ(plat::GetShellFolderPath(sf::kPictures), scratch.Wide("home/Pictures/"));
  EXPECT_EQ(plat::GetShellFolderPath(sf::kPrograms), scratch.Wide("data/applications/"));
  EXPECT_EQ(plat::GetShellFolderPath(sf::kCommonPrograms), scratch.Wide("system/applications/"));
  EXPECT_EQ(plat::GetShellFolderPath(sf::kLocalAppData), scratch.Wide("data/"));
  // No desktop is shared by all users here.
  EXPECT_EQ(plat::GetShellFolderPath(sf::kCommonDesktop), u"");
}

TEST_F(ShellFolders, APathNamesASpecialFolderOnlyExactly) {
  // The desktop is tested before its folder, which names the same place.
  EXPECT_EQ(plat::GetShellFolderId(scratch.Wide("home/Desktop")), sf::kDesktop);
  EXPECT_EQ(plat::GetShellFolderId(scratch.Wide("home/Desktop//")), sf::kDesktop);
  EXPECT_EQ(plat::GetShellFolderPath(sf::kDesktop), plat::GetShellFolderPath(sf::kDesktopDirectory));
  EXPECT_EQ(plat::GetShellFolderId(scratch.Wide("home")), sf::kProfile);
  EXPECT_EQ(plat::GetShellFolderId(u"/opt"), sf::kProgramFiles);
  EXPECT_EQ(plat::GetShellFolderId(scratch.Wide("home/Desktop/Velunor2")), -1);
  EXPECT_EQ(plat::GetShellFolderId(u""), -1);
}

}  // namespace
