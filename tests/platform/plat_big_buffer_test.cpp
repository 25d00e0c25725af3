#include "platform/plat_big_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/plat_big_memory.h"

namespace {

constexpr size_t kMB = size_t{1} << 20;

uint8_t Pattern(size_t i) { return static_cast<uint8_t>(i * 7 + 1); }

void Fill(PlatBigBuffer& buffer, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) buffer[i] = Pattern(i);
}

// The buffer holds the pattern (its byte i at byte i + shift) in [shift,
// shift + length) and zero elsewhere.
::testing::AssertionResult Holds(const PlatBigBuffer& buffer, size_t shift, size_t length) {
  for (size_t i = 0; i < buffer.Size(); ++i) {
    const uint8_t want = i >= shift && i < shift + length ? Pattern(i - shift) : 0;
    if (buffer[i] != want)
      return ::testing::AssertionFailure() << "byte " << i << " is " << int(buffer[i]) << ", not " << int(want);
  }
  return ::testing::AssertionSuccess();
}

// A kept block with other bytes in it, for the next allocation of about this
// size to come from.
void LeaveDirtyBlock(size_t bytes) {
  PlatBigBytes dirty(bytes, 0xEE);
  ASSERT_EQ(dirty.back(), 0xEE);
}

}  // namespace

// Growing from the heap to mapped blocks and on (where the pages move
// instead of the bytes), shrinking and growing again: the bytes kept read as
// written, every byte that comes in reads zero, also when a kept block with
// other bytes in it is used.
TEST(PlatBigBuffer, ResizeKeepsTheBytesAndZeroesTheNewOnes) {
  for (bool dirty : {false, true}) {
    SCOPED_TRACE(dirty ? "after a dirty block was kept" : "fresh blocks");
    PlatBigBuffer buffer;
    size_t written = 0;
    const size_t steps[] = {0, 100, 3 * kMB, 5 * kMB + 3, 9 * kMB, 2 * kMB + 1, 7 * kMB, 21 * kMB + 5};
    for (size_t size : steps) {
      if (dirty) LeaveDirtyBlock(size + 2 * kMB);
      ASSERT_TRUE(buffer.Resize(size));
      ASSERT_EQ(buffer.Size(), size);
      ASSERT_TRUE(Holds(buffer, 0, std::min(written, size))) << "size " << size;
      Fill(buffer, std::min(written, size), size);
      written = size;
    }
  }
}

// Moving the contents on (room before them): by amounts that are and are
// not whole huge pages, in small and big buffers, again and again; the
// contents land where asked, the bytes around them read zero.
TEST(PlatBigBuffer, MoveOnPutsTheContentsFurtherOn) {
  struct Case {
    size_t size;
    std::vector<size_t> moves;
  };
  const Case cases[] = {
      {1000, {1, 4096, 333}},
      {3 * kMB, {5, 2 * kMB}},                          // from the heap into a mapped block
      {6 * kMB + 11, {137, 2 * kMB, 1, 4 * kMB + 3}},  // mapped blocks, pages moved
  };
  for (const Case& c : cases) {
    for (bool dirty : {false, true}) {
      SCOPED_TRACE(std::to_string(c.size) + (dirty ? " dirty" : " fresh"));
      PlatBigBuffer buffer;
      ASSERT_TRUE(buffer.Resize(c.size));
      Fill(buffer, 0, c.size);
      size_t shift = 0;
      for (size_t move : c.moves) {
        if (dirty) LeaveDirtyBlock(buffer.Size() + move + 3 * kMB);
        const size_t bytes = buffer.Size() + move + 1000;
        ASSERT_TRUE(buffer.MoveOn(move, bytes));
        shift += move;
        ASSERT_EQ(buffer.Size(), bytes);
        ASSERT_TRUE(Holds(buffer, shift, c.size)) << "after moving on by " << move;
      }
      // Shrunk and grown again, the bytes beyond read zero once more.
      ASSERT_TRUE(buffer.Resize(shift + c.size / 2));
      ASSERT_TRUE(buffer.Resize(shift + c.size + 5000));
      ASSERT_TRUE(Holds(buffer, shift, c.size / 2));
    }
  }
  PlatBigBuffer buffer;
  ASSERT_TRUE(buffer.Resize(10));
  EXPECT_FALSE(buffer.MoveOn(5, 14)) << "too short for the contents moved on";
  EXPECT_EQ(buffer.Size(), 10u);
}

TEST(PlatBigBuffer, CopiesMovesAndReleases) {
  PlatBigBuffer a;
  ASSERT_TRUE(a.Resize(5 * kMB));
  Fill(a, 0, a.Size());
  PlatBigBuffer b(a);
  EXPECT_TRUE(Holds(b, 0, 5 * kMB));
  PlatBigBuffer c(std::move(a));
  EXPECT_TRUE(a.Empty());
  EXPECT_TRUE(Holds(c, 0, 5 * kMB));
  c.Release();
  EXPECT_TRUE(c.Empty());
  EXPECT_EQ(c.Capacity(), 0u);
  c = b;
  EXPECT_TRUE(Holds(c, 0, 5 * kMB));
}

// The pages of a mapped block move without their bytes being copied; a
// block from the heap or an offset that is not a whole number of huge pages
// is refused, and the block is kept as it was.
TEST(PlatBigMemory, MovePagesOfMappedBlocksOnly) {
  const size_t grain = PlatBigMoveGrain();
  for (bool dirty : {false, true}) {
    const size_t size = 5 * kMB + 7;
    if (dirty) LeaveDirtyBlock(size + kMB);
    auto* block = static_cast<uint8_t*>(PlatBigAllocateZeroed(size));
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < size; ++i) block[i] = Pattern(i);
    EXPECT_EQ(PlatBigMovePages(block, size, size + 3 * grain, grain + 1), nullptr);
    EXPECT_EQ(block[size - 1], Pattern(size - 1));
    const size_t newSize = size + 3 * grain;
    auto* moved = static_cast<uint8_t*>(PlatBigMovePages(block, size, newSize, grain));
    ASSERT_NE(moved, nullptr);
    for (size_t i = 0; i < newSize; ++i)
      ASSERT_EQ(moved[i], i >= grain && i < grain + size ? Pattern(i - grain) : 0) << "byte " << i;
    PlatBigFree(moved, newSize);
  }
  void* small = PlatBigAllocateZeroed(1000);
  EXPECT_EQ(PlatBigMovePages(small, 1000, 2 * grain, 0), nullptr);
  PlatBigFree(small, 1000);
}
