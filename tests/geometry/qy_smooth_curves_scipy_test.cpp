// Smooth curves against scipy, where the rules agree:
// - QySmoothClosedRing's Bezier spans are a natural cubic spline over
//   uniform knots 0, 1, 2, ... (first and second derivatives continuous,
//   no curvature at the ends) whose control system carries one spare span
//   from the last knot back to itself: CubicSpline(range(n + 1)) through
//   the knots with the last one repeated, bc_type='natural'; also for a
//   closed ring, whose wrapped list is smoothed that way;
// - QySplineCurve's Hermite spans with chord ratios are the natural cubic
//   spline over the cumulative plane chord lengths, up to its ten Jacobi
//   sweeps: CubicSpline(chords, bc_type='natural');
// - QyBezierPolyline samples the segments of BPoly.
// Where they differ, and why the comparison leaves it out or loosens it:
// - QySplineCurve solves the tangents by ten Jacobi sweeps, not exactly:
//   with chord ratios near 1 the sweeps converge to about 1e-3 of the
//   tangents, with strongly unequal chords (ratios of 10 and more) the
//   curves part visibly; compared here within 2e-3 chord on near-uniform knots.
// - QySplineCurve keeps each span at its start knot's height (z is not
//   splined); scipy interpolates z, so only x and y are compared.
// - A closed ring is not periodic here (it is wrapped by one point each
//   side and smoothed with natural ends), so bc_type='periodic' differs.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "geometry/qy_arc_curves.h"
#include "geometry/qy_smooth_ring.h"
#include "python_check.h"

namespace {

using Line = std::vector<_FPOINT>;

constexpr const char* kScript = R"PY(
import sys
import numpy as np
from scipy.interpolate import CubicSpline, BPoly
rows = [l.split() for l in open(sys.argv[1])]
for i in range(0, len(rows), 4):
    kind, dims = rows[i][0], int(rows[i][1])
    knots = np.array([float(v) for v in rows[i + 1]])
    pts = np.array([float(v) for v in rows[i + 2]]).reshape(-1, dims)
    at = np.array([float(v) for v in rows[i + 3]])
    if kind == 'S':
        values = CubicSpline(knots, pts, bc_type='natural')(at)
    else:
        m = (len(pts) - 1) // 3
        c = np.array([[pts[3 * j + r] for j in range(m)] for r in range(4)])
        values = BPoly(c, np.arange(m + 1.0))(at)
    print(' '.join('%.17g' % v for v in values.ravel()))
)PY";

struct Check {
  char kind;  // S natural spline over the knot parameters, B Bezier segments
  int dims;
  std::vector<double> knots;
  Line points;
  std::vector<double> at;
  Line ours;
  double tolerance;
};

void Write(std::ostream& os, const Check& c) {
  os << c.kind << ' ' << c.dims << '\n';
  for (double k : c.knots) os << ExactText(k) << ' ';
  os << '\n';
  for (const _FPOINT& p : c.points) {
    os << ExactText(p.x) << ' ' << ExactText(p.y) << ' ';
    if (c.dims == 3) os << ExactText(p.z) << ' ';
  }
  os << '\n';
  for (double t : c.at) os << ExactText(t) << ' ';
  os << '\n';
}

Line Wiggle(std::mt19937_64& rng, int n, double stepJitter) {
  std::uniform_real_distribution<double> turn(-0.8, 0.8), step(1 - stepJitter, 1 + stepJitter), z(0, 10);
  Line line;
  double x = 0, y = 0, heading = 0;
  for (int i = 0; i < n; ++i) {
    line.emplace_back(x, y, z(rng));
    heading += turn(rng);
    const double s = step(rng);
    x += s * std::cos(heading);
    y += s * std::sin(heading);
  }
  return line;
}

std::vector<double> Uniform(size_t n) {
  std::vector<double> k(n);
  for (size_t i = 0; i < n; ++i) k[i] = static_cast<double>(i);
  return k;
}

