// The triangulation kernel of the TIN builder: Delaunay triangles found by
// edge expansion over the point grid. Triangles are first seeded on the
// pairs of points that share a grid cell; then every edge with fewer than two
// triangles is expanded, pass after pass, by the points nearest to its
// midpoint whose circle through the edge's ends holds no other point: first
// by the points within the square root of two times the edge's length of the
// midpoint, then by all points. An edge never gets more than two triangles.
//
// A point within the coordinate tolerance of a circle lies on it, and keeps
// the triangle out only when the triangle would cross an edge already made;
// elsewhere the exact in-circle sign decides, so that rounding in the circle's
// centre never lets a point inside pass nor keeps out a triangle whose circle
// is empty.
//
// Every triangle enters the triangle table through AddTriangle; while the
// kernel runs the tables take their records at their end and find them
// through their indexes, and are sorted by their keys when it ends. The set
// then passes through a vector layer and back: the points that no triangle
// uses go, the others keeping their order.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <unordered_set>
#include <vector>

#include "foundation/qy_angles.h"
#include "foundation/qy_rect.h"
#include "geometry/qy_circle_arcs.h"
#include "geometry/qy_hypot.h"
#include "geometry/qy_plane_geom.h"
#include "layers/orv_layer.h"
#include "platform/plat_big_memory.h"
#include "raster/tin/orv_tin.h"
#include "raster/tin/tin_edge_shadow.h"
#include "raster/tin/tin_edge_try.h"
#include "raster/tin/tin_grid.h"
#include "raster/tin/tin_hull.h"
#include "raster/tin/tin_point_rings.h"
#include "raster/tin/tin_predicates.h"
#include "raster/tin/tin_table_index.h"

