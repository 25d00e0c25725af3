// Circular arcs by centre and angles and the chord-length spline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/qy_arc_curves.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}

TEST(QyArcPolyline, SegmentCountFollowsTheSpanInDegrees) {
  QyArray<_FPOINT, const _FPOINT&> out;
  struct Case {
    int segments;
    double span;
    int points;
  } cases[] = {{0, kPi, 181}, {0, kPi / 18, 17}, {-30, kPi / 18, 31}, {12, kPi, 13}, {0, 10 * kPi, 1441}};
  for (const Case& c : cases) EXPECT_EQ(c.points, QyArcPolyline(_FPOINT(0, 0), 5, c.segments, 0, c.span, out));
  QyArcPolyline(_FPOINT(1, 2, 7), 5, 0, kPi / 2, 3 * kPi / 2, out);
  EXPECT_NEAR(1, out[0].x, 1e-12);
  EXPECT_NEAR(7, out[0].y, 1e-12);
  EXPECT_NEAR(-4, out[90].x, 1e-12);
  EXPECT_NEAR(-3, out[180].y, 1e-12);
  EXPECT_EQ(7, out[90].z);
  // A radius of 0 gives one point: repeats are dropped.
  EXPECT_EQ(1, QyArcPolyline(_FPOINT(3, 3), 0, 0, 0, kPi, out));
}

// One arc after another into one array, spans repeated and spans that differ
// only in the sign of a zero angle or in the segment count among them: every
// point is the formula's, bit for bit, whatever was drawn before.
TEST(QyArcPolyline, EveryArcOfARunIsTheFormulasWhateverCameBefore) {
  struct Case {
    double a0, a1;
    int segments;
    double radius;
  } cases[] = {{0, 2 * kPi, 90, 3},   {0, 2 * kPi, 90, 7.5}, {-0.0, 2 * kPi, 90, 3}, {0, 2 * kPi, 89, 3},
               {0, 2 * kPi, 90, 3},   {0.25, 1.75, 0, 2},    {0.25, 1.75, 0, 9},    {0.25, 1.7500000001, 0, 2},
               {1.5, -0.5, 12, 4},    {0, 2 * kPi, 90, 3},   {0, 4 * kPi, 2000, 1}, {0, 4 * kPi, 2000, 2}};
  QyArray<_FPOINT, const _FPOINT&> out;
  const _FPOINT centre(-12.5, 40.25, 3);
  for (const Case& c : cases) {
    const int made = QyArcPolyline(centre, c.radius, c.segments, c.a0, c.a1, out);
    int n = c.segments;
    if (n < 8) n = std::clamp(static_cast<int>(std::fabs(c.a1 - c.a0) * 180 / kPi + 0.5), 16, 1440);
    std::vector<_FPOINT> expected;
    for (int k = 0; k <= n; ++k) {
      const double a = c.a0 + k * (c.a1 - c.a0) / n;
      const _FPOINT p(centre.x + c.radius * std::cos(a), centre.y + c.radius * std::sin(a), centre.z);
      if (!expected.empty() && expected.back().x == p.x && expected.back().y == p.y) continue;
      expected.push_back(p);
    }
    ASSERT_EQ(static_cast<int>(expected.size()), made) << c.a0 << " " << c.a1 << " " << c.segments;
    for (int i = 0; i < made; ++i) {
      ASSERT_EQ(std::signbit(expected[i].x), std::signbit(out[i].x)) << i;
      ASSERT_EQ(expected[i].x, out[i].x) << c.a0 << " " << c.a1 << " " << c.segments << " point " << i;
      ASSERT_EQ(expected[i].y, out[i].y) << c.a0 << " " << c.a1 << " " << c.segments << " point " << i;
      ASSERT_EQ(expected[i].z, out[i].z);
    }
  }
}

TEST(QySplineCurve, PassesThroughTheKnotsWithStepsPerSpan) {
  const _FPOINT knots[5] = {_FPOINT(0, 0), _FPOINT(10, 8), _FPOINT(20, 0), _FPOINT(30, -8), _FPOINT(40, 0)};
  QyArray<_FPOINT, const _FPOINT&> out;
  ASSERT_EQ(1, QySplineCurve(knots, 5, out, 0, 16));
  ASSERT_EQ(4 * 17, out.GetSize());
  for (int span = 0; span < 4; ++span) {
    EXPECT_DOUBLE_EQ(knots[span].x, out[span * 17].x);
    EXPECT_DOUBLE_EQ(knots[span + 1].y, out[span * 17 + 16].y);
  }
  // Symmetric knots give a curve symmetric about the middle knot that bends
  // outside the chords (the first chord is at y 4 halfway).
  EXPECT_NEAR(out[8].y, -out[3 * 17 + 8].y, 1e-9);
  EXPECT_GT(out[8].y, 4.5);
}

