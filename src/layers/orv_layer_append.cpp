// Appending every object of a source layer to this layer: nodes, arcs,
// polygons, points and union records, each with its attribute record, the
// attribute fields matched by name and every cross-reference renumbered.
//
// Coordinates of a source in another coordinate system are converted into
// this layer's system; a source that cannot be converted (another datum, a
// paper sheet against degrees, a point outside the target's zones) is
// refused with nothing changed. Layers without a coordinate system take the
// coordinates as they are.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "layers/orv_layer.h"

namespace {

// Bits of the flags word.
constexpr uint32_t kNodesArcs = 0x1;
constexpr uint32_t kPolygons = 0x4;
constexpr uint32_t kPoints = 0x8;
constexpr uint32_t kArcFields = 0x10;
constexpr uint32_t kNodeFields = 0x20;
constexpr uint32_t kPolygonFields = 0x40;
constexpr uint32_t kPointFields = 0x80;
constexpr uint32_t kAddArcFields = 0x100;
constexpr uint32_t kAddNodeFields = 0x200;
constexpr uint32_t kAddPolygonFields = 0x400;
constexpr uint32_t kAddPointFields = 0x800;
constexpr uint32_t kCells = 0x1000;
constexpr uint32_t kCellFields = 0x2000;
constexpr uint32_t kAddCellFields = 0x4000;
constexpr uint32_t kCopyFlag = 0x10000000;
constexpr uint32_t kCopyTime = 0x20000000;

// Per source field: the destination field or -1, and whether the value
// passes through its text form (the storage classes differ).
struct FieldMap {
  std::vector<int> target;
  std::vector<uint8_t> viaText;
  bool active = false;

  void Build(OrvDb* source, OrvDb* destination, bool addMissing) {
    active = source != nullptr && destination != nullptr;
    if (!active) return;
    const int count = source->GetFieldCount();
    target.assign(static_cast<size_t>(count) + 1, -1);
    viaText.assign(static_cast<size_t>(count) + 1, 0);
    for (int i = 0; i < count; ++i) {
      const OrvDbField* field = source->GetField(i);
      const std::u16string name = source->GetFieldName(i);
      int found = -1;
      for (int j = 0; j < destination->GetFieldCount() && found < 0; ++j)
        if (name == destination->GetFieldName(j)) found = j;
      if (found >= 0) {
        if (destination->IsFieldComputed(found)) continue;
        target[static_cast<size_t>(i)] = found;
        viaText[static_cast<size_t>(i)] = field->GetTypeStorage() != destination->GetField(found)->GetTypeStorage();
      } else if (addMissing && destination->AddFieldCopy(field)) {
        if (!source->IsFieldComputed(i)) target[static_cast<size_t>(i)] = destination->GetFieldCount() - 1;
      }
    }
  }