namespace {

// A pair whose search rectangle holds this many other points seeds nothing.
constexpr int kSeedCandidateLimit = 10;
// The half width of a pair's search rectangle over twice the pair's length.
constexpr double kSearchWidth = 1.8;
// The distance, in coordinate units, beyond which a corner of the circle's
// outer square widens its cell range by one cell.
constexpr double kCellSlack = 1.0;

// Nearest first, ties by point number (a function object, so that the
// sorts take it inline).
constexpr auto CandidateBefore = [](const TinCandidate& u, const TinCandidate& v) {
  return u.distance2 != v.distance2 ? u.distance2 < v.distance2 : u.point < v.point;
};

uint64_t EdgeKey(int32_t a, int32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

double Distance2(const _FPOINT& p, double x, double y) {
  const double dx = p.x - x, dy = p.y - y;
  return dx * dx + dy * dy;
}

// (x, y) turned by the angle f about m.
_FPOINT RotateAbout(const _FPOINT& m, double x, double y, double f) {
  const double r = QyHypot(x - m.x, y - m.y);
  const double g = QyDirectionAngle(x - m.x, y - m.y);
  return _FPOINT(m.x + r * std::cos(g + f), m.y + r * std::sin(g + f), 0);
}

// The circle through a, b and c, worked out about a so that large
// coordinates keep their precision; false when the three lie on one line.
bool CircleThrough(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, _FPOINT* centre, double* radius) {
  if (TinOrient(a, b, c) == 0) return false;
  _FPOINT local;
  if (!QyCircleThrough3Points(_FPOINT(0, 0, 0), _FPOINT(b.x - a.x, b.y - a.y, 0), _FPOINT(c.x - a.x, c.y - a.y, 0),
                              &local, radius))
    return false;
  *centre = _FPOINT(a.x + local.x, a.y + local.y, 0);
  return true;
}

// The cells whose points all lie within [low, high] on one axis: a cell
// holds the points that round to it, half a cell either side of its centre,
// and the last cell also those beyond. Empty (first > last) on an axis of
// one cell.
void CellsWithin(double low, double high, double origin, double size, int32_t count, int32_t* first,
                 int32_t* last) {
  const double from = std::ceil((low - origin) / size + 0.5);
  const double to = std::floor((high - origin) / size - 0.5);
  *first = 0, *last = -1;
  if (!(from <= to)) return;
  *first = from > 0 ? static_cast<int32_t>(std::min<double>(from, count)) : 0;
  *last = to < count - 2 ? static_cast<int32_t>(std::max(to, -1.0)) : count - 2;
}

}  // namespace

int OrvTin::FindEdgeCandidates(int p, int q, std::vector<TinCandidate>& out, int limit) {
  out.clear();
  if (m_grid == nullptr) return 0;
  const TinPointGrid& grid = *m_grid;
  const _FPOINT& a = m_points[p];
  const _FPOINT& b = m_points[q];
  // The search rectangle: from p to q, reaching 1.8 times twice their
  // distance to either side.
  const _FPOINT mid((a.x + b.x) / 2, (a.y + b.y) / 2, 0);
  const double dx = 2 * (b.x - a.x), dy = 2 * (b.y - a.y);
  const double t = QyDirectionAngle(dx, dy);
  const double w = kSearchWidth * QyHypot(dx, dy);
  const double left = t + kQyHalfPi, right = t - kQyHalfPi;
  const _FPOINT corners[4] = {{a.x + w * std::cos(left), a.y + w * std::sin(left), 0},
                              {a.x + w * std::cos(right), a.y + w * std::sin(right), 0},
                              {b.x + w * std::cos(right), b.y + w * std::sin(right), 0},
                              {b.x + w * std::cos(left), b.y + w * std::sin(left), 0}};
  QyDRect box(corners[0], corners[0]), turned;
  for (int k = 0; k < 4; ++k) {
    const _FPOINT& c = corners[k];
    box.x1 = std::min(box.x1, c.x), box.y1 = std::min(box.y1, c.y);
    box.x2 = std::max(box.x2, c.x), box.y2 = std::max(box.y2, c.y);
    const _FPOINT r = RotateAbout(mid, c.x, c.y, -t);
    if (k == 0) turned = QyDRect(r, r);
    turned.x1 = std::min(turned.x1, r.x), turned.y1 = std::min(turned.y1, r.y);
    turned.x2 = std::max(turned.x2, r.x), turned.y2 = std::max(turned.y2, r.y);
  }
  // Whether a point turned into the pair's frame lies in the rectangle: a
  // point clearly in or out is told by a plain rotation, one near the
  // border by the turn through its direction angle.
  const double cosT = std::cos(t), sinT = std::sin(t);
  auto inRectangle = [&](const _FPOINT& at) {
    const double ux = at.x - mid.x, uy = at.y - mid.y;
    const double x = mid.x + ux * cosT + uy * sinT, y = mid.y - ux * sinT + uy * cosT;
    const double margin = 1e-9 * (w + std::fabs(ux) + std::fabs(uy) + std::fabs(mid.x) + std::fabs(mid.y));
    if (x < turned.x1 - margin || x > turned.x2 + margin || y < turned.y1 - margin || y > turned.y2 + margin)
      return false;
    if (x > turned.x1 + margin && x < turned.x2 - margin && y > turned.y1 + margin && y < turned.y2 - margin)
      return true;
    return QyOutcodePoint(RotateAbout(mid, at.x, at.y, -t), turned) == 0;
  };
  int32_t i1, j1, i2, j2;
  grid.CellOf(box.x1, box.y1, &i1, &j1);
  grid.CellOf(box.x2, box.y2, &i2, &j2);
  if (i1 > i2) std::swap(i1, i2);
  if (j1 > j2) std::swap(j1, j2);
  for (int32_t i = i1; i <= i2; ++i)
    for (int32_t j = j1; j <= j2; ++j) {
      const int32_t count = grid.CellCount(i, j);
      const int32_t* items = count > 0 ? grid.CellItems(i, j) : nullptr;
      for (int32_t e = 0; e < count; ++e) {
        const int32_t k = items[e];
        if (k == p || k == q) continue;
        if (inRectangle(m_points[k])) out.push_back({k, 0});
        if (limit > 0 && static_cast<int>(out.size()) >= limit) {
          out.clear();
          return 0;
        }
      }
    }
  if (out.size() > 2) {
    for (TinCandidate& c : out) c.distance2 = Distance2(m_points[c.point], mid.x, mid.y);
    std::sort(out.begin(), out.end(), CandidateBefore);
  }
  return static_cast<int>(out.size());
}

int OrvTin::CrossesExistingEdge(int a, int b, int c) const {
  SortEdgesIfUnsorted();
  const int sides[3][2] = {{a, b}, {b, c}, {c, a}};
  QyDRect sideBox[3];
  QyDRect triangle;
  for (int k = 0; k < 3; ++k) {
    const _FPOINT& p = m_points[sides[k][0]];
    const _FPOINT& q = m_points[sides[k][1]];
    sideBox[k] = QyDRect(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y));
    if (k == 0)
      triangle = sideBox[0];
    else
      triangle.Union(sideBox[k]);
  }
  auto crosses = [&](const TinEdge& edge) {
    const QyDRect edgeBox(edge.box[0], edge.box[1], edge.box[2], edge.box[3]);
    if (QyRectOutside(edgeBox, triangle)) return false;
    for (int k = 0; k < 3; ++k) {
      if (QyRectOutside(edgeBox, sideBox[k])) continue;
      const int u = sides[k][0], v = sides[k][1];
      if ((edge.a == u && edge.b == v) || (edge.a == v && edge.b == u)) continue;
      if (SegmentsIntersect(m_points[u], m_points[v], m_points[edge.a], m_points[edge.b], nullptr) == -1) return true;
    }
    return false;
  };
  // An edge whose box meets the triangle's has its lower-numbered end
  // within the widest edge's reach of that box: while the grid knows that
  // reach, the edges of the points there are all that need asking, unless
  // that region takes in a good part of the grid.
  if (m_grid != nullptr) {
    const TinPointGrid& grid = *m_grid;
    int32_t i1, j1, i2, j2;
    grid.CellOf(triangle.x1 - grid.edgeWidth, triangle.y1 - grid.edgeHeight, &i1, &j1);
    grid.CellOf(triangle.x2 + grid.edgeWidth, triangle.y2 + grid.edgeHeight, &i2, &j2);
    const int64_t cells = int64_t{i2 - i1 + 1} * (j2 - j1 + 1);
    if (cells * 4 < int64_t{grid.nx} * grid.ny) {
      const TinEdge* first = m_edges + 1;
      const TinEdge* end = m_edges + 1 + m_edgeCount;
      for (int32_t i = i1; i <= i2; ++i)
        for (int32_t j = j1; j <= j2; ++j) {
          const int32_t count = grid.CellCount(i, j);
          const int32_t* items = count > 0 ? grid.CellItems(i, j) : nullptr;
          for (int32_t e = 0; e < count; ++e) {
            const int32_t u = items[e];
            if (m_index != nullptr) {
              for (int32_t at = m_index->FirstEdgeFrom(u); at != 0; at = m_index->NextEdgeFrom(at))
                if (crosses(m_edges[at])) return 1;
              continue;
            }
            auto at = std::lower_bound(first, end, u, [](const TinEdge& edge, int32_t v) { return edge.a < v; });
            for (; at != end && at->a == u; ++at)
              if (crosses(*at)) return 1;
          }
        }
      return 0;
    }
  }
  for (int e = 1; e <= m_edgeCount; ++e)
    if (crosses(m_edges[e])) return 1;
  return 0;
}

