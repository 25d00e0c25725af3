// The process-wide worker pool: hand-over to idle workers, states, release.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/qy_thread_pool.h"

namespace {

std::atomic<int> g_gate{0};
std::atomic<int> g_runs{0};

void WaitAtGate(void*) {
  while (g_gate.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ++g_runs;
}

void WaitUntil(QyThreadPool* pool, QyTaskHandle h, int state) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (pool->GetState(h) != state && std::chrono::steady_clock::now() < until)
    pool->WaitForDone(pool->DoneGeneration(), 10);
}

}  // namespace

TEST(QyThreadPool, IdleWorkersTakeTasksAndFinishedOnesWaitForTheirRelease) {
  QyThreadPool::Destroy();
  QyThreadPool* pool = QyThreadPool::Instance(2);
  ASSERT_EQ(2, pool->WorkerCount());
  g_gate = 0;
  g_runs = 0;
  const QyTaskHandle a = pool->Run(&WaitAtGate, nullptr);
  const QyTaskHandle b = pool->Run(&WaitAtGate, nullptr);
  EXPECT_NE(0u, a);
  EXPECT_NE(0u, b);
  EXPECT_NE(a, b);
  EXPECT_EQ(0u, pool->Run(&WaitAtGate, nullptr));  // no idle worker
  EXPECT_EQ(0, pool->ReleaseIfDone(a));           // assigned or running
  EXPECT_EQ(-1, pool->GetState(9999));
  EXPECT_EQ(-1, pool->ReleaseIfDone(9999));
  g_gate = 1;
  WaitUntil(pool, a, kQyTaskDone);
  EXPECT_EQ(kQyTaskDone, pool->GetState(a));
  WaitUntil(pool, b, kQyTaskDone);
  EXPECT_EQ(0u, pool->Run(&WaitAtGate, nullptr));  // done workers are not idle
  EXPECT_EQ(1, pool->ReleaseIfDone(a));
  EXPECT_EQ(kQyTaskIdle, pool->GetState(a));
  EXPECT_EQ(a, pool->Run(&WaitAtGate, nullptr));
  WaitUntil(pool, a, kQyTaskDone);
  EXPECT_EQ(3, g_runs.load());
  // A worker told to release itself comes back idle when its task ends.
  g_gate = 0;
  EXPECT_EQ(1, pool->ReleaseIfDone(a));
  const QyTaskHandle c = pool->Run(&WaitAtGate, nullptr);
  EXPECT_EQ(1, pool->ReleaseWhenDone(c));
  g_gate = 1;
  WaitUntil(pool, c, kQyTaskIdle);
  EXPECT_EQ(kQyTaskIdle, pool->GetState(c));
  // Growing keeps the workers there are.
  EXPECT_EQ(pool, QyThreadPool::Instance(3));
  EXPECT_EQ(3, pool->WorkerCount());
  QyThreadPool::Destroy();
}

// Releasing a task that is still assigned withdraws it: it never runs, and
// the worker takes the next task. A running task is not released. (Whether
// the worker has picked the task up by the release is a race; every
// withdrawn one is checked never to run.)
TEST(QyThreadPool, ReleaseTaskWithdrawsAnAssignedTaskAndKeepsARunningOne) {
  QyThreadPool::Destroy();
  QyThreadPool* pool = QyThreadPool::Instance(1);
  std::atomic<int> runs{0};
  auto count = [](void* d) { ++*static_cast<std::atomic<int>*>(d); };
  int withdrawn = 0, ran = 0;
  // At least 200 rounds, and more (up to 5,000) until one release came
  // before the worker took its task: on a busy machine the worker may win
  // many races in a row.
  for (int i = 0; i < 200 || (withdrawn == 0 && i < 5000); ++i) {
    const QyTaskHandle h = pool->Run(count, &runs);
    ASSERT_NE(0u, h);
    const int answer = pool->ReleaseTask(h);
    if (answer == 1) {
      // Released: either it had already finished (and counted) or it was
      // withdrawn, and then it must never count.
      const int seen = runs.load();
      if (seen == ran) ++withdrawn;
      ran = seen;
      // The worker is idle: a marker task runs on it, and a withdrawn task
      // still has not run once the marker is done.
      const QyTaskHandle m = pool->Run(count, &runs);
      ASSERT_EQ(h, m);
      WaitUntil(pool, m, kQyTaskDone);
      ASSERT_EQ(1, pool->ReleaseTask(m));
      ++ran;
    } else {
      WaitUntil(pool, h, kQyTaskDone);
      ASSERT_EQ(1, pool->ReleaseTask(h));
      ++ran;
    }
    ASSERT_EQ(ran, runs.load()) << i;
  }
  EXPECT_GT(withdrawn, 0);
  // A running task is kept: the release answers 0 until it ends.
  g_gate = 0;
  const QyTaskHandle h = pool->Run(&WaitAtGate, nullptr);
  WaitUntil(pool, h, kQyTaskRunning);
  EXPECT_EQ(0, pool->ReleaseTask(h));
  g_gate = 1;
  WaitUntil(pool, h, kQyTaskDone);
  EXPECT_EQ(1, pool->ReleaseTask(h));
  EXPECT_EQ(-1, pool->ReleaseTask(9999));
  QyThreadPool::Destroy();
}
