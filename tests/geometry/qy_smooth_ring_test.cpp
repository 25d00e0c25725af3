// Bezier smoothing of rings and open lines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/qy_smooth_ring.h"

namespace {

TEST(QyBezierControlPoints, KnotsOnALineGiveControlPointsOnItWithoutCurvatureAtTheEnds) {
  const std::vector<_FPOINT> knots = {{0, 0, 1}, {3, 0, 1}, {6, 0, 1}, {9, 0, 1}};
  std::vector<_FPOINT> first, second;
  ASSERT_EQ(1, QyBezierControlPoints(knots, first, second));
  ASSERT_EQ(4u, first.size());
  ASSERT_EQ(4u, second.size());
  for (size_t span = 0; span < 4; ++span) {
    SCOPED_TRACE(span);
    EXPECT_NEAR(0, first[span].y, 1e-12);
    EXPECT_NEAR(0, second[span].y, 1e-12);
    EXPECT_NEAR(1, first[span].z, 1e-9);
    EXPECT_NEAR(1, second[span].z, 1e-9);
  }
  // No curvature at the first knot nor at the end of the spare last span,
  // which ends where it starts, on the last knot.
  EXPECT_NEAR(0, knots[0].x - 2 * first[0].x + second[0].x, 1e-9);
  EXPECT_NEAR(0, first[3].x - 2 * second[3].x + knots[3].x, 1e-9);
  // The controls of the first span run forward between its knots.
  EXPECT_GT(first[0].x, 0);
  EXPECT_LT(first[0].x, second[0].x);
  EXPECT_LT(second[0].x, 3);
}

TEST(QyBezierControlPoints, TheSpansMeetWithEqualTangentsAndCurvature) {
  const std::vector<_FPOINT> knots = {{0, 0}, {4, 3}, {7, -1}, {12, 2}, {15, 0}};
  std::vector<_FPOINT> c1, c2;
  ASSERT_EQ(1, QyBezierControlPoints(knots, c1, c2));
  for (size_t j = 1; j + 1 < knots.size(); ++j) {
    SCOPED_TRACE(j);
    // Tangent: the knot halfway between the controls on either side.
    EXPECT_NEAR(2 * knots[j].x, c2[j - 1].x + c1[j].x, 1e-9);
    EXPECT_NEAR(2 * knots[j].y, c2[j - 1].y + c1[j].y, 1e-9);
    // Curvature: P - 2 C1 + C2 of the span ending equals that of the next.
    EXPECT_NEAR(c1[j - 1].y - 2 * c2[j - 1].y + knots[j].y, knots[j].y - 2 * c1[j].y + c2[j].y, 1e-9);
  }
}

TEST(QySmoothClosedRing, ASquareRingRunsFromItsFirstCornerBackToIt) {
  const std::vector<_FPOINT> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const int k = 20;
  std::vector<_FPOINT> out = {{-5, -5}};  // appended to, not emptied
  ASSERT_EQ(1, QySmoothClosedRing(square, k, out));
  ASSERT_EQ(1u + 4 * k + 1, out.size());
  EXPECT_EQ(-5, out[0].x);
  for (size_t i = 0; i < square.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(square[i].x, out[1 + i * k].x, 1e-9);
    EXPECT_NEAR(square[i].y, out[1 + i * k].y, 1e-9);
  }
  // The corners are rounded: halfway along each side the curve bulges
  // outside the square.
  EXPECT_LT(out[1 + k / 2].y, 0);
  EXPECT_GT(out[1 + k + k / 2].x, 10);
  EXPECT_GT(out[1 + 2 * k + k / 2].y, 10);
  EXPECT_LT(out[1 + 3 * k + k / 2].x, 0);
  // The ring passes its start without a kink: the chords before and after
  // the first corner point the same way.
  const _FPOINT& a = out[out.size() - 2];
  const _FPOINT& b = out[1];
  const _FPOINT& c = out[2];
  const double before = std::atan2(b.y - a.y, b.x - a.x), after = std::atan2(c.y - b.y, c.x - b.x);
  EXPECT_NEAR(before, after, 0.05);
}

TEST(QySmoothClosedRing, AnOpenLineEndsOnItsLastPointAndShortListsFail) {
  const std::vector<_FPOINT> line = {{0, 0}, {5, 5}, {10, 0}, {15, 5}};
  std::vector<_FPOINT> out;
  ASSERT_EQ(1, QySmoothClosedRing(line, 8, out));
  ASSERT_EQ(3u * 8 + 1, out.size());
  EXPECT_EQ(0, out.front().x);
  EXPECT_EQ(15, out.back().x);
  EXPECT_EQ(5, out.back().y);
  std::vector<_FPOINT> none;
  EXPECT_EQ(0, QySmoothClosedRing({{0, 0}, {1, 1}, {0, 0}}, 8, none));
  EXPECT_TRUE(none.empty());
  // A ring whose wrapped list starts and ends alike again (B, A, B, B, A, B)
  // is smoothed once as an open list, not wrapped again without end.
  const std::vector<_FPOINT> doubled = {{0, 0}, {1, 1}, {1, 1}, {0, 0}};
  std::vector<_FPOINT> any;
  ASSERT_EQ(1, QySmoothClosedRing(doubled, 4, any));
  EXPECT_EQ(3u * 4 + 1, any.size());
}

}  // namespace

