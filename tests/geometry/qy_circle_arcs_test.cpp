// Circles, arcs and ellipses against their closed forms.
#include "geometry/qy_circle_arcs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/qy_arc_curves.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The ellipse's own coordinates of p: (u / r1)^2 + (v / r2)^2 is 1 on it.
double EllipseEquation(const _FPOINT& c, double r1, double r2, double d, const _FPOINT& p) {
  const double dx = p.x - c.x, dy = p.y - c.y;
  const double u = dx * std::cos(d) + dy * std::sin(d), v = -dx * std::sin(d) + dy * std::cos(d);
  return u * u / (r1 * r1) + v * v / (r2 * r2);
}

}  // namespace

TEST(QyCircleThrough3Points, ClosedFormAndTheAbsoluteCollinearBound) {
  _FPOINT c;
  double r = 0;
  ASSERT_EQ(1, QyCircleThrough3Points({13, 2, 1}, {3, 12, 5}, {-7, 2, 9}, &c, &r));
  EXPECT_NEAR(c.x, 3, 1e-12);
  EXPECT_NEAR(c.y, 2, 1e-12);
  EXPECT_EQ(c.z, 5);  // the middle point's height
  EXPECT_NEAR(r, 10, 1e-12);
  // |D| = 2e-11 for a tiny triangle: collinear, the bound is not scaled.
  EXPECT_EQ(0, QyCircleThrough3Points({0, 0}, {1e-5, 0}, {0, 2e-6}, &c, &r));
  EXPECT_EQ(1, QyCircleThrough3Points({0, 0}, {1e-5, 0}, {0, 2e-5}, &c, &r));
}

TEST(QyArcPolyline, SegmentCountsOfTheTwoArcRoutines) {
  QyArray<_FPOINT, const _FPOINT&> arc;
  EXPECT_EQ(181, QyArcPolyline({0, 0}, 5, 0, 0, kPi, arc));
  EXPECT_EQ(31, QyArcPolyline({0, 0}, 5, -30, 0, 10 * kPi / 180, arc));
  EXPECT_EQ(65, QyArcPolyline({0, 0}, 5, 64, 0, 0.1, arc));
  EXPECT_EQ(1, QyArcPolyline({3, 4}, 0, 0, 0, kPi, arc));
  std::vector<_FPOINT> ellipse;
  EXPECT_EQ(17, QyArcPolylineFromAngles({0, 0}, {5, 0}, {0, 5}, -30, 0, 10 * kPi / 180, ellipse));
  EXPECT_EQ(1441, QyArcPolylineFromAngles({0, 0}, {5, 0}, {0, 5}, 0, 0, 10 * kPi, ellipse));
  // Sweeps of a damaged drawing: far beyond an int of degrees, and not a number.
  EXPECT_EQ(1441, QyArcPolylineFromAngles({0, 0}, {5, 0}, {0, 5}, 0, 0, 3.2e12, ellipse));
  EXPECT_EQ(17, QyArcPolylineFromAngles({0, 0}, {5, 0}, {0, 5}, 0, 0, std::nan(""), ellipse));
  ASSERT_EQ(17, QyArcPolylineFromAngles({2, 2}, {2, 2}, {2, 2}, 0, 0, 0.1, ellipse));
  for (const _FPOINT& p : ellipse) EXPECT_EQ(p.x, 2);
}

TEST(QyArcThrough3Points, OrientationStates) {
  std::vector<_FPOINT> out;
  // p2 on the clockwise side: from p1 through p2 to p3, and the state 1.
  int state = kQyArcFollowPoints;
  ASSERT_EQ(17, QyArcThrough3Points({1, 0}, {0, -1}, {-1, 0}, 16, out, state));
  EXPECT_EQ(state, kQyArcReverse);
  EXPECT_NEAR(out.front().x, 1, 1e-12);
  EXPECT_NEAR(out[8].y, -1, 1e-12);
  EXPECT_NEAR(out.back().x, -1, 1e-12);
  // The state passed on reverses the next arc as well, even one whose
  // middle is on the counter-clockwise side.
  ASSERT_EQ(17, QyArcThrough3Points({1, 0}, {0, 1}, {-1, 0}, 16, out, state));
  EXPECT_NEAR(out.front().x, -1, 1e-12);
  int keep = kQyArcKeepCounterClockwise;
  QyArcThrough3Points({1, 0}, {0, -1}, {-1, 0}, 16, out, keep);
  EXPECT_EQ(keep, kQyArcKeepCounterClockwise);
  EXPECT_NEAR(out.front().x, -1, 1e-12);  // counter-clockwise from p3 through p2 to p1
  for (const _FPOINT& p : out) EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-12);
  // p1 = p3 counts as collinear.
  state = kQyArcFollowPoints;
  EXPECT_EQ(3, QyArcThrough3Points({1, 0}, {0, 1}, {1, 0}, 16, out, state));
}

