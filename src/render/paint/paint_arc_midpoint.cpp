// The label anchor of an arc: the middle of the longest part of the arc that
// is visible in the view, found by clipping its segments against the view
// window or, on a rotated view, against the ring of the view's corners into a
// run list (runs of points with z = 1, separated by one point (0, 0, 0)).
#include <cmath>
#include <vector>

#include "geometry/qy_plane_geom.h"
#include "geometry/qy_segment_relations.h"
#include "layers/orv_layer.h"
#include "render/paint/orv_paint.h"

namespace {

constexpr int kMaxRuns = 100;

bool SameXY(const _FPOINT& a, double x, double y) { return a.x == x && a.y == y; }

// Appends (x1, y1)-(x2, y2): the start only when it differs from the run end
// (then after a separator unless the list is empty), then the end.
void AppendWithRunRule(_FPOINT& runEnd, double x1, double y1, double x2, double y2, std::vector<_FPOINT>& runs) {
  if (!SameXY(runEnd, x1, y1)) {
    if (!runs.empty()) runs.emplace_back(0, 0, 0);
    runs.emplace_back(x1, y1, 1);
  }
  runs.emplace_back(x2, y2, 1);
  runEnd = _FPOINT(x2, y2, 0);
}

// Whether all of the count vertices (x, y, z triples) lie in the rectangle,
// edges included.
bool VerticesInside(const double* p, int count, const QyDRect& rect) {
  for (int i = 0; i < count; ++i, p += 3)
    if (!(p[0] >= rect.x1 && p[0] <= rect.x2 && p[1] >= rect.y1 && p[1] <= rect.y2)) return false;
  return true;
}

// The middle of a polyline (x, y, z triples) by the lengths of its segments
// scaled by (cx, cy); false when it has no length. This is the walk the
// clipped runs take when the whole polyline is one run: a segment of no
// length adds no point to a run, and here adds 0 to every sum, which changes
// neither the sums nor where the middle falls.
bool PolylineMiddle(const double* p, int count, double cx, double cy, _FPOINT* mid) {
  auto step = [&](int k) {
    const double* a = p + 3 * k;
    const double dx = (a[3] - a[0]) * cx, dy = (a[4] - a[1]) * cy;
    return std::sqrt(dx * dx + dy * dy);
  };
  // The lengths of the first segments are kept for the second walk.
  constexpr int kKept = 16;
  double kept[kKept];
  double length = 0;
  for (int k = 0; k + 1 < count; ++k) {
    const double d = step(k);
    if (k < kKept) kept[k] = d;
    length += d;
  }
  if (!(length > 0)) return false;
  const double half = length / 2;
  double sum = 0;
  for (int k = 0; k + 1 < count; ++k) {
    const double d = k < kKept ? kept[k] : step(k);
    if (sum + d > half) {
      const double f = (half - sum) / d;
      const double* a = p + 3 * k;
      *mid = _FPOINT(a[0] + (a[3] - a[0]) * f, a[1] + (a[4] - a[1]) * f, 0);
      return true;
    }
    sum += d;
  }
  *mid = _FPOINT(p[0], p[1], 1);
  return true;
}

}  // namespace

void ResetRunEnd(_FPOINT& point) {
  point.x = kNoRunEnd;
  point.y = kNoRunEnd;
}

double SnapUnitParameter(double value, double tolerance) {
  if (std::fabs(value) <= tolerance) return 0;
  if (std::fabs(value - 1) <= tolerance) return 1;
  return value;
}

