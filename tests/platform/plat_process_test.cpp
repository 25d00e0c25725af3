#include "platform/plat_limited_child.h"
#include "platform/plat_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "../support/loopback_listener.h"
#include "../support/run_command.h"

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

TEST(PlatProcess, ExitCodesArriveAsTheProgramGaveThem) {
  struct Case {
    const char* script;
    int exitCode;
  };
  for (const Case& c : {Case{"exit 0", 0}, Case{"exit 3", 3}, Case{"exit 255", 255}, Case{"kill -9 $$", 128 + 9},
                        Case{"kill -TERM $$", 128 + 15}}) {
    plat::ProcessRun run;
    run.argv = {"/bin/sh", "-c", c.script};
    run.wait = true;
    const plat::ProcessResult result = plat::RunProcess(run);
    ASSERT_TRUE(result.started) << c.script;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.script;
  }
}

// Whether a process of the group still runs, or has ended without being
// collected by this process (a zombie of ours). Children of the program that
// it left behind belong to the system's first process once it is gone.
bool GroupLeftBehind(int group) {
  const std::string listing = RunCommand("ps -eo pgid=,ppid=,stat=");
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    int pgid = 0, ppid = 0;
    char state[16] = {};
    if (std::sscanf(listing.substr(start, end - start).c_str(), "%d %d %15s", &pgid, &ppid, state) == 3 &&
        pgid == group && (state[0] != 'Z' || ppid == ::getpid()))
      return true;
    start = end + 1;
  }
  return false;
}

TEST(PlatProcess, AProgramIgnoringItsEndIsKilledWithItsChildrenAndCollected) {
  plat::ProcessRun run;
  // The shell and its sleeping child both ignore the request to end.
  run.argv = {"/bin/sh", "-c", "trap '' TERM; echo started; sleep 30; echo never"};
  run.capture = true;
  run.timeoutMs = 100;
  const plat::ProcessResult result = plat::RunProcess(run);
  ASSERT_TRUE(result.started);
  EXPECT_TRUE(result.timedOut);
  EXPECT_EQ(result.output, "started\n");
  EXPECT_FALSE(GroupLeftBehind(result.pid));
}

TEST(PlatProcess, TheWaitEndsWithTheProgramThoughAChildKeepsItsOutputOpen) {
  plat::ProcessRun run;
  run.argv = {"/bin/sh", "-c", "sleep 30 & echo parent done"};
  run.capture = true;
  const plat::ProcessResult result = plat::RunProcess(run);
  ASSERT_TRUE(result.started);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "parent done\n");
  ::kill(-result.pid, SIGKILL);  // the test's own leftover
}

TEST(PlatProcess, AProgramNotReapedIsCollectedByWaitProcess) {
  plat::ProcessRun run;
  run.argv = {"/bin/sh", "-c", "exit 7"};
  run.reap = false;
  const plat::ProcessResult result = plat::RunProcess(run);
  ASSERT_TRUE(result.started);
  int exitCode = 0;
  ASSERT_TRUE(plat::WaitProcess(result.pid, 5000, &exitCode));
  EXPECT_EQ(exitCode, 7);
  EXPECT_EQ(RunCommand("ps -o stat= -p " + std::to_string(result.pid)), "");  // no zombie
  EXPECT_TRUE(plat::WaitProcess(result.pid, 0, nullptr));  // gone: ended
}

}  // namespace

