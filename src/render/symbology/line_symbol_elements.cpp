/*
 * Keeps the laid-out elements in reusable arrays and generates arc points for them. An append goes
 * through one shared routine that grows the array in steps or, near the ceiling, has the library
 * draw the list and then empties it. The counts mark the records in use, while the vectors and
 * capacities outlive a clear. Since an append can move or empty the arrays, record pointers and
 * indices taken earlier may no longer hold afterwards. Boxes are computed separately, once the
 * points are in place.
 */
#include "render/symbology/line_symbol_elements.h"

#include <cmath>

#include "render/symbology/line_symbol.h"
#include "render/symbology/line_symbol_geometry.h"

namespace {
// Assigning a fresh record would free its point array, so the array is moved out, emptied and
// moved back. Later layouts then reuse the memory.
template <class Elem>
void ResetElems(std::vector<Elem>& elems, int32_t& count) {
  for (int i = 0; i < count; ++i) {
    std::vector<_FPOINT> keep = std::move(elems[static_cast<size_t>(i)].points);
    keep.clear();
    elems[static_cast<size_t>(i)] = Elem();
    elems[static_cast<size_t>(i)].points = std::move(keep);
  }
  count = 0;
}

// The new capacity when one more record is needed, or 0 when none is.
int GrownCapacity(int count, int capacity) {
  // Growth starts while two slots are still free. An empty array goes to 0 + 1 + 1024 = 1025
  // entries; the next growth comes at count 1023 and gives 2048.
  if (count + 2 < capacity) return 0;
  int extra = 1;
  if (extra < kSymElemGrowStep) extra = kSymElemGrowStep;
  return count + 1 + extra;
}
}  // namespace

void SymElemList::Clear() {
  ResetElems(lineElems, lineElemCount);
  ResetElems(circleElems, circleElemCount);
  ResetElems(polygonElems, polygonElemCount);
  for (int i = 0; i < groupCount; ++i) groups[static_cast<size_t>(i)] = SymElemGroup();
  groupCount = 0;
}

// Makes no check of its own; ElemAt decides when to call it. The clear empties every element array
// and the groups, not just the array that filled up.
void SymElemList::FlushIfFull() {
  if (library != nullptr) library->DrawBuffer(kSymElemNormal, static_cast<int>(library->drawColor), nullptr);
  Clear();
}

// One accessor over the three element arrays and the group array: grows by
// the common rule; element arrays flush instead of growing past the ceiling.
template <class Elem>
static Elem* ElemAt(SymElemList& list, std::vector<Elem>& elems, int32_t& count, int32_t& capacity, bool flushes,
                    int index, int* outIndex) {
  if (index == -1) {
    const int grown = GrownCapacity(count, capacity);
    if (grown > 0) {
      // With these steps the ceiling is met at count 63426, where the new capacity would be 64451.
      // The flush sets count, a reference into the list, back to 0, and the append below takes
      // slot 0 of the existing array.
      if (flushes && grown >= kSymElemFlushCapacity) {
        list.FlushIfFull();
      } else {
        elems.resize(static_cast<size_t>(grown));
        capacity = grown;
      }
    }
    const int i = count++;
    std::vector<_FPOINT> keep = std::move(elems[static_cast<size_t>(i)].points);
    keep.clear();
    elems[static_cast<size_t>(i)] = Elem();
    elems[static_cast<size_t>(i)].points = std::move(keep);
    if (outIndex != nullptr) *outIndex = i;
    return &elems[static_cast<size_t>(i)];
  }
  if (index >= 0 && index < count) {
    if (outIndex != nullptr) *outIndex = index;
    return &elems[static_cast<size_t>(index)];
  }
  if (outIndex != nullptr) *outIndex = -1;
  return nullptr;
}

SymLineElem* SymElemList::LineElemAt(int index, int* outIndex) {
  return ElemAt(*this, lineElems, lineElemCount, lineElemCapacity, true, index, outIndex);
}

SymCircleElem* SymElemList::CircleElemAt(int index, int* outIndex) {
  return ElemAt(*this, circleElems, circleElemCount, circleElemCapacity, true, index, outIndex);
}

SymPolygonElem* SymElemList::PolygonElemAt(int index, int* outIndex) {
  return ElemAt(*this, polygonElems, polygonElemCount, polygonElemCapacity, true, index, outIndex);
}

