/*
 * Checks registry-style keys that are stored as sections of an ini file. Writes go through
 * QyRegWriteString or the profile functions, keys opened on the same names list their subkeys, and
 * deletion removes whole groups of sections. The tests read the section list back to see what is
 * left, and the last one checks the section parser on a file of its own.
 */
#include "foundation/qy_reg_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/qy_private_profile.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_shell.h"
#include "../support/run_command.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"

namespace {

std::vector<std::u16string> Sections() {
  std::vector<std::u16string> names;
  QyListProfileSections(u"@Reg", &names);
  return names;
}

TEST(QyRegOpenSection, NamesTheSectionsThatTheWritesUse) {
  TestScratch dir;
  // Points the settings folder into the scratch folder, so the store starts empty and the user's
  // own file isn't touched. It is declared after dir and so is undone before dir goes away.
  ScopedEnv config("XDG_CONFIG_HOME", dir.Path("config"));
  auto app = QyRegOpenAppKey(u"Brevix", u"Velunor2");
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->Path(), u"Brevix\\Velunor2");
  auto section = QyRegOpenSection(u"Brevix", u"Velunor2", u"App");
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->Path(), QyRegSectionName(u"Brevix", u"Velunor2", u"App"));
  // Opening writes nothing: a key without values has no line in the file.
  EXPECT_TRUE(Sections().empty());
  // Empty names are refused, and so are names with brackets or a line break, which could not stand
  // in a one-line [section] header.
  for (const auto& names : std::vector<std::vector<std::u16string>>{
           {u"", u"B"}, {u"A", u""}, {u"A[1]", u"B"}, {u"A", u"B\nC"}}) {
    EXPECT_EQ(QyRegOpenAppKey(names[0], names[1]), nullptr);
    EXPECT_EQ(QyRegOpenSection(u"A", names[0], names[1]), nullptr);
  }
  EXPECT_EQ(QyRegOpenSection(u"A", u"B", u""), nullptr);
}

TEST(QyRegDeleteTree, TakesTheSubkeyAndEverythingBelowItAndNothingElse) {
  TestScratch dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.Path("config"));
  // Apple begins with App without lying below it, so a delete that compared only the leading
  // letters would take it too.
  for (const char16_t* section : {u"App", u"App\\Window", u"App\\Window\\Bars", u"Apple", u"Other"})
    ASSERT_EQ(QyRegWriteString(u"Brevix", u"Velunor2", section, u"V", section), 1);
  ASSERT_EQ(QyRegWriteString(u"Brevix", u"Tools", u"App", u"V", u"kept"), 1);
  ASSERT_EQ(QyWriteProfileValue(u"Top", u"V", u"kept", u"@Reg"), 1);
  auto app = QyRegOpenAppKey(u"Brevix", u"Velunor2");
  ASSERT_NE(app, nullptr);
  // Only direct children are listed, so Window and Bars do not show up here.
  EXPECT_EQ(app->SubKeyNames(), (std::vector<std::u16string>{u"App", u"Apple", u"Other"}));
  auto section = QyRegOpenSection(u"Brevix", u"Velunor2", u"App");
  EXPECT_EQ(section->SubKeyNames(), std::vector<std::u16string>{u"Window"});

  // Names compare without regard to case; a sibling sharing the start stays.
  EXPECT_EQ(QyRegDeleteTree(app.get(), u"aPP"), 1);
  EXPECT_EQ(Sections(), (std::vector<std::u16string>{u"Brevix\\Velunor2\\Apple", u"Brevix\\Velunor2\\Other",
                                                     u"Brevix\\Tools\\App", u"Top"}));
  // The file is still one the settings readers take: grep finds the kept values.
  const std::string file = dir.Path("config/velunor/registry.ini");
  // Seven values were written and three went with App, Window and Bars, which leaves four. The
  // file is UTF-16, so it is converted before grep reads it.
  EXPECT_EQ(RunCommand("iconv -f UTF-16 -t UTF-8 '" + file + "' | grep -c '^V='"), "4\n");
  // A missing subkey is nothing to delete; a null parent or no name fails.
  EXPECT_EQ(QyRegDeleteTree(app.get(), u"Missing"), 1);
  EXPECT_EQ(QyRegDeleteTree(nullptr, u"Other"), 0);
  EXPECT_EQ(QyRegDeleteTree(app.get(), u""), 0);
  EXPECT_EQ(Sections().size(), 4u);
  // The whole product tree.
  auto brevix = QyRegOpenAppKey(u"Brevix", u"Velunor2");
  EXPECT_EQ(QyRegDeleteTree(std::make_unique<QyRegSectionKey>(u"Brevix").get(), u"Velunor2"), 1);
  EXPECT_EQ(Sections(), (std::vector<std::u16string>{u"Brevix\\Tools\\App", u"Top"}));
  // A key object opened before the delete can still be asked; it just finds no subkeys.
  EXPECT_TRUE(brevix->SubKeyNames().empty());
}

TEST(QyGetPrivateProfileSectionNames, ListsEachNameOnceInFileOrder) {
  TestScratch dir;
  // Spaces inside the brackets are trimmed, [ONE] repeats One in another case, [] has no name, and
  // [Three counts although its bracket is never closed. That leaves three names.
  const std::string file = dir.Write("a.ini", "[One]\r\nk=1\r\n[ two ]\r\n[ONE]\r\nx=2\r\nnot a header\r\n[]\r\n[Three\r\n");
  // The old entry shows that the list is replaced, not added to.
  std::vector<std::u16string> names{u"left over"};
  const std::u16string path = dir.Wide("a.ini");
  EXPECT_EQ(QyGetPrivateProfileSectionNames(&names, path.c_str()), 3);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"One", u"two", u"Three"}));
  EXPECT_EQ(QyGetPrivateProfileSectionNames(&names, dir.Wide("missing.ini").c_str()), 0);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(QyListProfileSections(u"@None", &names), 0);
}

}  // namespace
