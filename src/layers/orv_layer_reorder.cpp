// Reordering the points of a layer: the point records, their table rows and
// the point members of the unions move in one step.
#include <algorithm>
#include <vector>

#include "attrdb/orv_db.h"
#include "layers/layer_record_order.h"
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
  if (first < 1 || last > m_pointCount || m_points == nullptr || !OrvIsRunPermutation(first, last, order)) return 0;
  // The table's rows follow the points: a table that cannot take the run
  // refuses the whole order before anything moves.
  OrvDb* table = GetKindDb(kOrvKindPoint);
  if (table != nullptr && last >= table->GetCapacity()) return 0;
  OrvMoveRun(m_points, first, last, order);
  if (table != nullptr) table->ApplyRecordOrder(first, last, order);
  if (RawCount(kOrvKindPointUnion) > 0) RenumberUnionMembers(kOrvKindPoint, OrvRunMap(m_pointCount, first, last, order));
  SetModified(1);
  ClearUndoHistory();
  return 1;
}