int OrvTin::IsCircleEmpty(int a, int b, int c, const _FPOINT& centre, double radius, const int32_t* first,
                          int firstCount) {
  m_lastBlocker = 0;
  if (m_grid == nullptr) return 0;
  const TinPointGrid& grid = *m_grid;
  const _FPOINT& pa = m_points[a];
  const _FPOINT& pb = m_points[b];
  const _FPOINT& pc = m_points[c];
  const int turn = TinOrient(pa, pb, pc);
  const double tolerance = GetTolerance();
  const double r2 = radius * radius;
  // Within this of r2 a squared distance may lie within the tolerance of
  // the circle (a margin over rounding), and the distance itself is taken.
  const double band = tolerance * (2 * radius + tolerance);
  // Whether a point lies on the circle: it keeps the triangle out only when
  // the triangle crosses an edge, which is asked once no point inside has.
  bool onCircleSeen = false;
  // Where the point at (x, y) lies: 1 inside, 0 on the circle, -1 outside.
  // (It, a column's rows and a cell's scan are taken inline where they are
  // asked, for every point and column of every circle; left to itself the
  // compiler calls them.)
  auto sideAt = [&](double x, double y) __attribute__((always_inline)) {
    const double dx = x - centre.x, dy = y - centre.y, d2 = dx * dx + dy * dy;
    if (std::fabs(d2 - r2) < band + 1e-14 * (d2 + r2) && CompareCoord(radius, QyHypot(dx, dy), 0) == 0) return 0;
    return turn * TinInCircleExact(pa, pb, pc, _FPOINT(x, y, 0));
  };
  auto side = [&](int32_t t) { return sideAt(m_points[t].x, m_points[t].y); };
  // Point t of the grid, at (x, y) (the grid keeps its points' coordinates
  // beside their numbers).
  auto blocks = [&](int32_t t, double x, double y) {
    if (t == a || t == b || t == c) return false;
    const int at = sideAt(x, y);
    onCircleSeen = onCircleSeen || at == 0;
    if (at > 0) m_lastBlocker = t;
    return at > 0;
  };
  // The cells that lie beyond the tolerance outside the circle hold no
  // point that could keep the triangle out: the span of a column's cells
  // that can.
  const double inf = std::numeric_limits<double>::infinity();
  const double reach2 = (radius + tolerance) * (radius + tolerance) * (1 + 1e-12);
  auto rowsNear = [&](int32_t i, int32_t* from, int32_t* to) {
    const double xlow = i == 0 ? -inf : grid.x0 + (i - 0.5) * grid.dx;
    const double xhigh = i == grid.nx - 1 ? inf : grid.x0 + (i + 0.5) * grid.dx;
    const double dx = centre.x < xlow ? xlow - centre.x : centre.x > xhigh ? centre.x - xhigh : 0;
    *from = 0, *to = -1;
    if (!(dx * dx <= reach2)) return;
    const double h = std::sqrt(reach2 - dx * dx);
    *from = grid.RowOf(centre.y - h);
    *to = grid.RowOf(centre.y + h);
  };
  // Each column's rows are worked out once.
  constexpr int32_t kKeptColumns = 16;
  int32_t keptFrom[kKeptColumns], keptTo[kKeptColumns];
  int32_t keptBase = 0;
  uint32_t kept = 0;
  auto rows = [&](int32_t i, int32_t* from, int32_t* to) __attribute__((always_inline)) {
    const int32_t slot = i - keptBase;
    if (slot >= 0 && slot < kKeptColumns && (kept >> slot & 1)) {
      *from = keptFrom[slot], *to = keptTo[slot];
      return;
    }
    rowsNear(i, from, to);
    if (slot >= 0 && slot < kKeptColumns) {
      keptFrom[slot] = *from, keptTo[slot] = *to;
      kept |= 1u << slot;
    }
  };
  // The cells asked: those about the cells of a, b and c (where a point
  // that keeps a triangle out mostly lies), the cells that lie wholly
  // inside the square inscribed in the circle (whose points all lie inside
  // it), and every cell under the circle's outer square.
  int32_t cornerI[3], cornerJ[3];
  for (int k = 0; k < 3; ++k) {
    const TinPointGrid::Place& place = grid.placeOf[static_cast<size_t>(k == 0 ? a : k == 1 ? b : c)];
    cornerI[k] = place.i, cornerJ[k] = place.j;
  }
  // The ranges of the inscribed square's cells and of the outer square's,
  // worked out when first needed.
  int32_t ii1 = 0, ii2 = -1, ij1 = 0, ij2 = -1, i1 = 0, i2 = -1, j1 = 0, j2 = -1;
  bool ranged = false;
  auto range = [&]() {
    if (ranged) return;
    ranged = true;
    const double e = radius / std::sqrt(2.0);
    CellsWithin(centre.x - e, centre.x + e, grid.x0, grid.dx, grid.nx, &ii1, &ii2);
    CellsWithin(centre.y - e, centre.y + e, grid.y0, grid.dy, grid.ny, &ij1, &ij2);
    const _FPOINT low(centre.x - radius, centre.y - radius, 0), high(centre.x + radius, centre.y + radius, 0);
    grid.CellOf(low.x, low.y, &i1, &j1);
    if (std::fabs(low.x - (grid.x0 + i1 * grid.dx)) > kCellSlack) --i1;
    if (std::fabs(low.y - (grid.y0 + j1 * grid.dy)) > kCellSlack) --j1;
    grid.CellOf(high.x, high.y, &i2, &j2);
    if (std::fabs(high.x - (grid.x0 + (i2 + 1) * grid.dx)) > kCellSlack) ++i2;
    if (std::fabs(high.y - (grid.y0 + (j2 + 1) * grid.dy)) > kCellSlack) ++j2;
    i1 = std::max(i1, 0), j1 = std::max(j1, 0);
    i2 = std::min(i2, grid.nx - 1), j2 = std::min(j2, grid.ny - 1);
  };
  keptBase = std::min({cornerI[0], cornerI[1], cornerI[2]}) - 1;
  // The points given first are asked before any cell, each only when it
  // keeps the triangle out and its cell is one of those asked, so that the
  // answer stays the scan's.
  auto asked = [&](int32_t i, int32_t j) {
    if (i < 0 || j < 0 || i >= grid.nx || j >= grid.ny) return false;
    int32_t from, to;
    rows(i, &from, &to);
    for (int k = 0; k < 3; ++k)
      if (std::abs(i - cornerI[k]) <= 1 && std::abs(j - cornerJ[k]) <= 1 && j >= from && j <= to) return true;
    range();
    if (i >= i1 && i <= i2 && j >= std::max(j1, from) && j <= std::min(j2, to)) return true;
    return i >= ii1 && i <= ii2 && j >= ij1 && j <= ij2;
  };
  for (int k = 0; k < firstCount; ++k) {
    const int32_t t = first[k];
    if (t < 1 || t > m_pointCount || t == a || t == b || t == c) continue;
    if (side(t) <= 0) continue;
    const TinPointGrid::Place& place = grid.placeOf[static_cast<size_t>(t)];
    if (asked(place.i, place.j)) {
      m_lastBlocker = t;
      return 0;
    }
  }
  // Each cell is asked once: the scans after a corner's pass over the
  // cells about the corners already asked (within one cell of a corner's
  // cell and within its column's rows).
  const int32_t* const items = grid.items.data();
  const double* const xy = grid.xy.data();
  auto cellBlocks = [&](int32_t i, int32_t j) __attribute__((always_inline)) {
    int32_t first, end;
    grid.RowRun(i, i, j, &first, &end);
    for (int32_t e = first; e < end; ++e)
      if (blocks(items[e], xy[2 * e], xy[2 * e + 1])) return true;
    return false;
  };
  // Whether cell (i, j) lies about one of the first `corners` corners.
  auto aboutCorner = [&](int32_t i, int32_t j, int corners) {
    for (int k = 0; k < corners; ++k)
      if (std::abs(i - cornerI[k]) <= 1 && std::abs(j - cornerJ[k]) <= 1) return true;
    return false;
  };
  for (int k = 0; k < 3; ++k) {
    const int32_t ci = cornerI[k], cj = cornerJ[k];
    for (int32_t i = std::max(ci - 1, 0); i <= std::min(ci + 1, grid.nx - 1); ++i) {
      int32_t from, to;
      rows(i, &from, &to);
      for (int32_t j = std::max({cj - 1, from, 0}); j <= std::min({cj + 1, to, grid.ny - 1}); ++j) {
        if (aboutCorner(i, j, k)) continue;
        if (cellBlocks(i, j)) return 0;
      }
    }
  }
  // A cell of the grid not yet asked; `within` when its row is known to lie
  // within its column's rows.
  auto unseen = [&](int32_t i, int32_t j, bool within) {
    if (!aboutCorner(i, j, 3)) return true;
    if (within) return false;
    int32_t from, to;
    rows(i, &from, &to);
    return j < from || j > to;
  };
  range();
  for (int32_t i = ii1; i <= ii2; ++i)
    for (int32_t j = ij1; j <= ij2; ++j)
      if (unseen(i, j, false) && cellBlocks(i, j)) return 0;
  for (int32_t i = i1; i <= i2; ++i) {
    int32_t from, to;
    rows(i, &from, &to);
    for (int32_t j = std::max(j1, from); j <= std::min(j2, to); ++j)
      if (unseen(i, j, true) && cellBlocks(i, j)) return 0;
  }
  return onCircleSeen && CrossesExistingEdge(a, b, c) == 1 ? 0 : 1;
}

