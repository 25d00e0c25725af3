#include "platform/plat_shell_open.h"
#include "platform/plat_shell_print.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "../support/scoped_env.h"
#include "../support/test_scratch.h"

namespace {

// A stand-in opener and print command ("lp") first on PATH write their
// arguments into a FIFO; reading the FIFO waits for them without a timer.
class FakeOpener : public ::testing::Test {
 protected:
  FakeOpener() : path_("PATH", scratch.Path() + ":" + std::getenv("PATH")) {
    fifo = scratch.Path("args");
    mkfifo(fifo.c_str(), 0600);
    for (const char* name : {"xdg-open", "lp"}) {
      const std::string script =
          scratch.Write(name, std::string("#!/bin/sh\nprintf '%s|' ") + name + " \"$@\" > '" + fifo + "'\n");
      chmod(script.c_str(), 0700);
    }
  }
  std::string ReadArguments() {
    std::ifstream in(fifo);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TestScratch scratch;
  ScopedEnv path_;
  std::string fifo;
};

TEST_F(FakeOpener, TargetGoesAsOneArgumentExactlyAsWritten) {
  const std::u16string link = u"https://Example.org/Path/Ünï?q=A B;$(rm -rf x)&x='y'";
  ASSERT_TRUE(plat::ShellOpen(link));
  EXPECT_EQ(ReadArguments(), "xdg-open|" + plat::ToUtf8(link) + "|");
}

TEST_F(FakeOpener, PrintingHandsThePathToLpAfterTheEndOfOptions) {
  // A name that looks like an option stays a file name.
  const std::u16string path = scratch.Wide("-o x=1 Velunor2 $(x).png");
  ASSERT_TRUE(plat::ShellPrint(path));
  EXPECT_EQ(ReadArguments(), "lp|--|" + plat::ToUtf8(path) + "|");
  EXPECT_FALSE(plat::ShellPrint(u""));
}

TEST_F(FakeOpener, EmptyTargetStartsNothing) { EXPECT_FALSE(plat::ShellOpen(u"")); }

}  // namespace
