#include "core/orv_hit_list.h"

#include <algorithm>

namespace {

constexpr double kTieSlack = 0.001;

bool SameObject(const OrvHitEntry& a, const OrvHitEntry& b) {
  return a.number == b.number && a.layerId == b.layerId && a.kind == b.kind && a.tag == b.tag;
}

bool SameHit(const OrvHitEntry& a, const OrvHitEntry& b) {
  return SameObject(a, b) && a.point.x == b.point.x && a.point.y == b.point.y;
}

}  // namespace

OrvHitEntry OrvHitList::MakeEntry(const OrvHitRef& ref, double distance, const _FPOINT& point, int32_t tag) const {
  OrvHitEntry entry;
  entry.number = ref.number;
  entry.layerId = ref.layerId;
  entry.kind = ref.kind;
  entry.tag = tag;
  entry.sequence = static_cast<int32_t>(entries_.size());
  entry.distance = distance;
  entry.point = point;
  return entry;
}

int OrvHitList::AddNearest(const OrvHitRef& ref, double distance, const _FPOINT& point, int32_t tag) {
  const double best = entries_.empty() ? 1e30 : entries_.front().distance;
  if (!entries_.empty() && distance > best + best * kTieSlack) return 0;
  if (best > distance + distance * kTieSlack) entries_.clear();
  OrvHitEntry entry = MakeEntry(ref, distance, point, tag);
  if (!entries_.empty() &&
      std::all_of(entries_.begin(), entries_.end(), [&](const OrvHitEntry& e) { return SameHit(e, entry); }))
    return 0;
  entries_.push_back(entry);
  return 1;
}

void OrvHitList::AddOrMerge(const OrvHitRef& ref, double distance, const _FPOINT& point, int32_t tag) {
  OrvHitEntry entry = MakeEntry(ref, distance, point, tag);
  if (!entries_.empty() && SameObject(entries_.back(), entry)) {
    OrvHitEntry& last = entries_.back();
    if (distance <= last.distance) {
      last.distance = distance;
      last.point = point;
    }
    return;
  }
  entries_.push_back(entry);
}

void OrvHitList::Sort() {
  if (entries_.size() < 2) return;
  std::sort(entries_.begin(), entries_.end(), [](const OrvHitEntry& p, const OrvHitEntry& q) {
    return p.distance < q.distance || (p.distance == q.distance && p.sequence < q.sequence);
  });
}

int OrvHitList::GetAt(int index, OrvHitRef* ref, double* distance, _FPOINT* point, int32_t* tag) const {
  if (index < 0 || index >= GetCount()) return 0;
  const OrvHitEntry& e = entries_[static_cast<size_t>(index)];
  if (ref) {
    ref->kind = static_cast<uint8_t>(e.kind);
    ref->layerId = e.layerId;
    ref->number = e.number;
  }
  if (distance) *distance = e.distance;
  if (point) *point = e.point;
  if (tag) *tag = e.tag;
  return 1;
}
