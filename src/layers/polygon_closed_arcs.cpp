// Polygons from closed arcs: every closed arc (its two ends on one node)
// becomes a polygon of its own, with the arc's attributes. The polygons may
// overlap; the universe lists them all by area, smallest first.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_progress.h"
#include "geometry/poly_mask_op.h"
#include "layers/orv_layer.h"

namespace {

// The universe's list (released by the caller) of every polygon 1 to n,
// smallest area first; equal areas keep their numbers' order.
void ListUniverseByArea(OrvPolygonRecord& universe, const std::vector<double>& areas) {
  // Slot 0 of areas is a placeholder, so the polygon count is one less than the size. Areas {0, 5,
  // 2, 9} give the list {2, 1, 3} and a ChildCount of 3.
  const int count = static_cast<int>(areas.size()) - 1;
  std::vector<std::pair<double, int32_t>> order;
  for (int i = 1; i <= count; ++i) order.push_back({areas[static_cast<size_t>(i)], i});
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The old pointer is overwritten here, not freed. A caller whose record may still hold a list
  // must free it first, as MakeClosedArcPolygons does.
  universe.PCH = nullptr;
  universe.ChildCount = 0;
  if (count <= 0) return;
  universe.PCH = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(count)));
  // On a failed allocation the record stays with a null list and a count of 0, so the two still
  // agree.
  if (universe.PCH == nullptr) return;
  for (int i = 0; i < count; ++i) universe.PCH[i] = order[static_cast<size_t>(i)].second;
  universe.ChildCount = count;
}

// A polygon table made from the arc table: its fields, its record 0, and
// for each polygon i the record of arc arcOf[i].
OrvDb* PolygonTableFromArcs(OrvDb* arcTable, const std::vector<int32_t>& arcOf) {
  // Slot 0 of arcOf is unused: {0, 7, 3} gives two records, record 1 from arc 7 and record 2 from
  // arc 3.
  const int count = static_cast<int>(arcOf.size()) - 1;
  auto* copy = new OrvDb();
  for (int f = 0; f < arcTable->GetFieldCount(); ++f) copy->AddFieldCopy(arcTable->GetField(f));
  copy->EnsureCapacity(count);
  copy->SetRecordCount(count);
  copy->CopyRecordFrom(0, 0, arcTable);
  for (int i = 1; i <= count; ++i) copy->CopyRecordFrom(i, arcOf[static_cast<size_t>(i)], arcTable);
  for (int f = 0; f < copy->GetFieldCount(); ++f) {
    OrvDbField* field = copy->GetField(f);
    if (field == nullptr) continue;
    const int32_t type = field->Type;
    // Fields of these three types keep the RenderKey their copy came with; for other types it is
    // reset to 0.
    if (type != kOrvFieldInteger && type != kOrvFieldIntegerZeroForward && type != kOrvFieldColor) field->RenderKey = 0;
  }
  return copy;
}

// Keeps the low 32 bits of the time, so a count of seconds above 2^31 - 1 comes out as a negative
// stamp.
int32_t NowStamp() { return static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr))); }

}  // namespace

