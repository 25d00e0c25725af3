#include "foundation/qy_shell.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/qy_profile_store.h"
#include "platform/plat_bitmap_info.h"
#include "platform/plat_process.h"
#include "platform/plat_thumbnail.h"
#include "platform/plat_shell_folders.h"
#include "platform/plat_utf8.h"
#include "../support/desktop_entry_read.h"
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
  EXPECT_EQ(QyGetSpecialFolderId(desktop), 0);  // the desktop gives 0
  EXPECT_EQ(QyGetSpecialFolderId(desktop.substr(0, desktop.size() - 1)), 0);
  EXPECT_EQ(QyGetSpecialFolderId(dir.Wide("data")), -1);
  EXPECT_EQ(QyGetSpecialFolderId(u""), -1);
}

TEST(QyCreateShellLink, WritesADesktopEntryThatDesktopFileValidateAccepts) {
  TestScratch dir;
  const std::string link = dir.Path("Velunor.desktop");
  ASSERT_EQ(QyCreateShellLink(u"/opt/velunor/velunor", plat::FromUtf8(link), u"Velunor 管理", {u"-Kanri", u"a b"}, u""), 1);
  const std::string text = TestScratch::ReadFile(link);
  // Named by its file, the description its comment, runnable by its owner.
  EXPECT_NE(text.find("Name=Velunor\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Comment=Velunor 管理\n"), std::string::npos) << text;
  EXPECT_EQ(access(link.c_str(), X_OK), 0);
  EXPECT_NE(text.find("Exec=/opt/velunor/velunor -Kanri \"a b\""), std::string::npos) << text;
  EXPECT_EQ(text.find("Icon="), std::string::npos);  // an empty icon file leaves the default
  if (!RunCommand("command -v desktop-file-validate").empty())
    EXPECT_EQ(RunCommand("desktop-file-validate '" + link + "' 2>&1 | grep -i error"), "");
  EXPECT_EQ(text.find("Path="), std::string::npos);  // no working folder: the launcher's
  EXPECT_EQ(QyCreateShellLink(u"", plat::FromUtf8(link), u"x", {}, u""), 0);
}

TEST(QyCreateShellLink, TheWorkingFolderIsTheEntrysPath) {
  TestScratch dir;
  const std::string link = dir.Path("Tool.desktop");
  ASSERT_EQ(QyCreateShellLink(u"/opt/velunor/velunor", plat::FromUtf8(link), u"Tool", {}, u"", u"/srv/測量 data"), 1);
  const std::string text = TestScratch::ReadFile(link);
  EXPECT_NE(text.find("Path=/srv/測量 data\n"), std::string::npos) << text;
  if (!RunCommand("command -v desktop-file-validate").empty())
    EXPECT_EQ(RunCommand("desktop-file-validate '" + link + "' 2>&1 | grep -i error"), "");
}

TEST(QyResolveShortcut, GivesBackTheProgramAndEveryArgumentWordForWord) {
  TestScratch dir;
  const std::vector<std::u16string> words = {u"a b", u"it's", u"$HOME", u"100%", u"", u"地図.orv", u"\"q\"", u"x\\y"};
  const std::string link = dir.Path("Tool.desktop");
  ASSERT_EQ(QyCreateShellLink(u"/opt/velunor/tool one", plat::FromUtf8(link), u"Tool", words, u""), 1);
  // GLib, which desktops start entries with, reads the same words.
  std::string glib = "Application\nTool\nTool\n/opt/velunor/tool one\n";
  for (const std::u16string& word : words) glib += plat::ToUtf8(word) + "\n";
  EXPECT_EQ(ReadDesktopEntry(link), glib);
  std::u16string target, arguments;
  // Found by the name without its extension too.
  dir.Write("Tool", "not a shortcut");
  for (const std::string& path : {link, dir.Path("Tool")}) {
    ASSERT_EQ(QyResolveShortcut(plat::FromUtf8(path), &target, &arguments), 1) << path;
    EXPECT_EQ(target, u"/opt/velunor/tool one");
    std::vector<std::string> split;
    ASSERT_TRUE(plat::SplitShellWords(plat::ToUtf8(arguments), &split)) << plat::ToUtf8(arguments);
    std::vector<std::u16string> back;
    for (const std::string& w : split) back.push_back(plat::FromUtf8(w));
    EXPECT_EQ(back, words) << plat::ToUtf8(arguments);
  }
  // Nothing at the path: 0 without looking further, the outputs emptied.
  EXPECT_EQ(QyResolveShortcut(plat::FromUtf8(dir.Path("none")), &target, &arguments), 0);
  EXPECT_TRUE(target.empty());
  EXPECT_TRUE(arguments.empty());
}

TEST(QyReadShortcut, ReadsEntriesWrittenByOthers) {
  TestScratch dir;
  struct Case {
    const char* text;
    const char16_t* target;
    const char16_t* arguments;
  } cases[] = {
      // Field codes stand for nothing; "%%" is a percent sign; escapes of
      // the value and of the quotes both undone (as gio launch passes them).
      {"[Desktop Entry]\nType=Application\nName=t\nExec=/usr/bin/python3 -c \"print(1)\" \"a b\" \"\\\\$HOME\" 100%% %f \"\"\n",
       u"/usr/bin/python3", u"-c 'print(1)' 'a b' '$HOME' 100% ''"},
      {"# comment\r\n[Other]\r\nExec=/bin/false\r\n[Desktop Entry]\r\nExec = /bin/true  %U\r\n", u"/bin/true", u""},
      {"[Desktop Entry]\nName=no program\n", u"", u""},
      {"[Desktop Entry]\nExec=\"/bin/unterminated\n", u"", u""},
      {"", u"", u""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = dir.Write("e" + std::to_string(n++) + ".desktop", c.text);
    std::u16string target = u"x", arguments = u"y";
    EXPECT_EQ(QyReadShortcut(plat::FromUtf8(path), &target, &arguments), *c.target ? 1 : 0) << c.text;
    EXPECT_EQ(target, c.target) << c.text;
    EXPECT_EQ(arguments, c.arguments) << c.text;
  }
}

}  // namespace

