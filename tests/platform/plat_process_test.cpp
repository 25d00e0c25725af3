#include "platform/plat_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

TEST(PlatProcess, ShellWordRulesWithoutAShell) {
  struct Case {
    std::string text;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"  -co  TILED=YES ", {"-co", "TILED=YES"}},
      {"--config GDAL_CACHEMAX '512'", {"--config", "GDAL_CACHEMAX", "512"}},
      {"\"a b\" c\\ d 'e \"f\"'", {"a b", "c d", "e \"f\""}},
      {"\"x\\\"y\\\\z\\q\"", {"x\"y\\z\\q"}},
      {"a''b \"\"", {"ab", ""}},
      // Nothing is expanded or run.
      {"$(touch /tmp/x) `id` ; rm *", {"$(touch", "/tmp/x)", "`id`", ";", "rm", "*"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"left"};
    ASSERT_TRUE(plat::SplitShellWords(c.text, &words)) << c.text;
    EXPECT_EQ(words, c.words) << c.text;
  }
  std::vector<std::string> kept = {"kept"};
  EXPECT_FALSE(plat::SplitShellWords("a 'open", &kept));
  EXPECT_FALSE(plat::SplitShellWords("a \"open", &kept));
  EXPECT_EQ(kept, std::vector<std::string>{"kept"});
}

TEST(PlatProcess, OutputIsReadWhileTheProgramRunsAndCut) {
  plat::ProcessRun run;
  // Far more than a pipe holds, on both streams.
  run.argv = {"sh", "-c", "head -c 300000 /dev/zero | tr '\\0' a; head -c 300000 /dev/zero >&2; exit 3"};
  run.capture = true;
  const plat::ProcessResult result = plat::RunProcess(run);
  ASSERT_TRUE(result.started);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.output, std::string(4095, 'a'));
}

TEST(PlatProcess, AProgramPastItsTimeLimitIsKilled) {
  plat::ProcessRun run;
  run.argv = {"sleep", "30"};
  run.capture = true;
  run.timeoutMs = 100;
  const plat::ProcessResult result = plat::RunProcess(run);
  ASSERT_TRUE(result.started);
  EXPECT_TRUE(result.timedOut);
  EXPECT_NE(result.exitCode, 0);
}

TEST(PlatProcess, StartFailuresSayWhy) {
  plat::ProcessRun run;
  run.argv = {"velunor-no-such-tool"};
  const plat::ProcessResult result = plat::RunProcess(run);
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.startError, ENOENT);
  EXPECT_FALSE(plat::ErrorText(result.startError).empty());
  EXPECT_EQ(plat::FindProgram("velunor-no-such-tool"), "");
  EXPECT_EQ(plat::FindProgram("sh").back(), 'h');
  EXPECT_EQ(plat::FindProgram("sh").front(), '/');
}

TEST(PlatProcess, WorkingFolderAndArgumentsArriveAsGiven) {
  plat::ProcessRun run;
  run.argv = {"sh", "-c", "pwd; printf '%s|' \"$@\"", "sh", "a b", "$HOME", "'q'"};
  run.capture = true;
  run.workingFolder = "/";
  const plat::ProcessResult result = plat::RunProcess(run);
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.output, "/\na b|$HOME|'q'|");
}

}  // namespace
