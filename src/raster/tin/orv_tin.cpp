// The TIN object: identity, table growth, derived triangle data (neighbours,
// orientation, bounds) and the height query.
#include "raster/tin/orv_tin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/orv_object_registry.h"
#include "geometry/qy_plane_geom.h"
#include "raster/tin/tin_grid.h"
#include "raster/tin/tin_table_index.h"
#include "raster/tin/tin_geometry.h"

namespace {

// The registry is made on first use, so even a TIN constructed during static initialisation finds
// it ready.
OrvObjectRegistry<OrvTin>& Registry() {
  static OrvObjectRegistry<OrvTin> registry;
  return registry;
}

OrvBase* CreateTin() { return new OrvTin(); }

}  // namespace

const OrvRuntimeClass OrvTin::kRuntimeClass = {"OrvTin", &CreateTin};

const OrvRuntimeClass* OrvTin::GetRuntimeClass() const { return &kRuntimeClass; }

OrvTin::OrvTin() {
  m_objectId = Registry().Register(this);
  const std::string digits = std::to_string(m_objectId);
  // The digits are plain ASCII, so widening them one by one is enough; id 7 gives ORVTIN-7.
  m_title = u"ORVTIN-" + std::u16string(digits.begin(), digits.end());
}

OrvTin::~OrvTin() {
  Registry().Unregister(m_objectId, this);
  // 15 includes the bits for triangles and points, so both tables are already null with capacity 0
  // at the two calls that follow.
  ReleaseData(15);
  TinFreeTable(m_points, m_pointCapacity, sizeof(_FPOINT));
  TinFreeTable(m_triangles, m_triangleCapacity, sizeof(TinTriangle));
}

int OrvTin::GrowPoints(int n) {
  // The comparison is strict because record 0 takes a place: with capacity 10 and 7 points, 2 more
  // fit (the last at index 9) but 3 do not. Growth may move the table, so pointers into it must be
  // fetched again afterwards.
  if (n + m_pointCount < m_pointCapacity && m_points != nullptr) return 1;
  void* grown = TinGrowTable(m_points, &m_pointCapacity, n, sizeof(_FPOINT));
  if (grown == nullptr) {
    m_error |= kTinErrMemory;
    return 0;
  }
  m_points = static_cast<_FPOINT*>(grown);
  return 1;
}

int OrvTin::ReservePoints(int n) { return GrowPoints(n); }

int OrvTin::ReserveTriangles(int n) {
  // Keeps one record more in hand than GrowPoints does: 7 triangles and n = 1 need a capacity of
  // at least 10.
  if (m_triangleCount + n + 1 < m_triangleCapacity && m_triangles != nullptr) return 1;
  void* grown = TinGrowTable(m_triangles, &m_triangleCapacity, n + 1, sizeof(TinTriangle));
  if (grown == nullptr) {
    m_error |= kTinErrMemory;
    return 0;
  }
  m_triangles = static_cast<TinTriangle*>(grown);
  return 1;
}

// Bit 1 of flags drops the triangles and bit 2 the points; edges, grid, index and error word go
// whatever the flags are. A caller that needs the error word has to read it first. Settling comes
// before the deletes because it works on the index.
void OrvTin::ReleaseData(int flags) {
  // Triangles that stay are left in key order; the edges go unsorted.
  if (m_index != nullptr && !(flags & 1)) SettleTables(0);
  TinFreeTable(m_edges, m_edgeCapacity, sizeof(TinEdge));
  m_edges = nullptr;
  m_edgeCount = m_edgeCapacity = 0;
  m_edgesUnsorted = false;
  delete m_grid;
  m_grid = nullptr;
  delete m_index;
  m_index = nullptr;
  m_error = 0;
  if (flags & 1) {
    TinFreeTable(m_triangles, m_triangleCapacity, sizeof(TinTriangle));
    m_triangles = nullptr;
    m_triangleCount = m_triangleCapacity = 0;
    m_serial = 0;
  }
  if (flags & 2) {
    TinFreeTable(m_points, m_pointCapacity, sizeof(_FPOINT));
    m_points = nullptr;
    m_pointCount = m_pointCapacity = 0;
  }
}