int OrvTin::TryEdge(int a, int b, const TinCandidate* candidates, int count, std::vector<int32_t>* thirds) {
  int found = 0;
  return TryEdgeCounting(a, b, candidates, count, thirds, &found);
}

int OrvTin::TryEdgeCounting(int a, int b, const TinCandidate* candidates, int count, std::vector<int32_t>* thirds,
                            int* counted) {
  if (*counted >= 2) return 0;
  TinEdgeTry attempt;
  PrepareEdgeTry(a, b, &attempt);
  attempt.found = *counted;
  const int added = TryCandidates(attempt, candidates, count, thirds);
  *counted = attempt.found;
  return added;
}

void OrvTin::PrepareEdgeTry(int a, int b, TinEdgeTry* attempt) const {
  TinEdgeTry& t = *attempt;
  t.a = a, t.b = b;
  // While the kernel indexes its tables, the live triangles on the edge are
  // those its record lists (every triangle links its sides), unless it
  // lists four and may have dropped some: then each try asks the table.
  t.known = -1;
  if (m_index != nullptr) {
    const int e = FindEdge(a, b);
    if (e > 0) {
      t.known = 0;
    } else if (m_edges[-e].count < 4) {
      t.known = 0;
      const TinEdge& edge = m_edges[-e];
      for (int k = 0; k < edge.count; ++k)
        if (const TinTriangle* triangle = TriangleByNumber(edge.tri[k])) {
          const int32_t* p = triangle->P;
          t.thirdOf[t.known++] = p[0] != a && p[0] != b ? p[0] : p[1] != a && p[1] != b ? p[1] : p[2];
        }
    }
  }
  std::copy(t.thirdOf, t.thirdOf + std::max(t.known, 0), t.hints);
  t.blocker = 0;
  t.lastTried = 0;
  // A point whose circle one of the edge's third points lies well inside
  // is kept out by it, and needs no circle of its own.
  t.shadow = t.known == 1 || t.known == 2 ? ShadowOfThirds(a, b, t.thirdOf, t.known) : TinEdgeShadow{};
}