void RunChecks(std::vector<Check>& checks) {
  std::ostringstream input;
  for (const Check& c : checks) Write(input, c);
  const std::vector<std::string> out = RunPythonCheck(kScript, input.str());
  ASSERT_EQ(out.size(), checks.size());
  for (size_t i = 0; i < checks.size(); ++i) {
    const Check& c = checks[i];
    std::istringstream values(out[i]);
    std::vector<double> v;
    for (double d; values >> d;) v.push_back(d);
    ASSERT_EQ(v.size(), c.at.size() * static_cast<size_t>(c.dims)) << i;
    ASSERT_EQ(c.ours.size(), c.at.size()) << i;
    for (size_t k = 0; k < c.at.size(); ++k) {
      EXPECT_NEAR(c.ours[k].x, v[k * c.dims], c.tolerance) << i << ' ' << k;
      EXPECT_NEAR(c.ours[k].y, v[k * c.dims + 1], c.tolerance) << i << ' ' << k;
      if (c.dims == 3) EXPECT_NEAR(c.ours[k].z, v[k * c.dims + 2], c.tolerance) << i << ' ' << k;
    }
  }
}

}  // namespace

TEST(QySmoothCurvesScipy, BezierRingsSplinesAndSegmentsAgree) {
  std::mt19937_64 rng(4131);
  std::vector<Check> checks;
  const int k = 12;
  for (int n : {4, 7, 25}) {
    // Open smoothing: span i sample j at i + j / k, the last point at n - 1.
    Check open{'S', 3, {}, Wiggle(rng, n, 0.5), {}, {}, 1e-9};
    ASSERT_EQ(1, QySmoothClosedRing(open.points, k, open.ours));
    open.points.push_back(open.points.back());  // the spare span
    open.knots = Uniform(open.points.size());
    for (int i = 0; i + 1 < n; ++i)
      for (int j = 0; j < k; ++j) open.at.push_back(i + static_cast<double>(j) / k);
    open.at.push_back(n - 1);
    checks.push_back(open);
    // A closed ring: the wrapped list's spline from its second to its
    // last-but-one knot.
    Line ring = Wiggle(rng, n, 0.5);
    ring.push_back(ring.front());
    Check closed{'S', 3, {}, {}, {}, {}, 1e-9};
    closed.points.push_back(ring[ring.size() - 2]);
    closed.points.insert(closed.points.end(), ring.begin(), ring.end());
    closed.points.push_back(ring[1]);
    closed.points.push_back(ring[1]);  // the spare span
    closed.knots = Uniform(closed.points.size());
    ASSERT_EQ(1, QySmoothClosedRing(ring, k, closed.ours));
    for (size_t idx = k; idx <= ring.size() * k; ++idx) closed.at.push_back(static_cast<double>(idx) / k);
    checks.push_back(closed);
  }
  for (int n : {5, 12, 40}) {
    // The chord-length spline over nearly uniform steps, x and y.
    Check chord{'S', 2, {}, Wiggle(rng, n, 0.1), {}, {}, 2e-3};
    double s = 0;
    for (int i = 0; i < n; ++i) {
      if (i) s += std::hypot(chord.points[i].x - chord.points[i - 1].x, chord.points[i].y - chord.points[i - 1].y);
      chord.knots.push_back(s);
    }
    const int steps = 16;
    QyArray<_FPOINT, const _FPOINT&> curve;
    ASSERT_EQ(1, QySplineCurve(chord.points.data(), n, curve, 0, steps));
    chord.ours.assign(curve.GetData(), curve.GetData() + curve.GetSize());
    for (int i = 0; i + 1 < n; ++i)
      for (int j = 0; j <= steps; ++j)
        chord.at.push_back(chord.knots[i] + (chord.knots[i + 1] - chord.knots[i]) * j / steps);
    checks.push_back(chord);
  }
  for (int m : {1, 3, 8}) {
    // Bezier segments of a control polygon.
    Check bezier{'B', 2, {}, Wiggle(rng, 3 * m + 1, 0.5), {}, {}, 1e-9};
    QyArray<_FPOINT, const _FPOINT&> curve;
    ASSERT_EQ(1, QyBezierPolyline(bezier.points.data(), 3 * m + 1, curve, 7));
    bezier.ours.assign(curve.GetData(), curve.GetData() + curve.GetSize());
    for (int j = 0; j < m; ++j)
      for (int i = j ? 1 : 0; i <= 7; ++i) bezier.at.push_back(j + i / 7.0);
    checks.push_back(bezier);
  }
  RunChecks(checks);
}