int IntersectSegments(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, const _FPOINT& d, _FPOINT* point,
                      double* tOut, double* uOut) {
  if ((a.x == b.x && a.y == b.y) || (c.x == d.x && c.y == d.y)) return 0;
  if (std::fmax(a.x, b.x) < std::fmin(c.x, d.x) || std::fmax(c.x, d.x) < std::fmin(a.x, b.x) ||
      std::fmax(a.y, b.y) < std::fmin(c.y, d.y) || std::fmax(c.y, d.y) < std::fmin(a.y, b.y))
    return 0;
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const double den = rx * sy - ry * sx;
  const double qx = c.x - a.x, qy = c.y - a.y;
  auto at = [&](double t) { return _FPOINT(a.x + t * rx, a.y + t * ry, 0); };
  if (den != 0) {
    double t = (qx * sy - qy * sx) / den;
    double u = (qx * ry - qy * rx) / den;
    if (t < 0 || t > 1 || u < 0 || u > 1) return 0;
    t = SnapUnitParameter(t, 1e-10);
    u = SnapUnitParameter(u, 1e-10);
    if (tOut != nullptr) *tOut = t;
    if (uOut != nullptr) *uOut = u;
    if (point != nullptr) *point = at(t);
    return (t == 0 || t == 1) ? 1 : -1;
  }
  // Parallel: collinear when C lies on the line of AB.
  if (qx * ry - qy * rx != 0) return 0;
  const bool onY = a.x == b.x;
  auto project = [&](const _FPOINT& p) { return onY ? (p.y - a.y) / ry : (p.x - a.x) / rx; };
  double t = project(c), u = project(d);
  if (t > u) std::swap(t, u);
  if (tOut != nullptr) *tOut = t;
  if (uOut != nullptr) *uOut = u;
  if (t == 0 || u == 1) return 1;
  if (t >= 0 && t < 1 && u > 0 && u <= 1) {
    if (point != nullptr) *point = at(t);
    return -1;
  }
  return 0;
}

int ClipSegmentToRect(_FPOINT& runEnd, double x1, double y1, double x2, double y2, const QyDRect& rect,
                      std::vector<_FPOINT>& runs) {
  if (x1 == x2 && y1 == y2) return 0;
  int c1 = QyOutcodeXY(x1, y1, rect), c2 = QyOutcodeXY(x2, y2, rect);
  if (c1 == 0 && c2 == 0) {
    AppendWithRunRule(runEnd, x1, y1, x2, y2, runs);
    return 1;
  }
  if (c1 & c2) return 0;
  double ax = x1, ay = y1, bx = x2, by = y2;
  for (int round = 0; round < 4; ++round) {
    const bool first = c1 != 0;
    double& px = first ? ax : bx;
    double& py = first ? ay : by;
    const int code = first ? c1 : c2;
    // The boundary of the lowest set bit: left, right, bottom, top.
    if (code & 1) {
      py = y1 + (y2 - y1) * (rect.x1 - x1) / (x2 - x1);
      px = rect.x1;
    } else if (code & 2) {
      py = y1 + (y2 - y1) * (rect.x2 - x1) / (x2 - x1);
      px = rect.x2;
    } else if (code & 4) {
      px = x1 + (x2 - x1) * (rect.y1 - y1) / (y2 - y1);
      py = rect.y1;
    } else {
      px = x1 + (x2 - x1) * (rect.y2 - y1) / (y2 - y1);
      py = rect.y2;
    }
    (first ? c1 : c2) = QyOutcodeXY(px, py, rect);
    if (c1 == 0 && c2 == 0) {
      if (ax == bx && ay == by) return 0;
      AppendWithRunRule(runEnd, ax, ay, bx, by, runs);
      return 1;
    }
    if (c1 & c2) return 0;
  }
  return 0;
}

int ClipSegmentToRing(_FPOINT& runEnd, double x1, double y1, double x2, double y2, const _FPOINT* ring,
                      std::vector<_FPOINT>& runs) {
  if (x1 == x2 && y1 == y2) return 0;
  const _FPOINT a(x1, y1), b(x2, y2);
  _FPOINT kept[4];
  int count = 0;
  for (int e = 0; e < 4; ++e) {
    _FPOINT x;
    double t = 0, u = 0;
    if (IntersectSegments(a, b, ring[e], ring[e + 1], &x, &t, &u) == -1) kept[count++] = x;
  }
  const bool startInside = QyPointInPolygonPts(a, ring, 5) > 0;
  auto newRun = [&]() {
    if (!runs.empty()) runs.emplace_back(0, 0, 0);
  };
  if (count == 0) {
    if (!startInside) return 0;
    AppendWithRunRule(runEnd, x1, y1, x2, y2, runs);
    return 1;
  }
  if (count == 2) {
    newRun();
    runs.emplace_back(kept[0].x, kept[0].y, 1);
    runs.emplace_back(kept[1].x, kept[1].y, 1);
    runEnd = _FPOINT(kept[1].x, kept[1].y, 0);
    return 1;
  }
  if (count == 1) {
    const _FPOINT& x = kept[0];
    if (SameXY(runEnd, x1, y1)) {
      runs.emplace_back(x.x, x.y, 1);
      runEnd = _FPOINT(x.x, x.y, 0);
      return 1;
    }
    newRun();
    if (startInside) {
      runs.emplace_back(x1, y1, 1);
      runs.emplace_back(x.x, x.y, 1);
      runEnd = _FPOINT(x.x, x.y, 0);
    } else {
      runs.emplace_back(x.x, x.y, 1);
      runs.emplace_back(x2, y2, 1);
      runEnd = _FPOINT(x2, y2, 0);
    }
    return 1;
  }
  return 0;
}

