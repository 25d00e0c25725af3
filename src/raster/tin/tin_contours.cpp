// The two refinements of a TIN built from contour lines: flat triangles get
// a point at their centre whose height is estimated from the neighbouring
// contours, and arc segments that are not TIN edges are forced in by
// flipping diagonals.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/qy_plane_geom.h"
#include "layers/orv_layer.h"
#include "raster/tin/orv_tin.h"
#include "raster/tin/tin_contours.h"

// Estimates heights for flat triangles from the source arcs, and flips triangle diagonals so that
// arc segments become edges. The plane helpers give the nearest point on an arc and the crossing
// of two lines, both with a height; HeightFromContours combines them for one triangle centre, and
// CorrectFlatTriangles appends the results as new points. That renumbers the points, so the TIN
// must be triangulated again before EnforceBreakLines, which looks up arc vertices by their exact
// coordinates.
double TinNearestOnSegment(const _FPOINT& p, const _FPOINT& s1, const _FPOINT& s2, _FPOINT* out) {
  _FPOINT foot;
  // Segments parallel to an axis take the shared coordinate as it is, so rounding cannot push the
  // foot out of the box test below. A segment of no length also ends here, which keeps the
  // division in the last branch from meeting zero.
  if (s2.x == s1.x) {
    foot = _FPOINT(s1.x, p.y);
  } else if (s2.y == s1.y) {
    foot = _FPOINT(p.x, s1.y);
  } else {
    const double dx = s2.x - s1.x, dy = s2.y - s1.y;
    const double t = ((p.x - s1.x) * dx + (p.y - s1.y) * dy) / (dx * dx + dy * dy);
    foot = _FPOINT(s1.x + t * dx, s1.y + t * dy);
  }
  const bool inside = foot.x >= std::min(s1.x, s2.x) && foot.x <= std::max(s1.x, s2.x) &&
                      foot.y >= std::min(s1.y, s2.y) && foot.y <= std::max(s1.y, s2.y);
  if (inside) {
    // For (0, 0, 10) to (10, 0, 20) and p = (4, 3) the foot is (4, 0), t is 0.4, the height 14 and
    // the distance 3.
    const double length = std::hypot(s2.x - s1.x, s2.y - s1.y);
    const double t = length > 0 ? std::hypot(foot.x - s1.x, foot.y - s1.y) / length : 0;
    foot.z = s1.z + t * (s2.z - s1.z);
    *out = foot;
    return std::hypot(p.x - foot.x, p.y - foot.y);
  }
  const double d1 = std::hypot(p.x - s1.x, p.y - s1.y), d2 = std::hypot(p.x - s2.x, p.y - s2.y);
  *out = d1 < d2 ? s1 : s2;
  return std::min(d1, d2);
}

// With fewer than two vertices it answers -1 and leaves both outputs unset. The segment number
// counts from 0 and joins vertices k and k + 1.
double TinNearestOnPolyline(const _FPOINT* vertices, int count, const _FPOINT& p, _FPOINT* out, int* segment) {
  double best = -1;
  for (int k = 0; k + 1 < count; ++k) {
    _FPOINT at;
    const double d = TinNearestOnSegment(p, vertices[k], vertices[k + 1], &at);
    if (best < 0 || d < best) {
      best = d;
      *out = at;
      *segment = k;
    }
  }
  return best;
}

// Both lines are endless, so the crossing may lie beyond either pair of points and the caller has
// to test that. For (0, 0, 0) to (10, 0, 20) and the line x = 4, t is 0.4 and the height 8.
int TinLineIntersection(const _FPOINT& s1, const _FPOINT& s2, const _FPOINT& q1, const _FPOINT& q2, _FPOINT* out) {
  const double den = (s2.x - s1.x) * (q2.y - q1.y) - (s2.y - s1.y) * (q2.x - q1.x);
  if (den == 0) return 0;
  const double t = ((q2.y - q1.y) * (q2.x - s1.x) - (q2.x - q1.x) * (q2.y - s1.y)) / den;
  *out = _FPOINT(s1.x + t * (s2.x - s1.x), s1.y + t * (s2.y - s1.y), s1.z + t * (s2.z - s1.z));
  return 1;
}

