// Circular arcs by centre and angles, and the chord-length cubic spline.
#include "geometry/qy_arc_curves.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/qy_simplify_corridor.h"
#include "geometry/qy_simplify_polyline.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The spline over the knots (z differences taken as 0); false with fewer than
// 4 distinct knots. A knot in the plane place of the one before is merged
// into it even when its height differs: the spans are measured in the plane,
// and a span of length 0 would make the chord ratios infinite.
bool RunSpline(const std::vector<_FPOINT>& input, int steps, std::vector<_FPOINT>& result) {
  std::vector<_FPOINT> k;
  for (const _FPOINT& p : input)
    if (k.empty() || k.back().x != p.x || k.back().y != p.y) k.push_back(p);
  const int m = static_cast<int>(k.size());
  if (m < 4) return false;
  std::vector<double> dx(m - 1), dy(m - 1), r(m - 1);
  for (int i = 0; i + 1 < m; ++i) {
    dx[i] = k[i + 1].x - k[i].x;
    dy[i] = k[i + 1].y - k[i].y;
  }
  std::vector<double> len(m - 1);
  for (int i = 0; i + 1 < m; ++i) len[i] = std::sqrt(dx[i] * dx[i] + dy[i] * dy[i]);
  for (int i = 0; i + 2 < m; ++i) r[i] = len[i] / len[i + 1];
  r[m - 2] = 1;
  // Tangent system rows: lower * T[i-1] + diag * T[i] + upper * T[i+1] = rhs.
  std::vector<double> lower(m, 0), diag(m, 0), upper(m, 0);
  diag[0] = 2;
  upper[0] = r[0];
  for (int i = 1; i + 1 < m; ++i) {
    lower[i] = 1;
    diag[i] = 2 * r[i - 1] * (1 + r[i - 1]);
    upper[i] = r[i - 1] * r[i - 1] * r[i];
  }
  lower[m - 1] = 1;
  diag[m - 1] = 2 * r[m - 2];
  auto solve = [&](const std::vector<double>& d) {
    std::vector<double> rhs(m);
    rhs[0] = 3 * d[0];
    for (int i = 1; i + 1 < m; ++i) rhs[i] = 3 * (r[i - 1] * r[i - 1] * d[i] + d[i - 1]);
    rhs[m - 1] = 3 * d[m - 2];
    std::vector<double> t(m), next(m);
    for (int i = 0; i < m; ++i) t[i] = rhs[i] / diag[i];
    for (int sweep = 0; sweep < 10; ++sweep) {
      for (int i = 0; i < m; ++i) {
        double s = rhs[i];
        if (i > 0) s -= lower[i] * t[i - 1];
        if (i + 1 < m) s -= upper[i] * t[i + 1];
        next[i] = s / diag[i];
      }
      t.swap(next);
    }
    return t;
  };
  const std::vector<double> tx = solve(dx), ty = solve(dy);
  result.clear();
  for (int i = 0; i + 1 < m; ++i) {
    const double ex = r[i] * tx[i + 1], ey = r[i] * ty[i + 1];
    for (int j = 0; j <= steps; ++j) {
      const double t = static_cast<double>(j) / steps;
      const double h = 3 * t * t - 2 * t * t * t, a = t * t * t - 2 * t * t + t, b = t * t * t - t * t;
      result.emplace_back(k[i].x + dx[i] * h + tx[i] * a + ex * b, k[i].y + dy[i] * h + ty[i] * a + ey * b, k[i].z);
    }
  }
  return true;
}

// The cosines and sines of the angles a0 + k (a1 - a0) / n, k = 0 ... n, of
// the span a thread drew last: circles drawn one after another take the
// same angles, and their values are looked up instead of taken again.
struct SpanAngles {
  uint64_t from = 0, to = 0;  // the bits of a0 and a1
  int segments = -1;
  std::vector<double> cosines, sines;
};
constexpr int kMostRememberedSegments = 1440;

const SpanAngles& AnglesOf(double a0, double a1, int n) {
  thread_local SpanAngles angles;
  const uint64_t from = std::bit_cast<uint64_t>(a0), to = std::bit_cast<uint64_t>(a1);
  if (angles.segments == n && angles.from == from && angles.to == to) return angles;
  angles.segments = -1;
  angles.cosines.resize(static_cast<size_t>(n) + 1);
  angles.sines.resize(static_cast<size_t>(n) + 1);
  for (int k = 0; k <= n; ++k) {
    const double a = a0 + k * (a1 - a0) / n;
    angles.cosines[static_cast<size_t>(k)] = std::cos(a);
    angles.sines[static_cast<size_t>(k)] = std::sin(a);
  }
  angles.from = from;
  angles.to = to;
  angles.segments = n;
  return angles;
}

}  // namespace

