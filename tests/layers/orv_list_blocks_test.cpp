#include <gtest/gtest.h>

#include <cstdint>

#include "layers/orv_list_blocks.h"

namespace {

TEST(OrvListBlocksTest, ListsFollowOneAnotherAndBlocksDoubleUpToTheMost) {
  OrvListBlocks blocks(64, 256);
  EXPECT_TRUE(blocks.Empty());
  auto* first = static_cast<uint8_t*>(blocks.Take(24));
  auto* second = static_cast<uint8_t*>(blocks.Take(24));
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first + 24, second);
  EXPECT_TRUE(blocks.Holds(first));
  EXPECT_TRUE(blocks.Holds(second + 23));
  // 16 bytes are left in the first block: the next list starts a block of
  // 128 bytes, the one after that a block of the most, 256.
  auto* third = static_cast<uint8_t*>(blocks.Take(100));
  ASSERT_NE(nullptr, third);
  EXPECT_NE(second + 24, third);
  EXPECT_TRUE(blocks.Holds(third + 99));
  EXPECT_NE(nullptr, blocks.Take(200));
  EXPECT_NE(nullptr, blocks.Take(256));
  // Longer than the most a block holds: none.
  EXPECT_EQ(nullptr, blocks.Take(257));
  int outside = 0;
  EXPECT_FALSE(blocks.Holds(&outside));
  EXPECT_FALSE(blocks.Holds(nullptr));
  blocks.Release();
  EXPECT_TRUE(blocks.Empty());
  EXPECT_FALSE(blocks.Holds(first));
}

TEST(OrvListBlocksTest, OnlyTheListTakenLastGivesItsRoomBack) {
  OrvListBlocks blocks(256, 256);
  auto* first = static_cast<uint8_t*>(blocks.Take(48));
  auto* second = static_cast<uint8_t*>(blocks.Take(48));
  EXPECT_FALSE(blocks.GiveBackLast(first, 48));
  EXPECT_FALSE(blocks.GiveBackLast(second, 24));  // not its whole list
  EXPECT_FALSE(blocks.GiveBackLast(nullptr, 0));
  EXPECT_TRUE(blocks.GiveBackLast(second, 48));
  EXPECT_EQ(second, blocks.Take(24));
  EXPECT_EQ(second + 24, blocks.Take(24));
  // The last list of a block given back, then a list too long for what is
  // left: a new block.
  auto* last = static_cast<uint8_t*>(blocks.Take(160));
  EXPECT_TRUE(blocks.GiveBackLast(last, 160));
  auto* longer = static_cast<uint8_t*>(blocks.Take(200));
  ASSERT_NE(nullptr, longer);
  EXPECT_NE(last, longer);
  EXPECT_FALSE(blocks.GiveBackLast(last, 160));
}

}  // namespace