int OrvTin::TryCandidates(TinEdgeTry& attempt, const TinCandidate* candidates, int count,
                          std::vector<int32_t>* thirds) {
  const int a = attempt.a, b = attempt.b;
  const int known = attempt.known;
  const int32_t* const thirdOf = attempt.thirdOf;
  const TinEdgeShadow& shadow = attempt.shadow;
  int32_t* const hints = attempt.hints;
  int32_t& blocker = attempt.blocker;
  int& found = attempt.found;
  int added = 0;
  if (found >= 2) return 0;
  auto exists = [&](int c) {
    if (known >= 0) return std::find(thirdOf, thirdOf + known, c) != thirdOf + known;
    TinTriangle key{};
    key.P[0] = a, key.P[1] = b, key.P[2] = c;
    std::sort(key.P, key.P + 3);
    const int at = FindTriangle(&key);
    return at < 0 && m_triangles[-at].Number >= 0;
  };
  const int tries = count > 0 ? count : m_pointCount;
  for (int k = 0; k < tries; ++k) {
    const int c = count > 0 ? candidates[k].point : k + 1;
    if (c == a || c == b) continue;
    if (exists(c)) {
      if (++found >= 2) break;
      continue;
    }
    if (shadow.count > 0 && !shadow.Keep(c, m_points[c].x, m_points[c].y)) continue;
    _FPOINT centre;
    double radius = 0;
    if (!CircleThrough(m_points[a], m_points[b], m_points[c], &centre, &radius)) continue;
    // The edge's own third points and the point that kept the last try's
    // triangle out are asked first: one of them mostly keeps this one out.
    // So is the point the last try was made with, which lies nearer the
    // edge's midpoint.
    int hinted = known > 0 ? known : 0;
    if (blocker != 0) hints[hinted++] = blocker;
    if (attempt.lastTried != 0 && attempt.lastTried != blocker) hints[hinted++] = attempt.lastTried;
    attempt.lastTried = c;
    if (IsCircleEmpty(a, b, c, centre, radius, hints, hinted) != 1) {
      if (m_lastBlocker != 0) blocker = m_lastBlocker;
      continue;
    }
    if (AddTriangle(a, b, c, 1) > 0) {
      if (thirds != nullptr) thirds->push_back(c);
      ++added;
    } else if (m_error & kTinErrMemory) {
      return added;
    }
    if (++found >= 2) break;
  }
  return added;
}

