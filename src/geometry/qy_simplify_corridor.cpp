#include "geometry/qy_simplify_corridor.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

double QyPointDist2(const _FPOINT& a, const _FPOINT& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

double QyPointDist(const _FPOINT& a, const _FPOINT& b) { return std::sqrt(QyPointDist2(a, b)); }

namespace {

// The vertex after i and the one before it on a ring of k (no division).
inline int NextOf(int i, int k) { return i + 1 == k ? 0 : i + 1; }
inline int PreviousOf(int i, int k) { return i == 0 ? k - 1 : i - 1; }

inline int Orientation(double ax, double ay, double bx, double by, double cx, double cy) {
  const double cross = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
  return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

inline int Orientation(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c) {
  return Orientation(a.x, a.y, b.x, b.y, c.x, c.y);
}

}  // namespace

int QyOrientation(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c) { return Orientation(a, b, c); }

_FPOINT QyProjectOnLine(const _FPOINT& p, const _FPOINT& origin, double dx, double dy) {
  const double k = ((p.y - origin.y) * dx - (p.x - origin.x) * dy) / (dx * dx + dy * dy);
  return _FPOINT(p.x + k * dy, p.y - k * dx, p.z);
}

void QyRunHull::Start(const _FPOINT* list, int first, int second) {
  points = list;
  lastGrowth = kNoGrowth;
  vertices.clear();
  vertices.push_back(first);
  vertices.push_back(second);
  x.clear();
  y.clear();
  x.push_back(list[first].x);
  x.push_back(list[second].x);
  y.push_back(list[first].y);
  y.push_back(list[second].y);
}

int QyRunHull::Add(int p) {
  const _FPOINT& q = points[p];
  const double qx = q.x, qy = q.y;
  if (vertices.size() == 2) {
    const _FPOINT &h0 = points[vertices[0]], &h1 = points[vertices[1]];
    const int o = Orientation(h0, h1, q);
    if (o > 0) {
      vertices.push_back(p);
      x.push_back(qx);
      y.push_back(qy);
      lastGrowth = kGrewAtEnd;
      return 1;
    }
    if (o < 0) {
      vertices.insert(vertices.begin() + 1, p);
      x.insert(x.begin() + 1, qx);
      y.insert(y.begin() + 1, qy);
      lastGrowth = kGrewInside;
      return 1;
    }
    // Collinear: the segment may only lengthen.
    const bool alongX = h0.x != h1.x;
    const double d = alongX ? h1.x - h0.x : h1.y - h0.y;
    const double e = alongX ? q.x - h1.x : q.y - h1.y;
    const int replaced = d * e > 0 ? 1 : std::fabs(d) < std::fabs(e) ? 0 : -1;
    if (replaced >= 0) {
      vertices[static_cast<size_t>(replaced)] = p;
      x[static_cast<size_t>(replaced)] = qx;
      y[static_cast<size_t>(replaced)] = qy;
    }
    return 0;
  }
  // The side of q against an edge. A point beyond the run's end sees one
  // edge or two, found at the start: the look ends with them.
  const int k = static_cast<int>(vertices.size());
  const int* const v = vertices.data();
  const double* const xs = x.data();
  const double* const ys = y.data();
  auto side = [&](int edge) {
    const int to = NextOf(edge, k);
    return Orientation(xs[edge], ys[edge], xs[to], ys[to], qx, qy);
  };
  int a = -1, b = -1;
  bool aCollinear = false, bCollinear = false;
  for (int i = 0; i < k && (a < 0 || b < 0); ++i) {
    if (side(i) >= 0) continue;
    const int before = side(PreviousOf(i, k)), after = side(NextOf(i, k));
    if (a < 0 && before >= 0) {
      a = i;
      aCollinear = before == 0;
    }
    if (b < 0 && after >= 0) {
      b = NextOf(i, k);
      bCollinear = after == 0;
    }
  }
  if (a < 0 || b < 0) return 0;
  // p, then b onward to a, leaving out an end that would sit in the middle of
  // a straight edge: a run of the old list, copied in at most two pieces
  // into the spare list, which then takes the old list's place.
  int first = b, n = (a >= b ? a - b : a - b + k) + 1;
  if (n == 1) {
    if (aCollinear || bCollinear) n = 0;
  } else {
    if (bCollinear) first = NextOf(first, k), --n;
    if (aCollinear) --n;
  }
  // Two growths keep the list where it is: p between the last vertex and
  // the first (the list turns by one: p, 1 ... k-1, 0), as along a
  // counter-clockwise curve, and p before the first, as along a clockwise
  // one.
  if (n == k && first == 1) {
    const int wasFirst = v[0];
    const double firstX = xs[0], firstY = ys[0];
    vertices.push_back(wasFirst);
    vertices[0] = p;
    x.push_back(firstX);
    x[0] = qx;
    y.push_back(firstY);
    y[0] = qy;
    lastGrowth = kTurned;
    return 1;
  }
  if (n == k && first == 0) {
    vertices.insert(vertices.begin(), p);
    x.insert(x.begin(), qx);
    y.insert(y.begin(), qy);
    lastGrowth = kPrepended;
    return 1;
  }
  // Otherwise the old list stays whole in the spare list until the next
  // growth.
  lastGrowth = kCopied;
  const int piece = std::min(n, k - first);
  auto copy = [&](auto& into, const auto* from, auto newest) {
    into.clear();
    into.reserve(static_cast<size_t>(k) + 1);
    into.push_back(newest);
    into.insert(into.end(), from + first, from + first + piece);
    into.insert(into.end(), from, from + (n - piece));
  };
  copy(scratch, v, p);
  copy(scratchX, xs, qx);
  copy(scratchY, ys, qy);
  vertices.swap(scratch);
  x.swap(scratchX);
  y.swap(scratchY);
  return 1;
}

void QyRunHull::PreviousList(std::vector<int>& out) const {
  const size_t k = vertices.size();
  const int* const v = vertices.data();
  out.clear();
  switch (lastGrowth) {
    case kCopied:
      out.assign(scratch.begin(), scratch.end());
      break;
    case kTurned:
      out.push_back(v[k - 1]);
      out.insert(out.end(), v + 1, v + k - 1);
      break;
    case kPrepended:
      out.assign(v + 1, v + k);
      break;
    case kGrewAtEnd:
      out.assign(v, v + 2);
      break;
    case kGrewInside:
      out.push_back(v[0]);
      out.push_back(v[2]);
      break;
    default:
      out.assign(v, v + k);
      break;
  }
}

int QyHullAddPoint(QyRunHull& hull, int p) { return hull.Add(p); }

namespace {

// Beyond this share over the best width found, an edge's rough width (its
// length by a square root) is surely wider than the best: far above the
// rounding of the root and of the exact length alike.
constexpr double kSurelyWider = 1 + 1e-9;
constexpr double kSurelyNarrower = 1 - 1e-9;

// The edge looked at t-th when edge `first` is looked at before the others,
// which follow in the list's order.
inline int EdgeInTurn(int t, int first) { return t == 0 ? first : t - 1 < first ? t - 1 : t; }

// The coordinates of a list of hull vertices side by side, in the list's
// order, as the hull keeps its own: the width of every edge reads every
// vertex, and reads them here without a look-up through the list. The list a
// run ends with is gathered so once.
struct HullCoordinates {
  std::vector<double> x, y;
  // The lists only lengthen: a shorter hull uses their start.
  void Gather(const _FPOINT* points, const int* v, int k) {
    if (x.size() < static_cast<size_t>(k)) {
      x.resize(static_cast<size_t>(k));
      y.resize(static_cast<size_t>(k));
    }
    double* const xs = x.data();
    double* const ys = y.data();
    for (int j = 0; j < k; ++j) {
      xs[j] = points[v[j]].x;
      ys[j] = points[v[j]].y;
    }
  }
};

// The largest cross product of the edge (ex, ey) from (fx, fy) with the
// vectors to every vertex, as the vertex-by-vertex look finds it: a product
// that is no number is passed over, and -HUGE_VAL stands for none. The value
// does not depend on the order the products are taken in (only the sign of
// a zero may differ, which no comparison of the widths sees).
double LargestCross(const double* x, const double* y, int k, double fx, double fy, double ex, double ey) {
  double top = -HUGE_VAL;
  int j = 0;
#if defined(__SSE2__)
  // Two vertices at a time; the larger of each pair is kept as the scalar
  // look keeps it (a product above the largest so far replaces it).
  __m128d top2 = _mm_set1_pd(-HUGE_VAL);
  const __m128d fx2 = _mm_set1_pd(fx), fy2 = _mm_set1_pd(fy), ex2 = _mm_set1_pd(ex), ey2 = _mm_set1_pd(ey);
  for (; j + 2 <= k; j += 2) {
    const __m128d dy = _mm_sub_pd(_mm_loadu_pd(y + j), fy2), dx = _mm_sub_pd(_mm_loadu_pd(x + j), fx2);
    top2 = _mm_max_pd(_mm_sub_pd(_mm_mul_pd(ex2, dy), _mm_mul_pd(ey2, dx)), top2);
  }
  double lanes[2];
  _mm_storeu_pd(lanes, top2);
  top = lanes[1] > lanes[0] ? lanes[1] : lanes[0];
#endif
  for (; j < k; ++j) {
    const double cross = ex * (y[j] - fy) - ey * (x[j] - fx);
    if (cross > top) top = cross;
  }
  return top;
}

// The width of the strip along one hull edge (the edge into vertex e): its
// farthest vertex's distance over the edge's length, with that vertex. False
// when the edge has no length or its farthest vertex lies surely beyond
// `best` already by the squares of the distances (an edge that cannot narrow
// the strip is left as soon as that shows, before its exact length is taken;
// only normal numbers, whose rounding is known, are judged so, any other edge
// is measured whole).
bool EdgeWidth(const HullCoordinates& c, int k, int e, double best, double* width, int* farVertex) {
  const double* const xs = c.x.data();
  const double* const ys = c.y.data();
  const int from = PreviousOf(e, k);
  const double fx = xs[from], fy = ys[from];
  const double ex = xs[e] - fx, ey = ys[e] - fy;
  const double square = ex * ex + ey * ey;
  const double beyond = best * best * square * kSurelyWider;
  const double leaveAbove = std::isnormal(square) && std::isnormal(beyond) ? beyond : HUGE_VAL;
  double farthest = 0;
  int far = -1;
  for (int j = 0; j < k; ++j) {
    const double cross = ex * (ys[j] - fy) - ey * (xs[j] - fx);
    if (cross >= farthest) {
      farthest = cross;
      far = j;
      if (farthest * farthest > leaveAbove) return false;
    }
  }
  const double length = std::hypot(ex, ey);
  if (!(length > 0)) return false;
  *width = farthest / length;
  *farVertex = far;
  return true;
}

// The strip's minimum width over the hull edges below `start`, and its centre
// line (origin and direction) when the width is measured: the first edge in
// the list's order with the least width. The longer of the newest vertex's
// two edges (the run's chord, mostly the narrowest) is measured first, so
// that the other edges are left at their first far vertex; an edge before it
// of the same width still comes first.
double MinimumWidth(const _FPOINT* points, const int* v, int k, double start, HullCoordinates& c, _FPOINT* origin,
                    double* dx, double* dy) {
  c.Gather(points, v, k);
  const double* const xs = c.x.data();
  const double* const ys = c.y.data();
  auto square = [&](int e) {
    const int from = PreviousOf(e, k);
    return (xs[e] - xs[from]) * (xs[e] - xs[from]) + (ys[e] - ys[from]) * (ys[e] - ys[from]);
  };
  const int first = k >= 2 && square(1) > square(0) ? 1 : 0;
  double best = start;
  int chosen = -1, chosenFar = -1;
  double width = 0;
  int far = -1;
  for (int t = 0; t < k; ++t) {
    const int e = EdgeInTurn(t, first);
    if (!EdgeWidth(c, k, e, best, &width, &far) || far < 0) continue;
    if (width < best || (width == best && chosen == first && e < first)) {
      best = width;
      chosen = e;
      chosenFar = far;
    }
  }
  if (chosen >= 0) {
    const _FPOINT& from = points[v[PreviousOf(chosen, k)]];
    const _FPOINT& to = points[v[chosen]];
    const _FPOINT& q = points[v[chosenFar]];
    *origin = _FPOINT((q.x + to.x) / 2, (q.y + to.y) / 2);
    *dx = to.x - from.x;
    *dy = to.y - from.y;
  }
  return best;
}

// Whether the strip's minimum width over the hull edges is at most w, as
// MinimumWidth started above w would find it, without its centre line: the
// first edge that fits answers. An edge whose farthest point lies surely
// beyond w (or surely within it) by the squares of the distances is judged
// without a root; one near the bound is measured as MinimumWidth measures
// it.
//
// Whether an edge fits depends only on its farthest vertex, not on the order
// the vertices or the edges are looked at. The longer of the newest vertex's
// two edges (the run's chord, which mostly fits) is looked at first, over
// every vertex at once. Each other edge's look starts at the farthest vertex
// of the edge before it (the next edge's farthest lies at or soon after it
// on a convex hull), so that an edge far wider than w is left at its first
// vertex.
bool FitsWidth(const QyRunHull& hull, double w) {
  const int k = static_cast<int>(hull.vertices.size());
  const double* const xs = hull.x.data();
  const double* const ys = hull.y.data();
  const double w2 = w * w;
  int lookFrom = 0;
  auto fits = [&](int e, bool whole) {
    const int from = PreviousOf(e, k);
    const double fx = xs[from], fy = ys[from];
    const double ex = xs[e] - fx, ey = ys[e] - fy;
    const double square = ex * ex + ey * ey;
    const double bound = w2 * square;
    const double beyond = bound * kSurelyWider, within = bound * kSurelyNarrower;
    const bool judged = std::isnormal(square) && std::isnormal(beyond) && std::isnormal(within);
    // Only an edge judged by the squares is left early (no square exceeds
    // infinity).
    const double leaveAbove = judged ? beyond : HUGE_VAL;
    double farthest = 0;
    bool found = false, wider = false;
    if (whole) {
      const double top = LargestCross(xs, ys, k, fx, fy, ex, ey);
      found = top >= 0;
      if (found) farthest = top;
      wider = farthest * farthest > leaveAbove;
    } else {
      // From lookFrom to the end, then from the start up to it.
      int far = -1;
      auto look = [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
          const double cross = ex * (ys[j] - fy) - ey * (xs[j] - fx);
          if (cross >= farthest) {
            farthest = cross;
            far = j;
            if (farthest * farthest > leaveAbove) return true;
          }
        }
        return false;
      };
      wider = look(lookFrom, k) || look(0, lookFrom);
      found = far >= 0;
      if (found) lookFrom = far;
    }
    if (!found || wider) return false;
    const double farSquare = farthest * farthest;
    if (judged && (farthest == 0 || std::isnormal(farSquare)) && farSquare < within) return true;
    const double length = std::hypot(ex, ey);
    return length > 0 && farthest / length <= w;
  };
  auto square = [&](int e) {
    const int from = PreviousOf(e, k);
    return (xs[e] - xs[from]) * (xs[e] - xs[from]) + (ys[e] - ys[from]) * (ys[e] - ys[from]);
  };
  const int first = k >= 2 && square(1) > square(0) ? 1 : 0;
  for (int t = 0; t < k; ++t)
    if (fits(EdgeInTurn(t, first), t == 0)) return true;
  return false;
}

bool SameXY(const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }

// The most points of the working lists a thread keeps between calls.
constexpr size_t kKeptScratchPoints = size_t(1) << 16;

}  // namespace

int QySimplifyPolylineCorridor(const _FPOINT* points, int count, double tolerance, _FPOINT* out) {
  if (points == nullptr || out == nullptr || count < 2) return 0;
  // The working lists of a thread stay with it from call to call: a reader
  // thins hundreds of thousands of short curves one after another. A long
  // line's lists are not kept for the short ones after it, however the call
  // ends (every list is at most as long as the line).
  struct Lists {
    std::vector<_FPOINT> result;
    QyRunHull hull;
    std::vector<int> fittedSegment, previous;
    HullCoordinates coordinates;
  };
  thread_local Lists lists;
  struct Trim {
    Lists& lists;
    bool longLine;
    ~Trim() {
      if (longLine) lists = Lists();
    }
  } trim{lists, static_cast<size_t>(count) > kKeptScratchPoints};
  std::vector<_FPOINT>& result = lists.result;
  QyRunHull& hull = lists.hull;
  std::vector<int>& fittedSegment = lists.fittedSegment;
  std::vector<int>& previous = lists.previous;
  HullCoordinates& coordinates = lists.coordinates;
  result.clear();
  // The points without consecutive repeats, written over the output (which
  // may be the input: a point is written at or before its own place, after
  // it was compared); the runs read them there, and the thinned line is
  // written over them at the end.
  _FPOINT* const q = out;
  int m = 1;
  q[0] = points[0];
  for (int i = 1; i < count; ++i)
    if (!SameXY(points[i], points[i - 1])) q[m++] = points[i];
  if (m <= 1) return 0;
  const double w = 2 * tolerance;
  result.reserve(static_cast<size_t>(m));
  _FPOINT end;
  int s = 0, i = 1;
  while (i < m) {
    hull.Start(q, s, i);
    _FPOINT origin = q[static_cast<size_t>(s)];
    double dx = q[static_cast<size_t>(i)].x - origin.x, dy = q[static_cast<size_t>(i)].y - origin.y;
    // The run grows while its hull fits the strip; the centre line is that
    // of the last hull that fitted, measured once the run ends. A hull of
    // three or more vertices changes only as it grows: the last that fitted
    // is the hull itself at the end of the line, else the list before the
    // growth that did not fit. A segment may lengthen in place: one that
    // fitted is kept aside.
    bool anyFitted = false, grewTooWide = false, segmentFitted = false;
    for (;;) {
      if (++i >= m) break;
      if (!QyHullAddPoint(hull, i)) continue;
      if (!FitsWidth(hull, w)) {
        grewTooWide = true;
        break;
      }
      anyFitted = true;
      segmentFitted = hull.vertices.size() == 2;
      if (segmentFitted) fittedSegment = hull.vertices;
    }
    if (anyFitted) {
      if (!segmentFitted && grewTooWide) hull.PreviousList(previous);
      const std::vector<int>& last = segmentFitted ? fittedSegment : grewTooWide ? previous : hull.vertices;
      MinimumWidth(hull.points, last.data(), static_cast<int>(last.size()), w + 1, coordinates, &origin, &dx,
                   &dy);
    }
    const _FPOINT first = QyProjectOnLine(q[static_cast<size_t>(s)], origin, dx, dy);
    if (result.empty()) {
      result.push_back(first);
    } else {
      const _FPOINT mid((end.x + first.x) / 2, (end.y + first.y) / 2, (end.z + first.z) / 2);
      if (!SameXY(mid, result.back())) result.push_back(mid);
    }
    end = QyProjectOnLine(q[static_cast<size_t>(i - 1)], origin, dx, dy);
    s = i - 1;
  }
  if (!SameXY(end, result.back())) result.push_back(end);
  // Spikes go: a point equal to the one two before it is not written and
  // takes back the point written just before it (A, B, A becomes A).
  int written = 0;
  if (result.size() >= 2) {
    for (size_t e = 0; e < result.size(); ++e) {
      if (e < 2 || !SameXY(result[e], result[e - 2])) {
        out[written++] = result[e];
      } else if (written > 0) {
        --written;
      }
    }
  }
  return written < 2 ? 0 : written;
}
