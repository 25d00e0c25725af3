// OrvHitList: the hit candidates of a click on the map. Each hit names an
// object (number, layer id, kind), a caller's tag, its distance from the
// click and the nearest point on the object. AddNearest keeps only the
// nearest hits, ties within 0.1 % included; AddOrMerge collects every hit and
// merges a repeated hit on the same object. The list also carries the two
// search tolerances the layers use.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/qy_point.h"

// An object as the layers pass it: the kind (the low byte counts), the
// layer's object id and the object number.
struct OrvHitRef {
  uint8_t kind = 0;
  int32_t layerId = 0;
  int32_t number = 0;
};

struct OrvHitEntry {
  int32_t number = 0;
  int32_t layerId = 0;
  int32_t kind = 0;  // 1 arc, 2 node, 3 polygon, 4 point, 5 normal point, 8 union
  int32_t tag = 0;
  int32_t sequence = 0;  // the entry count when the entry was added
  int32_t reserved[2] = {0, 0};
  double distance = 0;
  _FPOINT point;
};

class OrvHitList {
 public:
  void SetTolerance(double x, double y) {
    toleranceX_ = x;
    toleranceY_ = y;
  }
  double ToleranceX() const { return toleranceX_; }
  double ToleranceY() const { return toleranceY_; }

  // 1 when the hit was listed: not farther than the best by more than 0.1 %
  // of the best's distance (a hit nearer by more than 0.1 % of its own
  // distance empties the list first), and not equal to every listed hit.
  int AddNearest(const OrvHitRef& ref, double distance, const _FPOINT& point, int32_t tag);
  // The last entry on the same object and tag keeps the nearer distance and
  // its point; any other hit is appended.
  void AddOrMerge(const OrvHitRef& ref, double distance, const _FPOINT& point, int32_t tag);
  // By distance, equal distances in the order they were added.
  void Sort();
  // 0 for an index outside the entries; else each given output is filled.
  int GetAt(int index, OrvHitRef* ref, double* distance, _FPOINT* point, int32_t* tag) const;
  int GetCount() const { return static_cast<int>(entries_.size()); }
  const std::vector<OrvHitEntry>& Entries() const { return entries_; }

 private:
  OrvHitEntry MakeEntry(const OrvHitRef& ref, double distance, const _FPOINT& point, int32_t tag) const;

  double toleranceX_ = 3.0;
  double toleranceY_ = 3.0;
  std::vector<OrvHitEntry> entries_;
};
