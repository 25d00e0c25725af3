#include "foundation/qy_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"

namespace {

std::u16string CurrentFolder() { return plat::FromUtf8(std::filesystem::current_path().string()); }

TEST(QyToLongPath, KeepsWindowsFormsAndGivesPosixFullPaths) {
  const std::u16string driveLong = u"C:\\" + std::u16string(297, u'd');
  ASSERT_EQ(driveLong.size(), 300u);
  EXPECT_EQ(QyToLongPath(driveLong), u"\\\\?\\" + driveLong);
  const std::u16string uncLong = u"\\\\srv\\share\\" + std::u16string(288, u'u');
  EXPECT_EQ(QyToLongPath(uncLong), u"\\\\?\\UNC\\srv\\share\\" + std::u16string(288, u'u'));
  EXPECT_EQ(QyToLongPath(u"\\\\?\\C:\\x"), u"\\\\?\\C:\\x");
  EXPECT_EQ(QyToLongPath(u"\\\\UNC\\x"), u"\\\\UNC\\x");
  EXPECT_EQ(QyToLongPath(u""), u"");
  EXPECT_EQ(QyToLongPath(u"rel/dir/../file.txt"), CurrentFolder() + u"/rel/file.txt");
  EXPECT_EQ(QyToLongPath(u"C:/a/./b/../c.txt"), u"C:\\a\\c.txt");
  EXPECT_EQ(QyToLongPath(u"C:\\a\\"), u"C:\\a\\");
  EXPECT_EQ(QyToLongPath(u"/a//b/"), u"/a/b/");
  // A long POSIX path stays openable: its full form, no prefix.
  const std::u16string posixLong = u"/tmp/" + std::u16string(300, u'p') + u"/./x";
  EXPECT_EQ(QyToLongPath(posixLong), u"/tmp/" + std::u16string(300, u'p') + u"/x");
  // Beyond the 4,096-unit buffer the path comes back unchanged.
  const std::u16string huge = u"/" + std::u16string(5000, u'h') + u"/./x";
  EXPECT_TRUE(QyToLongPath(huge) == huge);
}

TEST(QyMakeAbsolutePath, JoinsNamesToTheBaseFolder) {
  struct Case {
    std::u16string name, base, out;
  };
  const Case cases[] = {
      {u"..\\data\\a.tif", u"\\\\srv\\share\\proj\\sub\\", u"\\\\srv\\share\\proj\\data\\a.tif"},
      {u"a.tif", u"C:\\proj\\p.orv", u"C:\\proj\\a.tif"},
      {u"C:\\x\\a.tif", u"D:\\anything\\", u"C:\\x\\a.tif"},
      {u"a.tif", u"", u"a.tif"},
      {u"", u"C:\\proj\\", u""},
      {u"data/a.tif", u"/home/u/proj/p.orv", u"/home/u/proj/data/a.tif"},
      {u"../data/a.tif", u"/home/u/proj/sub/", u"/home/u/proj/data/a.tif"},
      {u"..\\..\\a.tif", u"/home/u/proj/sub/", u"/home/u/a.tif"},
      {u"data\\a.tif", u"\\\\srv\\share\\proj\\", u"\\\\srv\\share\\proj\\data\\a.tif"},
      {u"/abs/a.tif", u"/home/u/", u"/abs/a.tif"},
      {u"P.ORV", u"p.orv", u"P.ORV"},
      {u"a.tif", u"p.orv", u"a.tif"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QyMakeAbsolutePath(c.name, c.base), c.out) << plat::ToUtf8(c.name);
  }
}

TEST(QyMakeRelativePath, StepsFromTheBaseFolder) {
  EXPECT_EQ(QyMakeRelativePath(u"C:\\proj\\p.orv", false, u"C:\\proj\\data\\a.tif", false),
            u"data\\a.tif");
  EXPECT_EQ(QyMakeRelativePath(u"c:\\PROJ\\", true, u"C:\\proj\\data\\a.tif", false), u"data\\a.tif");
  EXPECT_EQ(QyMakeRelativePath(u"D:\\proj\\p.orv", false, u"C:\\proj\\data\\a.tif", false),
            u"C:\\proj\\data\\a.tif");
  EXPECT_EQ(QyMakeRelativePath(u"/home/u/proj/sub/", true, u"/home/u/proj/data/a.tif", false),
            u"../data/a.tif");
  EXPECT_EQ(QyMakeRelativePath(u"/home/u/Proj/", true, u"/home/u/proj/a.tif", false),
            u"../proj/a.tif");
  EXPECT_EQ(QyMakeRelativePath(u"", true, u"/x/a.tif", false), u"/x/a.tif");
  EXPECT_EQ(QyMakeRelativePath(u"/x/", true, u"", false), u"");
}

TEST(QyGetPathKind, NamesAddressKinds) {
  struct Case {
    std::u16string text;
    int kind;
  };
  const Case cases[] = {{u"", 0},          {u"http:", 1},       {u"HTTP://x", 2}, {u"https://x", 1},
                        {u"ftp://h/f", 3}, {u"ftp:", 1},        {u"File:x", 4},   {u"C:\\x", 1},
                        {u"/tmp/x", 1}};
  for (const auto& c : cases) EXPECT_EQ(QyGetPathKind(c.text), c.kind) << plat::ToUtf8(c.text);
}

TEST(QyIsRelativePath, FollowsThePlatformTest) {
  EXPECT_TRUE(QyIsRelativePath(u""));
  EXPECT_TRUE(QyIsRelativePath(u"a\\b"));
  EXPECT_TRUE(QyIsRelativePath(u"http://x/y"));
  EXPECT_FALSE(QyIsRelativePath(u"\\a"));
  EXPECT_FALSE(QyIsRelativePath(u"/a"));
  EXPECT_FALSE(QyIsRelativePath(u"C:x"));
}

TEST(QyPathExists, NeedsAReadyDriveAndAnExistingPath) {
  TestScratch dir;
  dir.Write("sub/a.txt");
  EXPECT_EQ(QyPathExists(dir.Wide("sub/a.txt")), 1);
  EXPECT_EQ(QyPathExists(dir.Wide("sub") + u"\\a.txt"), 1);
  EXPECT_EQ(QyPathExists(dir.Wide("sub")), 1);
  EXPECT_EQ(QyPathExists(dir.Wide("sub/b.txt")), 0);
  EXPECT_EQ(QyPathExists(u""), 0);
  EXPECT_EQ(QyIsDriveReady(u""), 0);
  EXPECT_EQ(QyIsDriveReady(u"c:\\x"), 1);
  EXPECT_EQ(QyIsDriveReady(u"/x"), 1);
}

TEST(QySplitFolderParts, CutsAtEachSeparator) {
  struct Case {
    std::u16string folder;
    std::vector<std::u16string> parts;
  };
  const Case cases[] = {
      {u"\\proj\\sub\\", {u"\\proj", u"\\sub", u"\\"}},
      {u"data\\sub\\", {u"data", u"\\sub", u"\\"}},
      {u"\\a\\b\\", {u"\\a", u"\\b", u"\\"}},
      {u"a", {u"a"}},
      {u"", {}},
      {u"/home/u/", {u"/home", u"/u", u"/"}},
      {u"\\\\srv\\x", {u"\\", u"\\srv", u"\\x"}},
  };
  for (const auto& c : cases) {
    std::vector<std::u16string> parts{u"stale"};
    QySplitFolderParts(c.folder, parts);
    EXPECT_EQ(parts, c.parts) << plat::ToUtf8(c.folder);
  }
}

TEST(QyExpandEnvironment, ReplacesKnownReferences) {
  ::setenv("VELUNOR_TEST_ROOT", "/srv/data", 1);
  ::unsetenv("VELUNOR_TEST_UNSET");
  std::u16string out;
  EXPECT_EQ(QyExpandEnvironment(u"%VELUNOR_TEST_ROOT%\\a.tif", out), u"/srv/data\\a.tif");
  EXPECT_EQ(QyExpandEnvironment(u"%VELUNOR_TEST_UNSET%/a 50%", out), u"%VELUNOR_TEST_UNSET%/a 50%");
  EXPECT_EQ(QyExpandEnvironment(u"", out), u"");
}

TEST(QyAddBackslashBuf, AppendsInPlace) {
  char16_t buffer[16] = u"C:\\data";
  EXPECT_EQ(QyAddBackslashBuf(buffer), buffer);
  EXPECT_EQ(std::u16string(buffer), u"C:\\data\\");
  QyAddBackslashBuf(buffer);
  EXPECT_EQ(std::u16string(buffer), u"C:\\data\\");
  char16_t posix[16] = u"/tmp";
  EXPECT_EQ(std::u16string(QyAddBackslashBuf(posix)), u"/tmp/");
  char16_t empty[4] = u"";
  EXPECT_EQ(std::u16string(QyAddBackslashBuf(empty)), u"");
  EXPECT_EQ(QyAddBackslashBuf(nullptr), nullptr);
}

TEST(QyIsSameFile, ComparesDeviceAndInode) {
  TestScratch dir;
  dir.Write("a.txt");
  dir.Write("b.txt");
  ASSERT_EQ(::link((dir.Path() + "/a.txt").c_str(), (dir.Path() + "/hard.txt").c_str()), 0);
  EXPECT_EQ(QyIsSameFile(dir.Wide("a.txt"), dir.Wide("hard.txt")), 1);
  EXPECT_EQ(QyIsSameFile(dir.Wide("a.txt"), dir.Wide() + u"\\a.txt"), 1);
  EXPECT_EQ(QyIsSameFile(dir.Wide("a.txt"), dir.Wide("b.txt")), 0);
  EXPECT_EQ(QyIsSameFile(dir.Wide("a.txt"), dir.Wide("missing")), 0);
  EXPECT_EQ(QyIsSameFile(dir.Wide(), dir.Wide() + u"/"), 1);
}

TEST(QyGetModulePath, BuildsNamesBesideTheProgram) {
  const std::u16string exe = plat::FromUtf8(std::filesystem::read_symlink("/proc/self/exe").string());
  const auto slash = exe.rfind(u'/');
  const std::u16string folder = exe.substr(0, slash + 1);
  const std::u16string stem = exe.substr(slash + 1);
  EXPECT_EQ(QyGetModulePath(u"resources", nullptr, 0), folder + u"resources");
  EXPECT_EQ(QyGetModulePath(nullptr, u".ini", 0), folder + stem + u".ini");
  QySetHomeFolder(u"/opt/velunor/velunor");
  EXPECT_EQ(QyGetModulePath(nullptr, u".log", 0), u"/opt/velunor/velunor.log");
  EXPECT_EQ(QyGetModulePath(u"x.txt", nullptr, 1), folder + u"x.txt");
  QySetHomeFolder(nullptr);
  EXPECT_EQ(QyGetModulePath(u"x.txt", nullptr, 0), folder + u"x.txt");
}

TEST(QySplitPathList, AppendsTheTitlesOfAPath) {
  std::vector<std::u16string> list{u"root"};
  EXPECT_EQ(QySplitPathList(u"\\Roads\\\"Main\\Side\"\\a/b", list), 4);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"root", u"Roads", u"Main\\Side", u"a/b"}));
  EXPECT_EQ(QySplitPathList(u"", list), 4);
}

}  // namespace
