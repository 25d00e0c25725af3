// QyThreadPool: the process-wide pool of worker threads that run one callback
// each, for the background downloads of the web maps. Workers sleep while
// they have no task; a task is handed to the first idle worker, and a worker
// that has finished stays finished until its owner releases it.
//
// Worker states: 0 idle, 1 task assigned, 2 running, 3 done. The state is the
// only field shared between the user-interface thread and a worker; it is
// written with release and read with acquire order, so that what the task
// wrote is visible to whoever reads "done", and what the owner wrote before
// the hand-over is visible to the task.
#pragma once
#include <cstdint>
#include <map>
#include <memory>

using QyTaskCallback = void (*)(void* data);
// A handle names one worker; 0 names none.
using QyTaskHandle = std::uintptr_t;

inline constexpr int kQyTaskIdle = 0;
inline constexpr int kQyTaskAssigned = 1;
inline constexpr int kQyTaskRunning = 2;
inline constexpr int kQyTaskDone = 3;

class QyThreadPool {
 public:
  // Creates the pool on first use, then adds workers until it has at least
  // count of them.
  static QyThreadPool* Instance(int count);
  // Destroys the pool, if there is one: every worker is asked to stop and
  // joined (a running task is waited for).
  static void Destroy();

  // Hands the callback and its data to the first idle worker in handle
  // order; the worker's handle, or 0 when no worker is idle.
  QyTaskHandle Run(QyTaskCallback callback, void* data);
  // The worker's state, -1 for a handle the pool does not hold.
  int GetState(QyTaskHandle handle) const;
  // -1 for an unknown handle; 0 while the task is assigned or running;
  // otherwise the worker becomes idle and the answer is 1.
  int ReleaseIfDone(QyTaskHandle handle);
  // -1 for an unknown handle; 0 while the task runs; otherwise the worker
  // becomes idle and the answer is 1, so that a task still assigned is
  // withdrawn and never runs (its data is the owner's again at once).
  int ReleaseTask(QyTaskHandle handle);
  // The worker releases itself when its running task ends (for a task whose
  // owner stops watching it). 1 when that was arranged or the worker was
  // released at once, -1 for an unknown handle.
  int ReleaseWhenDone(QyTaskHandle handle);
  // A count that every finished task raises, and a wait of at most the given
  // time until it differs from what the caller saw (so that a poller need
  // not sleep out its whole interval when a task ends early).
  std::uint64_t DoneGeneration() const;
  void WaitForDone(std::uint64_t seen, int milliseconds) const;
  // The number of workers.
  int WorkerCount() const { return static_cast<int>(workers_.size()); }

  ~QyThreadPool();

 private:
  struct Worker;
  QyThreadPool() = default;
  void AddWorker();
  std::map<QyTaskHandle, std::unique_ptr<Worker>> workers_;
  QyTaskHandle nextHandle_ = 1;
  struct DoneSignal;
  std::unique_ptr<DoneSignal> done_;
};
