#include "foundation/qy_run_program.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "foundation/qy_thread_wait.h"
#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"

namespace {

TEST(QyRunProgramEx, CollectsAllOutputOfBothStreamsBeyondAPipe) {
  std::u16string output;
  ASSERT_EQ(QyRunProgramEx(u"/bin/sh -c 'head -c 300000 /dev/zero | tr \"\\0\" a; echo end >&2'", kQyRunCapture, 0,
                           &output),
            1);
  EXPECT_EQ(output, std::u16string(300000, u'a') + u"end\n");
}

TEST(QyRunProgramEx, DecodesShiftJisSplitAcrossReadsOnceAtTheEnd) {
  std::u16string output;
  // 65,535 bytes and then a two-byte character: the first read of 64 KiB
  // ends inside it.
  ASSERT_EQ(QyRunProgramArgs({u"/usr/bin/python3", u"-c",
                              u"import sys; sys.stdout.buffer.write(b'a' * 65535 + '日本測量'.encode('cp932'))"},
                             kQyRunCapture, 0, &output),
            1);
  ASSERT_EQ(output.size(), 65539u);
  EXPECT_EQ(output.substr(65535), u"日本測量");
  ASSERT_EQ(QyRunProgramArgs({u"/usr/bin/printf", u"測点"}, kQyRunCapture, 0, &output), 1);
  EXPECT_EQ(output, u"測点");  // the programs here write UTF-8
}

TEST(QyRunProgramEx, RunsTheWordsWithoutAShell) {
  TestScratch dir;
  const std::string marker = dir.Path("marker");
  std::u16string output;
  const std::u16string line = u"/bin/echo 'a  b' \"c\" ; touch " + plat::FromUtf8(marker) + u" $(id)";
  ASSERT_EQ(QyRunProgramEx(line, kQyRunCapture, 0, &output), 1);
  EXPECT_EQ(output, u"a  b c ; touch " + plat::FromUtf8(marker) + u" $(id)\n");
  EXPECT_FALSE(TestScratch::Exists(marker));
}

TEST(QyRunProgramEx, AProgramThatCannotStartGivesTheSystemText) {
  std::u16string output;
  EXPECT_EQ(QyRunProgramEx(u"/nonexistent/velunor-tool -x", kQyRunCapture, 0, &output), 0);
  EXPECT_FALSE(output.empty());
  EXPECT_EQ(QyRunProgramEx(u"", 0, 0, &output), 0);
  EXPECT_EQ(QyRunProgramEx(u"/bin/echo 'open", 0, 0, &output), 0);
  EXPECT_EQ(QyRunProgram(u"/bin/true", 0, 0), 1);
}

// When the pipe for the output cannot be made, the program is not run blind:
// its caller would take the empty text for the program's answer.
TEST(QyRunProgramEx, NoPipeForTheOutputRunsNothingAndSaysWhy) {
  TestScratch dir;
  const std::string marker = dir.Path("ran");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // No descriptor left for a pipe: the lowest free one becomes the limit.
    const int lowest = ::dup(0);
    if (lowest < 0) ::_exit(3);
    ::close(lowest);
    const rlimit limit{static_cast<rlim_t>(lowest), static_cast<rlim_t>(lowest)};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(3);
    std::u16string output;
    const int result = QyRunProgramArgs({u"/usr/bin/touch", plat::FromUtf8(marker)}, kQyRunCapture, 0, &output);
    ::_exit(result == 0 && !output.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(TestScratch::Exists(marker));
}

TEST(QyRunProgramEx, ATimeOutEndsACapturedProgram) {
  std::u16string output;
  ASSERT_EQ(QyRunProgramEx(u"/bin/sh -c 'echo begun; exec sleep 30'", kQyRunCapture, 100, &output), 1);
  EXPECT_EQ(output, u"begun\n");
}

TEST(QyRunProgramEx, OnAThreadOfItsOwnGivesTheSameOutput) {
  std::u16string output;
  EXPECT_EQ(QyRunProgramEx(u"/bin/echo own thread", kQyRunCapture | kQyRunOwnThread, 0, &output), 1);
  EXPECT_EQ(output, u"own thread\n");
  EXPECT_EQ(QyRunProgramEx(u"/nonexistent/tool", kQyRunCapture | kQyRunOwnThread, 0, &output), 0);
}

// A thread that waits until released, then answers its code.
struct Gate {
  std::atomic<bool> open{false};
  std::atomic<int> asked{0};
  unsigned code = 0;
  int phaseOneAnswer = 0;
};

unsigned WaitAtGate(void* parameter) {
  auto* gate = static_cast<Gate*>(parameter);
  while (!gate->open.load()) std::this_thread::yield();
  return gate->code;
}

unsigned Answer42(void*) { return 42; }

// Asks to cancel at once; on the question of phase 1 opens the gate and
// answers as told.
int CancelAtOnce(int phase, void* parameter) {
  auto* gate = static_cast<Gate*>(parameter);
  if (phase == 0) return 1;
  ++gate->asked;
  gate->open = true;
  return gate->phaseOneAnswer;
}

TEST(QyRunThreadWait, AnswersTheThreadsExitCode) {
  EXPECT_EQ(QyRunThreadWait(Answer42, nullptr, nullptr, 0, 0), 42);
  EXPECT_EQ(QyRunThreadWait(nullptr, nullptr, nullptr, 0, 0), kQyThreadNotStarted);
}

// The thread's stack in MB, as the thread library reports it.
unsigned StackMegabytes(void*) {
  pthread_attr_t attributes;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  pthread_attr_getstacksize(&attributes, &size);
  pthread_attr_destroy(&attributes);
  return static_cast<unsigned>(size >> 20);
}

// Sizes above the default of 8 MB; the thread library may hand out a larger
// stack it keeps from an ended thread, never a smaller one.
TEST(QyRunThreadWait, TheThreadGetsTheStackSizeAskedFor) {
  EXPECT_GE(QyRunThreadWait(StackMegabytes, nullptr, nullptr, 17u << 20, 0), 17);
  EXPECT_GE(QyRunThreadWait(StackMegabytes, nullptr, nullptr, 33u << 20, 0), 33);
}

TEST(QyRunThreadWait, ACancelAnsweredZeroKeepsWaitingForTheEnd) {
  Gate gate;
  gate.code = 7;
  EXPECT_EQ(QyRunThreadWait(WaitAtGate, &gate, CancelAtOnce, 0, 0), 7);
  EXPECT_GE(gate.asked.load(), 1);
}

TEST(QyRunThreadWait, ACancelAnsweredOneGivesUpTheThread) {
  static Gate gate;  // outlives the thread given up on
  gate.code = 5;
  gate.phaseOneAnswer = 1;
  EXPECT_EQ(QyRunThreadWait(WaitAtGate, &gate, CancelAtOnce, 1 << 20, 0), kQyThreadAbandoned);
}

TEST(QyWaitProcess, ZeroForNoProcessAndOneForAnEndedOne) {
  EXPECT_EQ(QyWaitProcess(0, 0), 0);
  EXPECT_EQ(QyWaitProcess(-5, 1), 0);
  EXPECT_EQ(QyWaitProcess(999999999, 0), 1);  // no such process: it has ended
}

TEST(QyQuarterHoursBetween, TruncatesTowardZero) {
  const double ten = 10.0 / 24;
  struct Case {
    double a, b;
    int64_t quarters;
  };
  const double second = 1.0 / 86400;
  for (const Case& c : {Case{ten + 1799 * second, ten, 1}, Case{ten, ten + 1799 * second, -1},
                        Case{ten + 899 * second, ten, 0}, Case{ten + 900 * second, ten, 1},
                        Case{45000.0 + ten, 45000.0, 40}})
    EXPECT_EQ(QyQuarterHoursBetween(c.a, c.b), c.quarters) << c.a << " " << c.b;
}

TEST(QyWaitPumping, ReturnsAfterTheTimeWithoutAnApplication) {
  EXPECT_EQ(QyWaitPumping(0), 0);
  EXPECT_EQ(QyPumpMessagesDefault(), 0);
}

}  // namespace
