// Reordering the points of a layer: the point records, their table rows and
// the point members of the unions move in one step.
#include <algorithm>
#include <vector>

#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"

int OrvLayer::RenumberUnionMembers(int memberKind, const std::vector<int32_t>& map) {
  if (memberKind < 1 || memberKind > 4) return 0;
  const int count = RawCount(20 + memberKind);
  int changed = 0;
  for (int u = 1; u <= count; ++u) {
    OrvUnionRecord* onion = GetAuxRecord(memberKind, u, 0);
    if (onion == nullptr || onion->Members == nullptr) continue;
    for (int m = 0; m < onion->MemberCount; ++m) {
      const int32_t member = onion->Members[m];
      if (member < 0 || member >= static_cast<int32_t>(map.size()) || map[member] == member) continue;
      onion->Members[m] = map[member];
      changed = 1;
    }
  }
  return changed;
}

int OrvLayer::ReorderPoints(int32_t first, int32_t last, const int32_t* order) {
  if (order == nullptr || first < 0 || last < first || last > m_pointCount || m_points == nullptr) return 0;
  const size_t run = static_cast<size_t>(last - first + 1);
  // Every number of the run exactly once, or the records would be duplicated.
  std::vector<uint8_t> done(run, 0);
  for (size_t j = 0; j < run; ++j) {
    const int32_t v = order[j];
    if (v < first || v > last || done[static_cast<size_t>(v - first)]) return 0;
    done[static_cast<size_t>(v - first)] = 1;
  }
  // The table's rows follow the points: a table that cannot take the run
  // refuses the whole order before anything moves.
  OrvDb* table = GetKindDb(kOrvKindPoint);
  if (table != nullptr && last >= table->GetCapacity()) return 0;
  // The records move along the cycles of the order, without a copy of the
  // run: place j takes the record of place order[j].
  std::fill(done.begin(), done.end(), 0);
  OrvPointRecord* points = m_points + first;
  for (size_t start = 0; start < run; ++start) {
    if (done[start]) continue;
    const OrvPointRecord kept = points[start];
    size_t j = start;
    for (;;) {
      done[j] = 1;
      const size_t from = static_cast<size_t>(order[j] - first);
      if (from == start) {
        points[j] = kept;
        break;
      }
      points[j] = points[from];
      j = from;
    }
  }
  if (table != nullptr) table->ApplyRecordOrder(first, last, order);
  if (RawCount(kOrvKindPointUnion) > 0) {
    std::vector<int32_t> map(static_cast<size_t>(m_pointCount) + 1);
    for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<int32_t>(i);
    for (size_t j = 0; j < run; ++j) map[static_cast<size_t>(order[j])] = first + static_cast<int32_t>(j);
    RenumberUnionMembers(kOrvKindPoint, map);
  }
  SetModified(1);
  return 1;
}