// An edge has a < b, so the corner tests below match only triangles whose corners ascend. This
// step therefore belongs before OrientTriangles, which swaps corners. Slots that no edge matches
// keep their old value.
int OrvTin::LinkTriangleNeighbours() {
  if (m_triangleCount <= 0) return 0;
  SortEdgesIfUnsorted();
  // Where each triangle number stands: a table of them, unless every
  // triangle stands at its own number (as a table fresh from a triangle
  // set does), which the pass that finds the highest number tells.
  int maxNumber = 0;
  bool atOwnNumber = true;
  for (int i = 1; i <= m_triangleCount; ++i) {
    maxNumber = std::max(maxNumber, m_triangles[i].Number);
    atOwnNumber = atOwnNumber && m_triangles[i].Number == i;
  }
  std::vector<int32_t> position;
  if (!atOwnNumber) {
    position.assign(static_cast<size_t>(maxNumber) + 1, 0);
    for (int i = 1; i <= m_triangleCount; ++i)
      if (m_triangles[i].Number >= 0) position[static_cast<size_t>(m_triangles[i].Number)] = i;
  }
  // The triangles of the edges a few records on are asked for from memory
  // ahead of their turn.
  constexpr int kAhead = 8;
  for (int e = 1; e <= m_edgeCount; ++e) {
    if (atOwnNumber && e + kAhead <= m_edgeCount) {
      const TinEdge& later = m_edges[e + kAhead];
      for (int k = 0; k < 2 && k < later.count; ++k)
        if (later.tri[k] > 0 && later.tri[k] <= maxNumber) __builtin_prefetch(&m_triangles[later.tri[k]]);
    }
    const TinEdge& edge = m_edges[e];
    for (int k = 0; k < edge.count && k < 4; ++k) {
      const int number = edge.tri[k];
      if (number < 0 || number > maxNumber) continue;
      const int at = atOwnNumber ? number : position[static_cast<size_t>(number)];
      // Position 0 is the empty record, so it doubles as the mark for a number that no triangle
      // carries.
      if (at == 0) continue;
      TinTriangle& t = m_triangles[at];
      int slot;
      // The slot follows the order of Neighbor: edge 4-9 in the triangle 4, 7, 9 is its P0-P2
      // side, slot 2.
      if (edge.a == t.P[0] && edge.b == t.P[1])
        slot = 0;
      else if (edge.a == t.P[1] && edge.b == t.P[2])
        slot = 1;
      else if (edge.a == t.P[0] && edge.b == t.P[2])
        slot = 2;
      else
        continue;
      int other = -1;
      if (edge.count > 1) other = edge.tri[0] == number ? edge.tri[1] : edge.tri[0];
      // Neighbours are stored as triangle numbers, not as table positions. An edge with a single
      // triangle leaves -1.
      t.Neighbor[slot] = other > maxNumber ? -1 : other;
    }
  }
  return 1;
}

int OrvTin::OrientTriangles() {
  if (m_triangleCount <= 0) return 0;
  const int n = m_pointCount;
  for (int i = 1; i <= m_triangleCount; ++i) {
    TinTriangle& t = m_triangles[i];
    bool inside = true;
    for (int k = 0; k < 3; ++k) inside = inside && t.P[k] >= 1 && t.P[k] <= n;
    if (!inside) continue;  // readers refuse such records; never index out of the table
    // A triangle whose normal surely points down is turned before its
    // normal is worked out, which would only be worked out again.
    const bool down = TinNormalPointsDown(this, m_points[t.P[0]], m_points[t.P[1]], m_points[t.P[2]]);
    if (!down) TriangleNormal(m_points[t.P[0]], m_points[t.P[1]], m_points[t.P[2]], t.Normal);
    // down has to be tested first, since the normal has not been worked out when it is true. The
    // second test catches downward normals that the quick test did not report.
    if (down || t.Normal[2] < 0) {
      std::swap(t.P[1], t.P[2]);
      // Swapping P1 and P2 exchanges the sides P0-P1 and P0-P2, while P1-P2 stays the same side.
      // Corners 4, 7, 9 with neighbours 10, 11, 12 become 4, 9, 7 with 12, 11, 10.
      std::swap(t.Neighbor[0], t.Neighbor[2]);
      TriangleNormal(m_points[t.P[0]], m_points[t.P[1]], m_points[t.P[2]], t.Normal);
    }
  }
  return 1;
}

