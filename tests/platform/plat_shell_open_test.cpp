#include "platform/plat_shell_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "../support/scoped_env.h"
#include "../support/test_scratch.h"

namespace {

// A stand-in opener first on PATH writes its arguments into a FIFO; reading
// the FIFO waits for it without a timer.
class FakeOpener : public ::testing::Test {
 protected:
  FakeOpener() : path_("PATH", scratch.Path() + ":" + std::getenv("PATH")) {
    fifo = scratch.Path("args");
    mkfifo(fifo.c_str(), 0600);
    const std::string script = scratch.Write("xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + fifo + "'\n");
    chmod(script.c_str(), 0700);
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
  EXPECT_EQ(ReadArguments(), plat::ToUtf8(link) + "|");
}

TEST_F(FakeOpener, EmptyTargetStartsNothing) { EXPECT_FALSE(plat::ShellOpen(u"")); }

}  // namespace
