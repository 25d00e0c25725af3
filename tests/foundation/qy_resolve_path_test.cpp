#include "foundation/qy_resolve_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "foundation/qy_path.h"
#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"

namespace {

// Restores the process-wide options after each test.
class QyResolvePathTest : public ::testing::Test {
 protected:
  void TearDown() override {
    QySetSearchOptions(255);
    QySetResolveOptions(0);
  }
};

TEST_F(QyResolvePathTest, TriesTheCandidatesOfTheWindowsExampleInOrder) {
  // Nothing exists at these Windows paths here, so every candidate is tried.
  QyTriedPaths tried;
  std::u16string out;
  EXPECT_EQ(QyResolveInFolder(u"D:\\old\\data\\x.tif", u"C:\\proj\\sub\\", out, tried), 0);
  EXPECT_EQ(out, u"D:\\old\\data\\x.tif");
  const std::vector<std::u16string> first = {
      u"C:\\proj\\sub\\old\\data\\x.tif", u"C:\\old\\data\\x.tif", u"C:\\proj\\sub\\x.tif",
      u"C:\\x.tif", u"D:\\x.tif", u"C:\\old\\x.tif", u"D:\\old\\x.tif", u"D:\\old\\data\\x.tif",
      u"C:\\data\\x.tif", u"D:\\data\\x.tif", u"C:\\proj\\x.tif", u"D:\\proj\\x.tif",
      u"C:\\proj\\old\\x.tif", u"C:\\old\\proj\\x.tif"};
  const auto& order = tried.InOrder();
  ASSERT_EQ(order.size(), 50u);
  EXPECT_EQ(std::vector<std::u16string>(order.begin(), order.begin() + first.size()), first);
  EXPECT_EQ(std::set<std::u16string>(order.begin(), order.end()).size(), 50u);
}

TEST_F(QyResolvePathTest, FindsTheFileWhereverTheRulesLook) {
  TestScratch dir;
  const std::u16string base = dir.Wide("proj/sub/");
  const std::u16string name = u"D:\\old\\data\\x.tif";
  struct Case {
    std::string file;  // the only copy on disk
  };
  const Case cases[] = {
      {"proj/sub/old/data/x.tif"},  // the name's folder under the base folder
      {"proj/sub/x.tif"},           // the file in the base folder
      {"proj/old/x.tif"},           // a stretch of each folder
      {"old/data/x.tif"},           // the name's folder beside the base's root stretch
      {"proj/sub/Old/DATA/X.TIF"},  // letter case differs from the stored name
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir.Path() + "/proj");
    std::filesystem::remove_all(dir.Path() + "/old");
    dir.Write(c.file);
    std::filesystem::create_directories(dir.Path() + "/proj/sub");
    EXPECT_EQ(QyResolvePath(name, base), dir.Wide(c.file)) << c.file;
  }
  std::filesystem::remove_all(dir.Path() + "/proj");
  std::filesystem::remove_all(dir.Path() + "/old");
  EXPECT_EQ(QyResolvePath(name, base), name);
}

TEST_F(QyResolvePathTest, DriveLetterCandidatesAreNotLookedUpUnderTheCurrentFolder) {
  TestScratch dir;
  dir.Write("C:/proj/x.tif");
  dir.Write("C:/x.tif");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  const std::u16string found = QyResolvePath(u"D:\\old\\x.tif", u"C:\\proj\\");
  std::filesystem::current_path(previous);
  EXPECT_EQ(found, u"D:\\old\\x.tif");
}

TEST_F(QyResolvePathTest, FullWidthLettersMatchWithoutRegardToCase) {
  TestScratch dir;
  dir.Write("proj/\xEF\xBC\xA1\xEF\xBC\xA2.tif");  // full-width A B
  EXPECT_EQ(QyResolvePath(u"\uFF41\uFF42.TIF", dir.Wide("proj/")), dir.Wide("proj/\uFF21\uFF22.tif"));
}

TEST_F(QyResolvePathTest, SearchOffGivesTheNameWithoutQuotes) {
  TestScratch dir;
  dir.Write("proj/a.tif");
  QySetSearchOptions(0);
  QyTriedPaths tried;
  std::u16string out;
  EXPECT_EQ(QyResolveInFolder(u"\"a.tif\"", dir.Wide("proj/"), out, tried), 0);
  EXPECT_EQ(out, u"a.tif");
  EXPECT_TRUE(tried.InOrder().empty());
  QySetSearchOptions(255);
  EXPECT_EQ(QyResolveInFolder(u"\"a.tif\"", dir.Wide("proj/"), out, tried), 1);
  EXPECT_EQ(out, dir.Wide("proj/a.tif"));
  EXPECT_EQ(QyResolveInFolder(u"a.tif", u"", out, tried), 0);
  EXPECT_EQ(QyResolveInFolder(u"", dir.Wide("proj/"), out, tried), 0);
  EXPECT_EQ(out, u"");
  EXPECT_EQ(QyResolvePath(u"\"\"", dir.Wide("proj/")), u"\"\"");
}