// Works in two passes: the first only collects usable arcs in made, the second replaces the
// polygons. In flags, the low four bits become those of m_polCPosType, bit 0 also asks for label
// points, and the top bit keeps the arc numbers in TM. The result is the number of polygons made.
int OrvLayer::BuildPolygonsFromClosedArcs(int selectedOnly, uint32_t flags, BuildPolygonsStats* stats,
                                          QyProgress* progress) {
  LinkArcsToPolygons(0);
  if (m_arcCount <= 0) return 0;
  double fx = 1, fy = 1;
  GetCorrectionFactors(fx, fy);
  // Progress is reported only where the masked number equals 1. With a mask of 255 that would be
  // arcs 1, 257, 513 and so on.
  const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(m_arcCount), 0) : 0;
  // One future polygon: its arc, the signed boundary entry for PBA, and the signed ring area.
  struct Made {
    int32_t arc;
    int32_t entry;
    double area;
  };
  std::vector<Made> made;
  for (int a = 1; a <= m_arcCount; ++a) {
    // A cancel keeps the polygons made so far.
    if (progress && (static_cast<unsigned>(a) & mask) == 1 && progress->SetProgress(a, m_arcCount)) break;
    OrvArcRecord& arc = m_arcs[a];
    if (arc.Valid != 1 || arc.N1 != arc.N2 || (selectedOnly && !(arc.Flag & kOrvFlagSelected))) continue;
    const int32_t self = a;
    double area = 0;
    // An arc whose ring area can't be computed is passed over and gets no polygon.
    if (!ComputeRingArea(&self, 1, &area, 0)) continue;
    const double w = (arc.Bounds[2] - arc.Bounds[0]) * fx, h = (arc.Bounds[3] - arc.Bounds[1]) * fy;
    // Marks slivers by comparing the corrected diagonal of the bounds with the corrected area.
    // With both factors 1, a square of side 0.5 has diagonal 0.71 against area 0.25 and is marked;
    // one of side 10 has 14.1 against 100 and is not. The polygon is made either way.
    if (std::sqrt(w * w + h * h) > std::fabs(area) * fx * fy) {
      arc.Flag |= kOrvFlagError;
      if (stats) ++stats->MicroPolygons;
    }
    // The sign of the entry is the direction in which the arc is walked. An arc with negative area
    // is entered backwards, so that the boundary runs round with positive area; an area of 0 also
    // gives -a.
    made.push_back({a, area > 0 ? a : -a, area});
  }
  // Leaving before ClearPolygons means that a run that finds nothing keeps the former polygons.
  if (made.empty()) return 0;

  // The new records replace the former ones, whose attribute records go:
  // each new polygon takes its arc's record (or an empty one).
  ClearPolygons();
  const int count = static_cast<int>(made.size());
  // One slot more than the count, because record 0 is the universe.
  if (!ReservePolygons(count + 1)) return 0;
  const int32_t now = NowStamp();
  for (int i = 1; i <= count; ++i) {
    OrvPolygonRecord& r = m_polygons[i];
    r.Valid = 1;
    // TM holds the arc number for now; unless the top bit of flags is set, the time stamp replaces
    // it below.
    r.TM = made[static_cast<size_t>(i - 1)].arc;
    r.BoundaryCount = 1;
    r.PBA = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    if (r.PBA != nullptr) r.PBA[0] = made[static_cast<size_t>(i - 1)].entry;
  }
  m_polygonCount = count;
  for (int i = 1; i <= count; ++i) UpdatePolygonBounds(&m_polygons[i]);
  std::vector<double> areas(static_cast<size_t>(count) + 1, 0);
  // The sign only tells the direction of the arc, so the universe is sorted by absolute area.
  for (int i = 1; i <= count; ++i) areas[static_cast<size_t>(i)] = std::fabs(made[static_cast<size_t>(i - 1)].area);
  ListUniverseByArea(m_polygons[0], areas);
  // RebuildPolygonsAtArcs reads this: a nonzero type sends it to MakeClosedArcPolygons instead of
  // tracing faces.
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
    std::vector<int32_t> arcOf(static_cast<size_t>(count) + 1, 0);
    for (int i = 1; i <= count; ++i) arcOf[static_cast<size_t>(i)] = made[static_cast<size_t>(i - 1)].arc;
    SetKindDb(kOrvKindPolygon, PolygonTableFromArcs(arcTable, arcOf), 3);
  }
  // All polygons of one run share the single stamp taken above.
  if (!(flags & 0x80000000u))
    for (int i = 1; i <= count; ++i) m_polygons[i].TM = now;
  // Replaces the low four bits and keeps the rest: 0x32 with flags 0x1 becomes 0x31.
  // MakeClosedArcPolygons later reads the two lowest bits to decide on labels.
  m_polCPosType = static_cast<int32_t>((static_cast<uint32_t>(m_polCPosType) & ~0xFu) | (flags & 0xFu));
  if (flags & 0x1) {
    std::vector<_FPOINT> labels;
    ComputeLabelPointList(labels, 0, 0, progress);
    // The list is indexed by polygon number, with slot 0 unused. CP[2] receives 1 where a label
    // was found and 0 where none was.
    for (int i = 1; i <= count && i < static_cast<int>(labels.size()); ++i) {
      m_polygons[i].CP[0] = labels[static_cast<size_t>(i)].x;
      m_polygons[i].CP[1] = labels[static_cast<size_t>(i)].y;
      m_polygons[i].CP[2] = labels[static_cast<size_t>(i)].z;
    }
  }
  // Linked a second time because the first call saw the former polygons.
  LinkArcsToPolygons(0);
  SetModified(1);
  return count;
}

