#include "foundation/qy_split_path.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
  std::u16string path, drive, folder, name, ext;
};

TEST(QySplitPathParts, SplitsDriveFolderNameAndExtension) {
  const SplitCase cases[] = {
      {u"C:\\data\\map.old.nav", u"C:", u"\\data\\", u"map.old", u".nav"},
      {u"\\\\srv\\share\\dir\\a.txt", u"\\\\srv\\share", u"\\dir\\", u"a", u".txt"},
      {u"\\\\srv\\share", u"\\\\srv", u"\\", u"share", u""},
      {u"dir.d/file", u"", u"dir.d/", u"file", u""},
      {u"/home/u/proj/p.orv", u"", u"/home/u/proj/", u"p", u".orv"},
      {u"C:/mixed\\sep/a.b", u"C:", u"/mixed\\sep/", u"a", u".b"},
      {u".hidden", u"", u"", u"", u".hidden"},
      {u"folder/", u"", u"folder/", u"", u""},
      {u"", u"", u"", u"", u""},
      {u"\\\\srv", u"\\\\srv", u"", u"", u""},
      {u"/d/\U00020B9F.x", u"", u"/d/", u"\U00020B9F", u".x"},
  };
  for (const auto& c : cases) {
    std::u16string drive, folder, name, ext;
    QySplitPathParts(c.path, &drive, &folder, &name, &ext);
    EXPECT_EQ(drive, c.drive);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(ext, c.ext);
    EXPECT_EQ(drive + folder + name + ext, c.path);
  }
}

TEST(QySplitPathParts, RestDoesNotDependOnWhichBuffersAreGiven) {
  std::u16string folder, name;
  QySplitPathParts(u"\\\\srv\\share\\dir\\a.txt", nullptr, &folder, &name, nullptr);
  EXPECT_EQ(folder, u"\\dir\\");
  EXPECT_EQ(name, u"a");
}

TEST(QyStdSplitPath, TakesNoUncDriveAndRefusesLongParts) {
  std::u16string drive, folder, name, ext;
  EXPECT_TRUE(QyStdSplitPath(u"\\\\srv\\share\\dir\\a.txt", &drive, &folder, &name, &ext));
  EXPECT_EQ(drive, u"");
  EXPECT_EQ(folder, u"\\\\srv\\share\\dir\\");
  const std::u16string longName = u"C:\\x\\" + std::u16string(256, u'n') + u".txt";
  EXPECT_FALSE(QyStdSplitPath(longName, &drive, &folder, &name, &ext));
  EXPECT_EQ(drive + folder + name + ext, u"");
}

TEST(QySplitPath, JoinsPartsAgain) {
  QySplitPath split(u"C:\\data\\map.old.nav");
  EXPECT_EQ(split.GetFolder(), u"C:\\data\\");
  EXPECT_EQ(split.GetFileName(), u"map.old.nav");
  EXPECT_EQ(split.WithName(u"other"), u"C:\\data\\other.nav");
  EXPECT_EQ(split.WithName(nullptr), u"C:\\data\\.nav");
  EXPECT_EQ(split.WithExt(u".bak"), u"C:\\data\\map.old.bak");
  EXPECT_EQ(split.WithExt(nullptr), u"C:\\data\\map.old");
  EXPECT_EQ(split.Split(nullptr), 0);
  EXPECT_EQ(split.GetFolder(), u"");
  EXPECT_EQ(split.Split(u"\\\\srv\\share\\a.txt", 1), 1);
  EXPECT_EQ(split.Drive(), u"");
  EXPECT_EQ(split.Folder(), u"\\\\srv\\share\\");
}

TEST(QyAddBackslash, AppendsTheSeparatorThePathUses) {
  struct Case {
    std::u16string in, out;
    int result;
  };
  const Case cases[] = {
      {u"", u"", 0},
      {u"C:\\data", u"C:\\data\\", 1},
      {u"C:\\data\\", u"C:\\data\\", 0},
      {u"/home/u", u"/home/u/", 1},
      {u"/home/u/", u"/home/u/", 0},
      {u"C:", u"C:\\", 1},
      {u"name", u"name/", 1},
  };
  for (const auto& c : cases) {
    std::u16string text = c.in;
    EXPECT_EQ(QyAddBackslash(text), c.result);
    EXPECT_EQ(text, c.out);
  }
}

}  // namespace
