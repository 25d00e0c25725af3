#include "platform/plat_shell_open.h"
#include "platform/plat_shell_print.h"

#include <gtest/gtest.h>

#include "../support/fake_opener.h"

namespace {

// A stand-in opener and print command ("lp") first on PATH.
class StandInPrograms : public ::testing::Test {
 protected:
  std::string ReadArguments() { return programs.ReadArguments(); }
  FakeOpener programs{"xdg-open", "lp"};
  TestScratch& scratch = programs.scratch;
};

TEST_F(StandInPrograms, TargetGoesAsOneArgumentExactlyAsWritten) {
  const std::u16string link = u"https://Example.org/Path/Ünï?q=A B;$(rm -rf x)&x='y'";
  ASSERT_TRUE(plat::ShellOpen(link));
  EXPECT_EQ(ReadArguments(), "xdg-open|" + plat::ToUtf8(link) + "|");
}

TEST_F(StandInPrograms, PrintingHandsThePathToLpAfterTheEndOfOptions) {
  // A name that looks like an option stays a file name.
  const std::u16string path = scratch.Wide("-o x=1 Velunor2 $(x).png");
  ASSERT_TRUE(plat::ShellPrint(path));
  EXPECT_EQ(ReadArguments(), "lp|--|" + plat::ToUtf8(path) + "|");
  EXPECT_FALSE(plat::ShellPrint(u""));
}

TEST_F(StandInPrograms, EmptyTargetStartsNothing) { EXPECT_FALSE(plat::ShellOpen(u"")); }

}  // namespace