  void Copy(OrvDb* source, int sourceRecord, OrvDb* destination, int destinationRecord) const {
    if (!active) return;
    std::vector<char16_t> text;
    for (size_t i = 0; i + 1 < target.size(); ++i) {
      const int to = target[i];
      if (to < 0) continue;
      if (viaText[i]) {
        text.assign(8192, 0);
        source->GetCellText(static_cast<int>(i), sourceRecord, text.data(), 8192, 0);
        destination->SetCellParsed(to, destinationRecord, text.data(), 0);
      } else {
        CopyCellValue(source, static_cast<int>(i), sourceRecord, destination, to, destinationRecord);
      }
    }
  }
};

// The destination's attribute record n takes the table's default row.
void InitRecord(OrvDb* table, int n) {
  if (table == nullptr) return;
  table->EnsureCapacity(n);
  table->CopyRecordWithin(n, 0, 0);
}

// How the source's coordinates reach the destination.
enum class CoordPlan { kAsTheyAre, kConvert, kRefuse };

bool SameSystem(const CoordInfo& a, const CoordInfo& b) {
  if (a.GetSystemKind() != b.GetSystemKind() || a.IsUtm() != b.IsUtm()) return false;
  const CoordBlock& x = a.GetBlock();
  const CoordBlock& y = b.GetBlock();
  if (a.IsDegrees()) return true;
  if (a.IsUtm()) return x.UtmZone == y.UtmZone;
  if (x.RectKei != 0 || y.RectKei != 0) return x.RectKei == y.RectKei;
  // The layer's own transverse Mercator: the same origin.
  return x.Projection == y.Projection && x.OrgPos.x == y.OrgPos.x && x.OrgPos.y == y.OrgPos.y &&
         x.iEP == y.iEP && x.MO == y.MO;
}

// Follows the coordinate module's own relation of systems: a paper sheet
// shares its coordinates with map systems, degrees and map systems convert,
// and no datum is shifted.
CoordPlan ChooseCoordPlan(CoordInfo& source, CoordInfo& destination) {
  const int from = source.GetBlock().Type, to = destination.GetBlock().Type;
  if (from == 0 || to == 0) return CoordPlan::kAsTheyAre;
  const bool paper = source.IsPaper() || destination.IsPaper();
  if (paper && !source.IsDegrees() && !destination.IsDegrees()) return CoordPlan::kAsTheyAre;
  if (!paper && source.GetDatumFlag() != destination.GetDatumFlag()) return CoordPlan::kRefuse;
  if (!paper && SameSystem(source, destination)) return CoordPlan::kAsTheyAre;
  // Whether the module can take a point across at all.
  _FPOINT probe, out;
  if (!CoordInfo::ConvertPoints(source, &probe, destination, &out, 1)) return CoordPlan::kRefuse;
  return CoordPlan::kConvert;
}

// Converts points of the source's system into the destination's; false when
// any point has no place there.
bool ConvertInPlace(CoordInfo& source, CoordInfo& destination, _FPOINT* points, int count) {
  if (count <= 0) return true;
  std::vector<_FPOINT> out(points, points + count);
  if (!CoordInfo::ConvertPoints(source, points, destination, out.data(), count)) return false;
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(out[i].x) || !std::isfinite(out[i].y)) return false;
    points[i] = _FPOINT(out[i].x, out[i].y, points[i].z);
  }
  return true;
}

// Widens the unrotated extent of a plane or degree block, whose corners
// span own, to cover the rectangle.
bool WidenExtent(CoordBlock& block, const QyDRect& own, const QyDRect& cover) {
  if (block.Rotated || (block.Type != kCoordPlane && block.Type != kCoordDegrees && block.Type != kCoordUtmInput))
    return false;
  QyDRect grown = own;
  grown.Union(cover);
  if (grown.x1 == own.x1 && grown.y1 == own.y1 && grown.x2 == own.x2 && grown.y2 == own.y2) return false;
  _FPOINT* corners = block.Type == kCoordDegrees ? block.DegQP : block.RectQP;
  const _FPOINT at[4] = {{grown.x1, grown.y1}, {grown.x1, grown.y2}, {grown.x2, grown.y2}, {grown.x2, grown.y1}};
  for (int i = 0; i < 4; ++i) corners[i] = _FPOINT(at[i].x, at[i].y, corners[i].z);
  return true;
}

}  // namespace

int CopyCellValue(OrvDb* source, int sourceField, int sourceRecord, OrvDb* destination, int destinationField,
                  int destinationRecord) {
  if (source == nullptr || destination == nullptr) return 0;
  const void* value = source->GetCellString(sourceField, sourceRecord, 0, nullptr);
  static const char16_t kEmpty[1] = {0};
  destination->SetCellRaw(destinationField, destinationRecord, value ? value : kEmpty, 0);
  OrvDbField* from = source->GetField(sourceField);
  OrvDbField* to = destination->GetField(destinationField);
  if (from && to && from->HasNullFlags() && to->HasNullFlags()) {
    const uint8_t* flag = from->NullFlagsPtr(sourceRecord);
    if (flag) to->SetNullFlag(destinationRecord, *flag);
  }
  return 1;
}

