#include "foundation/qy_profile_file_lock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/qy_semaphore.h"

namespace {

uint64_t NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// A writer that has just let the lock files go waits this long before it
// takes them again, longer than the longest pause between the attempts of a
// waiting process, so that the waiter gets its turn instead of starving.
constexpr uint64_t kTurnMs = 65;
std::atomic<uint64_t> g_last_release{0};

// The pause after a failed attempt: 1 to 64 ms from the clock's low bits.
void PauseBeforeRetry() { std::this_thread::sleep_for(std::chrono::milliseconds((NowMs() & 0x3F) + 1)); }

}  // namespace

struct QyProfileFileLock::Held {
  std::unique_ptr<QySemaphore> semaphore;
  ~Held() {
    semaphore.reset();
    g_last_release = NowMs();
  }
};

QyProfileFileLock::QyProfileFileLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}
QyProfileFileLock::QyProfileFileLock(QyProfileFileLock&&) noexcept = default;
QyProfileFileLock& QyProfileFileLock::operator=(QyProfileFileLock&&) noexcept = default;
QyProfileFileLock::~QyProfileFileLock() = default;

std::optional<QyProfileFileLock> QyProfileFileLock::Acquire(const std::u16string& path, int attempts) {
  if (path.empty()) return std::nullopt;
  uint64_t since_release = NowMs() - g_last_release.load();
  if (attempts > 1 && since_release < kTurnMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kTurnMs - since_release));
  }
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) PauseBeforeRetry();
    auto semaphore = std::make_unique<QySemaphore>(path);
    if (semaphore->IsLocked()) {
      auto held = std::make_unique<Held>();
      held->semaphore = std::move(semaphore);
      return QyProfileFileLock(std::move(held));
    }
  }
  return std::nullopt;
}
