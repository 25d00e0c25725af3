// Geometry helpers shared by the TIN builder, the orientation pass, the height
// query and the file readers.
#include "raster/tin/tin_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/plat_big_memory.h"
#include "raster/tin/orv_tin.h"

// A tolerant comparison of coordinates lies under the point, segment and height tests here: a
// difference below the tolerance counts as none, so near contact is treated as contact. The height
// query tries its simple cases first, then uses edge interpolation to cut the triangle and again
// to read the height along the cut. Both normal functions start from one unscaled cross product,
// one reading its sign and the other scaling it. The table functions carry the old capacity along,
// because the block calls need the old size to move or free a block.
int OrvTin::CompareCoord(double a, double b, double extra) const {
  if (std::fabs(a - b) < GetTolerance() + extra) return 0;
  return a > b ? 1 : -1;
}

int OrvTin::SamePointXY(const _FPOINT& a, const _FPOINT& b, double extra) const {
  return CompareCoord(a.x, b.x, extra) == 0 && CompareCoord(a.y, b.y, extra) == 0 ? 1 : 0;
}

// Answers 0 for no meeting, 1 for contact at an end of either segment, and -1 for a crossing
// between the ends or an overlap along one line. A segment whose own ends coincide within the
// tolerance meets nothing.
int OrvTin::SegmentsIntersect(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, const _FPOINT& d,
                              _FPOINT* out) const {
  auto eq = [&](double u, double v) { return CompareCoord(u, v, 0) == 0; };
  auto lt = [&](double u, double v) { return CompareCoord(u, v, 0) < 0; };
  auto gt = [&](double u, double v) { return CompareCoord(u, v, 0) > 0; };
  if ((eq(a.x, b.x) && eq(a.y, b.y)) || (eq(c.x, d.x) && eq(c.y, d.y))) return 0;
  const double xmin = std::min(a.x, b.x), xmax = std::max(a.x, b.x);
  const double ymin = std::min(a.y, b.y), ymax = std::max(a.y, b.y);
  if ((lt(c.x, xmin) && lt(d.x, xmin)) || (gt(c.x, xmax) && gt(d.x, xmax)) || (lt(c.y, ymin) && lt(d.y, ymin)) ||
      (gt(c.y, ymax) && gt(d.y, ymax)))
    return 0;
  // The quotient r = na / den runs from a to b, but u = nb / den runs from d to c. With a (0,0), b
  // (4,0), c (1,-1) and d (1,3), den is 16, na 4 and nb 12, so r is 0.25, u is 0.75 and the
  // crossing is (1,0).
  const double na = (d.y - c.y) * (d.x - a.x) - (d.x - c.x) * (d.y - a.y);
  const double nb = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
  const double den = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
  auto at = [&](double r) {
    if (out) *out = _FPOINT(a.x + r * (b.x - a.x), a.y + r * (b.y - a.y), 0);
  };
  if (eq(den, 0)) {
    if (!(eq(na, 0) && eq(nb, 0))) return 0;
    const double ux = b.x - a.x, uy = b.y - a.y;
    double s, t;
    // Places c and d along a-b, with 0 at a and 1 at b. Where a-b has no extent in x, y is used
    // instead, since the x quotient would divide by zero.
    if (ux != 0) {
      s = (c.x - a.x) / ux;
      t = (d.x - a.x) / ux;
    } else {
      s = (c.y - a.y) / uy;
      t = (d.y - a.y) / uy;
    }
    if (s > t) std::swap(s, t);
    if (eq(s, 1) || eq(t, 0)) return 1;
    if (gt(t, 1) || lt(s, 0)) return 0;
    if (lt(s, 1) && gt(t, 0)) {
      at(s);
      return -1;
    }
    return 0;
  }
  const double r = na / den, u = nb / den;
  if (lt(r, 0) || gt(r, 1) || lt(u, 0) || gt(u, 1)) return 0;
  at(r);
  if (eq(r, 0) || eq(r, 1)) return 1;
  return eq(u, 0) || eq(u, 1) ? 1 : -1;
}

void TinTriangleCentre(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, _FPOINT* out) {
  auto centre = [](double u, double v, double w) {
    const double m = (u + v) / 2;
    return std::round(m + (w - m) / 3);
  };
  *out = _FPOINT(centre(a.x, b.x, c.x), centre(a.y, b.y, c.y), centre(a.z, b.z, c.z));
}