int OrvTin::SeedTriangles() {
  if (m_grid == nullptr) return 0;
  const TinPointGrid& grid = *m_grid;
  std::vector<TinCandidate> candidates;
  for (int32_t i = 0; i < grid.nx; ++i)
    for (int32_t j = 0; j < grid.ny; ++j) {
      const int32_t count = grid.CellCount(i, j);
      if (count <= 1) continue;
      const int32_t* items = grid.CellItems(i, j);
      for (int32_t k = 0; k < count; ++k)
        for (int32_t l = k + 1; l < count; ++l) {
          const int m = FindEdgeCandidates(items[k], items[l], candidates, kSeedCandidateLimit);
          if (m > 0) TryEdge(items[k], items[l], candidates.data(), m, nullptr);
          if (m_error & kTinErrMemory) return 0;
        }
      if (!ReportProgress(m_triangleCount)) return 0;
    }
  // Points that never share a cell (a regular grid coarser than the cells)
  // seed nothing. The first point and its nearest neighbour are an edge of
  // every Delaunay triangulation, and seed instead.
  if (m_triangleCount == 0) {
    int nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int t = 2; t <= m_pointCount; ++t) {
      const double d2 = Distance2(m_points[t], m_points[1].x, m_points[1].y);
      if (d2 < best) best = d2, nearest = t;
    }
    if (nearest != 0) TryEdge(1, nearest, nullptr, 0, nullptr);
    if (m_error & kTinErrMemory) return 0;
  }
  return 1;
}

int OrvTin::CollectOpenEdges(std::vector<TinEdge>& out) const {
  SortEdgesIfUnsorted();
  out.clear();
  // Counted first, so that the list is had at once, not grown copy by copy.
  size_t open = 0;
  for (int e = 1; e <= m_edgeCount; ++e) open += m_edges[e].count < 2;
  out.reserve(open);
  for (int e = 1; e <= m_edgeCount; ++e)
    if (m_edges[e].count < 2) out.push_back(m_edges[e]);
  // While the kernel runs the table is in the order its edges came: the
  // list is put in the table's key order.
  if (m_index != nullptr)
    std::sort(out.begin(), out.end(),
              [](const TinEdge& u, const TinEdge& v) { return u.a != v.a ? u.a < v.a : u.b < v.b; });
  return static_cast<int>(out.size());
}

TinEdgeShadow OrvTin::ShadowOfThirds(int a, int b, const int32_t* thirds, int count) const {
  TinEdgeShadow shadow;
  if (count < 1 || count > 2) return shadow;
  const _FPOINT& pa = m_points[a];
  const _FPOINT& pb = m_points[b];
  shadow.ex = pb.x - pa.x, shadow.ey = pb.y - pa.y;
  shadow.length = QyHypot(shadow.ex, shadow.ey);
  if (!(shadow.length > 0)) return shadow;
  shadow.half = shadow.length / 2;
  shadow.mx = (pa.x + pb.x) / 2, shadow.my = (pa.y + pb.y) / 2;
  shadow.margin = 2 * GetTolerance() +
                  1e-9 * (shadow.length + std::fabs(shadow.mx) + std::fabs(shadow.my) + shadow.half);
  for (int k = 0; k < count; ++k) {
    const int c = thirds[k];
    const _FPOINT& pc = m_points[c];
    const int side = TinOrient(pa, pb, pc);
    const double ux = pc.x - shadow.mx, uy = pc.y - shadow.my;
    const double u = (ux * shadow.ex + uy * shadow.ey) / shadow.length;
    const double v = std::fabs(ux * shadow.ey - uy * shadow.ex) / shadow.length;
    if (side == 0 || !(v > 4 * shadow.margin)) return TinEdgeShadow{};
    shadow.third[k] = c;
    shadow.side[k] = side;
    shadow.v[k] = v;
    shadow.s0[k] = (u * u + v * v - shadow.half * shadow.half) / (2 * v);
  }
  shadow.count = count;
  return shadow;
}