int OrvLayer::SetCoordBlock(const CoordBlock& block) {
  SetBlock(block);
  SetModified(1);
  return 1;
}

int OrvLayer::AppendLayer(OrvLayer* source, uint32_t flags, QyProgress* progress) {
  return AppendLayerEx(source, flags, 0, progress);
}

int OrvLayer::AppendLayerEx(OrvLayer* source, uint32_t flags, uint32_t /*options*/, QyProgress* /*progress*/) {
  if (source == nullptr) return 0;
  const CoordPlan plan = ChooseCoordPlan(*source, *this);
  if (plan == CoordPlan::kRefuse) return 0;

  // The source's network is checked and repaired first; a repair may
  // renumber its nodes.
  if (source->CheckArcs(0x23, nullptr, nullptr) == 1) source->CheckArcs(0x23, nullptr, nullptr);

  const int srcNodes = source->m_nodeCount, srcArcs = source->m_arcCount;
  const int srcPolygons = source->m_polygonCount, srcPoints = source->m_pointCount;
  if (plan == CoordPlan::kConvert) {
    // Every position must have a place in this layer's system before
    // anything changes.
    for (int n = 1; n <= srcNodes; ++n) {
      const OrvNodeRecord& r = source->m_nodes[n];
      _FPOINT p(r.P[0], r.P[1], r.P[2]);
      if (r.Valid == 1 && !ConvertInPlace(*source, *this, &p, 1)) return 0;
    }
    for (int n = 1; n <= srcPoints; ++n) {
      const OrvPointRecord& r = source->m_points[n];
      _FPOINT p(r.P[0], r.P[1], r.P[2]);
      if (r.Valid == 1 && !ConvertInPlace(*source, *this, &p, 1)) return 0;
    }
    std::vector<_FPOINT> vertices;
    for (int n = 1; n <= srcArcs; ++n) {
      const OrvArcRecord& r = source->m_arcs[n];
      if (r.Valid != 1 || r.AP == nullptr) continue;
      vertices.resize(static_cast<size_t>(r.PointCount));
      for (int i = 0; i < r.PointCount; ++i) vertices[i] = _FPOINT(r.AP[3 * i], r.AP[3 * i + 1], r.AP[3 * i + 2]);
      if (!ConvertInPlace(*source, *this, vertices.data(), r.PointCount)) return 0;
    }
  }

  if (!ReserveArcs(srcArcs + 10) || !ReserveNodes(srcNodes + 10) || !ReservePolygons(srcPolygons + 10) ||
      !ReservePoints(srcPoints + 10))
    return 0;

  // The extent grows over the source's, taken into this layer's system.
  QyDRect e0, e1;
  const int haveE0 = GetExtentRect(&e0);
  {
    QyDRect cover;
    bool have = haveE0 && source->GetExtentRect(&cover) && !source->IsPaper();
    if (have && plan == CoordPlan::kConvert) {
      QyDRect converted;
      have = source->TransformRectCorners(cover, *this, converted, nullptr) && std::isfinite(converted.x1) &&
             std::isfinite(converted.y1) && std::isfinite(converted.x2) && std::isfinite(converted.y2);
      cover = converted;
    } else if (have && source->IsDegrees() != IsDegrees()) {
      have = false;
    }
    CoordBlock grown = GetBlock();
    if (have && WidenExtent(grown, e0, cover) && !IsSameBlock(grown, 0)) SetCoordBlock(grown);
  }
  const int haveE1 = GetExtentRect(&e1);

  // Kinds that the source lacks, and the attribute bits of dropped kinds.
  if (!source->ContainsArcs()) flags &= ~kNodesArcs;
  if (!source->ContainsPolygons() || !(flags & kNodesArcs)) flags &= ~kPolygons;
  if (!source->ContainsPoints()) flags &= ~kPoints;
  if (!source->ContainsGridCells()) flags &= ~(kCells | kCellFields);
  if (!(flags & kNodesArcs)) flags &= ~(kArcFields | kNodeFields);
  if (!(flags & kPolygons)) flags &= ~kPolygonFields;
  if (!(flags & kPoints)) flags &= ~kPointFields;

  FieldMap nodeFields, arcFields, polygonFields, pointFields, cellFields;
  if (flags & kNodeFields) nodeFields.Build(source->GetKindDb(kOrvKindNode), GetKindDb(kOrvKindNode), flags & kAddNodeFields);
  if (flags & kArcFields) arcFields.Build(source->GetKindDb(kOrvKindArc), GetKindDb(kOrvKindArc), flags & kAddArcFields);
  if (flags & kPolygonFields)
    polygonFields.Build(source->GetKindDb(kOrvKindPolygon), GetKindDb(kOrvKindPolygon), flags & kAddPolygonFields);
  if (flags & kPointFields)
    pointFields.Build(source->GetKindDb(kOrvKindPoint), GetKindDb(kOrvKindPoint), flags & kAddPointFields);
  if (flags & kCellFields)
    cellFields.Build(source->GetKindDb(kOrvKindGridCell), GetKindDb(kOrvKindGridCell), flags & kAddCellFields);

  auto convert = [&](double* xyz) {
    if (plan != CoordPlan::kConvert) return;
    _FPOINT p(xyz[0], xyz[1], xyz[2]);
    ConvertInPlace(*source, *this, &p, 1);
    xyz[0] = p.x;
    xyz[1] = p.y;
  };
  auto convertPoint = [&](_FPOINT& p) {
    if (plan == CoordPlan::kConvert) ConvertInPlace(*source, *this, &p, 1);
  };

  std::vector<int32_t> nodeMap(static_cast<size_t>(srcNodes) + 10, 0), arcMap(static_cast<size_t>(srcArcs) + 10, 0);
  std::vector<int32_t> polygonMap(static_cast<size_t>(srcPolygons) + 10, 0);
  std::vector<int32_t> pointMap(static_cast<size_t>(srcPoints) + 10, 0);
  auto mapped = [](const std::vector<int32_t>& map, int32_t signedNumber) -> int32_t {
    const int32_t n = signedNumber < 0 ? -signedNumber : signedNumber;
    if (n < 1 || static_cast<size_t>(n) >= map.size()) return 0;
    return signedNumber < 0 ? -map[static_cast<size_t>(n)] : map[static_cast<size_t>(n)];
  };
  // Union records of one member kind, members renumbered.
  auto appendUnions = [&](int memberKind, const std::vector<int32_t>& map) {
    const int count = source->RawCount(20 + memberKind);
    for (int u = 1; u <= count; ++u) {
      const OrvUnionRecord* onion = source->GetAuxRecord(memberKind, u, 0);
      if (onion == nullptr) continue;
      QyArray<int> members;
      for (int i = 0; i < onion->MemberCount; ++i) members.Add(mapped(map, onion->Members[i]));
      const int added = AddUnionFromList(memberKind, members);
      if (added) SetUnionPilot(memberKind, added, onion->Pilot, 1);
    }
  };

  OrvDb* nodeTable = GetKindDb(kOrvKindNode);
  OrvDb* arcTable = GetKindDb(kOrvKindArc);
  OrvDb* polygonTable = GetKindDb(kOrvKindPolygon);
  OrvDb* pointTable = GetKindDb(kOrvKindPoint);

  if (flags & kNodesArcs) {
    const int firstNode = m_nodeCount + 1;
    for (int n = 1; n <= srcNodes; ++n) {
      const OrvNodeRecord& from = source->m_nodes[n];
      if (from.Valid != 1) continue;
      _FPOINT position(from.P[0], from.P[1], from.P[2]);
      convertPoint(position);
      const int added = AddNode(1, from.ArcCount, &position, -999);
      if (added == 0) continue;
      OrvNodeRecord& to = m_nodes[added];
      if (from.ArcCount > 0 && from.Arcs) {
        to.Arcs = static_cast<int32_t*>(ReallocVertexBuffer(to.Arcs, 0, from.ArcCount * sizeof(int32_t)));
        if (to.Arcs) std::memcpy(to.Arcs, from.Arcs, from.ArcCount * sizeof(int32_t));
        to.ArcCount = to.Arcs ? from.ArcCount : 0;
      }
      nodeMap[static_cast<size_t>(n)] = added;
      if (flags & kCopyFlag) to.Flag = from.Flag;
      InitRecord(nodeTable, added);
      nodeFields.Copy(source->GetKindDb(kOrvKindNode), n, nodeTable, added);
      if (flags & kCopyTime) to.TM = from.TM;
    }
    for (int n = 1; n <= srcArcs; ++n) {
      const OrvArcRecord& from = source->m_arcs[n];
      if (from.Valid != 1) continue;
      const int added = AddArcBuffer(1, from.PointCount, mapped(nodeMap, from.N1), mapped(nodeMap, from.N2), -999);
      if (added == 0) continue;
      OrvArcRecord& to = m_arcs[added];
      if (to.AP && from.AP) {
        std::memcpy(to.AP, from.AP, static_cast<size_t>(from.PointCount) * 3 * sizeof(double));
        if (plan == CoordPlan::kConvert)
          for (int i = 0; i < from.PointCount; ++i) convert(to.AP + 3 * i);
      }
      std::memcpy(to.CP, from.CP, sizeof(to.CP));
      if (to.CP[0] != 0 || to.CP[1] != 0) convert(to.CP);
      if (flags & kCopyFlag) to.Flag = from.Flag;
      arcMap[static_cast<size_t>(n)] = added;
      InitRecord(arcTable, added);
      arcFields.Copy(source->GetKindDb(kOrvKindArc), n, arcTable, added);
      if (flags & kCopyTime) to.TM = from.TM;
    }
    for (int n = firstNode; n <= m_nodeCount; ++n) {
      OrvNodeRecord& node = m_nodes[n];
      for (int i = 0; i < node.ArcCount; ++i) node.Arcs[i] = mapped(arcMap, node.Arcs[i]);
    }
    appendUnions(kOrvKindArc, arcMap);
    appendUnions(kOrvKindNode, nodeMap);

    if (flags & kPolygons) {
      bool destinationHasPolygons = false;
      for (int p = 1; p <= m_polygonCount && !destinationHasPolygons; ++p)
        destinationHasPolygons = m_polygons[p].Valid == 1 && !(m_polygons[p].Flag & kOrvFlagHole);
      const int polType = destinationHasPolygons ? (m_polType == 1 && source->m_polType == 1 ? 1 : 0)
                                                 : (source->m_polType == 1 ? 1 : 0);
      int appended = 0;
      for (int n = 1; n <= srcPolygons; ++n) {
        const OrvPolygonRecord& from = source->m_polygons[n];
        if (from.Valid != 1) continue;
        const int added = m_polygonCount + 1;
        m_polygonCount = added;
        OrvPolygonRecord& to = m_polygons[added];
        std::memset(static_cast<void*>(&to), 0, sizeof(to));
        to.Valid = 1;
        if (flags & kCopyFlag) to.Flag = from.Flag;
        if (from.Flag & kOrvFlagHole) to.Flag |= kOrvFlagHole;
        else StampRecord(kOrvKindPolygon, added, 0);
        if (from.BoundaryCount > 0 && from.PBA) {
          to.PBA = static_cast<int32_t*>(std::malloc(static_cast<size_t>(from.BoundaryCount) * sizeof(int32_t)));
          if (to.PBA) {
            for (int i = 0; i < from.BoundaryCount; ++i) to.PBA[i] = mapped(arcMap, from.PBA[i]);
            to.BoundaryCount = from.BoundaryCount;
          }
        }
        std::memcpy(to.CP, from.CP, sizeof(to.CP));
        if (to.CP[2] != 0) convert(to.CP);
        polygonMap[static_cast<size_t>(n)] = added;
        if (flags & kPolygonFields) {
          InitRecord(polygonTable, added);
          polygonFields.Copy(source->GetKindDb(kOrvKindPolygon), n, polygonTable, added);
        }
        if (flags & kCopyTime) to.TM = from.TM;
        ++appended;
      }
      if (polygonTable) polygonTable->SetRecordCount(m_polygonCount);
      if (appended > 0) {
        for (int p = 0; p <= m_polygonCount; ++p) {
          FreeVertexBuffer(m_polygons[p].PCH);
          m_polygons[p].PCH = nullptr;
          m_polygons[p].ChildCount = 0;
        }
        std::memset(static_cast<void*>(&m_polygons[0]), 0, sizeof(m_polygons[0]));
        UpdateBounds();
        m_polType = polType;
        RebuildIslands(nullptr);
      }
      LinkArcsToPolygons(0);
      appendUnions(kOrvKindPolygon, polygonMap);
    }
    UpdateBounds();
  }

  if (flags & kPoints) {
    for (int n = 1; n <= srcPoints; ++n) {
      const OrvPointRecord& from = source->m_points[n];
      if (from.Valid != 1) continue;
      _FPOINT position(from.P[0], from.P[1], from.P[2]);
      convertPoint(position);
      const int added = AddPoint(1, &position, -999);
      if (added == 0) continue;
      OrvPointRecord& to = m_points[added];
      if (flags & kCopyFlag) to.Flag = from.Flag;
      pointMap[static_cast<size_t>(n)] = added;
      InitRecord(pointTable, added);
      pointFields.Copy(source->GetKindDb(kOrvKindPoint), n, pointTable, added);
      if (flags & kCopyTime) to.TM = from.TM;
    }
    appendUnions(kOrvKindPoint, pointMap);
  }

  if ((flags & kCells) && haveE1) {
    QyDRect sourceExtent;
    if (source->GetExtentRect(&sourceExtent) && source->m_gridColumns > 0 && source->m_gridRows > 0) {
      auto rounded = [](double v) { return static_cast<int32_t>(v + 0.5); };
      if (m_gridColumns < 1 || m_gridRows < 1) {
        const double width = sourceExtent.Width() / source->m_gridColumns;
        const double height = sourceExtent.Height() / source->m_gridRows;
        m_gridColumns = rounded(e1.Width() / width);
        m_gridRows = rounded(e1.Height() / height);
      } else if (haveE0) {
        const double width = e0.Width() / m_gridColumns, height = e0.Height() / m_gridRows;
        m_gridColumns = rounded(e1.Width() / width);
        m_gridRows = rounded(e1.Height() / height);
        const int cells = GetCount(kOrvKindGridCell, 1);
        for (int c = 1; c <= cells; ++c) {
          OrvGridCellRecord* cell = GetGridCell(c, 0);
          if (cell == nullptr) continue;
          int column = 0, row = 0;
          PointToCell(e0.x1 + cell->Column * width, e0.y1 + cell->Row * height, &column, &row, e1);
          cell->Column = column;
          cell->Row = row;
        }
      }
      OrvDb* sourceCells = source->GetKindDb(kOrvKindGridCell);
      OrvDb* cellTable = GetKindDb(kOrvKindGridCell);
      const int cells = source->GetCount(kOrvKindGridCell, 1);
      ReserveGridCells(cells + 10);
      for (int c = 1; c <= cells; ++c) {
        const OrvGridCellRecord* cell = source->GetGridCell(c, 0);
        if (cell == nullptr) continue;
        _FPOINT centre;
        source->CellCentre(cell->Column, cell->Row, &centre.x, &centre.y, sourceExtent);
        convertPoint(centre);
        int32_t at[2] = {0, 0};
        PointToCell(centre.x, centre.y, &at[0], &at[1], e1);
        const int added = AddCell(at);
        if (added > 0 && (flags & kCellFields)) {
          InitRecord(cellTable, added);
          cellFields.Copy(sourceCells, c, cellTable, added);
        }
      }
      SortCells();
      PackCells(nullptr);
    }
  }

  RefreshStates(0xFFFF);
  SetModified(1);
  return 1;
}