TEST(QySplineCurve, TooFewDistinctPointsAreCopied) {
  const _FPOINT knots[4] = {_FPOINT(0, 0), _FPOINT(0, 0), _FPOINT(5, 5), _FPOINT(9, 1)};
  QyArray<_FPOINT, const _FPOINT&> out;
  EXPECT_EQ(0, QySplineCurve(knots, 4, out, 0, 16));
  EXPECT_EQ(4, out.GetSize());
}

TEST(QySplineCurve, ClosedListLeavesOutTheWrapSpans) {
  const _FPOINT ring[5] = {_FPOINT(0, 0), _FPOINT(10, 0), _FPOINT(10, 10), _FPOINT(0, 10), _FPOINT(0, 0)};
  QyArray<_FPOINT, const _FPOINT&> out;
  ASSERT_EQ(1, QySplineCurve(ring, 5, out, 0, 8));
  // Wrapped to 7 knots: spans 1 .. 4 of the 6, each 9 points.
  ASSERT_EQ(4 * 9, out.GetSize());
  EXPECT_DOUBLE_EQ(0, out[0].x);
  EXPECT_DOUBLE_EQ(0, out[out.GetSize() - 1].y);
}

TEST(QySplineCurve, AToleranceThinsTheCurveAndClosesARing) {
  // A wave of 9 knots: 8 spans of 17 points unthinned.
  std::vector<_FPOINT> wave;
  for (int i = 0; i <= 8; ++i) wave.emplace_back(10.0 * i, i % 2 ? 5.0 : 0.0);
  QyArray<_FPOINT, const _FPOINT&> full, thin;
  ASSERT_EQ(1, QySplineCurve(wave.data(), 9, full, 0, 16));
  ASSERT_EQ(1, QySplineCurve(wave.data(), 9, thin, 0.2, 16));
  EXPECT_LT(thin.GetSize(), full.GetSize() / 2);
  EXPECT_GT(thin.GetSize(), 9);
  // The corridor projects the ends onto its centre lines: within its half
  // width (0.3 x the tolerance) of the curve's ends.
  EXPECT_NEAR(full[0].x, thin[0].x, 0.06);
  EXPECT_NEAR(full[0].y, thin[0].y, 0.06);
  EXPECT_NEAR(full[full.GetSize() - 1].x, thin[thin.GetSize() - 1].x, 0.06);
  // A thinned ring ends exactly on its first point.
  const _FPOINT ring[6] = {_FPOINT(0, 0), _FPOINT(10, 0), _FPOINT(12, 8), _FPOINT(4, 12), _FPOINT(-3, 6),
                           _FPOINT(0, 0)};
  QyArray<_FPOINT, const _FPOINT&> closed;
  ASSERT_EQ(1, QySplineCurve(ring, 6, closed, 0.1, 16));
  EXPECT_EQ(closed[0].x, closed[closed.GetSize() - 1].x);
  EXPECT_EQ(closed[0].y, closed[closed.GetSize() - 1].y);
}

TEST(QySplineCurve, KnotsThatDifferOnlyInHeightAreMerged) {
  const _FPOINT withStep[6] = {{0, 0, 0}, {10, 0, 1}, {10, 0, 9}, {20, 8, 2}, {30, 0, 3}, {40, 5, 4}};
  const _FPOINT merged[5] = {{0, 0, 0}, {10, 0, 1}, {20, 8, 2}, {30, 0, 3}, {40, 5, 4}};
  QyArray<_FPOINT, const _FPOINT&> a, b;
  ASSERT_EQ(1, QySplineCurve(withStep, 6, a, 0, 8));
  ASSERT_EQ(1, QySplineCurve(merged, 5, b, 0, 8));
  ASSERT_EQ(a.GetSize(), b.GetSize());
  for (ptrdiff_t i = 0; i < a.GetSize(); ++i) {
    ASSERT_TRUE(std::isfinite(a[i].x) && std::isfinite(a[i].y) && std::isfinite(a[i].z)) << i;
    EXPECT_EQ(a[i].x, b[i].x);
    EXPECT_EQ(a[i].y, b[i].y);
  }
  // Four knots of which two share their plane place: too few to set up.
  const _FPOINT three[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 5}, {2, 1, 0}};
  EXPECT_EQ(0, QySplineCurve(three, 4, a, 0, 8));
  EXPECT_EQ(a.GetSize(), 4);
}
