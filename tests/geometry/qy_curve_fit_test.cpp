// Curves through and along point lists: the arc through three points, the
// elliptic arc, the uniform B-spline resampling, the corridor thinning and
// the smoothed polyline.
#include "geometry/qy_curve_fit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(QyCurveFit, ArcThroughThreePointsRunsFromFirstToLast) {
  std::vector<_FPOINT> out;
  // Through the top of the unit circle, and the other way round through its bottom.
  for (const double side : {1.0, -1.0}) {
    int orientation = kQyArcFollowPoints;
    ASSERT_EQ(QyArcThrough3Points({1, 0}, {0, side}, {-1, 0}, 32, out, orientation), 33);
    EXPECT_NEAR(out.front().x, 1, 1e-12);
    EXPECT_NEAR(out.back().x, -1, 1e-12);
    for (const _FPOINT& p : out) {
      EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-12);
      EXPECT_GE(p.y * side, -1e-12);
    }
  }
  int orientation = kQyArcFollowPoints;
  EXPECT_EQ(QyArcThrough3Points({0, 0}, {1, 1}, {2, 2}, 32, out, orientation), 3);
}

TEST(QyCurveFit, EllipseArcAndSegmentCount) {
  std::vector<_FPOINT> out;
  const double half = std::acos(-1.0);
  ASSERT_EQ(QyArcPolylineFromAngles({10, 0}, {14, 0}, {10, 2}, 0, 0, half, out), 181);
  EXPECT_NEAR(out[90].x, 10, 1e-12);
  EXPECT_NEAR(out[90].y, 2, 1e-12);
  EXPECT_NEAR(out.back().x, 6, 1e-12);
  EXPECT_EQ(QyArcPolylineFromAngles({0, 0}, {1, 0}, {0, 1}, 0, 0, 0.01, out), 17);
}

TEST(QyCurveFit, SplineResampleAndCorridor) {
  std::vector<_FPOINT> out;
  const std::vector<_FPOINT> line{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  ASSERT_EQ(QySplineResample(line, out, 0.5), 1);
  for (const _FPOINT& p : out) EXPECT_NEAR(p.y, 0, 1e-12);
  EXPECT_NEAR(out.front().x, 0, 1e-12);  // the end points repeated: the curve starts on them
  EXPECT_NEAR(out.back().x, 3, 1e-12);
  std::vector<_FPOINT> noisy{{0, 0}, {0, 0}, {1, 0.001}, {2, -0.001}, {3, 0}};
  EXPECT_EQ(QySimplifyPolylineCorridor(noisy.data(), 5, 0.01, noisy.data()), 2);
  std::vector<_FPOINT> smooth;
  EXPECT_EQ(QySmoothPolyline({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, smooth, 0, 20, 0), 1);
  EXPECT_GT(smooth.size(), 4u);
  EXPECT_EQ(QySmoothPolyline({{0, 0}, {0, 0}}, smooth, 0.1, 20, 3), 0);
}

}  // namespace
