#include "foundation/qy_point.h"

#include <gtest/gtest.h>

#include "foundation/qy_array.h"

namespace {

TEST(QyPoint, ConversionsRoundHalfAwayFromZero) {
  struct Case {
    _FPOINT in;
    _LPOINT out;
  };
  const Case cases[] = {
      {{2.5, -2.5, 0.49}, {3, -3, 0}},
      {{-0.5, 0.5, -0.49}, {-1, 1, 0}},
      {{1e9 + 0.4, -1e9 - 0.6, 7}, {1000000000, -1000000001, 7}},
  };
  for (const auto& c : cases) {
    const _LPOINT p = QyLPoint3FromDPoint3(c.in);
    EXPECT_EQ(p.x, c.out.x);
    EXPECT_EQ(p.y, c.out.y);
    EXPECT_EQ(p.z, c.out.z);
    const _FPOINT back = QyDPoint3FromLPoint3(p);
    EXPECT_EQ(back.x, c.out.x);
    EXPECT_EQ(back.z, c.out.z);
  }
  EXPECT_EQ(_FPOINT(1, 2).z, 0);
}

TEST(QyPoint, EqualAndNear) {
  EXPECT_TRUE(QyDPointEqual({1, 2, 3}, {1, 2, 99}));
  EXPECT_FALSE(QyDPointEqual({1, 2, 3}, {1, 2.000001, 3}));
  EXPECT_TRUE(QyDPointNear({0, 0}, {1, 0}, 1));
  EXPECT_FALSE(QyDPointNear({0, 0}, {1, 0}, 0.999));
  EXPECT_FALSE(QyDPointNear({0, 0}, {0, -2}, 1));
}

TEST(QyArray, CopyKeepsEveryZ) {
  QyArray<_FPOINT, const _FPOINT&> points;
  for (int i = 0; i < 100; ++i) points.Add(_FPOINT(i, -i, i * 0.5));
  QyArray<_FPOINT, const _FPOINT&> copy;
  copy.Copy(points);
  ASSERT_EQ(copy.GetSize(), 100);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(copy[i].z, i * 0.5);
  CArray<_FPOINT, const _FPOINT&>& base = copy;  // used through the platform array
  base.RemoveAt(0, 50);
  EXPECT_EQ(copy[0].x, 50);
}

}  // namespace

#include "foundation/qy_array_clipboard.h"

namespace {

TEST(QyArrayClipboard, ThreeIndicesMakeSixteenBytes) {
  QyArray<int, int> selected;
  for (int index : {4, 7, 300}) selected.Add(index);
  const std::vector<uint8_t> block = QyMakeLongArrayBlock(selected);
  const std::vector<uint8_t> expected = {3, 0, 0, 0, 4, 0, 0, 0, 7, 0, 0, 0, 44, 1, 0, 0};
  EXPECT_EQ(block, expected);
  QyArray<int, int> back;
  ASSERT_TRUE(QyReadLongArrayBlock(block.data(), block.size(), &back));
  ASSERT_EQ(back.GetSize(), 3);
  EXPECT_EQ(back[2], 300);
}

TEST(QyArrayClipboard, ShortEmptyOrOverlongBlocksAreRefused) {
  QyArray<int, int> values;
  const uint8_t four[4] = {1, 0, 0, 0};
  const uint8_t zero[8] = {0, 0, 0, 0, 5, 0, 0, 0};
  const uint8_t overlong[8] = {2, 0, 0, 0, 5, 0, 0, 0};
  EXPECT_FALSE(QyReadLongArrayBlock(four, sizeof four, &values));
  EXPECT_FALSE(QyReadLongArrayBlock(zero, sizeof zero, &values));
  EXPECT_FALSE(QyReadLongArrayBlock(overlong, sizeof overlong, &values));
  EXPECT_EQ(values.GetSize(), 0);
}

}  // namespace