namespace {

// (P1 - P2) x (P0 - P1), not scaled.
void CrossOfCorners(const _FPOINT& q0, const _FPOINT& q1, const _FPOINT& q2, double* n) {
  const double ux = q1.x - q2.x, uy = q1.y - q2.y, uz = q1.z - q2.z;
  const double wx = q0.x - q1.x, wy = q0.y - q1.y, wz = q0.z - q1.z;
  // Corners running counter-clockwise in x and y give a negative z: (0,0), (1,0), (0,1) make u
  // (1,-1) and w (-1,0), so z is -1.
  n[0] = uy * wz - uz * wy, n[1] = uz * wx - ux * wz, n[2] = ux * wy - uy * wx;
}

bool InDegrees(const CoordInfo* system) { return system != nullptr && system->IsCoordType(kCoordDegrees); }

}  // namespace

bool TinNormalPointsDown(const CoordInfo* system, const _FPOINT& p0, const _FPOINT& p1, const _FPOINT& p2) {
  if (InDegrees(system)) return false;
  double n[3];
  CrossOfCorners(p0, p1, p2, n);
  // Within these bounds the length neither overflows nor dwarfs z so far
  // that z over it would round to zero: the unit normal's z is below zero
  // exactly when the cross product's is.
  const double most = std::max({std::fabs(n[0]), std::fabs(n[1]), std::fabs(n[2])});
  return n[2] < 0 && most <= 0x1p500 && -n[2] >= most * 0x1p-900;
}

void TinUnitNormal(CoordInfo* system, const _FPOINT& p0, const _FPOINT& p1, const _FPOINT& p2,
                   double* normal) {
  _FPOINT q0 = p0, q1 = p1, q2 = p2;
  if (InDegrees(system)) {
    system->ToUtmZone(p0, q0, -1);
    system->ToUtmZone(p1, q1, -1);
    system->ToUtmZone(p2, q2, -1);
    // Only x and y are taken from the conversion; the heights are put back as given, whatever it
    // left in z.
    q0.z = p0.z, q1.z = p1.z, q2.z = p2.z;
  }
  double n[3];
  CrossOfCorners(q0, q1, q2, n);
  double nx = n[0], ny = n[1], nz = n[2];
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // Corners on one line have a zero cross product, which stays a zero vector instead of being
  // divided by zero.
  if (length > 0) nx /= length, ny /= length, nz /= length;
  normal[0] = nx;
  normal[1] = ny;
  normal[2] = nz;
}

void OrvTin::TriangleNormal(const _FPOINT& p0, const _FPOINT& p1, const _FPOINT& p2, double* normal) {
  TinUnitNormal(this, p0, p1, p2, normal);
}