// Flag 1 asks for label points and leaves the top bit clear, so TM ends up as the time stamp.
int OrvLayer::BuildPolygonsFromClosedArcsDefault(int selectedOnly, QyProgress* progress) {
  return BuildPolygonsFromClosedArcs(selectedOnly, 1, nullptr, progress);
}

int OrvLayer::ComputeLabelPoints(std::vector<LabelPointEntry>& out, int mode, int level, int selectedOnly,
                                 QyProgress* progress) {
  // One entry per polygon number, plus the unused slot 0. Polygons passed over below keep their
  // default entry.
  out.assign(static_cast<size_t>(std::max(m_polygonCount, 0)) + 1, LabelPointEntry{});
  const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(std::max(m_polygonCount, 0)), 0) : 0;
  PolyMaskOp rasteriser;
  rasteriser.SetPlacement(mode, level);
  std::vector<_FPOINT> ring;
  int last = m_polygonCount;
  for (int p = 1; p <= last; ++p) {
    // A cancel lowers the loop's limit to the current polygon, which is still handled before the
    // loop ends.
    if (progress && (static_cast<unsigned>(p) & mask) == 1 && progress->SetProgress(p, m_polygonCount)) last = p;
    OrvPolygonRecord& polygon = m_polygons[p];
    if (polygon.Valid != 1 || (polygon.Flag & kOrvFlagHole) || (selectedOnly && !(polygon.Flag & kOrvFlagSelected)))
      continue;
    // A polygon without a usable ring is marked as an error and the run goes on.
    if (!GetPolygonMaskRing(p, ring)) {
      polygon.Flag |= kOrvFlagError;
      continue;
    }
    _FPOINT found;
    if (rasteriser.PlacedPointD(ring.data(), nullptr, static_cast<int>(ring.size()), &found, nullptr, 0)) {
      out[static_cast<size_t>(p)].found = 1;
      out[static_cast<size_t>(p)].point = _FPOINT(found.x, found.y, 0);
    }
  }
  // The result is 1 even after a cancel or when no point was found; the found marks tell which
  // entries count.
  return 1;
}

// Packs the found mark into z: 1 with a point, 0 with the origin as filler.
int OrvLayer::ComputeLabelPointList(std::vector<_FPOINT>& out, int mode, int level, QyProgress* progress) {
  std::vector<LabelPointEntry> entries;
  const int result = ComputeLabelPoints(entries, mode, level, 0, progress);
  out.resize(entries.size());
  for (size_t n = 0; n < entries.size(); ++n)
    out[n] = entries[n].found ? _FPOINT(entries[n].point.x, entries[n].point.y, 1) : _FPOINT(0, 0, 0);
  return result;
}

