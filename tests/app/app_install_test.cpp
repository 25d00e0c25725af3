// Installing the program's folder into a scratch home: every file copied and
// writable, the desktop entries as GLib reads them, the uninstall entry in
// the registry store, a cancelled copy, the refused folders; uninstalling
// (files, entries, store gone) and the script that removes what is left.
#include "app/app_install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/desktop_entry_read.h"
#include "support/recorded_messages.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "platform/plat_utf8.h"

namespace {

namespace fs = std::filesystem;

class Installing : public ScratchHome {
 protected:
  Installing() {
    scratch.Write("prog/velunor", "#!/bin/sh\n");
    scratch.Write("prog/VeluSettingsManager", "tool");
    scratch.Write("prog/resources/res/cancel.png", "png");
    scratch.Write("prog/resources/deep/er/file.txt", "deep");
    const std::string readOnly = scratch.Write("prog/readonly.dat", "ro");
    chmod(readOnly.c_str(), 0444);
    request.sourceFolder = scratch.Wide("prog/");
    request.installFolder = InstallFolderOf(scratch.Wide("base"));
    request.programName = u"velunor";
  }
  // The files under a folder, relative to it.
  static std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::u16string> files;
    ListFilesRecursive(plat::FromUtf8(folder + "/"), files);
    std::vector<std::string> names;
    for (const std::u16string& file : files) names.push_back(plat::ToUtf8(file).substr(folder.size() + 1));
    return names;
  }
  std::u16string Entry(const char16_t* value) {
    return QyGetProfileString(UninstallKeyOf(u"Velunor2").c_str(), value, u"(none)", u"@Reg");
  }

  InstallRequest request;
};

TEST_F(Installing, CopiesEveryFileAndMakesItWritable) {
  ASSERT_EQ(InstallProgramFolder(request, nullptr), 1);
  EXPECT_EQ(request.installFolder, scratch.Wide("base/Velunor2/"));
  const std::vector<std::string> copied = Files(scratch.Path("base/Velunor2"));
  EXPECT_EQ(copied, Files(scratch.Path("prog")));
  EXPECT_EQ(copied.size(), 5u);
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("base/Velunor2/resources/deep/er/file.txt")), "deep");
  EXPECT_EQ(access(scratch.Path("base/Velunor2/readonly.dat").c_str(), W_OK), 0);
  EXPECT_TRUE(messages.empty());
}

