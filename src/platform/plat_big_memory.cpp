#include "platform/plat_big_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Below this a block gains little: at most one huge page, and the rounding
// would waste up to half of it.
constexpr size_t kBigBlock = size_t{4} << 20;
// Freed big blocks kept for reuse, at most this much in all. Memory given
// back to the system and asked for again is faulted in and zeroed afresh,
// which for the scratch arrays of a sort of millions of records costs more
// than the sort; a block kept is written at memory speed.
constexpr size_t kKeptBytes = size_t{1} << 30;

size_t RoundToHugePages(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

// Live big blocks by address (their mapped size) and kept ones by size.
class BigBlocks {
 public:
  // `fresh` tells whether the block was mapped for this request (and so
  // still reads as zero).
  void* Take(size_t bytes, bool* fresh = nullptr) {
    const size_t size = RoundToHugePages(bytes);
    std::lock_guard<std::mutex> lock(mutex_);
    void* block = nullptr;
    size_t blockSize = size;
    bool mapped = false;
    // The smallest kept block that holds it, unless it is more than twice
    // the size (that one may serve a bigger request later).
    auto kept = kept_.lower_bound(size);
    if (kept != kept_.end() && kept->first <= 2 * size) {
      block = kept->second;
      blockSize = kept->first;
      keptBytes_ -= blockSize;
      kept_.erase(kept);
    } else {
      block = Map(size);
      if (block == nullptr) return nullptr;
      mapped = true;
    }
    if (fresh) *fresh = mapped;
    live_[block] = Live{blockSize, mapped};
    return block;
  }

  // The pages of the live block `data` (`bytes` asked) moved to offset `at`
  // of a fresh block of `newBytes`; nullptr, with `data` as it was, when
  // `data` is not a big block or no mapping can be had.
  void* Move(void* data, size_t bytes, size_t newBytes, size_t at) {
    const size_t moved = RoundToHugePages(bytes);
    const size_t size = RoundToHugePages(newBytes);
    std::lock_guard<std::mutex> lock(mutex_);
    auto live = live_.find(data);
    if (live == live_.end() || live->second.size < moved) return nullptr;
    void* block = Map(size);
    if (block == nullptr) return nullptr;
    uint8_t* target = static_cast<uint8_t*>(block) + at;
    if (mremap(data, moved, moved, MREMAP_MAYMOVE | MREMAP_FIXED, target) == MAP_FAILED) {
      munmap(block, size);
      return nullptr;
    }
    // A kept block may hold bytes of its earlier use after the ones asked.
    if (!live->second.zeroTail) std::memset(target + bytes, 0, moved - bytes);
    if (live->second.size > moved) munmap(static_cast<uint8_t*>(data) + moved, live->second.size - moved);
    live_.erase(live);
    live_[block] = Live{size, true};
    return block;
  }

  // False when the block is not a big one. A block not to be kept goes back
  // to the system.
  bool Give(void* block, bool keep) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto live = live_.find(block);
    if (live == live_.end()) return false;
    const size_t size = live->second.size;
    live_.erase(live);
    if (!keep || size > kKeptBytes) {
      munmap(block, size);
      return true;
    }
    // Room for it: the largest kept blocks go back to the system first.
    while (keptBytes_ + size > kKeptBytes && !kept_.empty()) {
      auto largest = std::prev(kept_.end());
      munmap(largest->second, largest->first);
      keptBytes_ -= largest->first;
      kept_.erase(largest);
    }
    // Before the kept blocks of its size: the one freed last, whose pages
    // are the likeliest still cached, is the one used next.
    kept_.emplace_hint(kept_.lower_bound(size), size, block);
    keptBytes_ += size;
    return true;
  }

 private:
  // A mapping of `size` bytes on a huge-page boundary, advised for huge pages.
  static void* Map(size_t size) {
    const size_t mapped = size + kHugePage;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t tail = aligned + size, end = start + mapped;
    if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
    PlatAdviseHugePages(reinterpret_cast<void*>(aligned), size);
    return reinterpret_cast<void*>(aligned);
  }

  // A live block's mapped size, and whether the bytes after those asked for
  // read zero (so on a fresh mapping, not on a kept one).
  struct Live {
    size_t size;
    bool zeroTail;
  };

  std::mutex mutex_;
  std::map<void*, Live> live_;
  std::multimap<size_t, void*> kept_;
  size_t keptBytes_ = 0;
};

BigBlocks& Blocks() {
  static BigBlocks* blocks = new BigBlocks;  // outlives every static vector
  return *blocks;
}

// A block of PlatBigAllocate back where it came from: the heap, or the big
// blocks (kept for reuse when `keep`).
void GiveBack(void* data, size_t bytes, bool keep) {
  if (data == nullptr) return;
  if (bytes < kBigBlock || !Blocks().Give(data, keep)) std::free(data);
}

}  // namespace

void PlatAdviseHugePages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
  if (data == nullptr || bytes < kBigBlock) return;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

bool PlatPrefaultForWriting(void* data, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  if (data == nullptr || bytes < kBigBlock) return false;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
  return end > begin && madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0;
#else
  (void)data;
  (void)bytes;
  return false;
#endif
}

void* PlatBigAllocate(size_t bytes) {
  if (bytes < kBigBlock) return std::malloc(bytes == 0 ? 1 : bytes);
  return Blocks().Take(bytes);
}

void* PlatBigAllocateZeroed(size_t bytes) {
  if (bytes < kBigBlock) return std::calloc(bytes == 0 ? 1 : bytes, 1);
  bool fresh = false;
  void* block = Blocks().Take(bytes, &fresh);
  if (block != nullptr && !fresh) std::memset(block, 0, bytes);
  return block;
}

size_t PlatBigMoveGrain() { return kHugePage; }

void* PlatBigMovePages(void* data, size_t bytes, size_t newBytes, size_t at) {
  if (data == nullptr || bytes < kBigBlock || at % kHugePage != 0 || newBytes < at || newBytes - at < bytes)
    return nullptr;
  return Blocks().Move(data, bytes, newBytes, at);
}

void* PlatBigAllocateZeroedFrom(size_t bytes, size_t from) {
  if (from >= bytes) return PlatBigAllocate(bytes);
  if (from == 0) return PlatBigAllocateZeroed(bytes);
  bool fresh = false;
  void* block = bytes < kBigBlock ? std::malloc(bytes) : Blocks().Take(bytes, &fresh);
  if (block != nullptr && !fresh) std::memset(static_cast<uint8_t*>(block) + from, 0, bytes - from);
  return block;
}

void PlatBigFree(void* data, size_t bytes) { GiveBack(data, bytes, true); }

void PlatBigRelease(void* data, size_t bytes) { GiveBack(data, bytes, false); }
