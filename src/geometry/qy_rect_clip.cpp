#include "geometry/qy_rect_clip.h"

#include <algorithm>
#include <cmath>

#include "foundation/qy_tidy_round.h"

namespace {

constexpr double kTolerance = 1e-13;

bool Near(const _FPOINT& a, const _FPOINT& b) { return QyDPointNear(a, b, kTolerance); }

template <class P>
bool SameXY(const P& a, const P& b) {
  return a.x == b.x && a.y == b.y;
}

// Bounds of one clipping pass: which coordinate, which limit, which way.
struct Side {
  bool alongX;  // the pass tests x (else y)
  double limit;
  bool keepAbove;  // inside when the coordinate >= limit (else <= limit)
};

template <class P>
bool Inside(const P& p, const Side& s) {
  double v = s.alongX ? static_cast<double>(p.x) : static_cast<double>(p.y);
  return s.keepAbove ? v >= s.limit : v <= s.limit;
}

_FPOINT MakeCrossing(const _FPOINT&, double x, double y) { return _FPOINT(x, y, 0); }

_LPOINT MakeCrossing(const _LPOINT&, double x, double y) {
  _LPOINT p;
  p.x = QyRoundToLong(x);
  p.y = QyRoundToLong(y);
  p.z = 0;
  return p;
}

template <class P>
P Crossing(const P& a, const P& b, const Side& s) {
  double ax = a.x, ay = a.y, bx = b.x, by = b.y;
  if (s.alongX) return MakeCrossing(a, s.limit, ay + (by - ay) * (s.limit - ax) / (bx - ax));
  return MakeCrossing(a, ax + (bx - ax) * (s.limit - ay) / (by - ay), s.limit);
}

template <class P>
void DropRepeats(std::vector<P>* ring) {
  ring->erase(std::unique(ring->begin(), ring->end(), [](const P& a, const P& b) { return SameXY(a, b); }),
              ring->end());
}

// Sutherland-Hodgman over the four sides in the order x >= x1, y >= y1,
// x <= x2, y <= y2. The ring is closed before the first pass, between passes
// and, when closeLast is set, after the last pass as well.
template <class P>
std::vector<P> ClipRing(std::vector<P> ring, double x1, double y1, double x2, double y2, bool closeLast) {
  // The walk of each pass sees the closing edge only when the ring repeats its
  // first point at the end: close it first.
  if (!ring.empty() && !SameXY(ring.front(), ring.back())) ring.push_back(ring.front());
  const Side sides[4] = {{true, x1, true}, {false, y1, true}, {true, x2, false}, {false, y2, false}};
  for (int k = 0; k < 4; ++k) {
    std::vector<P> next;
    next.reserve(ring.size() + 4);
    for (size_t i = 0; i < ring.size(); ++i) {
      bool in = Inside(ring[i], sides[k]);
      if (i == 0) {
        if (in) next.push_back(ring[i]);
        continue;
      }
      bool wasIn = Inside(ring[i - 1], sides[k]);
      if (in && wasIn) {
        next.push_back(ring[i]);
      } else if (wasIn) {
        next.push_back(Crossing(ring[i - 1], ring[i], sides[k]));
      } else if (in) {
        next.push_back(Crossing(ring[i - 1], ring[i], sides[k]));
        next.push_back(ring[i]);
      }
    }
    DropRepeats(&next);
    if (next.size() <= 1) return {};
    if ((k < 3 || closeLast) && !SameXY(next.front(), next.back())) next.push_back(next.front());
    ring.swap(next);
  }
  return ring;
}

// Boundary point: a side and a point on it.
struct BoundaryPoint {
  int side;
  _FPOINT p;
};

// Sort key counter-clockwise around the rectangle from its lower-left corner.
bool BoundaryBefore(const BoundaryPoint& a, const BoundaryPoint& b) {
  static const int kRank[5] = {0, 3, 2, 1, 0};  // bottom, right, top, left
  if (a.side != b.side) return kRank[a.side] < kRank[b.side];
  switch (a.side) {
    case 4: return a.p.x < b.p.x;
    case 3: return a.p.y < b.p.y;
    case 2: return a.p.x > b.p.x;
    default: return a.p.y > b.p.y;
  }
}

}  // namespace

int QyClipRingToRect(const _FPOINT* points, int n, const QyDRect& rect, QyArray<_FPOINT, const _FPOINT&>& out) {
  out.SetSize(0);
  if (points == nullptr || n <= 0) return 0;
  std::vector<_FPOINT> ring = ClipRing(std::vector<_FPOINT>(points, points + n), rect.x1, rect.y1, rect.x2,
                                       rect.y2, true);
  out.SetSize(static_cast<int>(ring.size()));
  std::copy(ring.begin(), ring.end(), out.GetData());
  return static_cast<int>(ring.size());
}