// Adds polygons behind the existing ones and returns how many were added. Open, invalid or unknown
// arcs are passed over, so the result can be smaller than the list.
int OrvLayer::MakeClosedArcPolygons(const std::vector<int32_t>& arcs, int /*options*/) {
  if (m_arcCount <= 0) return 0;
  const int before = m_polygonCount;
  // Reserves for the largest case, a polygon for every listed arc, before the loop takes
  // references into m_polygons.
  if (!ReservePolygons(before + static_cast<int>(arcs.size()) + 1)) return 0;
  if (before == 0) {
    // The two lists are freed before the memset, which would otherwise wipe the only pointers to
    // them.
    FreeVertexBuffer(m_polygons[0].PBA);
    FreeVertexBuffer(m_polygons[0].PCH);
    std::memset(static_cast<void*>(&m_polygons[0]), 0, sizeof m_polygons[0]);
  }
  for (int32_t listed : arcs) {
    const int a = std::abs(listed);
    const OrvArcRecord* arc = GetArc(a, 0);
    if (arc == nullptr || arc->Valid != 1 || arc->N1 != arc->N2) continue;
    const int32_t self = a;
    double area = 0;
    ComputeRingArea(&self, 1, &area, 0);
    for (int p = 1; p <= before; ++p) {
      const OrvPolygonRecord& old = m_polygons[p];
      // A former polygon bounded by this arc alone is replaced. The new one still goes at the end,
      // not into the old one's number.
      if (old.Valid == 1 && old.BoundaryCount == 1 && old.PBA != nullptr && std::abs(old.PBA[0]) == a) {
        DeletePolygon(p);
        break;
      }
    }
    const int n = m_polygonCount + 1;
    OrvPolygonRecord& r = m_polygons[n];
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.PBA = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    // The count has not been raised yet, so after a failed allocation the next arc uses this same
    // slot.
    if (r.PBA == nullptr) continue;
    r.PBA[0] = area > 0 ? a : -a;
    r.BoundaryCount = 1;
    r.Valid = 1;
    // The arc number is needed until the attribute records are copied below; only then does the
    // stamp take its place.
    r.TM = a;
    // Raised before the label is computed, because ComputeLabelPoint refuses numbers above
    // m_polygonCount.
    m_polygonCount = n;
    UpdatePolygonBounds(&r);
    if (m_polCPosType & 0x3) {
      _FPOINT label;
      if (ComputeLabelPoint(n, &label, 0, 0)) {
        r.CP[0] = label.x;
        r.CP[1] = label.y;
        r.CP[2] = (m_polCPosType & 0x2) ? 2 : 1;
      }
    }
  }
  const int made = m_polygonCount - before;
  if (made <= 0) return 0;

  OrvDb* arcTable = m_tables[1];
  OrvDb* polygonTable = m_tables[2];
  // With no polygons before, the table is built from the arc table. Otherwise the polygon table
  // keeps its own fields and takes the arcs' values by field name, and failing both it only grows
  // to the new count.
  if (before == 0 && arcTable != nullptr && arcTable->GetFieldCount() > 0) {
    std::vector<int32_t> arcOf(static_cast<size_t>(m_polygonCount) + 1, 0);
    for (int p = 1; p <= m_polygonCount; ++p) arcOf[static_cast<size_t>(p)] = m_polygons[p].TM;
    OrvDb* table = PolygonTableFromArcs(arcTable, arcOf);
    // The title is read before SetKindDb puts the new table in the old one's place.
    if (polygonTable != nullptr) table->SetTitle(polygonTable->GetTitle().c_str());
    SetKindDb(kOrvKindPolygon, table, 3);
  } else if (before > 0 && polygonTable != nullptr && polygonTable->GetFieldCount() > 0 && arcTable != nullptr) {
    std::vector<int> map;
    polygonTable->MapFieldsByName(arcTable, &map);
    polygonTable->EnsureCapacity(m_polygonCount);
    polygonTable->SetRecordCount(m_polygonCount);
    for (int p = before + 1; p <= m_polygonCount; ++p) {
      // The record is initialised first, so that the arc's values copied after it are the ones
      // that stay.
      polygonTable->InitRecordFrom(p, 0, 1);
      polygonTable->CopyRecordMapped(p, m_polygons[p].TM, arcTable, map);
    }
  } else if (polygonTable != nullptr) {
    polygonTable->EnsureCapacity(m_polygonCount);
    polygonTable->SetRecordCount(m_polygonCount);
  }
  const int32_t now = NowStamp();
  for (int p = before + 1; p <= m_polygonCount; ++p) m_polygons[p].TM = now;

  std::vector<double> areas(static_cast<size_t>(m_polygonCount) + 1, 0);
  // Former and new polygons share one list, so the areas of all are measured again. Invalid ones
  // keep 0 and sort to the front.
  for (int p = 1; p <= m_polygonCount; ++p) {
    const OrvPolygonRecord& r = m_polygons[p];
    if (r.Valid != 1 || r.PBA == nullptr || r.BoundaryCount < 1) continue;
    double area = 0;
    ComputeRingArea(r.PBA, 1, &area, 0);
    areas[static_cast<size_t>(p)] = std::fabs(area);
  }
  // Freed here because ListUniverseByArea overwrites the pointer.
  FreeVertexBuffer(m_polygons[0].PCH);
  ListUniverseByArea(m_polygons[0], areas);
  LinkArcsToPolygons(0);
  SetModified(1);
  return made;
}
