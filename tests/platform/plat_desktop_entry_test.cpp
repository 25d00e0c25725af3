// Desktop entries read back by GLib (the library desktops use to start
// them): the name and comment, and the Exec line split into the very words
// written, whatever the path holds.
#include "platform/plat_desktop_entry.h"

#include <gtest/gtest.h>

#include "../support/desktop_entry_read.h"
#include "../support/test_scratch.h"
#include "platform/plat_utf8.h"

namespace {

TEST(DesktopEntry, TheLauncherGetsBackTheProgramAndArguments) {
  TestScratch scratch;
  struct Case {
    std::u16string program;
    std::vector<std::u16string> arguments;
  };
  const Case cases[] = {
      {u"/opt/Velunor2/velunor", {}},
      {u"/home/a b/Velunor2/velunor", {u"-Kanri"}},
      {u"/home/x/\"q\" $HOME `id` \\ 100%/velunor", {u"/UnSetup"}},
      {u"/home/データ/Velunor2/velunor", {u"-NewPrj", u"two words"}},
  };
  for (const Case& c : cases) {
    const std::u16string path = scratch.Wide("entry.desktop");
    plat::DesktopEntry entry;
    entry.name = u"Velunor2 管理ツール";
    entry.comment = u"Velunor2";
    entry.program = c.program;
    entry.arguments = c.arguments;
    ASSERT_TRUE(plat::WriteDesktopEntry(path, entry));
    std::string expected = "Application\nVelunor2 管理ツール\nVelunor2\n" + plat::ToUtf8(c.program) + "\n";
    for (const std::u16string& argument : c.arguments) expected += plat::ToUtf8(argument) + "\n";
    EXPECT_EQ(ReadDesktopEntry(plat::ToUtf8(path)), expected) << plat::ToUtf8(c.program);
  }
}

TEST(DesktopEntry, AFolderThatIsMissingIsAFailure) {
  TestScratch scratch;
  plat::DesktopEntry entry;
  entry.name = u"Velunor2";
  entry.program = u"/opt/velunor";
  EXPECT_FALSE(plat::WriteDesktopEntry(scratch.Wide("missing/entry.desktop"), entry));
}

}  // namespace