int QyClipLRingToRect(const _LPOINT* points, int n, const QyDRect& rect, QyArray<_LPOINT, const _LPOINT&>& out) {
  out.SetSize(0);
  if (points == nullptr || n <= 0) return 0;
  std::vector<_LPOINT> ring = ClipRing(std::vector<_LPOINT>(points, points + n), rect.x1, rect.y1, rect.x2,
                                       rect.y2, true);
  out.SetSize(static_cast<int>(ring.size()));
  std::copy(ring.begin(), ring.end(), out.GetData());
  return static_cast<int>(ring.size());
}

int QyClipRingToRect(const _FPOINT* points, int n, const tagRECT& rect, std::vector<_FPOINT>* out) {
  out->clear();
  if (points == nullptr || n <= 0) return 0;
  std::vector<_FPOINT> ring(points, points + n);
  DropRepeats(&ring);
  if (ring.size() <= 1) return 0;
  ring = ClipRing(std::move(ring), rect.left, rect.top, rect.right, rect.bottom, false);
  if (ring.size() <= 1) return 0;
  *out = std::move(ring);
  return static_cast<int>(out->size());
}

int QyEdgeRectSide(const _FPOINT& a, const _FPOINT& b, const QyDRect& r, double tol) {
  if (std::fabs(a.x - r.x1) <= tol && std::fabs(b.x - r.x1) <= tol) return 1;
  if (std::fabs(a.y - r.y2) <= tol && std::fabs(b.y - r.y2) <= tol) return 2;
  if (std::fabs(a.x - r.x2) <= tol && std::fabs(b.x - r.x2) <= tol) return 3;
  if (std::fabs(a.y - r.y1) <= tol && std::fabs(b.y - r.y1) <= tol) return 4;
  return 0;
}

int QyRectCornerIndex(const _FPOINT& p, const QyDRect& r) {
  if (p.x == r.x1 && p.y == r.y1) return 1;
  if (p.x == r.x1 && p.y == r.y2) return 2;
  if (p.x == r.x2 && p.y == r.y2) return 3;
  if (p.x == r.x2 && p.y == r.y1) return 4;
  return 0;
}

int QyAttachBoundaryRun(std::vector<_FPOINT>* piece, const QyBoundaryRun& run) {
  if (piece->empty() || run.points.size() < 2) return 0;
  const _FPOINT& s = run.points.front();
  const _FPOINT& e = run.points.back();
  int added = static_cast<int>(run.points.size()) - 1;
  if (Near(piece->front(), e)) {
    piece->insert(piece->begin(), run.points.begin(), run.points.end() - 1);
    return added;
  }
  if (Near(piece->back(), s)) {
    piece->insert(piece->end(), run.points.begin() + 1, run.points.end());
    return added;
  }
  return 0;
}

