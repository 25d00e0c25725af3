#include "foundation/qy_run_program.h"

#include <gtest/gtest.h>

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
