// How much longer the bounded waits of the tests under a real X server may
// last in a build instrumented by AddressSanitizer or ThreadSanitizer: the
// program runs several times slower there, so a wait that holds with room to
// spare in the normal build would give up while the instrumented program is
// still on its way.
// Only the bounds grow; what a wait waits for stays the same, and in the
// normal build every bound is as written.
#pragma once

namespace xvfb_time {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kScale = 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr int kScale = 8;
#else
inline constexpr int kScale = 1;
#endif
#else
inline constexpr int kScale = 1;
#endif

// A bound in milliseconds (or a number of probing rounds) for this build.
constexpr int Scaled(int bound) { return bound * kScale; }

}  // namespace xvfb_time
