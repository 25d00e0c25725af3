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
  mutable std::vector<char16_t> text;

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
      ReserveTexts(source->GetField(i), target[static_cast<size_t>(i)] >= 0 && !viaText[static_cast<size_t>(i)]
                                            ? destination->GetField(target[static_cast<size_t>(i)])
                                            : nullptr);
    }
  }

  // A text field copied as it is: the destination's store grows once by
  // the source's texts instead of step by step.
  static void ReserveTexts(OrvDbField* from, OrvDbField* to) {
    if (from == nullptr || to == nullptr || !from->GetTextStore() || !to->HasTextStore()) return;
    const uint64_t used = to->GetTextStore() ? to->GetTextStore()->GetUsed() : 0;
    const uint64_t bytes = used + from->GetTextStore()->GetUsed();
    if (bytes < 0xFFFFFFFFull) to->ReserveTextStore(static_cast<uint32_t>(bytes));
  }

  void Copy(OrvDb* source, int sourceRecord, OrvDb* destination, int destinationRecord) const {
    if (!active) return;
    for (size_t i = 0; i + 1 < target.size(); ++i)
      if (target[i] >= 0) CopyField(i, source, sourceRecord, destination, destinationRecord);
  }

  // Copy for many records, field by field: rows[k] takes sourceRows[k].
  void CopyRows(OrvDb* source, const std::vector<int32_t>& sourceRows, OrvDb* destination,
                const std::vector<int32_t>& rows) const {
    if (!active) return;
    for (size_t i = 0; i + 1 < target.size(); ++i) {
      const int to = target[i];
      if (to < 0) continue;
      if (!viaText[i] && (destination->CopyPlainCellsFrom(to, rows, source, static_cast<int>(i), sourceRows) ||
                          destination->CopyTextCellsFrom(to, rows, source, static_cast<int>(i), sourceRows)))
        continue;
      for (size_t k = 0; k < rows.size(); ++k) CopyField(i, source, sourceRows[k], destination, rows[k]);
    }
  }

 private:
  void CopyField(size_t i, OrvDb* source, int sourceRecord, OrvDb* destination, int destinationRecord) const {
    const int to = target[i];
    if (viaText[i]) {
      // One text buffer for every copy (the text is written terminated).
      if (text.empty()) text.assign(8192, 0);
      text[0] = 0;
      source->GetCellText(static_cast<int>(i), sourceRecord, text.data(), 8192, 0);
      destination->SetCellParsed(to, destinationRecord, text.data(), 0);
    } else {
      CopyCellValue(source, static_cast<int>(i), sourceRecord, destination, to, destinationRecord);
    }
  }
};

// The destination's attribute record n takes the table's default row.
void InitRecord(OrvDb* table, int n) {
  if (table == nullptr) return;
  table->EnsureCapacity(n);
  table->CopyRecordWithin(n, 0, 0);
}

