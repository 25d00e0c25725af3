// VELUNOR_OWN_ALLOCATOR is defined when AddressSanitizer, LeakSanitizer or
// ThreadSanitizer bring allocators of their own in place of glibc's, which
// neither take mallopt settings nor report glibc's counts (mallinfo2): tests
// that read them are skipped there.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELUNOR_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer) || __has_feature(thread_sanitizer)
#define VELUNOR_OWN_ALLOCATOR 1
#endif
#endif
