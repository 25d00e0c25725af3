#include "foundation/qy_thread_sync.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<int> g_recursionDepth{0};
}

QyEventHandle::QyEventHandle(bool manualReset, bool initiallySet) : manualReset_(manualReset), set_(initiallySet) {}

void QyEventHandle::Set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
  }
  if (manualReset_) changed_.notify_all();
  else changed_.notify_one();
}

void QyEventHandle::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = false;
}

int QyEventHandle::Wait(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (milliseconds < 0) changed_.wait(lock, [this] { return set_; });
  else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return set_; })) return 0;
  if (!manualReset_) set_ = false;
  return 1;
}

bool QyEventHandle::IsSet() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return set_;
}

QyEventHandle* QyEvent::Create(bool manualReset, bool initiallySet) {
  if (!handle_) handle_ = std::make_unique<QyEventHandle>(manualReset, initiallySet);
  return handle_.get();
}

QyRecursCtrl::QyRecursCtrl() { g_recursionDepth.fetch_add(1, std::memory_order_relaxed); }
QyRecursCtrl::~QyRecursCtrl() { g_recursionDepth.fetch_sub(1, std::memory_order_relaxed); }
int QyRecursCtrl::Depth() { return g_recursionDepth.load(std::memory_order_relaxed); }

unsigned QySleepThenSignalProc(void* record) {
  auto* r = static_cast<QySleepThenSignal*>(record);
  if (r == nullptr) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(r->milliseconds));
  if (r->event != nullptr) r->event->Set();
  return 0;
}
