// Polygons from closed arcs: every closed arc (its two ends on one node)
// becomes a polygon of its own, with the arc's attributes. The polygons may
// overlap; the universe lists them all by area, smallest first.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"

int OrvLayer::BuildPolygonsFromClosedArcs(int selectedOnly, uint32_t flags, BuildPolygonsStats* stats,
                                          QyProgress* progress) {
  LinkArcsToPolygons(0);
  if (m_arcCount <= 0) return 0;
  double fx = 1, fy = 1;
  GetCorrectionFactors(fx, fy);
  const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(m_arcCount), 0) : 0;
  struct Made {
    int32_t arc;
    int32_t entry;
    double area;
  };
  std::vector<Made> made;
  for (int a = 1; a <= m_arcCount; ++a) {
    if (progress && (static_cast<unsigned>(a) & mask) == 1 && progress->SetProgress(a, m_arcCount)) return 0;
    OrvArcRecord& arc = m_arcs[a];
    if (arc.Valid != 1 || arc.N1 != arc.N2 || (selectedOnly && !(arc.Flag & kOrvFlagSelected))) continue;
    const int32_t self = a;
    double area = 0;
    if (!ComputeRingArea(&self, 1, &area, 0)) continue;
    const double w = (arc.Bounds[2] - arc.Bounds[0]) * fx, h = (arc.Bounds[3] - arc.Bounds[1]) * fy;
    if (std::sqrt(w * w + h * h) > std::fabs(area) * fx * fy) {
      arc.Flag |= kOrvFlagError;
      if (stats) ++stats->MicroPolygons;
    }
    made.push_back({a, area > 0 ? a : -a, area});
  }
  if (made.empty()) return 0;

  // The new records replace the former ones, whose attribute records go:
  // each new polygon takes its arc's record (or an empty one).
  ClearPolygons();
  const int count = static_cast<int>(made.size());
  if (!ReservePolygons(count + 1)) return 0;
  const int32_t now = static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)));
  for (int i = 1; i <= count; ++i) {
    OrvPolygonRecord& r = m_polygons[i];
    r.Valid = 1;
    r.TM = made[static_cast<size_t>(i - 1)].arc;
    r.BoundaryCount = 1;
    r.PBA = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    if (r.PBA != nullptr) r.PBA[0] = made[static_cast<size_t>(i - 1)].entry;
  }
  m_polygonCount = count;
  for (int i = 1; i <= count; ++i) UpdatePolygonBounds(&m_polygons[i]);
  std::vector<std::pair<double, int32_t>> order;
  for (int i = 1; i <= count; ++i) order.push_back({std::fabs(made[static_cast<size_t>(i - 1)].area), i});
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  OrvPolygonRecord& universe = m_polygons[0];
  universe.PCH = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(count)));
  if (universe.PCH != nullptr) {
    for (int i = 0; i < count; ++i) universe.PCH[i] = order[static_cast<size_t>(i)].second;
    universe.ChildCount = count;
  }
  m_polType = 1;

  OrvDb* arcTable = m_tables[1];
  if (arcTable == nullptr || arcTable->GetFieldCount() == 0) {
    // Fresh, empty records: nothing of the former polygons carries over to
    // polygons that have no relation to them.
    if (OrvDb* table = m_tables[2]) {
      table->EnsureCapacity(count);
      table->SetRecordCount(count);
      for (int i = 1; i <= count; ++i) table->ClearRecord(i);
    }
  } else {
    auto* copy = new OrvDb();
    for (int f = 0; f < arcTable->GetFieldCount(); ++f) copy->AddFieldCopy(arcTable->GetField(f));
    copy->EnsureCapacity(count);
    copy->SetRecordCount(count);
    copy->CopyRecordFrom(0, 0, arcTable);
    for (int i = 1; i <= count; ++i) copy->CopyRecordFrom(i, made[static_cast<size_t>(i - 1)].arc, arcTable);
    for (int f = 0; f < copy->GetFieldCount(); ++f) {
      OrvDbField* field = copy->GetField(f);
      if (field == nullptr) continue;
      const int32_t type = field->Type;
      if (type != kOrvFieldInteger && type != kOrvFieldIntegerZeroForward && type != kOrvFieldColor) field->RenderKey = 0;
    }
    SetKindDb(kOrvKindPolygon, copy, 3);
  }
  if (!(flags & 0x80000000u))
    for (int i = 1; i <= count; ++i) m_polygons[i].TM = now;
  m_polCPosType = static_cast<int32_t>((static_cast<uint32_t>(m_polCPosType) & ~0xFu) | (flags & 0xFu));
  if (flags & 0x1) {
    for (int i = 1; i <= count; ++i) {
      _FPOINT label;
      const int found = ComputeLabelPoint(i, &label, 0, 0);
      m_polygons[i].CP[0] = found ? label.x : 0;
      m_polygons[i].CP[1] = found ? label.y : 0;
      m_polygons[i].CP[2] = found ? 1 : 0;
    }
  }
  LinkArcsToPolygons(0);
  SetModified(1);
  return count;
}
