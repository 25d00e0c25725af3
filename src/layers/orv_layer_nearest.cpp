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
  // The snap target search of the layer, with the record's object kinds
  // (node, vertex, point) as its moving object and its target as the record.
  _ITEMID info;
  if (record != nullptr && record->magic == kOrvNearRecordMagic) {
    info.layer = kOrvSnapMovingTag;
    info.number = static_cast<uint32_t>(record->number);
    info.fourth = static_cast<uint32_t>(record->part);
    info.kind = record->kind == kOrvNearNode     ? kOrvKindNode
                : record->kind == kOrvNearPoint  ? kOrvKindPoint
                : record->kind == kOrvNearVertex ? kOrvKindArc
                                                 : 0;
  }
  _FPOINT where = point;
  double found = 0;
  const uint32_t searched = flags & ~kSnapKeepZ;
  const int code = const_cast<OrvLayer*>(this)->FindSnapTarget(searched | kSnapKeepZ, point, toleranceX, toleranceY,
                                                               elliptical, &where, &found, &info, 0);
  if (code == 0) return 0;
  if (out != nullptr) *out = where;
  if (distance != nullptr) *distance = found;
  if (record != nullptr)
    *record = OrvNearestRecord{static_cast<uint32_t>(code), kOrvNearRecordMagic, static_cast<int>(info.number),
                               static_cast<int>(info.fourth)};
  return 1;
}
