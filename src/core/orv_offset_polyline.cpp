#include "core/orv_offset_polyline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/qy_tidy_round.h"
#include "graphics/qy_offset_polyline_hook.h"

namespace {

using Points = std::vector<_FPOINT>;

double Dist(const _FPOINT& p, const _FPOINT& q) { return std::hypot(q.x - p.x, q.y - p.y); }
double Dot(const _FPOINT& u, const _FPOINT& v) { return u.x * v.x + u.y * v.y; }
bool SameXY(const _FPOINT& p, const _FPOINT& q) { return p.x == q.x && p.y == q.y; }

// p moved by `length` along the unit vector u.
_FPOINT Along(const _FPOINT& p, const _FPOINT& u, double length) {
  return _FPOINT(p.x + u.x * length, p.y + u.y * length, p.z);
}

// Whether the direction from `from` to x agrees with the unit direction u.
bool Ahead(const _FPOINT& from, const _FPOINT& x, const _FPOINT& u) { return Dot(OrvUnitDirection(from, x), u) > 0; }

// One offset segment: both ends moved sideways, with the original direction.
struct Segment {
  _FPOINT start, end, dir;
};

constexpr double kLoopLow = 1e-10, kLoopHigh = 0.9999999999;

// Removes the loops of the polyline: a segment that properly crosses one of
// the next segments (starting 2 to 9 points on, none after the fourth-last
// point) is cut at the crossing and the points between are dropped; the
// search starts over after each cut.
void RemoveLoops(Points& p) {
  bool again = true;
  while (again) {
    again = false;
    const int count = static_cast<int>(p.size());
    for (int o = 0; o + 2 < count && !again; ++o) {
      const int last = std::min(o + 9, count - 4);
      for (int v = o + 2; v <= last; ++v) {
        _FPOINT x;
        double t = 0, s = 0;
        if (!OrvIntersectLines(p[o], p[o + 1], p[v], p[v + 1], &x, &t, &s)) continue;
        if (t <= kLoopLow || t >= kLoopHigh || s <= kLoopLow || s >= kLoopHigh) continue;
        p[o + 1] = _FPOINT(x.x, x.y, 0);
        p.erase(p.begin() + o + 2, p.begin() + v + 1);
        again = true;
        break;
      }
    }
  }
}

// The stepping of the outer operations: k steps of (a / k, b / k), each on the
// previous result; the step factor applies only with hasFactor (the double form).
int OffsetInSteps(const Points& input, double a, double b, QyArray<_FPOINT>* out, int flags, double stepFactor,
                  bool hasFactor) {
  out->RemoveAll();
  const int n = static_cast<int>(input.size());
  if (n < 2) return 0;
  double total = 0;
  for (int i = 0; i + 1 < n; ++i) total += Dist(input[i], input[i + 1]);
  const double mean = total / (n - 1);
  const double d = std::hypot(a, b);
  int base = 1;
  if (mean > 0) base = QyRoundToLong(d / mean * 2) + 1;
  int k = base;
  if (hasFactor) {
    if (stepFactor > 1) {
      k = static_cast<int>(stepFactor * base);
    } else if (stepFactor < 1) {
      k = 1;
    }
  }
  k = std::max(k, 1);
  QyArray<_FPOINT> current, next;
  current.SetSize(n);
  std::copy(input.begin(), input.end(), current.GetData());
  for (int step = 0; step < k; ++step) {
    if (OrvOffsetPolylineStep(current, a / k, b / k, &next, flags) < 2) return 0;
    current.Copy(next);
  }
  out->Copy(current);
  return static_cast<int>(out->GetSize());
}

}  // namespace

_FPOINT OrvUnitDirection(const _FPOINT& p, const _FPOINT& q) {
  const double dx = q.x - p.x, dy = q.y - p.y;
  const double len = std::hypot(dx, dy);
  if (len == 0) return _FPOINT(0, 0);
  return _FPOINT(dx / len, dy / len);
}