// Either pointer may be null. Without points the result is 0 and both outputs stay untouched.
int OrvTin::GetHeightRange(double* lowest, double* highest) const {
  if (m_pointCount <= 0) return 0;
  double lo = m_points[1].z, hi = m_points[1].z;
  for (int k = 2; k <= m_pointCount; ++k) {
    lo = std::min(lo, m_points[k].z);
    hi = std::max(hi, m_points[k].z);
  }
  if (lowest) *lowest = lo;
  if (highest) *highest = hi;
  return 1;
}

// The corners index the point table unchecked, so they must name existing points; CornersInRange
// tells this for the whole table.
int OrvTin::IsInsideTriangle(const _FPOINT* p, const TinTriangle* t) const {
  return TinPointInTriangle(p, &m_points[t->P[0]], &m_points[t->P[1]], &m_points[t->P[2]], GetTolerance());
}

int OrvTin::TriangleHeight(const _FPOINT* p, const TinTriangle* t, double* z) const {
  const _FPOINT q = m_points[t->P[0]], r = m_points[t->P[1]], s = m_points[t->P[2]];
  return HeightInTriangle(*p, q, r, s, z);
}

// Tries the triangle of the last hit before scanning the table, which makes queries close together
// cheap. On a shared border the answer can thus come from the remembered triangle instead of the
// first in the table. A result of 0 means no triangle was found or its height could not be worked
// out.
int OrvTin::HeightAt(const _FPOINT* p, double* z) {
  *z = 0;
  auto inRect = [&](const TinTriangle& t) {
    return QyOutcodePoint(*p, QyDRect(t.Rect[0], t.Rect[1], t.Rect[2], t.Rect[3])) == 0;
  };
  const int c = m_heightCache;
  // The range check also turns away a position remembered from a table that has since become
  // shorter.
  if (c >= 1 && c <= m_triangleCount) {
    const TinTriangle& t = m_triangles[c];
    if (inRect(t) && IsInsideTriangle(p, &t)) return TriangleHeight(p, &t, z) ? 1 : 0;
  }
  for (int i = 1; i <= m_triangleCount; ++i) {
    const TinTriangle& t = m_triangles[i];
    if (t.Number < 0 || !inRect(t) || !IsInsideTriangle(p, &t)) continue;
    if (!TriangleHeight(p, &t, z)) return 0;
    m_heightCache = i;
    return 1;
  }
  m_heightCache = -1;
  return 0;
}

// Has to run again whenever a corner moves, because HeightAt rejects a triangle by its rectangle
// before looking at the corners. The normal is not touched.
void OrvTin::SetTriangleBounds(TinTriangle* t) const {
  const _FPOINT& a = m_points[t->P[0]];
  const _FPOINT& b = m_points[t->P[1]];
  const _FPOINT& c = m_points[t->P[2]];
  t->Rect[0] = std::min({a.x, b.x, c.x});
  t->Rect[1] = std::min({a.y, b.y, c.y});
  t->Rect[2] = std::max({a.x, b.x, c.x});
  t->Rect[3] = std::max({a.y, b.y, c.y});
  t->ZMin = std::min({a.z, b.z, c.z});
  t->ZMax = std::max({a.z, b.z, c.z});
  _FPOINT centre;
  TinTriangleCentre(a, b, c, &centre);
  t->Centre[0] = centre.x;
  t->Centre[1] = centre.y;
  t->Centre[2] = centre.z;
}

