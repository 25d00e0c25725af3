#include "platform/plat_big_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr size_t kMB = size_t{1} << 20;

// Growing across the size where blocks move from the heap to mapped huge
// pages and back keeps every byte.
TEST(PlatBigMemory, GrowingAndShrinkingKeepsTheContents) {
  PlatBigBytes bytes;
  const size_t steps[] = {1, 100, 3 * kMB, 5 * kMB, 17 * kMB + 3, 2 * kMB, 9 * kMB};
  size_t written = 0;
  for (size_t size : steps) {
    bytes.resize(size);
    for (size_t i = 0; i < std::min(written, size); ++i)
      ASSERT_EQ(bytes[i], static_cast<uint8_t>(i * 7)) << "size " << size << " byte " << i;
    for (size_t i = std::min(written, size); i < size; ++i) {
      ASSERT_EQ(bytes[i], 0) << "size " << size << " byte " << i;
      bytes[i] = static_cast<uint8_t>(i * 7);
    }
    written = size;
  }
}

// A kept block is used again; a vector made in it still starts zeroed.
TEST(PlatBigMemory, AReusedBlockStartsZeroedInAVector) {
  const uint8_t* first = nullptr;
  {
    PlatBigBytes dirty(13 * kMB + 1, 0xAB);
    first = dirty.data();
  }
  PlatBigBytes fresh(13 * kMB + 1);
  EXPECT_EQ(fresh.data(), first);
  EXPECT_TRUE(std::all_of(fresh.begin(), fresh.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(fresh.data()) % (2 * kMB), 0u);
}

// Zeroed blocks read as zero whether mapped afresh, kept from an earlier
// use with other bytes in it, or small enough for the heap.
TEST(PlatBigMemory, ZeroedBlocksReadAsZeroAlsoWhenKeptBefore) {
  for (size_t size : {size_t{40}, 3 * kMB, 11 * kMB + 5}) {
    SCOPED_TRACE(size);
    auto* dirty = static_cast<uint8_t*>(PlatBigAllocateZeroed(size));
    ASSERT_NE(dirty, nullptr);
    EXPECT_TRUE(std::all_of(dirty, dirty + size, [](uint8_t b) { return b == 0; }));
    std::fill(dirty, dirty + size, uint8_t{0xCD});
    PlatBigFree(dirty, size);
    auto* again = static_cast<uint8_t*>(PlatBigAllocateZeroed(size));
    ASSERT_NE(again, nullptr);
    if (size >= 4 * kMB) EXPECT_EQ(again, dirty) << "the kept block is used again";
    EXPECT_TRUE(std::all_of(again, again + size, [](uint8_t b) { return b == 0; }));
    PlatBigFree(again, size);
  }
}

// The process's resident kilobytes (VmRSS), 0 when unknown.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string word; status >> word;)
    if (word == "VmRSS:") {
      long kilobytes = 0;
      status >> kilobytes;
      return kilobytes;
    }
  return 0;
}

// A released big block leaves the process's resident memory at once (a
// freed one stays, kept for reuse); a block asked for afterwards reads zero.
// Small blocks are released to the heap.
TEST(PlatBigMemory, AReleasedBlockLeavesResidentMemory) {
  const size_t size = 24 * kMB;
  auto* block = static_cast<uint8_t*>(PlatBigAllocate(size));
  ASSERT_NE(block, nullptr);
  std::fill(block, block + size, uint8_t{0x5A});
  const long touched = ResidentKilobytes();
  PlatBigRelease(block, size);
  const long released = ResidentKilobytes();
  if (touched > 0) EXPECT_LT(released, touched - static_cast<long>(size / 1024 / 2));
  auto* again = static_cast<uint8_t*>(PlatBigAllocateZeroed(size));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(std::all_of(again, again + size, [](uint8_t b) { return b == 0; }));
  PlatBigRelease(again, size);
  void* small = PlatBigAllocate(1000);
  ASSERT_NE(small, nullptr);
  PlatBigRelease(small, 1000);
  PlatBigRelease(nullptr, size);
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// A large block mapped ahead of its writes keeps what it held and takes its
// writes without a fault a page; a small one is left to the faults.
TEST(PlatBigMemory, APrefaultedBlockKeepsItsBytesAndTakesWritesWithoutFaults) {
  EXPECT_FALSE(PlatPrefaultForWriting(nullptr, 64 * kMB));
  std::vector<uint8_t> small(64 * 1024, 5);
  EXPECT_FALSE(PlatPrefaultForWriting(small.data(), small.size()));
  EXPECT_EQ(small.back(), 5);
  std::vector<int32_t> cells;
  cells.reserve(16 * kMB);
  cells.push_back(7);
  if (!PlatPrefaultForWriting(cells.data(), cells.capacity() * sizeof(int32_t)))
    GTEST_SKIP() << "the system maps no pages ahead";
  EXPECT_EQ(cells.front(), 7);
  const long before = MinorFaults();
  cells.resize(cells.capacity(), 3);
  const long faults = MinorFaults() - before;
  EXPECT_EQ(cells.front(), 7);
  EXPECT_EQ(cells.back(), 3);
  // 64 MB are 16,384 pages of 4 KB.
  EXPECT_LT(faults, 1000);
}

TEST(PlatBigMemory, ScratchVectorsHoldWhatIsWritten) {
  PlatScratch<int32_t> scratch(3 * kMB);
  for (size_t i = 0; i < scratch.size(); ++i) scratch[i] = static_cast<int32_t>(i);
  scratch.resize(4 * kMB);
  for (size_t i = 0; i < 3 * kMB; ++i) ASSERT_EQ(scratch[i], static_cast<int32_t>(i));
  PlatScratch<int32_t> filled(2 * kMB, 5);
  EXPECT_TRUE(std::all_of(filled.begin(), filled.end(), [](int32_t v) { return v == 5; }));
}

}  // namespace
