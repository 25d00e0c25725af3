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
  const int32_t run = last - first + 1;
  // Every number of the run exactly once, or the records would be duplicated.
  std::vector<char> seen(static_cast<size_t>(run), 0);
  for (int32_t j = 0; j < run; ++j) {
    const int32_t v = order[j];
    if (v < first || v > last || seen[static_cast<size_t>(v - first)]) return 0;
    seen[static_cast<size_t>(v - first)] = 1;
  }
  std::vector<int32_t> map(static_cast<size_t>(m_pointCount) + 1);
  for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<int32_t>(i);
  std::vector<OrvPointRecord> moved(static_cast<size_t>(run));
  for (int32_t j = 0; j < run; ++j) {
    const int32_t v = order[j];
    if (v >= 1 && v <= m_pointCount) map[static_cast<size_t>(v)] = first + j;
    moved[static_cast<size_t>(j)] = m_points[v];
  }
  std::copy(moved.begin(), moved.end(), m_points + first);
  if (OrvDb* table = GetKindDb(kOrvKindPoint)) {
    if (last < table->GetCapacity()) table->ApplyRecordOrder(first, last, order);
  }
  RenumberUnionMembers(kOrvKindPoint, map);
  SetModified(1);
  return 1;
}
