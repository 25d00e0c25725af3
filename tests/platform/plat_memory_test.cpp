#include "platform/plat_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "../support/own_allocator.h"

// Tile-sized blocks freed after the setting stay in the heap for the next
// decoding instead of going back to the system. The test needs glibc's
// allocator: it is skipped under the sanitizers that replace it.
TEST(PlatMemory, FreedTileBlocksStayForReuse) {
#ifdef VELUNOR_OWN_ALLOCATOR
  GTEST_SKIP() << "glibc's allocator is replaced by the sanitizer's";
#endif
  ASSERT_TRUE(plat::KeepFreedMemory(std::size_t{64} << 20));
  constexpr std::size_t kBlock = 256 * 256 * 3 + 40;
  constexpr int kCount = 40;
  std::vector<void*> blocks;
  for (int i = 0; i < kCount; ++i) {
    void* b = std::malloc(kBlock);
    ASSERT_NE(b, nullptr);
    std::memset(b, i, kBlock);
    blocks.push_back(b);
  }
  const std::size_t before = plat::HeldFreeBytes();
  for (void* b : blocks) std::free(b);
  EXPECT_GE(plat::HeldFreeBytes(), before + kCount * kBlock);
}
