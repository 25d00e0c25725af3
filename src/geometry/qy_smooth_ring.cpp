#include "geometry/qy_smooth_ring.h"

#include "geometry/qy_band_solve.h"

namespace {

double Coordinate(const _FPOINT& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

void SetCoordinate(_FPOINT& p, int axis, double v) {
  if (axis == 0)
    p.x = v;
  else if (axis == 1)
    p.y = v;
  else
    p.z = v;
}

// The open treatment: Bezier spans between consecutive points.
int SmoothOpen(const std::vector<_FPOINT>& points, int k, std::vector<_FPOINT>& out) {
  std::vector<_FPOINT> c1, c2;
  if (!QyBezierControlPoints(points, c1, c2)) return 0;
  const size_t n = points.size();
  for (size_t i = 0; i + 1 < n; ++i)
    for (int j = 0; j < k; ++j) {
      const double t = static_cast<double>(j) / k, w = 1 - t;
      const double a = w * w * w, b = 3 * t * w * w, c = 3 * t * t * w, d = t * t * t;
      const _FPOINT &p = points[i], &q = points[i + 1];
      out.emplace_back(a * p.x + b * c1[i].x + c * c2[i].x + d * q.x, a * p.y + b * c1[i].y + c * c2[i].y + d * q.y,
                       a * p.z + b * c1[i].z + c * c2[i].z + d * q.z);
    }
  out.push_back(points.back());
  return 1;
}

}  // namespace

int QyBezierControlPoints(const std::vector<_FPOINT>& knots, std::vector<_FPOINT>& first,
                          std::vector<_FPOINT>& second) {
  const int n = static_cast<int>(knots.size());
  first.assign(knots.size(), _FPOINT());
  second.assign(knots.size(), _FPOINT());
  if (n < 1) return 0;
  const int unknowns = 2 * n;
  QyBandSystem system(unknowns, 2, 1);
  std::vector<double> solution;
  for (int axis = 0; axis < 3; ++axis) {
    system.Clear();
    // u[2j] is the first and u[2j + 1] the second control point of span j:
    // both ends free of curvature, and at every inner knot the spans meet
    // with equal first and second derivatives.
    system.At(0, 0) = -2;
    system.At(0, 1) = 1;
    system.Rhs(0) = -Coordinate(knots[0], axis);
    for (int j = 1; j < n; ++j) {
      const int r = 2 * j - 1;
      system.At(r, 2 * j - 1) = 1;
      system.At(r, 2 * j) = 1;
      system.Rhs(r) = 2 * Coordinate(knots[j], axis);
      system.At(r + 1, 2 * j - 2) = 1;
      system.At(r + 1, 2 * j - 1) = -2;
      system.At(r + 1, 2 * j) = 2;
      system.At(r + 1, 2 * j + 1) = -1;
    }
    system.At(unknowns - 1, unknowns - 2) = 1;
    system.At(unknowns - 1, unknowns - 1) = -2;
    system.Rhs(unknowns - 1) = -Coordinate(knots[n - 1], axis);
    const int solved = system.Solve(solution);
    if (solved < 0) return 0;
    for (int j = 0; j < n; ++j) {
      SetCoordinate(first[j], axis, solution[2 * j]);
      SetCoordinate(second[j], axis, solution[2 * j + 1]);
    }
    if (!solved) return 0;
  }
  return 1;
}

int QySmoothClosedRing(const std::vector<_FPOINT>& points, int k, std::vector<_FPOINT>& out) {
  const size_t n = points.size();
  if (n < 4 || k < 1) return 0;
  const _FPOINT &p0 = points.front(), &last = points.back();
  if (p0.x == last.x && p0.y == last.y && p0.z == last.z) {
    // Wrapped by one point at each end so that the curve passes its start
    // as smoothly as every other point; the wrapped list is smoothed as an
    // open one (wrapping it again could go on without end).
    std::vector<_FPOINT> wrapped;
    wrapped.reserve(n + 2);
    wrapped.push_back(points[n - 2]);
    wrapped.insert(wrapped.end(), points.begin(), points.end());
    wrapped.push_back(points[1]);
    std::vector<_FPOINT> curve;
    if (SmoothOpen(wrapped, k, curve)) {
      const size_t from = static_cast<size_t>(k), to = n * static_cast<size_t>(k);
      out.insert(out.end(), curve.begin() + static_cast<std::ptrdiff_t>(from),
                 curve.begin() + static_cast<std::ptrdiff_t>(to + 1));
      return 1;
    }
  }
  return SmoothOpen(points, k, out);
}

int QyBezierPolyline(const _FPOINT* controls, int count, QyArray<_FPOINT, const _FPOINT&>& out, int k) {
  out.RemoveAll();
  if (controls == nullptr || k < 1) return 0;
  for (int j = 0; 3 * j + 3 <= count - 1; ++j) {
    if (j > 0 && out.GetSize() > 0) out.RemoveAt(out.GetSize() - 1);
    const _FPOINT* b = controls + 3 * j;
    // Sample i of k at t = i / k, so that t = 1 (the segment's end) is
    // always reached exactly.
    for (int i = 0; i <= k; ++i) {
      const double t = static_cast<double>(i) / k, w = 1 - t;
      const double c0 = w * w * w, c1 = 3 * t * w * w, c2 = 3 * t * t * w, c3 = t * t * t;
      out.Add(_FPOINT(c0 * b[0].x + c1 * b[1].x + c2 * b[2].x + c3 * b[3].x,
                      c0 * b[0].y + c1 * b[1].y + c2 * b[2].y + c3 * b[3].y, 0));
    }
  }
  return out.GetSize() > 1 ? 1 : 0;
}
