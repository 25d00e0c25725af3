/*
 * Checks the rectangle and point helpers on values small enough to work out by hand. A rotated
 * rectangle is given by centre, size and angle; the tests turn it into bounds or four corners and
 * rebuild it from those corners. Results that pass through sine and cosine are compared within
 * 1e-12, most others exactly.
 */
#include "foundation/qy_rect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/qy_angles.h"

namespace {

TEST(QyRotRect, BoundsOfAxisAlignedAndRotated) {
  QyDRect b;
  QyRotRectBounds(QyRotRect{10, 20, 4, 2, 0}, &b);
  EXPECT_EQ(b.x1, 8);
  EXPECT_EQ(b.y1, 19);
  EXPECT_EQ(b.x2, 12);
  EXPECT_EQ(b.y2, 21);
  QyRotRectBounds(QyRotRect{0, 0, 2, 2, kQyPi / 4}, &b);
  EXPECT_NEAR(b.x1, -std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(b.y2, std::sqrt(2.0), 1e-12);
}

TEST(QyRotRect, CornersTurnTheRectangle) {
  _FPOINT c[4];
  QyRotRectCorners(QyRotRect{0, 0, 2, 2, kQyPi / 2}, c);
  // Corners run (x1,y1), (x1,y2), (x2,y2), (x2,y1) before turning. A quarter turn takes (x, y) to
  // (y, -x), so the first corner goes from (-1,-1) to (-1,1).
  const double expected[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(c[i].x, expected[i][0], 1e-12) << i;
    EXPECT_NEAR(c[i].y, expected[i][1], 1e-12) << i;
  }
  QyDRectCorners(QyDRect(1, 2, 3, 4), c);
  EXPECT_EQ(c[1].x, 1);
  EXPECT_EQ(c[1].y, 4);
  EXPECT_EQ(c[3].x, 3);
  EXPECT_EQ(c[3].y, 2);
}

TEST(QyRotRect, FromCornersTurnsTheOtherWay) {
  for (double theta : {0.1, 1.0, 2.5, 4.0, 6.0}) {
    _FPOINT c[4];
    QyRotRectCorners(QyRotRect{10, 20, 4, 2, theta}, c);
    QyRotRect r;
    QyRotRectFromCorners(c, &r);
    EXPECT_NEAR(r.cx, 10, 1e-12);
    EXPECT_NEAR(r.cy, 20, 1e-12);
    EXPECT_NEAR(r.width, 4, 1e-12);
    EXPECT_NEAR(r.height, 2, 1e-12);
    // The round trip doesn't return the angle put in: 0.1 comes back as 2 pi - 0.1, about 6.183.
    // An unturned rectangle gives 0, not 2 pi.
    EXPECT_NEAR(r.angle, kQyTwoPi - theta, 1e-12) << theta;
  }
  _FPOINT c[4];
  QyRotRectCorners(QyRotRect{10, 20, 4, 2, 0.1}, c);
  QyRotRect r;
  QyRotRectFromCorners(c, &r);
  EXPECT_DOUBLE_EQ(r.angle, 6.183185307179587);
  QyDRectCorners(QyDRect(0, 0, 5, 5), c);
  QyRotRectFromCorners(c, &r);
  EXPECT_EQ(r.angle, 0.0);
}

TEST(QyPoint3, ArithmeticAndArrays) {
  // Dividing by zero leaves the point as it was.
  _FPOINT p = QyPoint3Div(_FPOINT(2, 4, 6), 0);
  EXPECT_EQ(p.x, 2);
  EXPECT_EQ(p.z, 6);
  p = QyPoint3Sub(QyPoint3Add(_FPOINT(1, 2, 3), _FPOINT(4, 5, 6)), _FPOINT(1, 1, 1));
  EXPECT_EQ(p.x, 4);
  EXPECT_EQ(p.y, 6);
  EXPECT_EQ(p.z, 8);

  QyArray<_FPOINT, const _FPOINT&> a;
  a.Add(_FPOINT(1, 0, 5));
  a.Add(_FPOINT(2, -3, 0));
  a.Add(_FPOINT(3, 7, -1));
  QyPointArrayRotate(a);
  EXPECT_EQ(a[0].x, 2);
  EXPECT_EQ(a[1].x, 3);
  EXPECT_EQ(a[2].x, 1);
  _FPOINT lo, hi;
  EXPECT_EQ(QyPointArrayBounds3(a, &lo, &hi), 3);
  EXPECT_EQ(lo.y, -3);
  EXPECT_EQ(hi.y, 7);
  EXPECT_EQ(lo.z, -1);
  EXPECT_EQ(hi.z, 5);
  QyArray<_FPOINT, const _FPOINT&> empty;
  // A marker value: with no points the function returns 0 and must leave the outputs alone.
  lo = _FPOINT(9, 9, 9);
  EXPECT_EQ(QyPointArrayBounds3(empty, &lo, &hi), 0);
  EXPECT_EQ(lo.x, 9);

  QyDRect u(0, 0, 1, 1);
  u.Union(QyDRect(2, -1, 3, 0));
  EXPECT_EQ(u.x1, 0);
  EXPECT_EQ(u.y1, -1);
  EXPECT_EQ(u.x2, 3);
  EXPECT_EQ(u.y2, 1);
}

}  // namespace
