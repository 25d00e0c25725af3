// Work that another thread hands to the window thread through Qt's event
// queue (a posted message, a queued call), made known to ThreadSanitizer.
// Qt is not built with that tool, so the locks of its queue are hidden from
// it, and what the poster wrote before posting would seem unordered with
// what the window thread reads after the queue has handed it over. Under
// the tool the poster releases a name of the receiver before it posts and
// the window thread acquires it before the work runs; the event or call
// object is made, as Qt's own are, without its writes being watched. In
// any other build these do nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
#endif

namespace plat {

// The poster, before it posts to the receiver.
inline void ReleaseToReceiver([[maybe_unused]] const void* receiver) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(const_cast<void*>(receiver));
#endif
}

// The window thread, before the work posted to the receiver runs.
inline void AcquireFromPosters([[maybe_unused]] const void* receiver) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(const_cast<void*>(receiver));
#endif
}

// While it lives, the writes of the calling thread (the making of the event
// or call object it posts) are not watched.
class UnwatchedPosting {
 public:
  UnwatchedPosting() {
#if defined(__SANITIZE_THREAD__)
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
#endif
  }
  ~UnwatchedPosting() {
#if defined(__SANITIZE_THREAD__)
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
#endif
  }
  UnwatchedPosting(const UnwatchedPosting&) = delete;
  UnwatchedPosting& operator=(const UnwatchedPosting&) = delete;
};

}  // namespace plat