TEST_F(Installing, ShortcutsStartTheInstalledProgramAndTool) {
  ASSERT_EQ(InstallProgramFolder(request, nullptr), 1);
  const std::string program = scratch.Path("base/Velunor2/velunor");
  const std::string tool = scratch.Path("base/Velunor2/VeluSettingsManager");
  struct Case {
    std::string path, readBack;
  };
  const std::string apps = scratch.Path("home/.local/share/applications/");
  const Case cases[] = {
      {"home/Desktop/Velunor2.desktop", "Velunor2\nVelunor2\n" + program + "\n"},
      {"home/Desktop/Velunor2 管理ツール.desktop", "Velunor2 管理ツール\nVelunor2 管理ツール\n" + program + "\n-Kanri\n"},
      {"home/Desktop/Velunor2 プロジェクト生成.desktop",
       "Velunor2 プロジェクト生成\nVelunor2 プロジェクト生成\n" + program + "\n-NewPrj\n"},
      {"home/Desktop/Velunor設定管理ツール.desktop", "Velunor設定管理ツール\nVelunor設定管理ツール\n" + tool + "\n"},
      {"home/.local/share/applications/Velunor2/Velunor2.desktop", "Velunor2\nVelunor2\n" + program + "\n"},
      {"home/.local/share/applications/Velunor2/アンインストール Velunor2.desktop",
       "アンインストール Velunor2\nVelunor2\n" + program + "\n/UnSetup\n"},
      {"home/.local/share/applications/Velunor設定管理ツール/Velunor設定管理ツール.desktop",
       "Velunor設定管理ツール\nVelunor設定管理ツール\n" + tool + "\n"},
      {"home/.local/share/applications/Velunor設定管理ツール/アンインストール Velunor設定管理ツール.desktop",
       "アンインストール Velunor設定管理ツール\nVelunor設定管理ツール\n" + tool + "\n/UnSetup\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadDesktopEntry(scratch.Path(c.path)), "Application\n" + c.readBack) << c.path;
    // Desktops start only entries their owner may run.
    EXPECT_EQ(access(scratch.Path(c.path).c_str(), X_OK), 0) << c.path;
  }
  // Nothing in the folders shared by all users.
  EXPECT_FALSE(fs::exists(scratch.Path("system")));
}

TEST_F(Installing, OnlyTheChosenPlacesAndNoToolThatIsMissing) {
  fs::remove(scratch.Path("prog/VeluSettingsManager"));
  request.desktop = false;
  ASSERT_EQ(InstallProgramFolder(request, nullptr), 1);
  EXPECT_TRUE(fs::is_empty(scratch.Path("home/Desktop")));
  EXPECT_EQ(Files(scratch.Path("home/.local/share/applications")),
            (std::vector<std::string>{"Velunor2/Velunor2.desktop", "Velunor2/アンインストール Velunor2.desktop"}));
  request.startMenu = false;
  request.allUsers = true;
  request.desktop = true;
  const std::vector<InstallShortcut> shortcuts = InstallShortcutsOf(request);
  ASSERT_EQ(shortcuts.size(), 3u);
  // No desktop is shared by all users: the user's own takes the shortcuts.
  for (const InstallShortcut& shortcut : shortcuts) EXPECT_EQ(shortcut.path.rfind(scratch.Wide("home/Desktop/"), 0), 0u);
}

TEST_F(Installing, TheUninstallEntryNamesTheInstalledProgram) {
  ASSERT_EQ(InstallProgramFolder(request, nullptr), 1);
  const std::u16string program = scratch.Wide("base/Velunor2/velunor");
  EXPECT_EQ(Entry(u"DisplayName"), u"Velunor2");
  EXPECT_EQ(Entry(u"UninstallString"), program + u" -UnSetup");
  EXPECT_EQ(Entry(u"DisplayIcon"), program + u", 5");
  EXPECT_EQ(Entry(u"Publisher"), u"Brevix");
  EXPECT_EQ(Entry(u"URLInfoAbout"), u"https://www.velunor.jp/Velu/");
  EXPECT_EQ(Entry(u"HelpLink"), u"https://www.velunor.jp/Velu/");
  EXPECT_EQ(Entry(u"URLUpdateInfo"), u"https://www.velunor.jp/Velu/download.html");
  EXPECT_EQ(Entry(u"NoModify"), u"1");
  EXPECT_EQ(Entry(u"NoRepair"), u"1");
  // In the application's registry store.
  EXPECT_TRUE(fs::exists(scratch.Path("home/.config/velunor/registry.ini")));
  WriteUninstallEntry(u"Velunor2", program, 0);
  EXPECT_EQ(Entry(u"UninstallString"), program + u" -UnSetup");
}

// Answers cancel from the second file on, as the dialog does once asked.
class CancellingProgress : public QyProgress {
 public:
  int SetProgress(int64_t done, int64_t) override {
    cancelled_ = cancelled_ || done >= 2;
    return cancelled_ ? 1 : 0;
  }
  int IsCancelled() override { return cancelled_ ? 1 : 0; }

 private:
  bool cancelled_ = false;
};

TEST_F(Installing, CancelStopsTheCopyWithoutAMessageOrShortcuts) {
  CancellingProgress progress;
  EXPECT_EQ(InstallProgramFolder(request, &progress), 0);
  EXPECT_EQ(Files(scratch.Path("base/Velunor2")).size(), 2u);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(fs::is_empty(scratch.Path("home/Desktop")));
  EXPECT_EQ(Entry(u"DisplayName"), u"(none)");
}

TEST_F(Installing, RootsAndSpecialFoldersAreRefused) {
  struct Case {
    std::u16string folder, message;
  };
  const Case cases[] = {
      {u"/", u"ルートフォルダへのインストールはできません"},
      {u"C:\\", u"ルートフォルダへのインストールはできません"},
      {scratch.Wide("home/Desktop/"), scratch.Wide("home/Desktop/") + u" へのインストールはできません"},
      {scratch.Wide("home/.local/share/"), scratch.Wide("home/.local/share/") + u" へのインストールはできません"},
  };
  for (const Case& c : cases) {
    messages.clear();
    EXPECT_EQ(CheckInstallFolder(c.folder), 0);
    EXPECT_EQ(messages, std::vector<std::u16string>{c.message});
  }
  messages.clear();
  // A root or the desktop as the base folder gives a folder below it.
  EXPECT_EQ(InstallFolderOf(u"/"), u"/Velunor2/");
  EXPECT_EQ(CheckInstallFolder(InstallFolderOf(u"/")), 1);
  EXPECT_EQ(CheckInstallFolder(InstallFolderOf(scratch.Wide("home/Desktop"))), 1);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(IsInProgramFilesFolder(u"/opt/Velunor2/"));
  EXPECT_FALSE(IsInProgramFilesFolder(scratch.Wide("base/Velunor2/")));
  EXPECT_FALSE(IsInProgramFilesFolder(scratch.Wide("home/opt/Velunor2/")));
}

TEST_F(Installing, UninstallRemovesFilesShortcutsEntryAndStore) {
  ASSERT_EQ(InstallProgramFolder(request, nullptr), 1);
  QyWriteProfileString(u"App", u"StaffID", u"7", u"@Reg");
  std::vector<std::u16string> remaining;
  EXPECT_TRUE(UninstallProgramFolder(request.installFolder, remaining));
  EXPECT_TRUE(remaining.empty());
  EXPECT_TRUE(Files(scratch.Path("base/Velunor2")).empty());
  EXPECT_TRUE(fs::is_empty(scratch.Path("home/Desktop")));
  EXPECT_TRUE(fs::is_empty(scratch.Path("home/.local/share/applications")));
  EXPECT_FALSE(fs::exists(scratch.Path("home/.config/velunor/registry.ini")));
  EXPECT_EQ(Entry(u"DisplayName"), u"(none)");
  EXPECT_TRUE(messages.empty());
}

TEST_F(Installing, UninstallFromASpecialFolderKeepsItsFiles) {
  ASSERT_EQ(InstallProgramFolder(request, nullptr), 1);
  // As if the program ran from the desktop folder itself.
  scratch.Write("home/Desktop/velunor", "program");
  std::vector<std::u16string> remaining;
  EXPECT_FALSE(UninstallProgramFolder(scratch.Wide("home/Desktop/"), remaining));
  EXPECT_EQ(messages, std::vector<std::u16string>{scratch.Wide("home/Desktop/") +
                                                  u" のフォルダーは削除されません。（後で手動で削除してください）"});
  EXPECT_EQ(Files(scratch.Path("home/Desktop")), std::vector<std::string>{"velunor"});
  EXPECT_TRUE(fs::is_empty(scratch.Path("home/.local/share/applications")));
  EXPECT_EQ(Entry(u"DisplayName"), u"(none)");
  // Nor does the script of what is left touch such a folder.
  EXPECT_FALSE(RunSelfDeletingBatch(scratch.Wide("home/Desktop"), {}));
  EXPECT_FALSE(RunSelfDeletingBatch(u"/", {}));
  EXPECT_FALSE(RunSelfDeletingBatch(u"", {}));
}

TEST_F(Installing, TheScriptQuotesEveryPathAndRemovesWhatIsLeft) {
  const std::string folder = scratch.Path("it's $(x) `y` \"z\"");
  scratch.Write("it's $(x) `y` \"z\"/velunor", "left");
  scratch.Write("it's $(x) `y` \"z\"/sub/data", "left");
  const std::string script = scratch.Path("tmp/remove.sh");
  const std::string text = SelfDeletingScript(plat::FromUtf8(folder), {plat::FromUtf8(folder + "/velunor")},
                                              plat::FromUtf8(script), 4242);
  EXPECT_NE(text.find("while kill -0 4242 "), std::string::npos) << text;
  const std::string quoted = "'" + scratch.Path("it'\\''s $(x) `y` \"z\"");
  EXPECT_NE(text.find("rm -f -- " + quoted + "/velunor'\n"), std::string::npos) << text;
  EXPECT_NE(text.find("rm -rf -- " + quoted + "'\n"), std::string::npos) << text;
  EXPECT_NE(text.find("rm -f -- '" + script + "'\n"), std::string::npos) << text;
  // Run for a process that has ended: nothing waits, everything goes.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  TestScratch::WriteBytes(script, SelfDeletingScript(plat::FromUtf8(folder), {plat::FromUtf8(folder + "/velunor")},
                                                     plat::FromUtf8(script), child));
  EXPECT_EQ(system(("/bin/sh '" + script + "'").c_str()), 0);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(script));
  EXPECT_TRUE(fs::exists(scratch.Path("prog/velunor")));
}

}  // namespace
