#include "geometry/qy_simplify_corridor.h"

#include <algorithm>
#include <cmath>

double QyPointDist2(const _FPOINT& a, const _FPOINT& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

double QyPointDist(const _FPOINT& a, const _FPOINT& b) { return std::sqrt(QyPointDist2(a, b)); }

namespace {

// The vertex after i and the one before it on a ring of k (no division).
inline int NextOf(int i, int k) { return i + 1 == k ? 0 : i + 1; }
inline int PreviousOf(int i, int k) { return i == 0 ? k - 1 : i - 1; }

inline int Orientation(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c) {
  const double cross = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  return cross > 0 ? 1 : cross < 0 ? -1 : 0;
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
}

int QyRunHull::Add(int p) {
  const _FPOINT& q = points[p];
  if (vertices.size() == 2) {
    const _FPOINT &h0 = points[vertices[0]], &h1 = points[vertices[1]];
    const int o = Orientation(h0, h1, q);
    if (o > 0) {
      vertices.push_back(p);
      lastGrowth = kGrewAtEnd;
      return 1;
    }
    if (o < 0) {
      vertices.insert(vertices.begin() + 1, p);
      lastGrowth = kGrewInside;
      return 1;
    }
    // Collinear: the segment may only lengthen.
    const bool alongX = h0.x != h1.x;
    const double d = alongX ? h1.x - h0.x : h1.y - h0.y;
    const double e = alongX ? q.x - h1.x : q.y - h1.y;
    if (d * e > 0)
      vertices[1] = p;
    else if (std::fabs(d) < std::fabs(e))
      vertices[0] = p;
    return 0;
  }
  // The side of q against an edge. A point beyond the run's end sees one
  // edge or two, found at the start: the look ends with them.
  const int k = static_cast<int>(vertices.size());
  const int* const v = vertices.data();
  auto side = [&](int edge) { return Orientation(points[v[edge]], points[v[NextOf(edge, k)]], q); };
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
    vertices.push_back(wasFirst);
    vertices[0] = p;
    lastGrowth = kTurned;
    return 1;
  }
  if (n == k && first == 0) {
    vertices.insert(vertices.begin(), p);
    lastGrowth = kPrepended;
    return 1;
  }
  // Otherwise the old list stays whole in the spare list until the next
  // growth.
  lastGrowth = kCopied;
  scratch.clear();
  scratch.reserve(static_cast<size_t>(k) + 1);
  scratch.push_back(p);
  const int piece = std::min(n, k - first);
  for (int j = 0; j < piece; ++j) scratch.push_back(v[first + j]);
  for (int j = piece; j < n; ++j) scratch.push_back(v[j - piece]);
  vertices.swap(scratch);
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

// The width of the strip along one hull edge (the edge into vertex e): its
// farthest vertex's distance over the edge's length, with that vertex. False
// when the edge has no length or its farthest vertex lies surely beyond
// `best` already by the squares of the distances (an edge that cannot narrow
// the strip is left as soon as that shows, before its exact length is taken;
// only normal numbers, whose rounding is known, are judged so, any other edge
// is measured whole).
bool EdgeWidth(const _FPOINT* points, const int* v, int k, int e, double best, double* width, int* farVertex) {
  const _FPOINT& from = points[v[PreviousOf(e, k)]];
  const _FPOINT& to = points[v[e]];
  const double ex = to.x - from.x, ey = to.y - from.y;
  const double square = ex * ex + ey * ey;
  const double beyond = best * best * square * kSurelyWider;
  const double leaveAbove = std::isnormal(square) && std::isnormal(beyond) ? beyond : HUGE_VAL;
  double farthest = 0;
  int far = -1;
  for (int j = 0; j < k; ++j) {
    const _FPOINT& q = points[v[j]];
    const double cross = ex * (q.y - from.y) - ey * (q.x - from.x);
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
double MinimumWidth(const _FPOINT* points, const int* v, int k, double start, _FPOINT* origin, double* dx,
                    double* dy) {
  auto square = [&](int e) {
    const _FPOINT& from = points[v[PreviousOf(e, k)]];
    const _FPOINT& to = points[v[e]];
    return (to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y);
  };
  const int first = k >= 2 && square(1) > square(0) ? 1 : 0;
  double best = start;
  int chosen = -1, chosenFar = -1;
  double width = 0;
  int far = -1;
  for (int t = 0; t < k; ++t) {
    const int e = EdgeInTurn(t, first);
    if (!EdgeWidth(points, v, k, e, best, &width, &far) || far < 0) continue;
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
// two edges (the run's chord, which mostly fits) is looked at first. Each
// edge's look starts at the farthest vertex of the edge before it (the next
// edge's farthest lies at or soon after it on a convex hull), so that an
// edge far wider than w is left at its first vertex.
bool FitsWidth(const QyRunHull& hull, double w) {
  const _FPOINT* const points = hull.points;
  const int* const v = hull.vertices.data();
  const int k = static_cast<int>(hull.vertices.size());
  const double w2 = w * w;
  int lookFrom = 0;
  auto fits = [&](int e) {
    const _FPOINT& from = points[v[PreviousOf(e, k)]];
    const _FPOINT& to = points[v[e]];
    const double ex = to.x - from.x, ey = to.y - from.y;
    const double square = ex * ex + ey * ey;
    const double bound = w2 * square;
    const double beyond = bound * kSurelyWider, within = bound * kSurelyNarrower;
    const bool judged = std::isnormal(square) && std::isnormal(beyond) && std::isnormal(within);
    double farthest = 0;
    int far = -1;
    // From lookFrom to the end, then from the start up to it. Only an edge
    // judged by the squares is left early (no square exceeds infinity).
    const double leaveAbove = judged ? beyond : HUGE_VAL;
    auto look = [&](int begin, int end) {
      for (int j = begin; j < end; ++j) {
        const _FPOINT& q = points[v[j]];
        const double cross = ex * (q.y - from.y) - ey * (q.x - from.x);
        if (cross >= farthest) {
          farthest = cross;
          far = j;
          if (farthest * farthest > leaveAbove) return true;
        }
      }
      return false;
    };
    const bool wider = look(lookFrom, k) || look(0, lookFrom);
    if (far >= 0) lookFrom = far;
    if (far < 0 || wider) return false;
    const double farSquare = farthest * farthest;
    if (judged && (farthest == 0 || std::isnormal(farSquare)) && farSquare < within) return true;
    const double length = std::hypot(ex, ey);
    return length > 0 && farthest / length <= w;
  };
  auto square = [&](int e) {
    const _FPOINT& from = points[v[PreviousOf(e, k)]];
    const _FPOINT& to = points[v[e]];
    return (to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y);
  };
  const int first = k >= 2 && square(1) > square(0) ? 1 : 0;
  for (int t = 0; t < k; ++t)
    if (fits(EdgeInTurn(t, first))) return true;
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
      MinimumWidth(hull.points, last.data(), static_cast<int>(last.size()), w + 1, &origin, &dx, &dy);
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