// The appended records of one kind: each takes the table's default row,
// then its source record's fields, as InitRecord and FieldMap::Copy record
// by record would. `map` gives each source record's number here (0 for one
// not appended).
void CopyAttributes(OrvDb* source, OrvDb* table, const FieldMap& fields, const std::vector<int32_t>& map) {
  if (table == nullptr) return;
  std::vector<int32_t> sourceRows, rows;
  sourceRows.reserve(map.size());
  rows.reserve(map.size());
  int32_t last = 0;
  for (size_t n = 1; n < map.size(); ++n)
    if (map[n] > 0) {
      sourceRows.push_back(static_cast<int32_t>(n));
      rows.push_back(map[n]);
      last = std::max(last, map[n]);
    }
  if (rows.empty() || !table->EnsureCapacity(last)) return;
  if (!table->CopyRecordToRows(0, rows)) {
    for (size_t k = 0; k < rows.size(); ++k) {
      InitRecord(table, rows[k]);
      fields.Copy(source, sourceRows[k], table, rows[k]);
    }
    return;
  }
  fields.CopyRows(source, sourceRows, table, rows);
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
  // Whether the module can take a point across at all: the middle of the
  // source's extent (a point on the far side of the earth has no plane
  // coordinates).
  _FPOINT probe, out;
  QyDRect box;
  if (source.GetBoundingRect(&box)) probe = _FPOINT(box.CenterX(), box.CenterY());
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
  CoordPoint* corners = block.Type == kCoordDegrees ? block.DegQP : block.RectQP;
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

// One append of a source layer to this layer: the numbers the source's
// records take here (0 for a record not appended), the attribute field maps
// and the extents before and after the append, handed from step to step.
class OrvLayer::Appender {
 public:
  Appender(OrvLayer& destination, OrvLayer& from, bool convertCoords, uint32_t appendFlags)
      : dst(destination),
        src(from),
        convert(convertCoords),
        flags(appendFlags),
        srcNodes(from.m_nodeCount),
        srcArcs(from.m_arcCount),
        srcPolygons(from.m_polygonCount),
        srcPoints(from.m_pointCount) {}

  // Every valid position of the source has a place in this layer's system.
  bool AllPositionsConvert();
  bool Reserve();
  // The extent grows over the source's, taken into this layer's system.
  void GrowExtent();
  // Kinds that the source lacks go, with the attribute bits of dropped kinds.
  void DropMissingKinds();
  void BuildFieldMaps();
  void AppendNetwork();
  void AppendPoints();
  void AppendCells();

 private:
  void AppendNodes();
  void AppendArcs();
  // The arc lists of the appended nodes renumbered to the appended arcs.
  void RenumberNodeArcs(int firstNode);
  void AppendPolygons();
  // The polygon type after the append: the source's when this layer has no
  // polygons of its own, else 1 only when both are of type 1.
  int PolygonTypeAfterAppend() const;
  void AppendPolygon(int n, const OrvPolygonRecord& from);
  // The island lists rebuilt over all polygons.
  void RebuildIslandLists(int polType);
  // Union records of one member kind, members renumbered.
  void AppendUnions(int memberKind, const std::vector<int32_t>& map);
  // Cells already here move to the grown grid.
  void RegridExistingCells(const QyDRect& sourceExtent);
  void AddSourceCells(const QyDRect& sourceExtent);

  void ConvertXy(double* xyz) const;
  void ConvertPoint(_FPOINT& p) const {
    if (convert) ConvertInPlace(src, dst, &p, 1);
  }
  static int32_t Mapped(const std::vector<int32_t>& map, int32_t signedNumber);

  OrvLayer& dst;
  OrvLayer& src;
  const bool convert;
  uint32_t flags;
  const int srcNodes, srcArcs, srcPolygons, srcPoints;
  QyDRect e0, e1;
  int haveE0 = 0, haveE1 = 0;
  bool boundsFresh = false;  // every arc's and polygon's box recomputed since the last change
  FieldMap nodeFields, arcFields, polygonFields, pointFields, cellFields;
  std::vector<int32_t> nodeMap, arcMap, polygonMap, pointMap;
};

bool OrvLayer::Appender::AllPositionsConvert() {
  for (int n = 1; n <= srcNodes; ++n) {
    const OrvNodeRecord& r = src.m_nodes[n];
    _FPOINT p(r.P[0], r.P[1], r.P[2]);
    if (r.Valid == 1 && !ConvertInPlace(src, dst, &p, 1)) return false;
  }
  for (int n = 1; n <= srcPoints; ++n) {
    const OrvPointRecord& r = src.m_points[n];
    _FPOINT p(r.P[0], r.P[1], r.P[2]);
    if (r.Valid == 1 && !ConvertInPlace(src, dst, &p, 1)) return false;
  }
  std::vector<_FPOINT> vertices;
  for (int n = 1; n <= srcArcs; ++n) {
    const OrvArcRecord& r = src.m_arcs[n];
    if (r.Valid != 1 || r.AP == nullptr) continue;
    vertices.resize(static_cast<size_t>(r.PointCount));
    for (int i = 0; i < r.PointCount; ++i) vertices[i] = _FPOINT(r.AP[3 * i], r.AP[3 * i + 1], r.AP[3 * i + 2]);
    if (!ConvertInPlace(src, dst, vertices.data(), r.PointCount)) return false;
  }
  return true;
}

bool OrvLayer::Appender::Reserve() {
  if (!(dst.ReserveArcs(srcArcs + 10) && dst.ReserveNodes(srcNodes + 10) && dst.ReservePolygons(srcPolygons + 10) &&
        dst.ReservePoints(srcPoints + 10)))
    return false;
  // The attribute tables grow once to their size after the append instead
  // of doubling record by record (a table that cannot grow here still may
  // in smaller steps).
  const struct {
    int kind, records;
  } tables[] = {{kOrvKindNode, dst.m_nodeCount + srcNodes},
                {kOrvKindArc, dst.m_arcCount + srcArcs},
                {kOrvKindPolygon, dst.m_polygonCount + srcPolygons},
                {kOrvKindPoint, dst.m_pointCount + srcPoints}};
  for (const auto& t : tables)
    if (OrvDb* table = dst.GetKindDb(t.kind)) table->EnsureCapacity(t.records + 10);
  return true;
}

void OrvLayer::Appender::GrowExtent() {
  haveE0 = dst.GetExtentRect(&e0);
  QyDRect cover;
  bool have = haveE0 && src.GetExtentRect(&cover) && !src.IsPaper();
  if (have && convert) {
    QyDRect converted;
    have = src.TransformRectCorners(cover, dst, converted, nullptr) && std::isfinite(converted.x1) &&
           std::isfinite(converted.y1) && std::isfinite(converted.x2) && std::isfinite(converted.y2);
    cover = converted;
  } else if (have && src.IsDegrees() != dst.IsDegrees()) {
    have = false;
  }
  CoordBlock grown = dst.GetBlock();
  if (have && WidenExtent(grown, e0, cover) && !dst.IsSameBlock(grown, 0)) dst.SetCoordBlock(grown);
  haveE1 = dst.GetExtentRect(&e1);
}

void OrvLayer::Appender::DropMissingKinds() {
  if (!src.ContainsArcs()) flags &= ~kNodesArcs;
  if (!src.ContainsPolygons() || !(flags & kNodesArcs)) flags &= ~kPolygons;
  if (!src.ContainsPoints()) flags &= ~kPoints;
  if (!src.ContainsGridCells()) flags &= ~(kCells | kCellFields);
  if (!(flags & kNodesArcs)) flags &= ~(kArcFields | kNodeFields);
  if (!(flags & kPolygons)) flags &= ~kPolygonFields;
  if (!(flags & kPoints)) flags &= ~kPointFields;
}

void OrvLayer::Appender::BuildFieldMaps() {
  struct Kind {
    uint32_t copyBit, addBit;
    int kind;
    FieldMap* map;
  };
  const Kind kinds[] = {{kNodeFields, kAddNodeFields, kOrvKindNode, &nodeFields},
                        {kArcFields, kAddArcFields, kOrvKindArc, &arcFields},
                        {kPolygonFields, kAddPolygonFields, kOrvKindPolygon, &polygonFields},
                        {kPointFields, kAddPointFields, kOrvKindPoint, &pointFields},
                        {kCellFields, kAddCellFields, kOrvKindGridCell, &cellFields}};
  for (const Kind& k : kinds)
    if (flags & k.copyBit) k.map->Build(src.GetKindDb(k.kind), dst.GetKindDb(k.kind), flags & k.addBit);
  nodeMap.assign(static_cast<size_t>(srcNodes) + 10, 0);
  arcMap.assign(static_cast<size_t>(srcArcs) + 10, 0);
  polygonMap.assign(static_cast<size_t>(srcPolygons) + 10, 0);
  pointMap.assign(static_cast<size_t>(srcPoints) + 10, 0);
}

void OrvLayer::Appender::ConvertXy(double* xyz) const {
  if (!convert) return;
  _FPOINT p(xyz[0], xyz[1], xyz[2]);
  ConvertInPlace(src, dst, &p, 1);
  xyz[0] = p.x;
  xyz[1] = p.y;
}

int32_t OrvLayer::Appender::Mapped(const std::vector<int32_t>& map, int32_t signedNumber) {
  const int32_t n = signedNumber < 0 ? -signedNumber : signedNumber;
  if (n < 1 || static_cast<size_t>(n) >= map.size()) return 0;
  return signedNumber < 0 ? -map[static_cast<size_t>(n)] : map[static_cast<size_t>(n)];
}

void OrvLayer::Appender::AppendUnions(int memberKind, const std::vector<int32_t>& map) {
  const int count = src.RawCount(20 + memberKind);
  for (int u = 1; u <= count; ++u) {
    const OrvUnionRecord* onion = src.GetAuxRecord(memberKind, u, 0);
    if (onion == nullptr) continue;
    QyArray<int> members;
    for (int i = 0; i < onion->MemberCount; ++i) members.Add(Mapped(map, onion->Members[i]));
    const int added = dst.AddUnionFromList(memberKind, members);
    if (added) dst.SetUnionPilot(memberKind, added, onion->Pilot, 1);
  }
}

void OrvLayer::Appender::AppendNetwork() {
  if (!(flags & kNodesArcs)) return;
  const int firstNode = dst.m_nodeCount + 1;
  AppendNodes();
  AppendArcs();
  RenumberNodeArcs(firstNode);
  AppendUnions(kOrvKindArc, arcMap);
  AppendUnions(kOrvKindNode, nodeMap);
  if (flags & kPolygons) AppendPolygons();
  // The island rebuild has just recomputed every box, and nothing after it
  // moves a vertex or drops a polygon that still has its arcs.
  if (!boundsFresh) dst.UpdateBounds();
}

void OrvLayer::Appender::AppendNodes() {
  OrvDb* table = dst.GetKindDb(kOrvKindNode);
  for (int n = 1; n <= srcNodes; ++n) {
    const OrvNodeRecord& from = src.m_nodes[n];
    if (from.Valid != 1) continue;
    _FPOINT position(from.P[0], from.P[1], from.P[2]);
    ConvertPoint(position);
    const int added = dst.AddNode(1, from.ArcCount, &position, -999);
    if (added == 0) continue;
    OrvNodeRecord& to = dst.m_nodes[added];
    if (from.ArcCount > 0 && from.Arcs) {
      to.Arcs = static_cast<int32_t*>(dst.ReallocVertexBuffer(to.Arcs, 0, from.ArcCount * sizeof(int32_t)));
      if (to.Arcs) std::memcpy(to.Arcs, from.Arcs, from.ArcCount * sizeof(int32_t));
      to.ArcCount = to.Arcs ? from.ArcCount : 0;
    }
    nodeMap[static_cast<size_t>(n)] = added;
    if (flags & kCopyFlag) to.Flag = from.Flag;
    if (flags & kCopyTime) to.TM = from.TM;
  }
  CopyAttributes(src.GetKindDb(kOrvKindNode), table, nodeFields, nodeMap);
}

void OrvLayer::Appender::AppendArcs() {
  OrvDb* table = dst.GetKindDb(kOrvKindArc);
  // Only a curve still current for its arc travels with it.
  src.RemoveStaleColorMaps();
  for (int n = 1; n <= srcArcs; ++n) {
    const OrvArcRecord& from = src.m_arcs[n];
    if (from.Valid != 1) continue;
    const int added = dst.AddArcBuffer(1, from.PointCount, Mapped(nodeMap, from.N1), Mapped(nodeMap, from.N2), -999);
    if (added == 0) continue;
    OrvArcRecord& to = dst.m_arcs[added];
    if (to.AP && from.AP) {
      std::memcpy(to.AP, from.AP, static_cast<size_t>(from.PointCount) * 3 * sizeof(double));
      if (convert)
        for (int i = 0; i < from.PointCount; ++i) ConvertXy(to.AP + 3 * i);
    }
    std::memcpy(to.CP, from.CP, sizeof(to.CP));
    if (to.CP[0] != 0 || to.CP[1] != 0) ConvertXy(to.CP);
    if (flags & kCopyFlag) to.Flag = from.Flag;
    arcMap[static_cast<size_t>(n)] = added;
    if (flags & kCopyTime) to.TM = from.TM;
    // The copy of the arc's curve is stamped with the appended arc's time,
    // which is the source's with 0x20000000: stamped with the source's time
    // below a newer arc it would be stale at once and dropped.
    if (const OrvArcCurve* curve = src.m_curveDefinitions.Find(n)) {
      OrvArcCurve copy = *curve;
      for (_FPOINT& point : copy.points) {
        double xyz[3] = {point.x, point.y, point.z};
        ConvertXy(xyz);
        point = _FPOINT(xyz[0], xyz[1], xyz[2]);
      }
      copy.time = static_cast<uint32_t>(dst.m_arcs[added].TM);
      dst.m_curveDefinitions.Add(copy.SetArcNumber(added));
    }
  }
  CopyAttributes(src.GetKindDb(kOrvKindArc), table, arcFields, arcMap);
}

void OrvLayer::Appender::RenumberNodeArcs(int firstNode) {
  for (int n = firstNode; n <= dst.m_nodeCount; ++n) {
    OrvNodeRecord& node = dst.m_nodes[n];
    for (int i = 0; i < node.ArcCount; ++i) node.Arcs[i] = Mapped(arcMap, node.Arcs[i]);
  }
}

int OrvLayer::Appender::PolygonTypeAfterAppend() const {
  bool destinationHasPolygons = false;
  for (int p = 1; p <= dst.m_polygonCount && !destinationHasPolygons; ++p)
    destinationHasPolygons = dst.m_polygons[p].Valid == 1 && !(dst.m_polygons[p].Flag & kOrvFlagHole);
  return destinationHasPolygons ? (dst.m_polType == 1 && src.m_polType == 1 ? 1 : 0) : (src.m_polType == 1 ? 1 : 0);
}

void OrvLayer::Appender::AppendPolygons() {
  const int polType = PolygonTypeAfterAppend();
  int appended = 0;
  for (int n = 1; n <= srcPolygons; ++n) {
    const OrvPolygonRecord& from = src.m_polygons[n];
    if (from.Valid != 1) continue;
    AppendPolygon(n, from);
    ++appended;
  }
  OrvDb* table = dst.GetKindDb(kOrvKindPolygon);
  if (flags & kPolygonFields) CopyAttributes(src.GetKindDb(kOrvKindPolygon), table, polygonFields, polygonMap);
  if (table) table->SetRecordCount(dst.m_polygonCount);
  if (appended > 0) RebuildIslandLists(polType);
  dst.LinkArcsToPolygons(0);
  AppendUnions(kOrvKindPolygon, polygonMap);
}

void OrvLayer::Appender::AppendPolygon(int n, const OrvPolygonRecord& from) {
  const int added = dst.m_polygonCount + 1;
  dst.m_polygonCount = added;
  OrvPolygonRecord& to = dst.m_polygons[added];
  std::memset(static_cast<void*>(&to), 0, sizeof(to));
  to.Valid = 1;
  if (flags & kCopyFlag) to.Flag = from.Flag;
  if (from.Flag & kOrvFlagHole) to.Flag |= kOrvFlagHole;
  else dst.StampRecord(kOrvKindPolygon, added, 0);
  if (from.BoundaryCount > 0 && from.PBA) {
    to.PBA = static_cast<int32_t*>(std::malloc(static_cast<size_t>(from.BoundaryCount) * sizeof(int32_t)));
    if (to.PBA) {
      for (int i = 0; i < from.BoundaryCount; ++i) to.PBA[i] = Mapped(arcMap, from.PBA[i]);
      to.BoundaryCount = from.BoundaryCount;
    }
  }
  std::memcpy(to.CP, from.CP, sizeof(to.CP));
  if (to.CP[2] != 0) ConvertXy(to.CP);
  polygonMap[static_cast<size_t>(n)] = added;
  if (flags & kCopyTime) to.TM = from.TM;
}

void OrvLayer::Appender::RebuildIslandLists(int polType) {
  for (int p = 0; p <= dst.m_polygonCount; ++p) {
    dst.FreeVertexBuffer(dst.m_polygons[p].PCH);
    dst.m_polygons[p].PCH = nullptr;
    dst.m_polygons[p].ChildCount = 0;
  }
  std::memset(static_cast<void*>(&dst.m_polygons[0]), 0, sizeof(dst.m_polygons[0]));
  dst.UpdateBounds();
  boundsFresh = true;
  dst.m_polType = polType;
  dst.RebuildIslands(nullptr);
}

void OrvLayer::Appender::AppendPoints() {
  if (!(flags & kPoints)) return;
  OrvDb* table = dst.GetKindDb(kOrvKindPoint);
  for (int n = 1; n <= srcPoints; ++n) {
    const OrvPointRecord& from = src.m_points[n];
    if (from.Valid != 1) continue;
    _FPOINT position(from.P[0], from.P[1], from.P[2]);
    ConvertPoint(position);
    const int added = dst.AddPoint(1, &position, -999);
    if (added == 0) continue;
    OrvPointRecord& to = dst.m_points[added];
    if (flags & kCopyFlag) to.Flag = from.Flag;
    pointMap[static_cast<size_t>(n)] = added;
    if (flags & kCopyTime) to.TM = from.TM;
  }
  CopyAttributes(src.GetKindDb(kOrvKindPoint), table, pointFields, pointMap);
  AppendUnions(kOrvKindPoint, pointMap);
}

void OrvLayer::Appender::AppendCells() {
  if (!(flags & kCells) || !haveE1) return;
  QyDRect sourceExtent;
  if (!src.GetExtentRect(&sourceExtent) || src.m_gridColumns <= 0 || src.m_gridRows <= 0) return;
  RegridExistingCells(sourceExtent);
  AddSourceCells(sourceExtent);
  dst.SortCells();
  dst.PackCells(nullptr);
}

void OrvLayer::Appender::RegridExistingCells(const QyDRect& sourceExtent) {
  auto rounded = [](double v) { return static_cast<int32_t>(v + 0.5); };
  if (dst.m_gridColumns < 1 || dst.m_gridRows < 1) {
    // A layer without a grid takes the source's cell size.
    const double width = sourceExtent.Width() / src.m_gridColumns;
    const double height = sourceExtent.Height() / src.m_gridRows;
    dst.m_gridColumns = rounded(e1.Width() / width);
    dst.m_gridRows = rounded(e1.Height() / height);
    return;
  }
  if (!haveE0) return;
  const double width = e0.Width() / dst.m_gridColumns, height = e0.Height() / dst.m_gridRows;
  dst.m_gridColumns = rounded(e1.Width() / width);
  dst.m_gridRows = rounded(e1.Height() / height);
  const int cells = dst.GetCount(kOrvKindGridCell, 1);
  for (int c = 1; c <= cells; ++c) {
    OrvGridCellRecord* cell = dst.GetGridCell(c, 0);
    if (cell == nullptr) continue;
    int column = 0, row = 0;
    dst.PointToCell(e0.x1 + cell->Column * width, e0.y1 + cell->Row * height, &column, &row, e1);
    cell->Column = column;
    cell->Row = row;
  }
}

void OrvLayer::Appender::AddSourceCells(const QyDRect& sourceExtent) {
  OrvDb* sourceCells = src.GetKindDb(kOrvKindGridCell);
  OrvDb* cellTable = dst.GetKindDb(kOrvKindGridCell);
  const int cells = src.GetCount(kOrvKindGridCell, 1);
  dst.ReserveGridCells(cells + 10);
  for (int c = 1; c <= cells; ++c) {
    const OrvGridCellRecord* cell = src.GetGridCell(c, 0);
    if (cell == nullptr) continue;
    _FPOINT centre;
    src.CellCentre(cell->Column, cell->Row, &centre.x, &centre.y, sourceExtent);
    ConvertPoint(centre);
    int32_t at[2] = {0, 0};
    dst.PointToCell(centre.x, centre.y, &at[0], &at[1], e1);
    const int added = dst.AddCell(at);
    if (added > 0 && (flags & kCellFields)) {
      InitRecord(cellTable, added);
      cellFields.Copy(sourceCells, c, cellTable, added);
    }
  }
}

int OrvLayer::AppendLayerEx(OrvLayer* source, uint32_t flags, uint32_t /*options*/, QyProgress* /*progress*/) {
  if (source == nullptr) return 0;
  const CoordPlan plan = ChooseCoordPlan(*source, *this);
  if (plan == CoordPlan::kRefuse) return 0;

  // The source's network is checked and repaired first; a repair may
  // renumber its nodes.
  if (source->CheckArcs(0x23, nullptr, nullptr) == 1) source->CheckArcs(0x23, nullptr, nullptr);

  Appender append(*this, *source, plan == CoordPlan::kConvert, flags);
  // Every position must have a place in this layer's system before anything
  // changes.
  if (plan == CoordPlan::kConvert && !append.AllPositionsConvert()) return 0;
  if (!append.Reserve()) return 0;
  append.GrowExtent();
  append.DropMissingKinds();
  append.BuildFieldMaps();
  append.AppendNetwork();
  append.AppendPoints();
  append.AppendCells();

  RefreshStates(0xFFFF);
  SetModified(1);
  return 1;
}
