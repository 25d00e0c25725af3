// Starting what a command names: a program by its path with its arguments,
// else a single document handed to the desktop's opener, else nothing.
#include "app/app_outside_programs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "../support/fake_opener.h"
#include "platform/plat_utf8.h"

namespace {

TEST(StartProgramOrShell, AProgramRunsADocumentOpensAndNothingElseStarts) {
  FakeOpener opener({"xdg-open", "recorder"});
  const std::u16string program = plat::FromUtf8(opener.scratch.Path("recorder"));
  EXPECT_EQ(StartProgramOrShell({program, u"-f", u"調査 1.wav"}), 1);
  EXPECT_EQ(opener.ReadArguments(), "recorder|-f|調査 1.wav|");
  // A document is no program: the opener takes it.
  const std::string document = opener.scratch.Write("図面.pdf", "%PDF-1.4");
  EXPECT_EQ(StartProgramOrShell({plat::FromUtf8(document)}), 2);
  EXPECT_EQ(opener.ReadArguments(), "xdg-open|" + document + "|");
  // A document with arguments, a missing program and an empty list start nothing.
  EXPECT_EQ(StartProgramOrShell({plat::FromUtf8(document), u"-x"}), 0);
  EXPECT_EQ(StartProgramOrShell({u"/nonexistent/recorder", u"a"}), 0);
  EXPECT_EQ(StartProgramOrShell({}), 0);
  EXPECT_EQ(StartProgramOrShell({u""}), 0);
}

}  // namespace
