#include "foundation/qy_thread_sync.h"

#include <gtest/gtest.h>

#include <thread>

#include "foundation/qy_thread_wait.h"

namespace {

TEST(QyThreadSyncTest, AManualEventStaysSetAnAutomaticOneLetsOneThrough) {
  QyEventHandle manual(true, false);
  EXPECT_EQ(0, manual.Wait(0));
  manual.Set();
  EXPECT_EQ(1, manual.Wait(0));
  EXPECT_EQ(1, manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.IsSet());
  QyEventHandle automatic(false, true);
  EXPECT_EQ(1, automatic.Wait(0));
  EXPECT_EQ(0, automatic.Wait(0));
}

TEST(QyThreadSyncTest, TheOwnerClosesItsEvent) {
  QyEvent owner;
  EXPECT_EQ(nullptr, owner.Get());
  QyEventHandle* event = owner.Create();
  EXPECT_EQ(event, owner.Create());  // one event an owner
  owner.Close();
  EXPECT_EQ(nullptr, owner.Get());
}

TEST(QyThreadSyncTest, RecursionCountersLowerTheDepthWhenTheyGo) {
  const int before = QyRecursCtrl::Depth();
  {
    QyRecursCtrl outer;
    EXPECT_EQ(before + 1, QyRecursCtrl::Depth());
    {
      QyRecursCtrl inner;
      EXPECT_EQ(before + 2, QyRecursCtrl::Depth());
    }
    EXPECT_EQ(before + 1, QyRecursCtrl::Depth());
  }
  EXPECT_EQ(before, QyRecursCtrl::Depth());
}

TEST(QyThreadSyncTest, TheSleepingThreadSetsItsEventAndAnswersZero) {
  QyEvent owner;
  QySleepThenSignal record{20, owner.Create()};
  std::thread sleeper([&] { EXPECT_EQ(0u, QySleepThenSignalProc(&record)); });
  EXPECT_EQ(1, owner.Get()->Wait(5000));
  sleeper.join();
  // Run as the waited-for thread it ends with exit code 0.
  QySleepThenSignal quick{1, nullptr};
  EXPECT_EQ(0, QyRunThreadWait(&QySleepThenSignalProc, &quick, nullptr, 0, 0));
}

}  // namespace