namespace {

// The packed block's header and the colour (0xRRGGBB) of its pixel (x, y),
// y counted from the top.
struct Packed {
  BITMAPINFOHEADER header{};
  std::uint32_t At(const std::uint8_t* block, int x, int y) const {
    const std::size_t row = (static_cast<std::size_t>(header.biWidth) * 24 + 31) / 32 * 4;
    const std::uint8_t* p = block + 40 + row * static_cast<std::size_t>(header.biHeight - 1 - y) + 3 * x;
    return (p[2] << 16) | (p[1] << 8) | p[0];
  }
};

Packed HeaderOf(const std::uint8_t* block) {
  Packed packed;
  std::memcpy(&packed.header, block, 40);
  return packed;
}

}  // namespace

TEST(QyGetShellImage, TheCurrentCachedThumbnailElseThePictureItself) {
  TestScratch dir;
  ScopedEnv cache("XDG_CACHE_HOME", dir.Path("cache"));
  const std::string picture = dir.Path("写真 1.png");
  ASSERT_EQ(RunCommand("convert -size 300x200 xc:'#0000ff' '" + picture + "' && echo ok"), "ok\n");
  // Without a cached thumbnail the picture itself, scaled to fit 100 pixels.
  std::uint8_t* block = QyGetShellImage(plat::FromUtf8(picture), 100);
  ASSERT_NE(block, nullptr);
  Packed packed = HeaderOf(block);
  EXPECT_EQ(packed.header.biSize, 40u);
  EXPECT_EQ(packed.header.biWidth, 100);
  EXPECT_NEAR(packed.header.biHeight, 67, 1);
  EXPECT_EQ(packed.header.biBitCount, 24);
  EXPECT_EQ(packed.header.biClrUsed, 0u);
  EXPECT_EQ(packed.At(block, 50, 30), 0x0000FFu);
  std::free(block);

  // The cache file is named by the MD5 of the file's URI as Python makes it.
  const std::string md5 = RunCommand("/usr/bin/python3 -c \"import hashlib,pathlib,sys; "
                                     "print(hashlib.md5(pathlib.Path(sys.argv[1]).as_uri().encode()).hexdigest())\" '" +
                                     picture + "'");
  const std::string cached = plat::ToUtf8(plat::ThumbnailCacheFile(plat::FromUtf8(picture), "normal"));
  EXPECT_EQ(cached, dir.Path("cache") + "/thumbnails/normal/" + md5.substr(0, 32) + ".png");
  const std::string mtime = RunCommand("stat -c %Y '" + picture + "'");
  const auto writeCached = [&](const std::string& time) {
    ASSERT_EQ(RunCommand("mkdir -p '" + dir.Path("cache/thumbnails/normal") + "' && convert -size 128x85 xc:'#ff0000' " +
                         "-set Thumb::MTime " + time + " '" + cached + "' && echo ok"),
              "ok\n");
  };
  writeCached(mtime.substr(0, mtime.size() - 1));
  block = QyGetShellImage(plat::FromUtf8(picture), 64);
  ASSERT_NE(block, nullptr);
  packed = HeaderOf(block);
  EXPECT_EQ(packed.header.biWidth, 64);
  EXPECT_EQ(packed.At(block, 10, 10), 0xFF0000u);  // the cached picture
  std::free(block);
  // A thumbnail of another modification time is not current.
  writeCached("12345");
  block = QyGetShellImage(plat::FromUtf8(picture), 64);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(HeaderOf(block).At(block, 10, 10), 0x0000FFu);
  std::free(block);

  // A picture with transparency comes back as 24 bits on white; a file that
  // is no picture, a folder and a size below 1 give none.
  const std::string clear = dir.Path("clear.png");
  ASSERT_EQ(RunCommand("convert -size 20x10 xc:'rgba(0,128,0,0)' -fill '#008000' -draw 'rectangle 0,0 9,9' PNG32:'" +
                       clear + "' && echo ok"),
            "ok\n");
  block = QyGetShellImage(plat::FromUtf8(clear), 100);
  ASSERT_NE(block, nullptr);
  packed = HeaderOf(block);
  EXPECT_EQ(packed.header.biWidth, 20);  // never enlarged
  EXPECT_EQ(packed.header.biBitCount, 24);
  EXPECT_EQ(packed.At(block, 2, 2), 0x008000u);
  EXPECT_EQ(packed.At(block, 15, 5), 0xFFFFFFu);
  std::free(block);
  EXPECT_EQ(QyGetShellImage(plat::FromUtf8(dir.Write("note.txt", "text")), 100), nullptr);
  EXPECT_EQ(QyGetShellImage(plat::FromUtf8(dir.Path("cache")), 100), nullptr);
  EXPECT_EQ(QyGetShellImage(plat::FromUtf8(picture), 0), nullptr);
  EXPECT_EQ(QyGetShellImage(u"", 100), nullptr);
}
