// Memory for large arrays (table columns, text stores, sort scratch).
// The first write to a fresh 4 KB page costs a fault; a column of ten million
// cells touches hundreds of thousands of them. Blocks of several megabytes are
// therefore placed on 2 MB boundaries and advised for huge pages, so that one
// fault maps 2 MB, and freed ones are kept to be used again. Smaller blocks
// come from the ordinary heap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

// Advises huge pages for the whole 2 MB extents inside [data, data + bytes)
// when the block is large enough to profit; a no-op otherwise or where the
// system has no such advice.
void PlatAdviseHugePages(void* data, size_t bytes);
// Maps the whole pages inside [data, data + bytes) for writing at once, where
// the caller is about to write all of them: one call instead of a fault a
// page. Only for blocks large enough to profit; false (nothing done) for a
// smaller one or where the system has no such advice or refuses it. The
// contents stay as they were.
bool PlatPrefaultForWriting(void* data, size_t bytes);

// Allocates `bytes` (nullptr on exhaustion) and frees what it allocated,
// given the same size. Large blocks are mapped on huge-page boundaries and
// advised; freed ones are kept for reuse up to a bound (their contents are
// then whatever was left in them), beyond it given back to the system.
void* PlatBigAllocate(size_t bytes);
void PlatBigFree(void* data, size_t bytes);
// As PlatBigFree, but a big block goes back to the system at once instead of
// being kept: for a reader's intermediate blocks, freed one by one while the
// result they are turned into grows, whose pages should not stay resident.
void PlatBigRelease(void* data, size_t bytes);
// As PlatBigAllocate, the block all zero: a fresh mapping is zero already,
// a kept one is cleared, a small one comes from calloc.
void* PlatBigAllocateZeroed(size_t bytes);
// As PlatBigAllocateZeroed, but only the bytes from `from` on need read
// zero (the caller writes those before): a kept block is cleared from there.
void* PlatBigAllocateZeroedFrom(size_t bytes, size_t from);

// Moves the pages of the big block `data` (`bytes` asked of PlatBigAllocate)
// to offset `at`, a multiple of PlatBigMoveGrain(), of a new block of
// `newBytes` (at + bytes or more), without copying them: the bytes of the new
// block in [at, at + bytes) hold what `data` held, all others read zero, and
// `data` is gone. nullptr, with `data` as it was, when `data` is not a big
// block (smaller blocks come from the heap: copy those), `at` is not a
// multiple of the grain, or no memory can be had.
void* PlatBigMovePages(void* data, size_t bytes, size_t newBytes, size_t at);
size_t PlatBigMoveGrain();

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
  void deallocate(T* p, size_t n) { PlatBigFree(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PlatBigAllocator<U>&) const {
    return true;
  }
};

using PlatBigBytes = std::vector<uint8_t, PlatBigAllocator<uint8_t>>;

// As PlatBigAllocator, but a vector's new elements are left uninitialised
// (default-initialised) instead of zeroed: for scratch arrays that are
// written whole before they are read, so that growing one costs no pass.
template <class T>
struct PlatScratchAllocator : PlatBigAllocator<T> {
  template <class U>
  struct rebind {
    using other = PlatScratchAllocator<U>;
  };
  PlatScratchAllocator() = default;
  template <class U>
  PlatScratchAllocator(const PlatScratchAllocator<U>&) {}
  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <class T>
using PlatScratch = std::vector<T, PlatScratchAllocator<T>>;