double TinInterpolateOnEdge(const _FPOINT& a, const _FPOINT& b, _FPOINT* out, double value, int kind) {
  // The parameter is not clamped: between heights 10 and 20, a value of 25 gives 1.5 and a point
  // beyond b. An edge without extent in the chosen coordinate makes it infinite or not a number,
  // so callers must rule that out or test the answer.
  double t = 0;
  if (kind == 1)
    t = (value - a.x) / (b.x - a.x);
  else if (kind == 2)
    t = (value - a.y) / (b.y - a.y);
  else if (kind == 3)
    t = (value - a.z) / (b.z - a.z);
  *out = _FPOINT(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
  return t;
}

int OrvTin::HeightInTriangle(const _FPOINT& p, const _FPOINT& q, const _FPOINT& r, const _FPOINT& s,
                             double* z) const {
  // A level triangle answers its height for any p, inside or not; nothing in this method tests
  // that p lies inside.
  if (q.z == r.z && r.z == s.z) {
    *z = q.z;
    return 1;
  }
  const _FPOINT* corners[3] = {&q, &r, &s};
  for (const _FPOINT* corner : corners)
    if (SamePointXY(p, *corner, 0)) {
      *z = corner->z;
      return 1;
    }
  const _FPOINT* edges[3][2] = {{&q, &r}, {&r, &s}, {&s, &q}};
  _FPOINT hit;
  for (auto& edge : edges) {
    const _FPOINT& a = *edge[0];
    const _FPOINT& b = *edge[1];
    if (CompareCoord(a.x, b.x, 0) == 0 && CompareCoord(p.x, a.x, 0) == 0) {
      TinInterpolateOnEdge(a, b, &hit, p.y, 2);
      *z = hit.z;
      return 1;
    }
    if (CompareCoord(a.y, b.y, 0) == 0 && CompareCoord(p.y, a.y, 0) == 0) {
      TinInterpolateOnEdge(a, b, &hit, p.x, 1);
      *z = hit.z;
      return 1;
    }
  }
  // Cuts the triangle with the vertical line through p, then interpolates in y between the two
  // cuts. For corners (0,0,0), (4,0,8), (0,4,4) and p (1,1), the cuts are (1,0,2) and (1,3,5), so
  // the height is 3.
  _FPOINT found[2];
  int count = 0;
  for (auto& edge : edges) {
    if (count == 2) break;
    const double t = TinInterpolateOnEdge(*edge[0], *edge[1], &hit, p.x, 1);
    // Written as a negation so that a parameter that is not a number, from an edge without extent
    // in x, is rejected too.
    if (!(t >= 0 && t <= 1)) continue;
    // A line through a corner meets two sides at one place; skipping the repeat lets the remaining
    // side supply the second cut.
    if (count == 1 && SamePointXY(hit, found[0], 0)) continue;
    found[count++] = hit;
  }
  if (count == 2) {
    TinInterpolateOnEdge(found[0], found[1], &hit, p.y, 2);
    *z = hit.z;
    return 1;
  }
  // With fewer than two cuts, the corner heights are averaged by inverse distance: 10, 20 and 40
  // at distances 1, 2 and 4 give 30 / 1.75, about 17.1.
  double weight = 0, sum = 0;
  for (const _FPOINT* corner : corners) {
    const double d = std::hypot(p.x - corner->x, p.y - corner->y);
    if (d == 0) {
      *z = corner->z;
      return 1;
    }
    sum += corner->z / d;
    weight += 1 / d;
  }
  *z = sum / weight;
  return 1;
}

int OrvTin::IsFlatTriangle(const TinTriangle* t) const {
  const double a = m_points[t->P[0]].z, b = m_points[t->P[1]].z, c = m_points[t->P[2]].z;
  return a == b && b == c ? 1 : 0;
}

int OrvTin::AppendPoint(double x, double y, double z) {
  if (!ReservePoints(1)) return 0;
  // Points are numbered from 1, so the count is raised before it is used as the index. Space is
  // reserved first, and a failure leaves the count unchanged.
  m_points[++m_pointCount] = _FPOINT(x, y, z);
  return 1;
}

int32_t TinGrowCapacity(int32_t capacity, int32_t request) {
  // Summed in 64 bits so that the cap can be applied before narrowing. With a request of 1,
  // capacity 1000 becomes 2000, while 1000000 becomes 1100000.
  const int64_t grown =
      static_cast<int64_t>(capacity) + std::max<int64_t>(int64_t{request} + 256, std::min<int64_t>(capacity, 100000));
  return grown > INT32_MAX ? INT32_MAX : static_cast<int32_t>(grown);
}

namespace {

// The table at `wanted` records (more than `old`), the records from `old` on
// reading zero; null, with the table as it was, when memory is exhausted.
void* ResizeTable(void* table, int32_t old, int64_t wanted, size_t recordSize) {
  const size_t oldBytes = static_cast<size_t>(old) * recordSize;
  const size_t bytes = static_cast<size_t>(wanted) * recordSize;
  if (table != nullptr)
    if (void* moved = PlatBigMovePages(table, oldBytes, bytes, 0)) return moved;
  // Zeros are asked for only past the old bytes, as the copy below fills the rest. The old table
  // is freed only after that copy, so a failed allocation leaves it usable.
  void* grown = PlatBigAllocateZeroedFrom(bytes, oldBytes);
  if (grown == nullptr) return nullptr;
  if (oldBytes > 0) std::memcpy(grown, table, oldBytes);
  PlatBigFree(table, oldBytes);
  return grown;
}

}  // namespace

void* TinGrowTable(void* table, int32_t* capacity, int32_t request, size_t recordSize) {
  const int32_t old = table != nullptr ? *capacity : 0;
  int64_t wanted = TinGrowCapacity(old, request);
  void* grown = ResizeTable(table, old, wanted, recordSize);
  if (grown == nullptr) {
    // The second attempt asks for far less: for 1000000 records and a request of 1, 1000257
    // instead of 1100000. The capacity changes only once an attempt succeeds.
    wanted = int64_t{old} + request + 256;
    if (wanted > INT32_MAX) return nullptr;
    grown = ResizeTable(table, old, wanted, recordSize);
    if (grown == nullptr) return nullptr;
  }
  *capacity = static_cast<int32_t>(wanted);
  return grown;
}

void* TinNewTable(int32_t capacity, size_t recordSize) {
  // At least one record is allocated, even for capacity 0; TinFreeTable applies the same minimum
  // so that both work out the same byte size.
  return PlatBigAllocateZeroed(static_cast<size_t>(std::max(capacity, 1)) * recordSize);
}

void TinFreeTable(void* table, int32_t capacity, size_t recordSize) {
  PlatBigFree(table, static_cast<size_t>(std::max(capacity, 1)) * recordSize);
}
