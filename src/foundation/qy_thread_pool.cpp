#include "foundation/qy_thread_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
QyThreadPool* g_pool = nullptr;
}

struct QyThreadPool::DoneSignal {
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::atomic<std::uint64_t> generation{0};
  void Raise() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      generation.fetch_add(1, std::memory_order_acq_rel);
    }
    changed.notify_all();
  }
};

// A worker sleeps on its condition until it is given a task or asked to stop;
// the wake-up is a state change under the worker's mutex, so a hand-over that
// arrives before the worker is asleep is not lost.
struct QyThreadPool::Worker {
  QyTaskCallback callback = nullptr;
  void* data = nullptr;
  std::atomic<int> state{kQyTaskIdle};
  std::atomic<int> stop{0};
  std::atomic<int> releaseWhenDone{0};
  std::mutex mutex;
  std::condition_variable wake;
  std::thread thread;
  DoneSignal* done = nullptr;

  // Under the worker's mutex.
  bool Busy() const {
    const int s = state.load(std::memory_order_acquire);
    return s == kQyTaskAssigned || s == kQyTaskRunning;
  }
  void MakeIdle() {
    callback = nullptr;
    data = nullptr;
    state.store(kQyTaskIdle, std::memory_order_release);
  }

  void Loop() {
    for (;;) {
      QyTaskCallback task = nullptr;
      void* taskData = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [this] {
          return stop.load(std::memory_order_acquire) != 0 ||
                 state.load(std::memory_order_acquire) == kQyTaskAssigned;
        });
        if (state.load(std::memory_order_acquire) != kQyTaskAssigned) return;  // stopping
        task = callback;
        taskData = data;
        state.store(kQyTaskRunning, std::memory_order_release);
      }
      if (task != nullptr) task(taskData);
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (releaseWhenDone.exchange(0, std::memory_order_acq_rel) != 0) {
          MakeIdle();
        } else {
          state.store(kQyTaskDone, std::memory_order_release);
        }
      }
      done->Raise();
      if (stop.load(std::memory_order_acquire) != 0) return;
    }
  }
};

QyThreadPool* QyThreadPool::Instance(int count) {
  if (g_pool == nullptr) {
    g_pool = new QyThreadPool();
    g_pool->done_ = std::make_unique<DoneSignal>();
  }
  while (g_pool->WorkerCount() < count) g_pool->AddWorker();
  return g_pool;
}

void QyThreadPool::Destroy() {
  delete g_pool;
  g_pool = nullptr;
}

void QyThreadPool::AddWorker() {
  auto worker = std::make_unique<Worker>();
  Worker* w = worker.get();
  w->done = done_.get();
  try {
    w->thread = std::thread([w] { w->Loop(); });
  } catch (...) {
    return;  // a worker that cannot be created is not added
  }
  workers_.emplace(nextHandle_++, std::move(worker));
}

QyThreadPool::~QyThreadPool() {
  for (auto& [handle, w] : workers_) {
    {
      std::lock_guard<std::mutex> lock(w->mutex);
      w->stop.store(1, std::memory_order_release);
    }
    w->wake.notify_one();
  }
  for (auto& [handle, w] : workers_)
    if (w->thread.joinable()) w->thread.join();
}

QyTaskHandle QyThreadPool::Run(QyTaskCallback callback, void* data) {
  for (auto& [handle, w] : workers_) {
    if (w->state.load(std::memory_order_acquire) != kQyTaskIdle) continue;
    {
      std::lock_guard<std::mutex> lock(w->mutex);
      w->callback = callback;
      w->data = data;
      w->stop.store(0, std::memory_order_relaxed);
      w->releaseWhenDone.store(0, std::memory_order_relaxed);
      w->state.store(kQyTaskAssigned, std::memory_order_release);
    }
    w->wake.notify_one();
    return handle;
  }
  return 0;
}

int QyThreadPool::GetState(QyTaskHandle handle) const {
  auto it = workers_.find(handle);
  if (it == workers_.end()) return -1;
  return it->second->state.load(std::memory_order_acquire);
}

int QyThreadPool::ReleaseIfDone(QyTaskHandle handle) {
  auto it = workers_.find(handle);
  if (it == workers_.end()) return -1;
  Worker& w = *it->second;
  std::lock_guard<std::mutex> lock(w.mutex);
  if (w.Busy()) return 0;
  w.MakeIdle();
  return 1;
}

int QyThreadPool::ReleaseTask(QyTaskHandle handle) {
  auto it = workers_.find(handle);
  if (it == workers_.end()) return -1;
  Worker& w = *it->second;
  // The worker takes an assigned task under this mutex, so a task seen
  // assigned here has not started and never will.
  std::lock_guard<std::mutex> lock(w.mutex);
  if (w.state.load(std::memory_order_acquire) == kQyTaskRunning) return 0;
  w.MakeIdle();
  return 1;
}

int QyThreadPool::ReleaseWhenDone(QyTaskHandle handle) {
  auto it = workers_.find(handle);
  if (it == workers_.end()) return -1;
  Worker& w = *it->second;
  std::lock_guard<std::mutex> lock(w.mutex);
  if (w.Busy())
    w.releaseWhenDone.store(1, std::memory_order_release);
  else
    w.MakeIdle();
  return 1;
}

std::uint64_t QyThreadPool::DoneGeneration() const { return done_->generation.load(std::memory_order_acquire); }

void QyThreadPool::WaitForDone(std::uint64_t seen, int milliseconds) const {
  std::unique_lock<std::mutex> lock(done_->mutex);
  done_->changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                          [&] { return done_->generation.load(std::memory_order_acquire) != seen; });
}
