// Memory for large arrays (table columns, record arrays, text stores).
// The first write to a fresh 4 KB page costs a fault; a column of ten million
// cells touches hundreds of thousands of them. Blocks of several megabytes are
// therefore placed on 2 MB boundaries and advised for huge pages, so that one
// fault maps 2 MB. Smaller blocks come from the ordinary heap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

// Advises huge pages for the whole 2 MB extents inside [data, data + bytes)
// when the block is large enough to profit; a no-op otherwise or where the
// system has no such advice.
void PlatAdviseHugePages(void* data, size_t bytes);

// Allocates `bytes` (never fails silently: nullptr on exhaustion) and frees
// what it allocated; large blocks are huge-page aligned and advised.
void* PlatBigAllocate(size_t bytes);
void PlatBigFree(void* data);

// A standard allocator over PlatBigAllocate for vectors that may grow large.
template <class T>
struct PlatBigAllocator {
  using value_type = T;
  PlatBigAllocator() = default;
  template <class U>
  PlatBigAllocator(const PlatBigAllocator<U>&) {}
  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* p = PlatBigAllocate(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { PlatBigFree(p); }
  template <class U>
  bool operator==(const PlatBigAllocator<U>&) const {
    return true;
  }
};

using PlatBigBytes = std::vector<uint8_t, PlatBigAllocator<uint8_t>>;
