/*
 * Runs QyProgress through cancel polling, update masks, position changes, logging and lap timing.
 * The polling tests replace the clock, the Escape key and the message peek with functions over
 * three globals, so a test passes time by adding to g_now instead of waiting. The other tests do
 * without that fixture, and one overrides the display hook to see the fractions it gets.
 */
#include "foundation/qy_progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/qy_progress_hooks.h"
#include "foundation/qy_scoped_hook.h"

namespace {

uint64_t g_now = 0;
int g_escape = 0;
int g_peeks = 0;

uint64_t FakeTicks() { return g_now; }
int FakeEscape() { return g_escape; }
void FakePeek() { ++g_peeks; }

// Installs the fake clock, key and queue for one test and removes them after.
class ProgressPolling : public ::testing::Test {
 protected:
  // The globals outlive a test, so they are reset before its body builds a QyProgress, whose first
  // interval counts from construction. Starting the clock well above 2,000 exposes a progress that
  // counts from zero: it would poll at once.
  void SetUp() override {
    g_now = 1000000;
    g_escape = 0;
    g_peeks = 0;
  }
  QyScopedHook<QyTickSource> ticks_{&QySetProgressTickSource, FakeTicks};
  QyScopedHook<QyEscapePoller> escape_{&QySetEscapePoller, FakeEscape};
  QyScopedHook<QyMessagePeeker> peek_{&QySetMessagePeeker, FakePeek};
};

TEST_F(ProgressPolling, EscapeIsIgnoredForTheFirstIntervalThenLatches) {
  QyProgress progress;
  g_escape = 0x8000;
  g_now += 2000;  // exactly the interval: still too early
  EXPECT_EQ(progress.CheckCancel(), 0);
  EXPECT_EQ(g_peeks, 0);
  g_now += 1;
  EXPECT_EQ(progress.CheckCancel(), 1);
  EXPECT_EQ(g_peeks, 1);
  g_escape = 0;  // released: the flag stays up
  g_now += 5000;
  EXPECT_EQ(progress.CheckCancel(), 1);
  EXPECT_EQ(progress.IsCancelled(), 1);
}

TEST_F(ProgressPolling, PressedSinceLastQueryCountsAndResetRearms) {
  QyProgress progress;
  g_now += 2001;
  EXPECT_EQ(progress.CheckCancel(), 0);
  // Only the low bit is set, which GetAsyncKeyState uses for a press since the last query. The
  // call at +2,101 comes 100 after a poll and misses it; the one at +4,101 polls and sees it.
  g_escape = 0x0001;
  g_now += 100;  // within the interval of the previous poll
  EXPECT_EQ(progress.CheckCancel(), 0);
  g_now += 2000;
  EXPECT_EQ(progress.CheckCancel(), 1);
  progress.SetCancelled(0);
  // The key has to be up too, or the poll at +6,102 would raise the flag again.
  g_escape = 0;
  g_now += 2001;
  EXPECT_EQ(progress.CheckCancel(), 0);
  g_escape = 0x8000;
  g_now += 2001;
  EXPECT_EQ(progress.CheckCancel(), 1);
}

TEST_F(ProgressPolling, PumpMessagesPeeksAtMostOncePerInterval) {
  QyProgress progress;
  g_escape = 0x8000;
  // The calls at +2,000 and +4,500 come exactly 2,000 after the start and the previous poll, so
  // neither one polls.
  for (int i = 0; i < 10; ++i) {
    g_now += 500;
    progress.PumpMessages();
  }
  // 5,000 ms: polls at +2,500 and +5,000 (each more than 2,000 after the last).
  EXPECT_EQ(g_peeks, 2);
  EXPECT_EQ(progress.IsCancelled(), 0);  // only CheckCancel reads the key
}

TEST(Progress, HeadlessCancelReadsOnlyTheFlag) {
  QyProgress progress;
  EXPECT_EQ(progress.CheckCancel(), 0);
  progress.SetCancelled(1);
  EXPECT_EQ(progress.CheckCancel(), 1);
  EXPECT_EQ(progress.QueryCancel(), 0);  // the base never looks at the flag
  EXPECT_EQ(progress.IsCancelled(), 1);
}

TEST(Progress, UpdateMask) {
  struct Case {
    uint64_t total;
    unsigned limit;
    unsigned mask;
  };
  // The rows fit one rule: up to 100 the mask is 1, above that the smallest 2^n - 1, at least 3,
  // not below total / 100 in whole numbers. So 399 gives 3 and 400 gives 7. It stops at 32 bits,
  // and a non-zero limit caps it.
  const std::vector<Case> cases = {
      {0, 0, 1},          {100, 0, 1},       {101, 0, 3},
      {399, 0, 3},        {400, 0, 7},       {1000, 0, 15},
      {10000, 0, 127},    {1000000, 0, 16383}, {1000000, 1000, 1000},
      {1000000, 10, 10},  {1000000, 20000, 16383},
      {uint64_t{100} << 31, 0, 0xFFFFFFFFu}, {uint64_t{100} << 40, 0, 0xFFFFFFFFu},
  };
  QyProgress progress;
  for (const Case& c : cases) {
    EXPECT_EQ(progress.GetUpdateMask(c.total, c.limit), c.mask) << c.total << " " << c.limit;
  }
}

// Records the fractions handed to the display hook and stops at a threshold.
class RecordingProgress : public QyProgress {
 public:
  int OnProgress(double fraction) override {
    fractions.push_back(fraction);
    return fraction >= 0.75 ? 1 : 0;
  }
  std::vector<double> fractions;
};

TEST(Progress, PositionOperationsReachTheDisplayHook) {
  RecordingProgress progress;
  EXPECT_EQ(progress.GetMax(), 1.0);
  EXPECT_EQ(progress.GetPos(), 0.0);
  // Positions 2, 4 and 6 of 8 reach the hook as 0.25, 0.5 and 0.75. Its answer of 1 comes back
  // from StepBy, yet the position still moves to 6.
  progress.SetMax(8.0);
  EXPECT_EQ(progress.SetPos(2.0), 0);
  EXPECT_EQ(progress.StepBy(2.0), 0);
  EXPECT_EQ(progress.StepBy(2.0), 1);
  EXPECT_EQ(progress.GetPos(), 6.0);
  EXPECT_EQ(progress.SetProgress(1, 4), 0);
  EXPECT_EQ(progress.fractions, (std::vector<double>{0.25, 0.5, 0.75, 0.25}));
}

TEST(Progress, LogEntriesArePrecededByLineBreaks) {
  QyProgress progress;
  // The break goes in front of an entry even when the log is empty; SetLogF replaces the text and
  // adds no break.
  progress.AppendLogF(u"a");
  progress.AppendLogF(u"%s=%d", u"b", 2);
  EXPECT_EQ(progress.GetLog(), u"\r\na\r\nb=2");
  progress.SetLogF(u"");
  EXPECT_EQ(progress.GetLog(), u"");
  progress.SetLogF(u"x%d", 1);
  EXPECT_EQ(progress.GetLog(), u"x1");
  progress.SetLogF(nullptr);
  EXPECT_EQ(progress.GetLog(), u"");
}

TEST(Progress, TimingLaps) {
  QyProgress progress;
  // A lap before StartTiming returns 0 and logs nothing.
  EXPECT_EQ(progress.LapF(u"early"), 0);
  EXPECT_EQ(progress.GetLog(), u"");
  EXPECT_EQ(progress.GetTimingReport(0), u"");

  progress.StartTiming();
  EXPECT_GE(progress.LapF(u"first %d", 1), 1);
  progress.StartTiming();  // drops the first lap
  EXPECT_GE(progress.LapF(u"second"), 1);
  EXPECT_GE(progress.LapF(nullptr), 1);  // no label, log untouched
  EXPECT_EQ(progress.GetLog(), u"\r\nfirst 1\r\nsecond");

  std::u16string deltas = progress.GetTimingReport(1);
  EXPECT_EQ(deltas.find(u"first"), std::u16string::npos);
  // Two lines: "%10d   %s\r\n" with a short run gives small numbers.
  ASSERT_EQ(deltas.size(), std::u16string(u"         0   second\r\n         0   \r\n").size());
  // The number is padded to 10 characters, so the label's three spaces start at index 10; in the
  // full report below they start at 17.
  EXPECT_EQ(deltas.substr(10, 9), u"   second");
  std::u16string full = progress.GetTimingReport(0);
  EXPECT_EQ(full.substr(17, 9), u"   second");
}

TEST(Progress, BaseOperationsAreInert) {
  QyProgress progress;
  EXPECT_EQ(progress.CreateSubProgress(), nullptr);
  EXPECT_EQ(progress.Begin(17, 1, -1, -1, -1), 0);
  EXPECT_EQ(progress.ShowMessageF(0, u"%d", 3), 0);
  progress.SetTextF(u"%s", u"status");
  progress.SetInnerState1(-1);
  EXPECT_EQ(progress.GetInnerState1(), 0);
  EXPECT_EQ(progress.ReservedE(5), 0);
  EXPECT_EQ(progress.GetLog(), u"");
}

}  // namespace
