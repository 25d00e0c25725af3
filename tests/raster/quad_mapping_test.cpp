// Quadrilateral mapping: the closed-form inverse, mapping between
// quadrilaterals, failures counted, degenerate quadrilaterals failing
// rather than giving NaN, and rectangles fitted inside skewed footprints.
#include "raster/quad_mapping.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(QuadMapping, UnitSquareAndSquareOfTen) {
  const _FPOINT unit[4] = {_FPOINT(0, 0), _FPOINT(0, 1), _FPOINT(1, 1), _FPOINT(1, 0)};
  QuadMapping m;
  m.SetCorners(unit);
  double u = 0, v = 0;
  ASSERT_EQ(m.Inverse(0.25, 0.75, &u, &v), 1);
  EXPECT_NEAR(u, 0.25, 1e-12);
  EXPECT_NEAR(v, 0.75, 1e-12);
  _FPOINT out;
  ASSERT_EQ(m.MapPoint(_FPOINT(0.3, 0.6, 7), unit, &out), 1);
  EXPECT_NEAR(out.x, 0.3, 1e-12);
  EXPECT_NEAR(out.y, 0.6, 1e-12);
  EXPECT_EQ(out.z, 7);
  const _FPOINT ten[4] = {_FPOINT(0, 0), _FPOINT(0, 10), _FPOINT(10, 10), _FPOINT(10, 0)};
  m.SetCorners(ten);
  ASSERT_EQ(m.Inverse(5, 2, &u, &v), 1);
  EXPECT_NEAR(u, 0.5, 1e-12);
  EXPECT_NEAR(v, 0.2, 1e-12);
}

TEST(QuadMapping, SkewedQuadrilateralAgreesWithTheForwardMapping) {
  const _FPOINT quad[4] = {_FPOINT(0, 0), _FPOINT(1, 9), _FPOINT(12, 11), _FPOINT(10, -1)};
  QuadMapping forward(quad), inverse;
  inverse.SetCorners(quad);
  for (double u : {0.1, 0.5, 0.9}) {
    for (double v : {0.2, 0.7}) {
      const _FPOINT p = forward.Forward(u, v);
      double ru = 0, rv = 0;
      ASSERT_EQ(inverse.Inverse(p.x, p.y, &ru, &rv), 1);
      EXPECT_NEAR(ru, u, 1e-9);
      EXPECT_NEAR(rv, v, 1e-9);
    }
  }
}

TEST(QuadMapping, QuadraticRootsChooseTheUnitInterval) {
  double r = -1;
  ASSERT_EQ(QuadraticRoots(0, 2, -1, &r), 1);
  EXPECT_EQ(r, 0.5);
  ASSERT_EQ(QuadraticRoots(1, -3, 2, &r), 1);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(QuadraticRoots(1, 0, 1, &r), 0);
  // a = b = 0: no finite root, no NaN handed on.
  EXPECT_EQ(QuadraticRoots(0, 0, 1, &r), 0);
}

TEST(QuadMapping, DegenerateQuadrilateralsFailWithoutNaN) {
  // All four corners on one line, and all in one point.
  const _FPOINT line[4] = {_FPOINT(0, 0), _FPOINT(1, 1), _FPOINT(2, 2), _FPOINT(3, 3)};
  const _FPOINT point[4] = {_FPOINT(5, 5), _FPOINT(5, 5), _FPOINT(5, 5), _FPOINT(5, 5)};
  for (const _FPOINT* quad : {line, point}) {
    QuadMapping m;
    m.SetCorners(quad);
    double u = 0, v = 0;
    EXPECT_EQ(m.Inverse(4, 1, &u, &v), 0);
    EXPECT_FALSE(std::isnan(u) || std::isnan(v));
    EXPECT_GT(m.FailureCount, 0);
    _FPOINT out;
    const _FPOINT target[4] = {_FPOINT(0, 0), _FPOINT(0, 1), _FPOINT(1, 1), _FPOINT(1, 0)};
    EXPECT_EQ(m.MapPoint(_FPOINT(4, 1), target, &out), 0);
    EXPECT_FALSE(std::isnan(out.x) || std::isnan(out.y));
    _FPOINT q[4] = {target[0], target[1], target[2], target[3]};
    EXPECT_EQ(m.FitRotatedRect(quad, q), 0);
  }
}

TEST(QuadMapping, InnerRectanglesAndFitting) {
  // An axis-aligned rectangle: its own corners are on the outline, so the
  // box shrinks to 90 % about its centre.
  const _FPOINT rect[4] = {_FPOINT(0, 0), _FPOINT(0, 10), _FPOINT(20, 10), _FPOINT(20, 0)};
  _FPOINT inner[4];
  ASSERT_EQ(QyOrientedInnerRect(rect, 4, 1, 0, inner), 1);
  EXPECT_NEAR(inner[0].x, 1, 1e-9);
  EXPECT_NEAR(inner[0].y, 0.5, 1e-9);
  EXPECT_NEAR(inner[2].x, 19, 1e-9);
  EXPECT_NEAR(inner[2].y, 9.5, 1e-9);
  const _FPOINT flat[4] = {_FPOINT(0, 0), _FPOINT(1, 0), _FPOINT(2, 0), _FPOINT(3, 0)};
  EXPECT_EQ(QyOrientedInnerRect(flat, 4, 1, 0, inner), 0);
  // A skewed image footprint fitted with a rectangle whose corners map into
  // the pixel rectangle.
  const _FPOINT footprint[4] = {_FPOINT(0, 0), _FPOINT(2, 100), _FPOINT(202, 104), _FPOINT(200, 3)};
  _FPOINT pixels[4] = {_FPOINT(0, 0), _FPOINT(0, 100), _FPOINT(200, 100), _FPOINT(200, 0)};
  QuadMapping m;
  ASSERT_EQ(m.FitRotatedRect(footprint, pixels), 1);
  EXPECT_EQ(m.FailureCount, 0);
  for (const _FPOINT& p : pixels) {
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, 200);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, 100);
  }
  _FPOINT turned[2] = {_FPOINT(1, 0), _FPOINT(0, 2)};
  QyRotatePoints(turned, 2, 1.5707963267948966);
  EXPECT_NEAR(turned[0].x, 0, 1e-12);
  EXPECT_NEAR(turned[0].y, 1, 1e-12);
  EXPECT_NEAR(turned[1].x, -2, 1e-12);
}

}  // namespace
