#include "foundation/qy_thread_wait.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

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

int QyRunThreadWait(QyThreadProc procedure, void* parameter, QyThreadCancel cancel, size_t /*stackSize*/,
                    unsigned /*flags*/) {
  if (procedure == nullptr) return kQyThreadNotStarted;
  auto state = std::make_shared<ThreadState>();
  std::thread worker;
  try {
    worker = std::thread([state, procedure, parameter] {
      const unsigned code = procedure(parameter);
      std::lock_guard<std::mutex> lock(state->mutex);
      state->exitCode = code;
      state->done = true;
      state->ended.notify_all();
    });
  } catch (const std::system_error&) {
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
        worker.detach();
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
  if (state->done) worker.join();
  else worker.detach();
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