int OrvTin::AppendTriangle(int a, int b, int c) {
  // Room is made before the reference is taken, since growing may move the table.
  if (!ReserveTriangles(1)) return 0;
  TinTriangle& t = m_triangles[++m_triangleCount];
  t = TinTriangle{};
  t.Number = m_triangleCount;
  t.P[0] = a, t.P[1] = b, t.P[2] = c;
  t.Neighbor[0] = t.Neighbor[1] = t.Neighbor[2] = -1;
  // A triangle with an unknown corner is still appended, with zero bounds, so that CornersInRange
  // can report it later.
  const bool named = a >= 1 && a <= m_pointCount && b >= 1 && b <= m_pointCount && c >= 1 && c <= m_pointCount;
  if (named) SetTriangleBounds(&t);
  return m_triangleCount;
}

// An empty table answers 1, and deleted triangles are checked as well.
int OrvTin::CornersInRange() const {
  for (int i = 1; i <= m_triangleCount; ++i)
    for (int k = 0; k < 3; ++k)
      if (m_triangles[i].P[k] < 1 || m_triangles[i].P[k] > m_pointCount) return 0;
  return 1;
}

int TinPointInTriangle(const _FPOINT* p, const _FPOINT* a, const _FPOINT* b, const _FPOINT* c,
                       double tol) {
  if (tol < 0) tol = CoordInfo().GetTolerance();
  const _FPOINT* ring[4] = {a, b, c, a};
  for (int i = 0; i < 3; ++i) {
    const _FPOINT& r0 = *ring[i];
    const _FPOINT& r1 = *ring[i + 1];
    // With a positive tolerance, a point on an exactly vertical or horizontal side is answered
    // here, before the quotients at the end could become 0/0.
    if (std::fabs(r0.x - r1.x) < tol && std::fabs(r0.x - p->x) < tol)
      if (p->y >= std::min(r0.y, r1.y) && p->y <= std::max(r0.y, r1.y)) return 1;
    if (std::fabs(r0.y - r1.y) < tol && std::fabs(r0.y - p->y) < tol)
      if (p->x >= std::min(r0.x, r1.x) && p->x <= std::max(r0.x, r1.x)) return 1;
  }
  double dx[3], dy[3];
  double lo = std::fabs(a->x - p->x), hi = lo;
  for (int i = 0; i < 3; ++i) {
    dx[i] = ring[i]->x - p->x;
    dy[i] = ring[i]->y - p->y;
    if (std::fabs(dx[i]) < tol && std::fabs(dy[i]) < tol) return 1;
    lo = std::min({lo, std::fabs(dx[i]), std::fabs(dy[i])});
    hi = std::max({hi, std::fabs(dx[i]), std::fabs(dy[i])});
  }
  const double s = std::fabs(hi - lo);
  // Offsets with a spread below 1 are enlarged before they are multiplied. One positive divisor
  // for all keeps the signs of the products, and a spread of 0 is left out to avoid dividing by
  // it.
  if (s != 0 && s < 1)
    for (int i = 0; i < 3; ++i) {
      dx[i] /= s;
      dy[i] /= s;
    }
  // Three cross products of one sign put p inside, whichever way the corners run. For (0,0),
  // (4,0), (0,4) and p = (1,1) they are 4, 8 and 4. A zero is left to the border test.
  const double c0 = dx[0] * dy[1] - dy[0] * dx[1];
  const double c1 = dx[1] * dy[2] - dy[1] * dx[2];
  const double c2 = dx[2] * dy[0] - dy[2] * dx[0];
  if ((c0 > 0 && c1 > 0 && c2 > 0) || (c0 < 0 && c1 < 0 && c2 < 0)) return 1;
  for (int i = 0; i < 3; ++i) {
    const _FPOINT& r0 = *ring[i];
    const _FPOINT& r1 = *ring[i + 1];
    if (p->x < std::min(r0.x, r1.x) || p->x > std::max(r0.x, r1.x)) continue;
    if (p->y < std::min(r0.y, r1.y) || p->y > std::max(r0.y, r1.y)) continue;
    // On a sloping side p has covered the same fraction in y as in x: from (4,0) to (0,4), the
    // point (1,3) gives 3/4 both times. The tolerance here limits a difference of fractions, not a
    // distance.
    const double f = (p->y - r0.y) / (r1.y - r0.y);
    const double g = (p->x - r0.x) / (r1.x - r0.x);
    if (std::fabs(f - g) < tol) return 1;
  }
  return 0;
}