TEST_F(QyResolvePathTest, RelativeOnlyModeTriesTheCheapRulesOnly) {
  TestScratch dir;
  dir.Write("proj/a.tif");  // where bit 0x4 would find D:\old\a.tif
  QySetSearchOptions(256);
  EXPECT_EQ(QyIsRelativeOnlySearch(), 1);
  QyTriedPaths tried;
  std::u16string out;
  EXPECT_EQ(QyResolveInFolder(u"D:\\old\\a.tif", dir.Wide("proj/"), out, tried), 0);
  EXPECT_EQ(out, u"D:\\old\\a.tif");
  EXPECT_EQ(tried.InOrder(), std::vector<std::u16string>{dir.Wide("proj/old\\a.tif")});
  dir.Write("proj/data/b.tif");
  EXPECT_EQ(QyResolveInFolder(u"data\\b.tif", dir.Wide("proj/"), out, tried), 1);
  EXPECT_EQ(out, dir.Wide("proj/data/b.tif"));
}

TEST_F(QyResolvePathTest, UncNamesAreSearchedOnlyWhenAsked) {
  TestScratch dir;
  dir.Write("proj/a.tif");
  EXPECT_EQ(QyResolvePath(u"\\\\srv\\share\\a.tif", dir.Wide("proj/")), u"\\\\srv\\share\\a.tif");
  QySetResolveOptions(1);
  EXPECT_EQ(QyResolvePath(u"\\\\srv\\share\\a.tif", dir.Wide("proj/")), dir.Wide("proj/a.tif"));
}

TEST_F(QyResolvePathTest, ExistingAbsoluteNamesNeedNoSearch) {
  TestScratch dir;
  dir.Write("data/a.tif");
  QyTriedPaths tried;
  std::u16string out;
  EXPECT_EQ(QyResolveInFolder(dir.Wide("data/../data/a.tif"), u"/nowhere/", out, tried), 1);
  EXPECT_EQ(out, dir.Wide("data/a.tif"));
  EXPECT_TRUE(tried.InOrder().empty());
}

TEST_F(QyResolvePathTest, FindFilePathTriesTheAbsoluteFormFirst) {
  TestScratch dir;
  dir.Write("proj/data/a.tif");
  dir.Write("proj/a.tif");
  EXPECT_EQ(QyFindFilePath(u"data/a.tif", dir.Wide("proj/p.orv"), 1), dir.Wide("proj/data/a.tif"));
  EXPECT_EQ(QyFindFilePath(u"other\\a.tif", dir.Wide("proj/p.orv"), 1), dir.Wide("proj/a.tif"));
  EXPECT_EQ(QyFindFilePath(u"none.tif", dir.Wide("proj/"), 0), u"none.tif");
}

TEST_F(QyResolvePathTest, MembersAreFoundBesideTheStoringFileBeforeTheirStoredPlace) {
  TestScratch dir;
  // The original folder and the copy, each with the same files.
  for (const char* folder : {"orig/", "copy/"}) {
    dir.Write(std::string(folder) + "p.orv");
    dir.Write(std::string(folder) + "data/a.tif");
    dir.Write(std::string(folder) + "a.tif");
  }
  dir.Write("shared/b.tif");
  const std::u16string copy = dir.Wide("copy/p.orv");
  struct Case {
    std::u16string name;
    std::u16string member;  // what QyFindMemberPath gives against the copy
  };
  const Case cases[] = {
      // The longest stretch of the stored folders that lies beside the copy.
      {dir.Wide("orig/data/a.tif"), dir.Wide("copy/data/a.tif")},
      {dir.Wide("orig/a.tif"), dir.Wide("copy/a.tif")},
      // Names made on Windows, in any letter case.
      {u"C:\\Survey\\orig\\DATA\\A.TIF", dir.Wide("copy/data/a.tif")},
      {u"\\\\srv\\share\\orig\\a.tif", dir.Wide("copy/a.tif")},
      // Nothing of that name beside the copy: the stored place.
      {dir.Wide("shared/b.tif"), dir.Wide("shared/b.tif")},
      // Relative names keep their own rules.
      {u"data/a.tif", dir.Wide("copy/data/a.tif")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(c.name));
    EXPECT_EQ(QyFindMemberPath(c.name, copy, 0), c.member);
  }
  // Opened where it was saved, a project finds its own files.
  EXPECT_EQ(QyFindMemberPath(dir.Wide("orig/data/a.tif"), dir.Wide("orig/p.orv"), 0), dir.Wide("orig/data/a.tif"));
  EXPECT_EQ(QyFindBesideBase(u"data/a.tif", copy), u"");
  EXPECT_EQ(QyFindBesideBase(u"http://host/a.tif", copy), u"");
  EXPECT_EQ(QyFindBesideBase(dir.Wide("orig/a.tif"), u""), u"");
}

}  // namespace