int QyArcPolyline(const _FPOINT& centre, double radius, int segments, double a0, double a1,
                  QyArray<_FPOINT, const _FPOINT&>& out) {
  // Emptied, keeping its room: a caller that draws one arc after another
  // into the same array allocates once.
  out.SetSize(0);
  int n = segments;
  if (segments < 8) {
    n = static_cast<int>(std::fabs(a1 - a0) * 180 / kPi + 0.5);
    if (n < std::abs(segments)) n = std::abs(segments);
    if (n < 16) n = 16;
    if (n > 1440) n = 1440;
  }
  // Room for every point at once; a point in the plane place of the one
  // before is left out, and the list ends at the last point written.
  out.SetSize(n + 1);
  _FPOINT* const list = out.GetData();
  int written = 0;
  auto put = [&](double cosine, double sine) {
    const _FPOINT p(centre.x + radius * cosine, centre.y + radius * sine, centre.z);
    if (written > 0 && list[written - 1].x == p.x && list[written - 1].y == p.y) return;
    list[written++] = p;
  };
  if (n <= kMostRememberedSegments) {
    const SpanAngles& angles = AnglesOf(a0, a1, n);
    for (int k = 0; k <= n; ++k) put(angles.cosines[static_cast<size_t>(k)], angles.sines[static_cast<size_t>(k)]);
  } else {
    for (int k = 0; k <= n; ++k) {
      const double a = a0 + k * (a1 - a0) / n;
      put(std::cos(a), std::sin(a));
    }
  }
  out.SetSize(written);
  return written;
}

namespace {

// Thins the spline's points: the corridor at 0.3 x the tolerance, then the
// sector simplification at the tolerance unless it would leave the curve
// without length; a closed curve ends exactly where it starts.
void ThinSpline(std::vector<_FPOINT>& curve, double tolerance, bool closed) {
  std::vector<_FPOINT> corridor(curve.size());
  const int d =
      QySimplifyPolylineCorridor(curve.data(), static_cast<int>(curve.size()), 0.3 * tolerance, corridor.data());
  if (d > 2) {
    corridor.resize(static_cast<size_t>(d));
    std::vector<_FPOINT> sector(corridor.size());
    const int e = QySimplifyPolyline(corridor.data(), d, tolerance, sector.data());
    if (e < 2 || (e == 2 && sector[0].x == sector[1].x && sector[0].y == sector[1].y))
      curve.swap(corridor);
    else
      curve.assign(sector.begin(), sector.begin() + e);
  }
  if (closed && !curve.empty()) curve.back() = curve.front();
}

}  // namespace

int QySplineCurve(const _FPOINT* points, int n, QyArray<_FPOINT, const _FPOINT&>& out, double tolerance,
                  int segments) {
  out.RemoveAll();
  if (points == nullptr || n < 1) return 0;
  const int steps = segments > 0 ? segments : 4;
  std::vector<_FPOINT> curve;
  bool ok = false;
  const bool closed = n >= 3 && points[0].x == points[n - 1].x && points[0].y == points[n - 1].y;
  if (closed) {
    std::vector<_FPOINT> wrapped;
    wrapped.push_back(points[n - 2]);
    for (int i = 0; i < n; ++i) wrapped.push_back(points[i]);
    wrapped.push_back(points[1]);
    std::vector<_FPOINT> all;
    if ((ok = RunSpline(wrapped, steps, all))) {
      const size_t spans = all.size() / static_cast<size_t>(steps + 1);
      const size_t first = static_cast<size_t>(steps + 1);
      const size_t count = (spans >= 2 ? spans - 2 : 0) * static_cast<size_t>(steps + 1);
      curve.assign(all.begin() + static_cast<std::ptrdiff_t>(first),
                   all.begin() + static_cast<std::ptrdiff_t>(first + count));
    }
  } else {
    ok = RunSpline(std::vector<_FPOINT>(points, points + n), steps, curve);
  }
  if (!ok) {
    for (int i = 0; i < n; ++i) out.Add(points[i]);
    return 0;
  }
  if (tolerance > 0) ThinSpline(curve, tolerance, closed);
  for (const _FPOINT& p : curve) out.Add(p);
  return out.GetSize() > 0 ? 1 : 0;
}

int QySplineCurveArray(const QyArray<_FPOINT, const _FPOINT&>& in, QyArray<_FPOINT, const _FPOINT&>& out,
                       double tolerance, int segments) {
  return QySplineCurve(in.GetData(), static_cast<int>(in.GetSize()), out, tolerance, segments);
}
