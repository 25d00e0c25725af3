// Integer points and rectangles from doubles, and point-list lengths.
#include <gtest/gtest.h>

#include <cmath>

#include "core/orv_point_helpers.h"
#include "foundation/qy_rect.h"

TEST(OrvPointHelpers, RectanglesRoundHalfAwayFromZero) {
  struct Case {
    double value;
    int32_t rounded;
  } cases[] = {{2.5, 3}, {-2.5, -3}, {0.49, 0}, {-0.49, 0}, {-1.5, -2}, {0.0, 0}, {7.4999, 7}, {-7.5001, -8}};
  for (const Case& c : cases) {
    const RECT r = RectFromDoubles(c.value, -c.value, c.value, c.value);
    EXPECT_EQ(r.left, c.rounded) << c.value;
    EXPECT_EQ(r.top, -c.rounded) << c.value;
    EXPECT_EQ(r.right, c.rounded) << c.value;
  }
  const RECT r = RectFromDRect(QyDRect(1.5, -1.5, 10.2, 20.7));
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.top, -2);
  EXPECT_EQ(r.right, 10);
  EXPECT_EQ(r.bottom, 21);
  const OrvPointI p(-4, 9);
  EXPECT_EQ(p.x, -4);
  EXPECT_EQ(p.y, 9);
  EXPECT_EQ(p.z, 0);
  static_assert(sizeof(OrvPointI) == 12);
}

TEST(OrvPointHelpers, LengthsSumTheStepsInOrder) {
  QyArray<_FPOINT, const _FPOINT&> line;
  EXPECT_EQ(OrvPolylineLength(line), 0.0);
  line.Add(_FPOINT{1, 1, 5});
  EXPECT_EQ(OrvPolylineLength(line), 0.0);
  EXPECT_EQ(OrvPolylineLength3D(line), 0.0);
  line.Add(_FPOINT{4, 5, 5});    // 3-4-5 in the plane
  line.Add(_FPOINT{4, 5, 17});   // straight up: 12 in 3-D, 0 in the plane
  line.Add(_FPOINT{10, 13, 17}); // 6-8-10
  EXPECT_DOUBLE_EQ(OrvPolylineLength(line), 15.0);
  EXPECT_DOUBLE_EQ(OrvPolylineLength3D(line), 27.0);
  EXPECT_DOUBLE_EQ(OrvPointDistance3D(_FPOINT{0, 0, 0}, _FPOINT{2, 3, 6}), 7.0);
  EXPECT_DOUBLE_EQ(OrvPointArrayLength(line.GetData(), 2), 5.0);
  EXPECT_EQ(OrvPointArrayLength(line.GetData(), 1), 0.0);
  EXPECT_EQ(OrvPointArrayLength(line.GetData(), 0), 0.0);
  QyArray<_FPOINT, const _FPOINT&> same;
  for (int i = 0; i < 3; ++i) same.Add(_FPOINT{2, 2, 2});
  EXPECT_EQ(OrvPolylineLength(same), 0.0);
}