int OrvPaint::FindVisibleArcMidpoint(int arc, _FPOINT* anchor, int32_t* segmentTable, std::vector<_FPOINT>* anchors) {
  OrvLayer* layer = currentLayer;
  const OrvArcRecord* a = layer != nullptr ? layer->GetArc(arc, 0) : nullptr;
  if (a == nullptr || a->AP == nullptr || a->PointCount < 2) return 0;
  double cx = 1, cy = 1;
  layer->GetCorrectionFactors(cx, cy);
  _FPOINT runEnd;
  ResetRunEnd(runEnd);
  const bool rotated = viewCorners[0].z > 0;
  // Most arcs of a view lie wholly inside it: their one run is their own
  // vertices, and nothing needs clipping or collecting.
  if (!rotated && segmentTable == nullptr && VerticesInside(a->AP, a->PointCount, viewWindow)) {
    _FPOINT mid;
    if (!PolylineMiddle(a->AP, a->PointCount, cx, cy, &mid)) return 0;
    if (anchors != nullptr) anchors->push_back(mid);
    if (anchor != nullptr) *anchor = mid;
    return 1;
  }
  // The lists are kept between arcs: the label walk asks this of every arc.
  std::vector<_FPOINT>& runs = midpointRuns;
  std::vector<int>& tags = midpointTags;
  runs.clear();
  tags.clear();
  for (int i = 0; i + 1 < a->PointCount; ++i) {
    const double* p = a->AP + 3 * i;
    const size_t before = runs.size();
    if (rotated) {
      ClipSegmentToRing(runEnd, p[0], p[1], p[3], p[4], viewCorners, runs);
    } else {
      ClipSegmentToRect(runEnd, p[0], p[1], p[3], p[4], viewWindow, runs);
    }
    if (segmentTable == nullptr || runs.size() == before) continue;
    tags.resize(runs.size(), i);
    tags.back() = i + 1;
  }
  // Each run as its first and one-past-last index.
  std::vector<std::pair<size_t, size_t>>& spans = midpointSpans;
  spans.clear();
  for (size_t s = 0; s < runs.size() && spans.size() < kMaxRuns;) {
    size_t e = s;
    while (e < runs.size() && runs[e].z == 1) ++e;
    if (e > s) spans.emplace_back(s, e);
    s = e + 1;
  }
  auto step = [&](size_t k) {
    const double dx = (runs[k + 1].x - runs[k].x) * cx, dy = (runs[k + 1].y - runs[k].y) * cy;
    return std::sqrt(dx * dx + dy * dy);
  };
  double best = 0;
  bool found = false;
  _FPOINT bestPoint;
  int bestTag = -1;
  for (const auto& [s, e] : spans) {
    double length = 0;
    for (size_t k = s; k + 1 < e; ++k) length += step(k);
    if (!(length > 0)) continue;
    const double half = length / 2;
    double sum = 0;
    _FPOINT mid = runs[s];
    size_t r = s;
    for (size_t k = s; k + 1 < e; ++k) {
      const double d = step(k);
      if (sum + d > half) {
        const double f = (half - sum) / d;
        mid = _FPOINT(runs[k].x + (runs[k + 1].x - runs[k].x) * f, runs[k].y + (runs[k + 1].y - runs[k].y) * f, 0);
        r = k;
        break;
      }
      sum += d;
    }
    if (anchors != nullptr) anchors->push_back(mid);
    if (!found || length > best) {
      found = true;
      best = length;
      bestPoint = mid;
      bestTag = segmentTable != nullptr && r < tags.size() ? tags[r] : -1;
    }
  }
  if (!found) return 0;
  if (anchor != nullptr) *anchor = bestPoint;
  if (segmentTable != nullptr) segmentTable[arc] = bestTag;
  return 1;
}