namespace {

// Relies on _FPOINT being laid out as three doubles x, y, z, as the arc's array is.
const _FPOINT* ArcVertices(const OrvArcRecord* arc) { return reinterpret_cast<const _FPOINT*>(arc->AP); }

bool InBox(const _FPOINT& p, const _FPOINT& a, const _FPOINT& b) {
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

}  // namespace

// Finds the nearest arc at another height (its nearest point is o) and the nearest arc at the
// centre's own height, then follows the line through c and o to where it crosses the second arc.
// Answers 0 when either arc or a usable crossing is lacking.
int OrvTin::HeightFromContours(const TinTriangle* t, _FPOINT* out) const {
  if (m_sourceLayer == nullptr) return 0;
  const _FPOINT c(t->Centre[0], t->Centre[1], t->Centre[2]);
  const double h = c.z;
  const OrvArcRecord* otherArc = nullptr;
  const OrvArcRecord* sameArc = nullptr;
  double otherDistance = 0, sameDistance = 0;
  _FPOINT o;
  const int arcs = m_sourceLayer->GetCount(kOrvKindArc, 1);
  for (int a = 1; a <= arcs; ++a) {
    const OrvArcRecord* arc = m_sourceLayer->GetArc(a, 1);
    if (arc == nullptr || arc->Valid != 1 || arc->PointCount < 2 || arc->AP == nullptr) continue;
    const _FPOINT* v = ArcVertices(arc);
    _FPOINT f;
    int k = 0;
    const double d = TinNearestOnPolyline(v, arc->PointCount, c, &f, &k);
    // Only the arc's segment nearest to the centre is judged; with just one end at height h the
    // arc serves neither search.
    const bool endA = CompareCoord(v[k].z, h, 0) == 0, endB = CompareCoord(v[k + 1].z, h, 0) == 0;
    if (!endA && !endB) {
      if (otherArc == nullptr || CompareCoord(otherDistance, d, 0) > 0) {
        otherArc = arc, otherDistance = d, o = f;
      }
    } else if (endA && endB) {
      if (sameArc == nullptr || CompareCoord(sameDistance, d, 0) > 0) sameArc = arc, sameDistance = d;
    }
  }
  if (otherArc == nullptr || sameArc == nullptr) return 0;
  const double distanceCO = std::hypot(c.x - o.x, c.y - o.y);
  const _FPOINT* v = ArcVertices(sameArc);
  int between = 0;
  bool haveB = false, haveE = false;
  _FPOINT b, e;
  double bestB = 0, bestE = 0;
  for (int k = 0; k + 1 < sameArc->PointCount; ++k) {
    _FPOINT x;
    if (!TinLineIntersection(v[k], v[k + 1], c, o, &x)) continue;
    // A crossing at o would make the distance from b or e to o zero, by which the height is
    // divided below.
    if (SamePointXY(x, o, 0)) continue;
    if (!InBox(x, v[k], v[k + 1])) continue;
    const double d1 = std::hypot(x.x - o.x, x.y - o.y), d2 = std::hypot(x.x - c.x, x.y - c.y);
    // b is the crossing between c and o nearest to c, e the nearest one on the far side of c;
    // crossings beyond o are dropped.
    if (CompareCoord(d1, distanceCO, 0) < 0 && InBox(x, c, o)) {
      ++between;
      if (!haveB || bestB > d2) haveB = true, bestB = d2, b = x;
    } else if (CompareCoord(d1, d2, 0) > 0) {
      if (!haveE || bestE > d2) haveE = true, bestE = d2, e = x;
    }
  }
  double z;
  if (haveB) {
    const double slope = (o.z - b.z) / std::hypot(b.x - o.x, b.y - o.y);
    // An odd number of crossings puts c across the contour from o, so the slope runs on past b; an
    // even number puts it on o's side. With o at 20, b at 10, 10 units between them and c 2 units
    // from b, this gives 8 for odd and 12 for even.
    z = between % 2 == 0 ? b.z + slope * bestB : b.z - slope * bestB;
  } else if (haveE) {
    // c lies between o and e, so the height is interpolated: o at 20, e at 10, c 6 of the 10 units
    // along gives 14.
    z = o.z + (e.z - o.z) * distanceCO / std::hypot(e.x - o.x, e.y - o.y);
  } else {
    return 0;
  }
  if (z > 2147483647.0) z = 2147483646.0;
  if (z <= -2147483648.0) z = -2147483647.0;
  *out = _FPOINT(c.x, c.y, z);
  return 1;
}

// A limit of 0 adds nothing, a negative one takes the estimates as they come, and a positive one
// bounds the change within groups of adjoining flat triangles. Answers 0 without triangles, on
// cancelling or when a point cannot be added.
int OrvTin::CorrectFlatTriangles() {
  if (m_triangleCount <= 0) return 0;
  if (m_flatLimit == 0) return 1;
  auto candidate = [&](const TinTriangle& t) {
    if (t.Number < 0 || !IsFlatTriangle(&t)) return false;
    const _FPOINT centre(t.Centre[0], t.Centre[1], t.Centre[2]);
    // With a negative limit m_pointCount grows during the walk, so centres added earlier can rule
    // out later triangles as well.
    for (int k = 1; k <= m_pointCount; ++k)
      if (SamePointXY(m_points[k], centre, 2.0)) return false;
    return true;
  };
  const int m = m_triangleCount;
  if (m_flatLimit < 0) {
    for (int i = 1; i <= m; ++i) {
      if (!ReportProgress(i)) return 0;
      const TinTriangle t = m_triangles[i];
      _FPOINT estimate;
      if (candidate(t) && HeightFromContours(&t, &estimate) && !AppendPoint(estimate.x, estimate.y, estimate.z))
        return 0;
    }
    return SortAndMergePoints();
  }
  struct Entry {
    int32_t position;
    int32_t group;
    double change;
  };
  std::vector<Entry> list;
  for (int i = 1; i <= m; ++i)
    if (candidate(m_triangles[i])) list.push_back({i, -1, 0});
  int groups = 0;
  for (size_t seed = 0; seed < list.size(); ++seed) {
    if (list[seed].group != -1) continue;
    list[seed].group = ++groups;
    // The restart gives triangles already passed over another chance: in the order A, C, B, where
    // only B touches both others, C is refused at first and joins once B is in.
    for (size_t k = seed + 1; k < list.size(); ++k) {
      if (list[k].group != -1) continue;
      bool joins = false;
      for (size_t g = seed; g < list.size() && !joins; ++g) {
        if (list[g].group != groups) continue;
        const TinTriangle& member = m_triangles[list[g].position];
        // Neighbor holds triangle numbers, not table positions, so it is compared with Number.
        for (int32_t link : member.Neighbor) joins = joins || (link > 0 && link == m_triangles[list[k].position].Number);
      }
      if (joins) {
        list[k].group = groups;
        k = seed;  // the walk restarts after the seed
      }
    }
  }
  for (int g = 1; g <= groups; ++g) {
    double largest = 0;
    for (Entry& entry : list) {
      if (entry.group != g) continue;
      const TinTriangle& t = m_triangles[entry.position];
      _FPOINT estimate;
      // Without an estimate the change is 0, yet the centre is still added at the triangle's own
      // height.
      entry.change = HeightFromContours(&t, &estimate) ? estimate.z - t.Centre[2] : 0;
      largest = std::max(largest, std::fabs(entry.change));
    }
    // One factor for the whole group keeps the changes in proportion: with limit 5, changes of 20
    // and 8 become 5 and 2.
    const double scale = largest > m_flatLimit ? m_flatLimit / largest : 1;
    for (const Entry& entry : list) {
      if (entry.group != g) continue;
      const TinTriangle& t = m_triangles[entry.position];
      if (!AppendPoint(t.Centre[0], t.Centre[1], t.Centre[2] + entry.change * scale)) return 0;
    }
  }
  return SortAndMergePoints();
}

// Swaps the edge two triangles share for the one joining their opposite corners: (1, 2, 3) and (2,
// 3, 4) become (1, 4, 2) and (1, 4, 3). Answers 0 and changes nothing when a triangle is missing
// or they do not share exactly two corners.
int OrvTin::FlipDiagonal(int t1, int t2) {
  const int at1 = FindTriangleByNumber(t1), at2 = FindTriangleByNumber(t2);
  if (at1 == 0 || at2 == 0) return 0;
  const TinTriangle first = m_triangles[at1], second = m_triangles[at2];
  auto has = [](const TinTriangle& t, int32_t p) { return t.P[0] == p || t.P[1] == p || t.P[2] == p; };
  int32_t o1 = 0, o2 = 0, shared[2] = {0, 0};
  int s = 0;
  for (int32_t p : first.P) {
    if (!has(second, p))
      o1 = p;
    else if (s < 2)
      shared[s++] = p;
  }
  for (int32_t p : second.P)
    if (!has(first, p)) o2 = p;
  if (o1 == 0 || o2 == 0 || s != 2) return 0;
  // The new diagonal must cross the old one, which holds only in a convex quadrilateral; otherwise
  // the new triangles would overlap.
  if (SegmentsIntersect(m_points[o1], m_points[o2], m_points[shared[0]], m_points[shared[1]], nullptr) != -1) return 0;
  DeleteTriangle(t1);
  DeleteTriangle(t2);
  AddTriangle(o1, o2, shared[0], 1);
  AddTriangle(o1, o2, shared[1], 1);
  return 1;
}

// Answers 1 when something was flipped, and the caller then runs another pass, as a new diagonal
// may itself cross a segment.
int OrvTin::EnforceBreakLines() {
  if (m_sourceLayer == nullptr) return 0;
  int counter = 0;
  bool flipped = false;
  const int arcs = m_sourceLayer->GetCount(kOrvKindArc, 1);
  for (int a = 1; a <= arcs; ++a) {
    const OrvArcRecord* arc = m_sourceLayer->GetArc(a, 1);
    if (arc == nullptr || arc->Valid != 1 || arc->AP == nullptr) continue;
    const _FPOINT* v = ArcVertices(arc);
    const QyDRect arcBox(arc->Bounds[0], arc->Bounds[1], arc->Bounds[2], arc->Bounds[3]);
    for (int k = 0; k + 1 < arc->PointCount; ++k) {
      if (!ReportProgress(counter++)) return 0;
      const int p = FindPointXYZ(v[k]), q = FindPointXYZ(v[k + 1]);
      // FindEdge answers below zero for an edge that exists, so such a segment needs no flips.
      if (p != 0 && q != 0 && FindEdge(p, q) < 0) continue;
      const QyDRect segmentBox(std::min(v[k].x, v[k + 1].x), std::min(v[k].y, v[k + 1].y),
                               std::max(v[k].x, v[k + 1].x), std::max(v[k].y, v[k + 1].y));
      SortEdgesIfUnsorted();
      for (int j = 1; j <= m_edgeCount; ++j) {
        // Copied, because a flip changes the edge table during the walk.
        const TinEdge edge = m_edges[j];
        // An edge without two triangles has no quadrilateral to flip in.
        if (edge.count != 2) continue;
        const _FPOINT& e1 = m_points[edge.a];
        const _FPOINT& e2 = m_points[edge.b];
        const bool firstOnSegment = SamePointXY(e1, v[k], 0) || SamePointXY(e1, v[k + 1], 0);
        const bool secondOnSegment = SamePointXY(e2, v[k], 0) || SamePointXY(e2, v[k + 1], 0);
        if (firstOnSegment && secondOnSegment) continue;
        const QyDRect edgeBox(edge.box[0], edge.box[1], edge.box[2], edge.box[3]);
        if (QyRectOutside(arcBox, edgeBox) || QyRectOutside(segmentBox, edgeBox)) continue;
        if (SegmentsIntersect(e1, e2, v[k], v[k + 1], nullptr) != -1) continue;
        if (FlipDiagonal(edge.tri[0], edge.tri[1])) flipped = true;
      }
    }
  }
  return flipped ? 1 : 0;
}
