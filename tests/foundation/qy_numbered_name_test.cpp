// Numbered generations of a file and the replacement of files in use.
#include "foundation/qy_numbered_name.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "foundation/qy_replace_files.h"
#include "platform/plat_utf8.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

TEST(QyNumberedName, NamesNumbersAndStripping) {
  struct Case {
    const char16_t* path;
    unsigned n;
    const char16_t* numbered;
  } names[] = {{u"C:\\d\\a.orv", 3, u"C:\\d\\a$3.orv"}, {u"C:\\d\\a.orv", 0, u"C:\\d\\a.orv"},
               {u"/d/地図.orv", 12, u"/d/地図$12.orv"},   {u"/d/noext", 1, u"/d/noext$1"},
               {u"", 4, u""}};
  for (const Case& c : names) EXPECT_EQ(c.numbered, QyMakeNumberedName(c.path, c.n)) << plat::ToUtf8(c.path);
  struct Strip {
    const char16_t* path;
    const char16_t* stripped;
    unsigned number;
  } strips[] = {{u"/d/a$12.orv", u"/d/a.orv", 12}, {u"/d/$12.orv", u"/d/$12.orv", 12},
                {u"/d/a$b.orv", u"/d/a$b.orv", 0}, {u"/d/a$0.orv", u"/d/a$0.orv", 0},
                {u"/d/a.orv", u"/d/a.orv", 0},     {u"", u"", 0},
                // The digits right after the last "$" count, up to the first other character.
                {u"/d/a$12x.orv", u"/d/a.orv", 12}, {u"/d/a$1$2.orv", u"/d/a$1.orv", 2},
                {u"/d/a$1$x.orv", u"/d/a$1$x.orv", 0}};
  for (const Strip& s : strips) {
    EXPECT_EQ(s.stripped, QyStripNumberedName(s.path)) << plat::ToUtf8(s.path);
    EXPECT_EQ(s.number, QyGetNameNumber(s.path)) << plat::ToUtf8(s.path);
  }
}

TEST(QyNumberedName, GenerationsInTheFolder) {
  TestScratch dir;
  const std::u16string path = dir.Wide("a.orv");
  EXPECT_EQ(1u, QyNextNumberedName(path));
  std::vector<plat::FindData> list;
  EXPECT_EQ(0, QyListNumberedFiles(path, list));
  // A generation's number is the digits right after the name's "$", whatever follows them.
  for (const char* name : {"a$1.orv", "a$7.orv", "a$x.orv", "a$0.orv", "ab$9.orv", "a$3.txt", "A$5.ORV",
                           "a$12x.orv", "a$1$2.orv", "a$0$9.orv"})
    dir.Write(name);
  ::mkdir(dir.Path("a$20.orv").c_str(), 0700);  // a folder is no generation
  // Oldest first, by last-write time as touch sets it.
  ASSERT_EQ(0, std::system(("touch -d '2020-01-01 00:00:00' '" + dir.Path("a$7.orv") + "' && touch -d '2021-01-01' '" +
                            dir.Path("A$5.ORV") + "' && touch -d '2022-01-01' '" + dir.Path("a$1.orv") +
                            "' && touch -d '2023-01-01' '" + dir.Path("a$12x.orv") + "' && touch -d '2024-01-01' '" +
                            dir.Path("a$1$2.orv") + "'")
                               .c_str()));
  EXPECT_EQ(13u, QyNextNumberedName(path));
  ASSERT_EQ(5, QyListNumberedFiles(path, list));
  EXPECT_EQ(u"a$7.orv", std::u16string(list[0].cFileName));
  EXPECT_EQ(u"A$5.ORV", std::u16string(list[1].cFileName));
  EXPECT_EQ(u"a$1.orv", std::u16string(list[2].cFileName));
  EXPECT_EQ(u"a$12x.orv", std::u16string(list[3].cFileName));
  EXPECT_EQ(u"a$1$2.orv", std::u16string(list[4].cFileName));
  // The first existing generation from a number upwards, else the path.
  EXPECT_EQ(dir.Wide("a$7.orv"), QyMakeNumberedName(path, 6, true));
  EXPECT_EQ(dir.Wide("a$1.orv"), QyMakeNumberedName(path, 1, true));
  EXPECT_EQ(path, QyMakeNumberedName(path, 8, true));
  EXPECT_EQ(dir.Wide("a$8.orv"), QyMakeNumberedName(path, 8, false));
  EXPECT_EQ(dir.Wide("a$13.orv"), QyMakeNumberedName(path, QyNextNumberedName(path)));
  EXPECT_EQ(0, QyListNumberedFiles(u"", list));
  EXPECT_TRUE(list.empty());
}

TEST(QyReplaceFiles, StagedCopiesTakeTheirPlaceAndOldOnesBecomeGenerations) {
  TestScratch dir;
  const std::string a = dir.Write("bin/velunor", "old program"), b = dir.Write("bin/モジュール.so", "old module");
  dir.Write("bin/velunor-", "new program");
  dir.Write("bin/モジュール.so-", "new module");
  dir.Write("bin/velunor$2", "older");
  ::chmod(b.c_str(), 0444);  // read-only: made deletable first
  const std::vector<std::u16string> paths = {plat::FromUtf8(a), plat::FromUtf8(b)};
  ASSERT_EQ(1, QyWriteReplaceScript(paths, u"/bin/true", 1));
  EXPECT_EQ("new program", TestScratch::ReadFile(a));
  EXPECT_EQ("new module", TestScratch::ReadFile(b));
  EXPECT_EQ("old program", TestScratch::ReadFile(dir.Path("bin/velunor$3")));
  EXPECT_EQ("old module", TestScratch::ReadFile(dir.Path("bin/モジュール$1.so")));
  // What cp -a would copy is what is left: the new files and the generations.
  EXPECT_EQ("velunor\nvelunor$2\nvelunor$3\nモジュール$1.so\nモジュール.so\n",
            RunCommand("ls -1 '" + dir.Path("bin") + "' | LC_ALL=C sort"));

  // Without backups the old file goes; a missing staged copy stops the run
  // there and answers 0; a final command that cannot start answers 0.
  dir.Write("bin/velunor-", "newest");
  EXPECT_EQ(1, QyWriteReplaceScriptEx({plat::FromUtf8(a)}, kQyReplaceStaged, nullptr));
  EXPECT_EQ("newest", TestScratch::ReadFile(a));
  EXPECT_FALSE(TestScratch::ReadFile(dir.Path("bin/velunor$4")).size());
  EXPECT_EQ(0, QyWriteReplaceScriptEx({plat::FromUtf8(a), plat::FromUtf8(b)}, kQyReplaceStaged, u"/bin/true"));
  EXPECT_EQ("newest", TestScratch::ReadFile(a));      // kept: it has no staged copy
  EXPECT_EQ("new module", TestScratch::ReadFile(b));  // not reached
  dir.Write("bin/velunor-", "again");
  EXPECT_EQ(0, QyWriteReplaceScriptEx({plat::FromUtf8(a)}, kQyReplaceStaged, u"/no/such/program -wait"));
  EXPECT_EQ("again", TestScratch::ReadFile(a));
  // A folder in the way is not deleted.
  ::mkdir(dir.Path("bin/dir").c_str(), 0700);
  EXPECT_EQ(0, QyWriteReplaceScriptEx({dir.Wide("bin/dir")}, 0, nullptr));
}