namespace {

// A child run with limits: a file written past its size limit stops at it
// (the write fails, the program goes on and says so), an allocation past its
// address space fails inside it, and the rest of the start (working folder,
// arguments, captured output, a time limit) is as without limits.
TEST(PlatProcess, LimitsHoldInTheChildFromItsStart) {
  char folder[] = "/tmp/velunor-limits-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    plat::ChildLimits limits;
    std::string output;  // what it printed
    int exitCode;
  };
  const Case cases[] = {
      {"a file past the size limit",
       {"/bin/sh", "-c", "head -c 3000000 /dev/zero > big 2>/dev/null; echo rc=$?; wc -c < big"},
       {0, 0, 1 << 20},
       "rc=1\n1048576\n",
       0},
      {"a file within it",
       {"/bin/sh", "-c", "head -c 1000 /dev/zero > small; wc -c < small"},
       {0, 0, 1 << 20},
       "1000\n",
       0},
      {"memory past the address space",
       {"/usr/bin/python3", "-c", "import sys\ntry:\n  b = bytearray(1 << 30)\nexcept MemoryError:\n  sys.exit(7)"},
       {512ull << 20, 0, 0},
       "",
       7},
      {"memory within it",
       {"/usr/bin/python3", "-c", "b = bytearray(1 << 20); print(len(b))"},
       {512ull << 20, 0, 0},
       "1048576\n",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A sanitizer build sets no address-space cap on its children.
    if (c.limits.addressSpaceBytes > 0 && !plat::kChildAddressSpaceCapped) continue;
    plat::ProcessRun run;
    run.argv = c.argv;
    run.workingFolder = folder;
    run.capture = true;
    run.timeoutMs = 20000;
    run.limits = c.limits;
    const plat::ProcessResult result = plat::RunProcess(run);
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.exitCode, c.exitCode);
  }
  // A program that cannot start says why, as without limits.
  plat::ProcessRun missing;
  missing.argv = {std::string(folder) + "/big"};  // not executable
  missing.limits.fileSizeBytes = 1 << 20;
  const plat::ProcessResult refused = plat::RunProcess(missing);
  EXPECT_FALSE(refused.started);
  EXPECT_NE(refused.startError, 0);
  // Without network a child reaches no address, not even a listener of
  // ours on the loopback, which it reaches with the other limits alone.
  int port = 0;
  const int listener = OpenLoopbackListener(&port);
  ASSERT_GE(listener, 0);
  // (Only where the system lets a process make a network namespace.)
  const bool namespaces = RunCommand("(unshare -n true || unshare -rn true) 2>/dev/null && echo yes") == "yes\n";
  for (const bool noNetwork : {false, true}) {
    SCOPED_TRACE(noNetwork ? "without network" : "with network");
    if (noNetwork && !namespaces) continue;
    plat::ProcessRun run;
    run.argv = {"/usr/bin/python3", "-c",
                "import socket, sys\ntry:\n  socket.create_connection(('127.0.0.1', " + std::to_string(port) +
                    "), 2)\nexcept OSError:\n  sys.exit(3)"};
    run.wait = true;
    run.timeoutMs = 20000;
    run.limits.fileSizeBytes = 1 << 20;
    run.limits.noNetwork = noNetwork;
    const plat::ProcessResult result = plat::RunProcess(run);
    ASSERT_TRUE(result.started) << plat::ErrorText(result.startError);
    EXPECT_EQ(result.exitCode, noNetwork ? 3 : 0);
  }
  ::close(listener);
  // A child past its time limit is ended as without limits.
  plat::ProcessRun slow;
  slow.argv = {"/bin/sh", "-c", "sleep 30"};
  slow.wait = true;
  slow.timeoutMs = 200;
  slow.limits.addressSpaceBytes = 512ull << 20;
  EXPECT_TRUE(plat::RunProcess(slow).timedOut);
  RunCommand(std::string("rm -rf '") + folder + "'");
}

}  // namespace

TEST(PlatErrorText, SystemErrorsReadAsOnAJapaneseDesktop) {
  const struct {
    int error;
    const char* text;
  } cases[] = {
      {EAGAIN, "リソースが一時的に利用できません。"},
      {ENOENT, "指定されたファイルが見つかりません。"},
      {EACCES, "アクセスが拒否されました。"},
      {ENOSPC, "ディスクに十分な空き領域がありません。"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::ErrorText(c.error), c.text) << c.error;
  // One without a text of its own keeps its number and the C library's words.
  const std::string other = plat::ErrorText(EPROTO);
  EXPECT_EQ(other.rfind("システム エラー " + std::to_string(EPROTO) + " (", 0), 0u) << other;
  EXPECT_NE(other.find(std::strerror(EPROTO)), std::string::npos) << other;
}