// Groups grow without a ceiling, so appending one never draws or empties the list.
SymElemGroup* SymElemList::GroupAt(int index, int* outIndex) {
  if (index == -1) {
    const int grown = GrownCapacity(groupCount, groupCapacity);
    if (grown > 0) {
      groups.resize(static_cast<size_t>(grown));
      groupCapacity = grown;
    }
    const int i = groupCount++;
    groups[static_cast<size_t>(i)] = SymElemGroup();
    if (outIndex != nullptr) *outIndex = i;
    return &groups[static_cast<size_t>(i)];
  }
  if (index >= 0 && index < groupCount) {
    if (outIndex != nullptr) *outIndex = index;
    return &groups[static_cast<size_t>(index)];
  }
  if (outIndex != nullptr) *outIndex = -1;
  return nullptr;
}

// The draw passes skip elements by these boxes, so this has to run again after points change.
// Polygons have no stroke width or radius in millimetres and need no factor.
void SymElemList::UpdateBounds(double factor) {
  for (int i = 0; i < lineElemCount; ++i) UpdateLineElemBox(lineElems[static_cast<size_t>(i)], factor);
  for (int i = 0; i < circleElemCount; ++i) UpdateCircleElemBox(circleElems[static_cast<size_t>(i)], factor);
  for (int i = 0; i < polygonElemCount; ++i) UpdatePolygonElemBox(polygonElems[static_cast<size_t>(i)]);
}

// Works through polar form: (2, 1) about (1, 1) by a quarter turn has radius 1 and angle 0, and
// lands on (1, 2). A point on the centre is left untouched.
void RotatePointAbout(_FPOINT& point, const _FPOINT& centre, double angle) {
  if (point.x == centre.x && point.y == centre.y) return;
  const double dx = point.x - centre.x, dy = point.y - centre.y;
  const double r = std::hypot(dx, dy), t = std::atan2(dy, dx);
  point.x = centre.x + r * std::cos(t + angle);
  point.y = centre.y + r * std::sin(t + angle);
}

int CircleArcPoints(const _FPOINT& centre, double radius, int n, double a0, double a1, std::vector<_FPOINT>& out) {
  if (n < 8) {
    // A radius of 100.5 over a full turn gives 100 segments, hence up to 101 points; the result is
    // held between 16 and 1440.
    n = static_cast<int>(std::fabs(2 * radius * (a1 - a0)) / (4 * M_PI));
    if (n < 16) n = 16;
    if (n > 1440) n = 1440;
  }
  // An end angle below the start is raised by whole turns so the arc runs forward: from 270 to 90
  // degrees becomes 270 to 450.
  if (a0 > a1)
    while (!(a1 > a0 + 1e-10)) a1 += 2 * M_PI;
  bool first = true;
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + i * (a1 - a0) / n;
    const _FPOINT q(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    // Drops repeated neighbours within this arc only; the first point is added even if it equals
    // one already in the array.
    if (!first && out.back().x == q.x && out.back().y == q.y) continue;
    out.push_back(q);
    first = false;
  }
  return static_cast<int>(out.size());
}

// Points are computed in the ellipse's own axes, then turned by phi and moved to the centre. The
// angles arrive in radians but are handled in degrees inside. Equal angles mean a full ellipse,
// because the end is then raised by 360.
int EllipseArcPoints(const _FPOINT& centre, const _FPOINT& axisEnd, double ratio, int n, double b0, double b1,
                     std::vector<_FPOINT>& out) {
  const double r = DistancePoints(axisEnd, centre);
  const double phi = std::atan2(axisEnd.y - centre.y, axisEnd.x - centre.x);
  constexpr double kDeg = 57.29577951308232;
  b0 *= kDeg;
  b1 *= kDeg;
  const bool full = b0 == b1 || (std::fabs(b0) < 0.01 && std::fabs(b1 - 360) < 0.01) ||
                    (std::fabs(b0 - 360) < 0.01 && std::fabs(b1) < 0.01);
  if (!(b0 < b1)) b1 += 360;
  if (n < 8) {
    // With r = 101, ratio 0.5 and a full turn this is 75.75 + 1, cut to 76 segments.
    n = static_cast<int>((r + ratio * r) * 2 * M_PI * (b1 - b0) / 360 / (4 * M_PI) + 1);
    if (n <= 16) n = 17;
    if (n > 361) n = 361;
  }
  const size_t first = out.size();
  const double cp = std::cos(phi), sp = std::sin(phi);
  for (int i = 0; i <= n; ++i) {
    const double t = (b0 + i * (b1 - b0) / n) / kDeg;
    const double lx = r * std::cos(t), ly = ratio * r * std::sin(t);
    out.emplace_back(centre.x + lx * cp - ly * sp, centre.y + lx * sp + ly * cp);
  }
  // Rounding can leave the last point slightly off the first, so an exact copy is added to close
  // the outline.
  if (full && (out.back().x != out[first].x || out.back().y != out[first].y)) out.push_back(out[first]);
  return static_cast<int>(out.size());
}