TEST(QySmoothClosedRing, ARingOfManyThousandPointsIsSmoothedInLinearMemory) {
  // A dense system would ask for (2n)^2 doubles, 12.8 GB here.
  std::vector<_FPOINT> ring;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, r = 1000 + 5 * std::sin(37 * a);
    ring.emplace_back(r * std::cos(a), r * std::sin(a), i % 7);
  }
  ring.push_back(ring.front());
  std::vector<_FPOINT> out;
  ASSERT_EQ(1, QySmoothClosedRing(ring, 4, out));
  ASSERT_EQ(out.size(), static_cast<size_t>(n) * 4 + 1);
  for (int i = 0; i <= n; i += 997) {
    EXPECT_NEAR(out[static_cast<size_t>(i) * 4].x, ring[static_cast<size_t>(i)].x, 1e-6) << i;
    EXPECT_NEAR(out[static_cast<size_t>(i) * 4].y, ring[static_cast<size_t>(i)].y, 1e-6) << i;
  }
}

TEST(QySmoothClosedRing, RepeatedPointsNeverWrapWithoutEnd) {
  const _FPOINT a(0, 0), b(5, 5);
  for (const std::vector<_FPOINT>& points :
       {std::vector<_FPOINT>{a, b, b, a}, std::vector<_FPOINT>{a, a, a, a}, std::vector<_FPOINT>{a, b, a, b, a}}) {
    std::vector<_FPOINT> out;
    const int result = QySmoothClosedRing(points, 8, out);
    if (result) {
      for (const _FPOINT& p : out) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
      }
    } else {
      EXPECT_TRUE(out.empty());
    }
  }
}

TEST(QyBezierPolyline, EverySegmentEndsOnItsLastControlPoint) {
  const _FPOINT controls[7] = {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {5, -2}, {7, -2}, {8, 0.1}};
  for (int k : {3, 7, 10, 49}) {
    QyArray<_FPOINT, const _FPOINT&> out;
    ASSERT_EQ(1, QyBezierPolyline(controls, 7, out, k));
    ASSERT_EQ(out.GetSize(), 2 * k + 1) << k;
    EXPECT_EQ(out[k].x, 4);
    EXPECT_EQ(out[k].y, 0);
    EXPECT_EQ(out[2 * k].x, 8);
    EXPECT_EQ(out[2 * k].y, 0.1);
    EXPECT_EQ(out[1].z, 0);
  }
  QyArray<_FPOINT, const _FPOINT&> none;
  EXPECT_EQ(0, QyBezierPolyline(controls, 3, none, 8));  // no whole segment
  EXPECT_EQ(0, none.GetSize());
}
