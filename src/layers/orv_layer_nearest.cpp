// Nearest-object and in-shape queries of the layer: what the map tools snap
// to and pick.
#include <cmath>

#include "geometry/qy_segment_relations.h"
#include "layers/orv_layer.h"

namespace {

// Whether (dx, dy) lies within the tolerance box (or its ellipse).
bool WithinTolerance(double dx, double dy, double tx, double ty, int elliptical) {
  if (std::fabs(dx) > tx || std::fabs(dy) > ty) return false;
  if (!elliptical || tx <= 0 || ty <= 0) return true;
  const double ex = dx / tx, ey = dy / ty;
  return ex * ex + ey * ey <= 1.0;
}

// The best candidate so far of one search.
struct NearestSearch {
  _FPOINT point;
  double tx, ty;
  int elliptical;
  const OrvNearestRecord* skip;  // null: nothing left out
  bool found = false;
  double best = 0;
  _FPOINT where;
  OrvNearestRecord record;

  void Offer(uint32_t kind, int number, int part, double x, double y, double z) {
    if (skip != nullptr && skip->kind == kind && skip->number == number && skip->part == part) return;
    const double dx = x - point.x, dy = y - point.y;
    if (!WithinTolerance(dx, dy, tx, ty, elliptical)) return;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Only a strictly nearer candidate replaces the first one found.
    if (found && d >= best) return;
    found = true;
    best = d;
    where = _FPOINT{x, y, z};
    record = OrvNearestRecord{kind, kOrvNearRecordMagic, number, part};
  }
};

}  // namespace

int OrvLayer::FindNearestPoint(const _FPOINT& point, double toleranceX, double toleranceY, int elliptical,
                               uint32_t requiredFlags, double* distance) const {
  NearestSearch search{point, toleranceX, toleranceY, elliptical, nullptr};
  const int count = GetCount(kOrvKindPoint, 1);
  for (int n = 1; n <= count; ++n) {
    const OrvPointRecord* p = GetPoint(n, 0);
    if (p == nullptr || (requiredFlags != 0 && (p->Flag & requiredFlags) == 0)) continue;
    search.Offer(kOrvNearPoint, n, 0, p->P[0], p->P[1], p->P[2]);
  }
  if (!search.found) return 0;
  if (distance != nullptr) *distance = search.best;
  return search.record.number;
}

int OrvLayer::FindNearestObject(uint32_t flags, const _FPOINT& point, double toleranceX, double toleranceY,
                                int elliptical, _FPOINT* out, double* distance, OrvNearestRecord* record) const {
  const OrvNearestRecord* skip = record != nullptr && record->magic == kOrvNearRecordMagic ? record : nullptr;
  NearestSearch search{point, toleranceX, toleranceY, elliptical, skip};
  if (flags & kOrvNearNode) {
    const int count = GetCount(kOrvKindNode, 1);
    for (int n = 1; n <= count; ++n)
      if (const OrvNodeRecord* node = GetNode(n, 0)) search.Offer(kOrvNearNode, n, 0, node->P[0], node->P[1], node->P[2]);
  }
  if (flags & (kOrvNearVertex | kOrvNearMidpoint | kOrvNearSegment)) {
    const int count = GetCount(kOrvKindArc, 1);
    for (int a = 1; a <= count; ++a) {
      const OrvArcRecord* arc = GetArc(a, 0);
      if (arc == nullptr || arc->AP == nullptr || arc->PointCount < 2) continue;
      const double* v = arc->AP;
      if (flags & kOrvNearVertex)
        for (int i = 1; i + 1 < arc->PointCount; ++i)
          search.Offer(kOrvNearVertex, a, i, v[3 * i], v[3 * i + 1], v[3 * i + 2]);
      for (int i = 0; i + 1 < arc->PointCount; ++i) {
        const double* p = v + 3 * i;
        const double* q = p + 3;
        if (flags & kOrvNearMidpoint)
          search.Offer(kOrvNearMidpoint, a, i, (p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2);
        if (flags & kOrvNearSegment) {
          const double ux = q[0] - p[0], uy = q[1] - p[1];
          const double len2 = ux * ux + uy * uy;
          double t = len2 > 0 ? ((point.x - p[0]) * ux + (point.y - p[1]) * uy) / len2 : 0;
          t = t < 0 ? 0 : (t > 1 ? 1 : t);
          search.Offer(kOrvNearSegment, a, i, p[0] + t * ux, p[1] + t * uy, p[2] + t * (q[2] - p[2]));
        }
      }
    }
  }
  if (flags & kOrvNearPoint) {
    const int count = GetCount(kOrvKindPoint, 1);
    for (int n = 1; n <= count; ++n)
      if (const OrvPointRecord* p = GetPoint(n, 0)) search.Offer(kOrvNearPoint, n, 0, p->P[0], p->P[1], p->P[2]);
  }
  if (!search.found) return 0;
  if (out != nullptr) *out = search.where;
  if (distance != nullptr) *distance = search.best;
  if (record != nullptr) *record = search.record;
  return 1;
}

int OrvLayer::QueryObjects(const QyArray<_FPOINT, const _FPOINT&>& shape, const QyArray<int>* partEnds, int kind,
                           std::vector<int>& out) const {
  out.clear();
  if (kind != kOrvKindPoint && kind != kOrvKindNode) return 0;
  const int total = shape.GetSize();
  std::vector<int> ends;
  if (partEnds != nullptr)
    for (int i = 0; i < partEnds->GetSize(); ++i) ends.push_back((*partEnds)[i]);
  if (ends.empty()) ends.push_back(total);
  // Even-odd over every part: inside an outer ring and outside its holes.
  std::vector<std::vector<_FPOINT>> parts;
  int start = 0;
  for (int end : ends) {
    if (end > total) end = total;
    if (end - start >= 3) {
      parts.emplace_back();
      for (int i = start; i < end; ++i) parts.back().push_back(shape[i]);
    }
    start = end;
  }
  auto inside = [&](const _FPOINT& p) {
    int crossings = 0;
    for (const std::vector<_FPOINT>& ring : parts)
      if (QyPointInRing(p, ring) > 0) ++crossings;
    return (crossings & 1) != 0;
  };
  const int count = GetCount(kind, 1);
  for (int n = 1; n <= count; ++n) {
    const double* position = nullptr;
    if (kind == kOrvKindPoint) {
      if (const OrvPointRecord* p = GetPoint(n, 0)) position = p->P;
    } else if (const OrvNodeRecord* node = GetNode(n, 0)) {
      position = node->P;
    }
    if (position != nullptr && inside(_FPOINT{position[0], position[1], position[2]})) out.push_back(n);
  }
  return static_cast<int>(out.size());
}