TEST(QyCircles, FullCirclesFromAStartAngle) {
  QyArray<_FPOINT, const _FPOINT&> circle;
  ASSERT_EQ(361, QyCircleByCentre({1, 2, 3}, 2, 0, 0, circle));
  EXPECT_NEAR(circle[0].x, 3, 1e-12);
  EXPECT_NEAR(circle[90].y, 4, 1e-12);
  EXPECT_EQ(circle[5].z, 3);
  ASSERT_EQ(361, QyCircleByCentre({1, 2}, 2, 1, 0, circle));
  EXPECT_NEAR(circle[1].y, 2 + 2 * std::sin(kPi / 180 * 359), 1e-9);  // reversed: clockwise
  ASSERT_EQ(33, QyCircleByCentreFrom({0, 0}, 1, {0, 5}, 0, 32, circle));
  EXPECT_NEAR(circle[0].y, 1, 1e-12);
  EXPECT_NEAR(circle[8].x, -1, 1e-12);
  QyCircleByCentreFrom({0, 0}, 1, {0, 5}, 1, 32, circle);
  EXPECT_NEAR(circle[8].x, 1, 1e-12);  // reversed: clockwise
}

TEST(QyEllipses, PointsLieOnTheEllipseAndParametersRoundTrip) {
  const _FPOINT c(100, 50, 7), a(100 + 30 * std::cos(0.5), 50 + 30 * std::sin(0.5)), b(100, 62);
  const double r1 = 30, r2 = 12, d = 0.5;
  std::vector<_FPOINT> arc;
  ASSERT_EQ(181, QyArcPolylineFromAngles(c, a, b, 0, 0.25, 0.25 + kPi, arc));
  for (size_t k = 0; k < arc.size(); ++k) {
    EXPECT_NEAR(EllipseEquation(c, r1, r2, d, arc[k]), 1, 1e-12) << k;
    EXPECT_EQ(arc[k].z, 7);
    const double t = 0.25 + k * kPi / 180;
    EXPECT_NEAR(QyEllipseParamAngle(c, a, b, arc[k]), std::fmod(t, 2 * kPi), 1e-12) << k;
  }
  // The axis point is parameter 0; the whole ellipse from a point's parameter.
  EXPECT_NEAR(QyEllipseParamAngle(c, a, b, a), 0, 1e-12);
  std::vector<_FPOINT> whole;
  ASSERT_EQ(361, QyCirclePolyline(c, a, b, arc[40], 0, 0, whole));
  EXPECT_NEAR(whole.front().x, arc[40].x, 1e-9);
  EXPECT_NEAR(whole.back().x, arc[40].x, 1e-9);
  EXPECT_NEAR(QyEllipseParamAngle(c, a, b, whole[1]), 0.25 + 41 * kPi / 180, 1e-9);
  QyCirclePolyline(c, a, b, arc[40], 1, 0, whole);
  EXPECT_NEAR(QyEllipseParamAngle(c, a, b, whole[1]), 0.25 + 39 * kPi / 180, 1e-9);
}

TEST(QyArcBetweenPoints, ChoosesTheArcThroughTheThirdPoint) {
  const _FPOINT c(0, 0), a(4, 0), b(0, 2);
  std::vector<_FPOINT> arc;
  // From (4, 0) to (-4, 0) through the bottom: runs from -> through -> to.
  int state = kQyArcFollowPoints;
  ASSERT_EQ(181, QyArcBetweenPoints(c, a, b, {4, 0}, {-4, 0}, {0, -2}, 0, arc, state));
  EXPECT_EQ(state, kQyArcReverse);
  EXPECT_NEAR(arc.front().x, 4, 1e-12);
  EXPECT_NEAR(arc[90].y, -2, 1e-12);
  EXPECT_NEAR(arc.back().x, -4, 1e-12);
  // Equal from and to points: the full ellipse from that point, not marked.
  state = kQyArcFollowPoints;
  ASSERT_EQ(361, QyArcBetweenPoints(c, a, b, {0, 2}, {0, 2}, {4, 0}, 0, arc, state));
  EXPECT_EQ(state, kQyArcKeepCounterClockwise);
  EXPECT_NEAR(arc.front().y, 2, 1e-12);
  EXPECT_NEAR(arc[90].x, -4, 1e-12);
}