TinEdgeShadow OrvTin::ShadowOf(int a, int b, const std::vector<int32_t>& hull) const {
  const int at = FindEdge(a, b);
  if (at >= 0) return TinEdgeShadow{};
  const TinEdge& edge = m_edges[-at];
  if (edge.count < 1 || edge.count > 2) return TinEdgeShadow{};
  int32_t thirds[2];
  for (int k = 0; k < edge.count; ++k) {
    const TinTriangle* t = TriangleByNumber(edge.tri[k]);
    if (t == nullptr) return TinEdgeShadow{};
    thirds[k] = t->P[0] != a && t->P[0] != b ? t->P[0] : t->P[1] != a && t->P[1] != b ? t->P[1] : t->P[2];
  }
  TinEdgeShadow shadow = ShadowOfThirds(a, b, thirds, edge.count);
  if (shadow.count == 1) {
    const double reach2 = shadow.Reach2(0);
    const double ux = m_points[thirds[0]].x - shadow.mx, uy = m_points[thirds[0]].y - shadow.my;
    if (!TinHullReaches(hull, m_points, m_points[a], m_points[b], -shadow.side[0]))
      shadow.stop2 = reach2;
    else if (std::isfinite(reach2))
      shadow.across2 = std::max(reach2, (ux * ux + uy * uy) * (1 + 1e-9));
  } else if (shadow.count == 2 && shadow.side[0] == -shadow.side[1]) {
    shadow.stop2 = std::max(shadow.Reach2(0), shadow.Reach2(1));
  }
  return shadow;
}

const TinTriangle* OrvTin::TriangleByNumber(int number) const {
  const int at = m_index != nullptr ? m_index->PositionOfNumber(number) : FindTriangleByNumber(number);
  return at > 0 && at <= m_triangleCount && m_triangles[at].Number == number ? &m_triangles[at] : nullptr;
}

int OrvTin::ExpandEdges(const std::vector<TinEdge>& list, std::vector<TinEdge>& next, int limited) {
  next.clear();
  if (m_grid == nullptr) return 0;
  const TinPointGrid& grid = *m_grid;
  // The edges listed, and those put into the next list: while the kernel
  // indexes its tables each record carries the stamp of the last pass that
  // listed it, else a set of their keys.
  ++m_expansion;
  std::unordered_set<uint64_t> listed;
  // at: FindEdge's answer for the edge, where the caller has it.
  auto firstListingAt = [&](int32_t a, int32_t b, int at) {
    if (m_index == nullptr) return listed.insert(EdgeKey(a, b)).second;
    if (at >= 0) return true;
    TinEdge& record = m_edges[-at];
    if (record.pad == m_expansion) return false;
    record.pad = m_expansion;
    return true;
  };
  for (const TinEdge& edge : list)
    firstListingAt(edge.a, edge.b, m_index != nullptr ? FindEdge(edge.a, edge.b) : 0);
  std::vector<TinCandidate> candidates;
  PlatScratch<TinCandidate> gathered;
  std::vector<int32_t> thirds;
  for (const TinEdge& edge : list) {
    const int a = edge.a, b = edge.b;
    const _FPOINT& pa = m_points[a];
    const _FPOINT& pb = m_points[b];
    const double limit = 2 * Distance2(pa, pb.x, pb.y);
    const double mx = (pa.x + pb.x) / 2, my = (pa.y + pb.y) / 2;
    candidates.clear();
    // The limited pass's candidates: those nearer than half the limit in
    // gathered[0, near), the others in gathered[room - far, room). The
    // nearer part mostly ends the tries, and the farther is put in order
    // only when they go on.
    size_t near = 0, far = 0, room = 0;
    if (limited) {
      // The points closer than the limit, through the cells that cover
      // that disc (a hair wider, so that rounding loses none).
      const double reach = std::sqrt(limit) * (1 + 1e-9);
      int32_t i1, j1, i2, j2;
      grid.CellOf(mx - reach, my - reach, &i1, &j1);
      grid.CellOf(mx + reach, my + reach, &i2, &j2);
      // Row by row, each row's cells one run of the grid's items, into room
      // for every item of the runs (the loop then keeps all it reads in
      // registers). Every item is written to both parts and kept in the one
      // it counts for, if any, so the loop does not branch on them; the
      // edge's own ends, which a try passes over first of all, are not kept.
      for (int32_t j = j1; j <= j2; ++j) {
        int32_t first, last;
        grid.RowRun(i1, i2, j, &first, &last);
        room += static_cast<size_t>(std::max(last - first, 0));
      }
      if (gathered.size() < room) gathered.resize(room);
      TinCandidate* const out = gathered.data();
      // The writes stay apart: after p items near + far <= p < room.
      size_t low = 0, high = room;
      const double* const xy = grid.xy.data();
      const int32_t* const items = grid.items.data();
      const TinPointGrid::Place* const place = grid.placeOf.data();
      const double lim = limit, half = limit / 2, cx = mx, cy = my;
      for (int32_t j = j1; j <= j2; ++j) {
        int32_t first, last;
        grid.RowRun(i1, i2, j, &first, &last);
        for (int32_t e = first; e < last; ++e) {
          const int32_t k = items[e];
          // The tries read the point's own record and the circle test its
          // cell: both are fetched while the candidates are gathered and put
          // in order.
          __builtin_prefetch(&m_points[k]);
          __builtin_prefetch(&place[k]);
          const double ex = xy[2 * e] - cx, ey = xy[2 * e + 1] - cy, d2 = ex * ex + ey * ey;
          const bool counts = (d2 < lim) & (k != a) & (k != b), nearer = d2 < half;
          out[high - 1] = {k, d2};
          out[low] = {k, d2};
          low += counts & nearer;
          high -= counts & !nearer;
        }
      }
      near = low, far = room - high;
    }
    thirds.clear();
    if (limited && near + far > 0) {
      TinEdgeTry attempt;
      PrepareEdgeTry(a, b, &attempt);
      const auto at = gathered.begin();
      // (A part of no candidates would try every point.)
      if (near > 0) {
        std::sort(at, at + static_cast<std::ptrdiff_t>(near), CandidateBefore);
        TryCandidates(attempt, gathered.data(), static_cast<int>(near), &thirds);
        if (m_error & kTinErrMemory) return 0;
      }
      if (attempt.found < 2 && far > 0) {
        std::sort(at + static_cast<std::ptrdiff_t>(room - far), at + static_cast<std::ptrdiff_t>(room), CandidateBefore);
        TryCandidates(attempt, gathered.data() + (room - far), static_cast<int>(far), &thirds);
        if (m_error & kTinErrMemory) return 0;
      }
    } else if (!limited) {
      // Every point, nearest to the midpoint first: taken ring by ring, so
      // that the edge measures only as far as its tries go, and no farther
      // than the points that could still add a triangle.
      // The points the edge's own triangles keep out are passed over; the
      // tries stop where nothing farther can add a triangle, and beyond the
      // reach of a single triangle's third point only the cells across the
      // edge from it are read.
      // The hull is the same for every pass: the grid keeps it, in no more
      // room than its corners take (it was worked out in room for every
      // point twice).
      if (m_grid->hull.empty()) {
        m_grid->hull = TinHullCorners(m_points, m_pointCount);
        m_grid->hull.shrink_to_fit();
      }
      const TinEdgeShadow shadow = ShadowOf(a, b, grid.hull);
      const bool stops = std::isfinite(shadow.stop2);
      const bool across = std::isfinite(shadow.across2);
      // The first ring reaches no farther than where the tries stop or turn
      // to the far side: a long edge on the hull would otherwise read most
      // of the grid in one ring, only to stop after it.
      double first = std::sqrt(limit);
      if (stops) first = std::min(first, std::sqrt(shadow.stop2) * (1 + 1e-12));
      if (across) first = std::min(first, std::sqrt(shadow.across2) * (1 + 1e-12));
      TinPointRings rings(grid, mx, my, first);
      if (shadow.count > 0) rings.Filter(&shadow);
      int found = 0;
      while (found < 2 && rings.Next(candidates)) {
        if (!candidates.empty())
          TryEdgeCounting(a, b, candidates.data(), static_cast<int>(candidates.size()), &thirds, &found);
        if (m_error & kTinErrMemory) return 0;
        if (stops && rings.Outer2() >= shadow.stop2) break;
        if (across && rings.Outer2() >= shadow.across2) rings.KeepSide(pa, pb, -shadow.side[0]);
      }
    }
    for (const int32_t c : thirds)
      for (const int32_t end : {a, b}) {
        const int at = FindEdge(end, c);
        if (at >= 0) {
          m_error |= kTinErrMissingEdge;
          return 0;
        }
        const TinEdge& opened = m_edges[-at];
        if (opened.count >= 2) continue;
        // Each edge goes into the next list once.
        if (!firstListingAt(opened.a, opened.b, at)) continue;
        next.push_back(opened);
      }
    if (!ReportProgress(m_triangleCount)) return 0;
  }
  return 1;
}

