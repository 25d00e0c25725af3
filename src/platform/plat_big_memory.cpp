#include "platform/plat_big_memory.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Below this a block gains little: at most one huge page, and the rounding
// would waste up to half of it.
constexpr size_t kBigBlock = size_t{4} << 20;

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

void* PlatBigAllocate(size_t bytes) {
  if (bytes < kBigBlock) return std::malloc(bytes == 0 ? 1 : bytes);
  const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  void* data = std::aligned_alloc(kHugePage, rounded);
  PlatAdviseHugePages(data, rounded);
  return data;
}

void PlatBigFree(void* data) { std::free(data); }