int OrvIntersectLines(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, const _FPOINT& p4, _FPOINT* cross,
                      double* t, double* s) {
  if (SameXY(p2, p3) || SameXY(p1, p4) || SameXY(p2, p4) || SameXY(p1, p3)) return 0;
  const double d1x = p2.x - p1.x, d1y = p2.y - p1.y;
  const double d2x = p4.x - p3.x, d2y = p4.y - p3.y;
  const double det = d1x * d2y - d1y * d2x;
  if (std::fabs(det) < 1e-10) return 0;
  const double ex = p3.x - p1.x, ey = p3.y - p1.y;
  const double tt = (ex * d2y - ey * d2x) / det;
  const double ss = (ex * d1y - ey * d1x) / det;
  if (cross) *cross = _FPOINT(p1.x + tt * d1x, p1.y + tt * d1y);
  if (t) *t = tt;
  if (s) *s = ss;
  return 1;
}

int OrvOffsetPolylineStep(const QyArray<_FPOINT>& points, double a, double b, QyArray<_FPOINT>* out, int flags) {
  out->RemoveAll();
  const int inputCount = static_cast<int>(points.GetSize());
  if (a == 0 || b == 0 || inputCount < 2) return 0;
  const _FPOINT* input = points.GetData();
  bool closed = SameXY(input[0], input[inputCount - 1]);
  const double D = std::hypot(a, b);
  const double E = std::fabs(a + b);

  // Thinning: short segments lose their end point (the last point stays).
  Points p(input, input + inputCount);
  if (!(flags & kOrvOffsetKeepAllPoints)) {
    const double minLength = (flags & kOrvOffsetKeepShortMiddle) ? D / 5 : D / 2;
    for (int r = static_cast<int>(p.size()) - 1; r >= 1; --r) {
      if (r >= static_cast<int>(p.size())) continue;
      if (Dist(p[r - 1], p[r]) >= minLength) continue;
      const bool isLast = r == static_cast<int>(p.size()) - 1;
      p.erase(p.begin() + (isLast ? r - 1 : r));
    }
  }
  const int n = static_cast<int>(p.size());
  if (n < 2) return 0;

  // Offset segments; a closed line offsets its first segment again at the end.
  const bool skipShort = !(flags & (kOrvOffsetKeepShortMiddle | kOrvOffsetKeepAllPoints));
  bool firstShort = false, lastShort = false;
  std::vector<Segment> segs;
  const int lastIndex = closed ? n : n - 2;
  for (int i = 0; i <= lastIndex; ++i) {
    const _FPOINT& s = p[i % n];
    const _FPOINT& e = p[(i + 1) % n];
    const double length = Dist(s, e);
    if (length == 0) continue;
    if (skipShort && length < D) {
      if (i >= 1 && i <= n - 3) continue;
      if (i == 0) firstShort = true;
      if (i >= n - 2) lastShort = true;
    }
    const _FPOINT u = OrvUnitDirection(s, e);
    const double mx = a * u.y, my = -b * u.x;
    segs.push_back({_FPOINT(s.x + mx, s.y + my, s.z), _FPOINT(e.x + mx, e.y + my, e.z), u});
  }
  const int m = static_cast<int>(segs.size());
  if (m == 0) return 0;
  if ((flags & kOrvOffsetSquareEnds) && !closed) {
    Segment& f = segs.front();
    f.start.x -= std::fabs(a) * f.dir.x;
    f.start.y -= std::fabs(b) * f.dir.y;
    Segment& l = segs.back();
    l.end.x += std::fabs(a) * l.dir.x;
    l.end.y += std::fabs(b) * l.dir.y;
  }

  // Joins: corners meet at the crossing of the offset lines, sharp outer
  // corners are cut at E from the corner, folds drop their points.
  Points q;
  bool dropStart = false;
  for (int k = 1; k < m; ++k) {
    Segment& prev = segs[k - 1];
    Segment& cur = segs[k];
    if (!dropStart) q.push_back(prev.start);
    dropStart = false;
    _FPOINT x;
    if (!OrvIntersectLines(prev.start, prev.end, cur.start, cur.end, &x, nullptr, nullptr)) continue;
    const double toPrevEnd = Dist(x, prev.end), toCurStart = Dist(x, cur.start);
    if (toPrevEnd <= E && toCurStart <= E) {
      cur.start = _FPOINT(x.x, x.y, cur.start.z);
      if (k >= m - 2) lastShort = false;
    } else if (Ahead(prev.end, x, prev.dir)) {
      const _FPOINT towards = OrvUnitDirection(prev.end, x);
      if (flags & kOrvOffsetOnePointCorner) {
        if (toCurStart <= E / 2) {
          cur.start = _FPOINT(x.x, x.y, cur.start.z);
        } else {
          cur.start = Along(cur.start, towards, E / 2);
        }
      } else {
        q.push_back(Along(prev.end, towards, E));
        cur.start = Along(cur.start, OrvUnitDirection(cur.start, x), E);
      }
    } else if (Ahead(prev.start, x, prev.dir)) {
      cur.start = _FPOINT(x.x, x.y, cur.start.z);
    } else {
      dropStart = true;
    }
  }
  if (!dropStart) q.push_back(segs.back().start);
  if (q.empty()) return 0;
  if (!(lastShort && q.size() >= 2)) q.push_back(segs.back().end);
  if (firstShort && q.size() > 2) {
    q.erase(q.begin() + 1);
    closed = false;
  }

  if (!(flags & kOrvOffsetNoCleanUp)) {
    for (size_t i = 1; i < q.size();) {
      if (SameXY(q[i], q[i - 1])) {
        q.erase(q.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    if (!(flags & kOrvOffsetKeepLoops)) {
      RemoveLoops(q);
      if (closed && !(flags & kOrvOffsetNoReversedSearch)) {
        std::reverse(q.begin(), q.end());
        RemoveLoops(q);
        std::reverse(q.begin(), q.end());
      }
    }
  }

  // Heights from the input points spread evenly over the output.
  const int outCount = static_cast<int>(q.size());
  for (int j = 0; j < outCount; ++j) {
    int index = 0;
    if (outCount > 1) index = static_cast<int>(std::floor(static_cast<double>(j) * (inputCount - 1) / (outCount - 1)));
    q[j].z = input[std::min(index, inputCount - 1)].z;
  }
  if (closed) {
    q.pop_back();
    if (q.size() > 1) q.front() = q.back();
  }
  if (q.empty()) return 0;
  out->SetSize(static_cast<ptrdiff_t>(q.size()));
  std::copy(q.begin(), q.end(), out->GetData());
  return static_cast<int>(q.size());
}

int OrvOffsetPolylineD(const _FPOINT* points, int count, double a, double b, QyArray<_FPOINT>* out, int flags,
                       double stepFactor) {
  if (out == nullptr) return 0;
  out->RemoveAll();
  if (points == nullptr || count < 2) return 0;
  return OffsetInSteps(Points(points, points + count), a, b, out, flags, stepFactor, true);
}

int OrvOffsetPolylineL(const _LPOINT* points, int count, double a, double b, QyArray<_LPOINT>* out, int flags) {
  if (out == nullptr) return 0;
  out->RemoveAll();
  if (points == nullptr || count < 2) return 0;
  Points input;
  input.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) input.push_back(QyDPoint3FromLPoint3(points[i]));
  QyArray<_FPOINT> result;
  const int n = OffsetInSteps(input, a, b, &result, flags, 1, false);
  out->SetSize(n);
  for (int i = 0; i < n; ++i) (*out)[i] = QyLPoint3FromDPoint3(result[i]);
  return n;
}

int OrvOffsetPolyline(const tagPOINT* points, int count, double a, double b, QyArray<tagPOINT>* out, int flags) {
  if (out == nullptr) return 0;
  out->RemoveAll();
  if (points == nullptr || count < 2) return 0;
  Points input;
  input.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) input.push_back(_FPOINT(points[i].x, points[i].y));
  QyArray<_FPOINT> result;
  const int n = OffsetInSteps(input, a, b, &result, flags, 1, false);
  out->SetSize(n);
  for (int i = 0; i < n; ++i) (*out)[i] = tagPOINT{QyRoundToLong(result[i].x), QyRoundToLong(result[i].y)};
  return n;
}


