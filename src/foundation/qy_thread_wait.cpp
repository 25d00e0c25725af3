#include "foundation/qy_thread_wait.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include "foundation/qy_progress.h"
#include "platform/plat_input_pump.h"
#include "platform/plat_process.h"

namespace {

// Shared by the waiter and the thread, so that a thread given up on may
// finish after its waiter has returned.
struct ThreadState {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  unsigned exitCode = kQyThreadStillActive;
};

constexpr auto kWaitStep = std::chrono::milliseconds(250);
constexpr int kProcessStepMs = 50;

}  // namespace

namespace {

struct ThreadStart {
  std::shared_ptr<ThreadState> state;
  QyThreadProc procedure;
  void* parameter;
};

void* RunThreadStart(void* argument) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
  const unsigned code = start->procedure(start->parameter);
  std::lock_guard<std::mutex> lock(start->state->mutex);
  start->state->exitCode = code;
  start->state->done = true;
  start->state->ended.notify_all();
  return nullptr;
}

// Starts the thread, with the given stack size when one is given (raised to
// the system's least); false when no thread could be made.
bool StartThread(ThreadStart* start, size_t stackSize, pthread_t* thread) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  bool ok = true;
  if (stackSize != 0) {
    const size_t least = static_cast<size_t>(PTHREAD_STACK_MIN);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t size = stackSize < least ? least : stackSize;
    if (page > 0) size = (size + page - 1) / page * page;
    ok = pthread_attr_setstacksize(&attributes, size) == 0;
  }
  ok = ok && pthread_create(thread, &attributes, RunThreadStart, start) == 0;
  pthread_attr_destroy(&attributes);
  return ok;
}

}  // namespace

int QyRunThreadWait(QyThreadProc procedure, void* parameter, QyThreadCancel cancel, size_t stackSize,
                    unsigned /*flags*/) {
  if (procedure == nullptr) return kQyThreadNotStarted;
  auto state = std::make_shared<ThreadState>();
  auto* start = new ThreadStart{state, procedure, parameter};
  pthread_t worker;
  if (!StartThread(start, stackSize, &worker)) {
    delete start;
    return kQyThreadNotStarted;
  }
  QyProgress progress;
  int lastCode = 1;
  for (;;) {
    if (cancel == nullptr) {
      progress.PumpMessages();
    } else if (progress.CheckCancel() != 0 || cancel(0, parameter) != 0) {
      const int answer = cancel(1, parameter);
      if (answer == 0) {
        progress.SetCancelled(0);
      } else if (answer == 1 || answer == 2) {
        // A thread cannot be ended from outside without leaving its locks
        // held: it is given up and ends by itself.
        pthread_detach(worker);
        return kQyThreadAbandoned;
      } else {
        break;
      }
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    if (state->ended.wait_for(lock, kWaitStep, [&] { return state->done; })) {
      lastCode = static_cast<int>(state->exitCode);
      break;
    }
  }
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->done) lastCode = static_cast<int>(state->exitCode);
  }
  if (state->done) pthread_join(worker, nullptr);
  else pthread_detach(worker);
  return lastCode;
}

int QyWaitProcess(int pid, int flags) {
  if (pid <= 0) return 0;
  while (!plat::WaitProcess(pid, kProcessStepMs, nullptr))
    if (flags & 0x01) plat::PeekInputQueue();
  return 1;
}

int QyPumpMessages(int /*count*/) {
  plat::PeekInputQueue();
  return 0;
}

int QyPumpMessagesDefault() { return QyPumpMessages(1000); }

int QyWaitPumping(int64_t milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  do {
    QyPumpMessages(1000);
    // A short rest between passes keeps the wait from spinning a core.
    if (std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < end);
  return 0;
}

int64_t QyQuarterHoursBetween(double a, double b) {
  const auto seconds = static_cast<int64_t>(std::llround((a - b) * 86400.0));
  return seconds / 60 / 15;
}
