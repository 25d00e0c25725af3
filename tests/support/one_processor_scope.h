// Runs the calling thread on one processor (the first it may run on) for
// the object's lifetime, then gives it back the processors it had: code
// that counts the processors it may use then takes its one-processor path.
#pragma once
#include <sched.h>

#include <optional>

class OneProcessorScope {
 public:
  OneProcessorScope() {
    CPU_ZERO(&before_);
    if (::sched_getaffinity(0, sizeof before_, &before_) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &before_)) {
        CPU_SET(c, &one);
        break;
      }
    pinned_ = ::sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OneProcessorScope() {
    if (pinned_) ::sched_setaffinity(0, sizeof before_, &before_);
  }
  OneProcessorScope(const OneProcessorScope&) = delete;
  OneProcessorScope& operator=(const OneProcessorScope&) = delete;
  bool Pinned() const { return pinned_; }

 private:
  cpu_set_t before_;
  bool pinned_ = false;
};

// What `run()` gives, run on one processor when `one`, else as the thread
// runs now.
template <class Run>
auto RunOnProcessors(bool one, Run&& run) {
  std::optional<OneProcessorScope> pin;
  if (one) pin.emplace();
  return run();
}
