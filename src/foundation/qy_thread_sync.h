// Small synchronisation pieces: an event (set, reset, waited for), QyEvent
// that owns one and closes it when it goes, a scoped recursion counter over
// one process-wide depth, and a thread procedure that sleeps and then sets
// an event.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>

// An event: set or not. A manual-reset event stays set until reset; an
// automatic one lets one waiter through and becomes unset again.
class QyEventHandle {
 public:
  explicit QyEventHandle(bool manualReset = true, bool initiallySet = false);
  void Set();
  void Reset();
  // 1 when the event was (or became) set within the milliseconds (a negative
  // time waits without end), else 0.
  int Wait(int milliseconds);
  bool IsSet() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool manualReset_;
  bool set_;
};

// The owner of an event: the event is closed with its owner.
class QyEvent {
 public:
  QyEvent() = default;
  explicit QyEvent(std::unique_ptr<QyEventHandle> handle) : handle_(std::move(handle)) {}
  ~QyEvent() { Close(); }
  QyEvent(const QyEvent&) = delete;
  QyEvent& operator=(const QyEvent&) = delete;
  // Creates the owned event when there is none; answers it.
  QyEventHandle* Create(bool manualReset = true, bool initiallySet = false);
  QyEventHandle* Get() const { return handle_.get(); }
  void Close() { handle_.reset(); }

 private:
  std::unique_ptr<QyEventHandle> handle_;
};

// A scoped recursion counter: it raises the process-wide depth when made and
// lowers it by one when it goes.
class QyRecursCtrl {
 public:
  QyRecursCtrl();
  ~QyRecursCtrl();
  QyRecursCtrl(const QyRecursCtrl&) = delete;
  QyRecursCtrl& operator=(const QyRecursCtrl&) = delete;
  // The depth now (the counters alive).
  static int Depth();
};

// The record of QySleepThenSignalProc: how long to sleep and the event set
// afterwards.
struct QySleepThenSignal {
  unsigned milliseconds = 0;
  QyEventHandle* event = nullptr;
};

// A thread procedure (see QyRunThreadWait): sleeps for the record's
// milliseconds, then sets its event (when it has one); answers 0.
unsigned QySleepThenSignalProc(void* record);