int QyClipRingsToRect(const std::vector<std::vector<_FPOINT>>& rings, const QyDRect& rect,
                      std::vector<std::vector<_FPOINT>>* out) {
  out->clear();
  std::vector<_FPOINT> all;
  for (const std::vector<_FPOINT>& ring : rings) {
    QyArray<_FPOINT, const _FPOINT&> clipped;
    int count = QyClipRingToRect(ring.data(), static_cast<int>(ring.size()), rect, clipped);
    all.insert(all.end(), clipped.GetData(), clipped.GetData() + count);
  }
  if (all.empty()) return 0;

  // Cut the clipped list at its border edges into pieces.
  std::vector<BoundaryPoint> boundary;
  std::vector<std::vector<_FPOINT>> pieces;
  std::vector<_FPOINT> open;
  bool isOpen = false;
  for (size_t j = 0; j + 1 < all.size(); ++j) {
    const _FPOINT& a = all[j];
    const _FPOINT& b = all[j + 1];
    int side = QyEdgeRectSide(a, b, rect, kTolerance);
    if (side != 0) {
      BoundaryPoint pa{side, a}, pb{side, b};
      bool aFirst;
      switch (side) {
        case 1: aFirst = a.y > b.y; break;
        case 2: aFirst = a.x > b.x; break;
        case 3: aFirst = a.y < b.y; break;
        default: aFirst = a.x < b.x; break;
      }
      boundary.push_back(aFirst ? pa : pb);
      boundary.push_back(aFirst ? pb : pa);
      if (isOpen) {
        open.push_back(a);
        pieces.push_back(std::move(open));
        open.clear();
        isOpen = false;
      }
    } else {
      open.push_back(a);
      isOpen = true;
    }
  }
  if (isOpen) {
    open.push_back(all.back());
    pieces.push_back(std::move(open));
  }

  if (pieces.empty()) {
    out->push_back(all);
    return 0;
  }
  if (pieces.size() == 1 && boundary.empty()) {
    std::vector<_FPOINT>& piece = pieces.front();
    if (!SameXY(piece.front(), piece.back())) piece.push_back(piece.front());
    out->push_back(std::move(piece));
    return 1;
  }

  // Runs along the border between consecutive boundary points.
  if (boundary.size() >= 2) std::sort(boundary.begin(), boundary.end(), BoundaryBefore);
  std::vector<QyBoundaryRun> runs;
  size_t m = boundary.size();
  for (size_t i = 0; m >= 2 && i < m - 1;) {
    QyBoundaryRun run;
    run.side = boundary[i].side;
    // A run that reaches a corner turns it when the corner's second boundary
    // point (on the next side) follows; a corner reached by a bridge that goes
    // up to it and back along the same side is not turned.
    if (QyRectCornerIndex(boundary[i + 1].p, rect) != 0 && i + 2 < m &&
        SameXY(boundary[i + 2].p, boundary[i + 1].p)) {
      run.points = {boundary[i].p, boundary[i + 1].p, boundary[(i + 3) % m].p};
      i += 4;
    } else {
      run.points = {boundary[i].p, boundary[i + 1].p};
      i += 2;
    }
    runs.push_back(run);
  }
  // A first run that starts at a corner continues the last run, which ends
  // there: the two become one run. The last run keeps every point, so a last
  // run that itself turned a corner keeps that corner too.
  if (runs.size() >= 2 && QyRectCornerIndex(runs.front().points[0], rect) != 0 &&
      SameXY(runs.back().points.back(), runs.front().points[0])) {
    std::vector<_FPOINT> joined = runs.back().points;
    joined.insert(joined.end(), runs.front().points.begin() + 1, runs.front().points.end());
    runs.front().points = std::move(joined);
    runs.pop_back();
  }
  if (pieces.size() >= 2 && Near(pieces.front().front(), pieces.back().back())) {
    pieces.back().insert(pieces.back().end(), pieces.front().begin() + 1, pieces.front().end());
    pieces.erase(pieces.begin());
  }
  if (runs.empty()) return 0;

  // Attach runs to the ends of the pieces, from the last run down; a pass
  // that attached a run is repeated, so that runs that chain through a corner
  // in either order all find their piece.
  for (std::vector<_FPOINT>& piece : pieces) {
    bool attached = true;
    while (attached && !runs.empty() && !Near(piece.front(), piece.back())) {
      attached = false;
      for (int r = static_cast<int>(runs.size()) - 1; r >= 0; --r) {
        if (Near(piece.front(), piece.back())) break;
        if (QyAttachBoundaryRun(&piece, runs[static_cast<size_t>(r)]) != 0) {
          runs.erase(runs.begin() + r);
          attached = true;
        }
      }
    }
  }

  // Join rings whose ends meet.
  for (int a = static_cast<int>(pieces.size()) - 1; a >= 1; --a) {
    std::vector<_FPOINT>& ra = pieces[static_cast<size_t>(a)];
    for (int b = a - 1; b >= 0; --b) {
      std::vector<_FPOINT>& rb = pieces[static_cast<size_t>(b)];
      std::vector<_FPOINT> joined;
      if (Near(ra.front(), rb.front())) {
        joined.assign(ra.rbegin(), ra.rend() - 1);
        joined.insert(joined.end(), rb.begin(), rb.end());
      } else if (Near(ra.front(), rb.back())) {
        joined = rb;
        joined.insert(joined.end(), ra.begin() + 1, ra.end());
      } else if (Near(ra.back(), rb.front())) {
        joined.assign(ra.begin(), ra.end() - 1);
        joined.insert(joined.end(), rb.begin(), rb.end());
      } else if (Near(ra.back(), rb.back())) {
        joined = rb;
        joined.insert(joined.end(), ra.rbegin() + 1, ra.rend());
      } else {
        continue;
      }
      rb = std::move(joined);
      pieces.erase(pieces.begin() + a);
      break;
    }
  }
  *out = std::move(pieces);
  return static_cast<int>(out->size());
}

int QyClipPointsToRect(const _FPOINT* points, int n, const QyDRect& rect, std::vector<std::vector<_FPOINT>>* out) {
  std::vector<std::vector<_FPOINT>> rings;
  if (points != nullptr && n > 0) rings.emplace_back(points, points + n);
  return QyClipRingsToRect(rings, rect, out);
}
