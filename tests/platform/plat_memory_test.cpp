#include "platform/plat_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

// The available memory is what procps' free reports as available (both
// read a moment apart, so within a margin), at most the physical memory.
TEST(PlatMemory, AvailableMemoryIsFreesAvailableColumn) {
  FILE* pipe = popen("free -b 2>/dev/null", "r");
  ASSERT_NE(pipe, nullptr);
  char line[512];
  unsigned long long total = 0, used = 0, free = 0, shared = 0, cache = 0, available = 0;
  bool found = false;
  while (!found && std::fgets(line, sizeof line, pipe))
    found = std::sscanf(line, "Mem: %llu %llu %llu %llu %llu %llu", &total, &used, &free, &shared, &cache,
                        &available) == 6;
  const int status = pclose(pipe);
  if (!found || status != 0) GTEST_SKIP() << "procps' free is not installed";
  const std::uint64_t ours = plat::AvailableMemoryBytes();
  EXPECT_LE(ours, plat::PhysicalMemoryBytes());
  const double margin = std::max(0.05 * static_cast<double>(available), 256.0 * 1024 * 1024);
  EXPECT_NEAR(static_cast<double>(ours), static_cast<double>(available), margin);
}