int OrvTin::TriangulateByEdgeExpansion() {
  if (m_grid == nullptr && !BuildPointGrid()) return 0;
  // The tables take their records at their end while the kernel runs and
  // are put in key order when it ends, however it ends: the triangles at
  // once, the edges when the table is first read (the builder's read-back
  // frees it unread).
  struct Settle {
    OrvTin* tin;
    ~Settle() { tin->SettleTables(0); }
  };
  try {
    BatchTables();
  } catch (const std::bad_alloc&) {
    m_error |= kTinErrMemory;
    return 0;
  }
  const Settle settle{this};
  try {
    if (!SeedTriangles()) return 0;
    std::vector<TinEdge> list, next;
    for (const int limited : {1, 0}) {
      CollectOpenEdges(list);
      while (!list.empty()) {
        if (!ExpandEdges(list, next, limited)) return 0;
        list.swap(next);
      }
    }
  } catch (const std::bad_alloc&) {
    m_error |= kTinErrMemory;
    return 0;
  }
  return 1;
}

int OrvTin::Triangulate() {
  if (!TriangulateByEdgeExpansion()) return 0;
  // The layer pass: through a topological vector layer and back, which
  // admits only a clean triangle set; a set that fails its checks stays.
  // No layer (no triangle, or memory exhausted) leaves the TIN empty, the
  // reason kept.
  std::unique_ptr<OrvLayer> layer(ToLayer(nullptr));
  if (layer == nullptr) {
    const int32_t reason = m_triangleCount == 0 ? kTinErrDegenerate : m_error;
    ReleaseData(15);
    m_error = reason;
    return 0;
  }
  FromLayer(layer.get(), nullptr, nullptr);
  return 1;
}
