// The union writers of ShpExport: MultiPoint (8, 18), PolyLineZ and
// PolyLineM (13, 23) and PolygonZ, PolygonM and multi-part Polygon (15, 25,
// 5). A union of the layer becomes one record of all its members, headed by
// its main member's attribute row; every object outside the unions becomes
// a record of its own. Z values and ranges in these records are the stored
// heights times the writer's scale; measures are the no-data value.
#include <algorithm>

#include "exchange/shp_export.h"
#include "exchange/shp_record_bytes.h"
#include "foundation/qy_array.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"

using shp_bytes::AppendBox;
using shp_bytes::AppendLe;
using shp_bytes::kNoMeasure;
using shp_bytes::WriteRecord;

namespace {

// The box of the points, both corners taken through the transform.
template <typename Transform>
void PointsBox(const std::vector<std::vector<_FPOINT>>& parts, const Transform& transform, double box[4]) {
  // The first vertex seeds all four sides, so the zeros the caller puts in the box never widen it:
  // points at x = 500 and x = 700 give 500 to 700, not 0 to 700.
  bool first = true;
  for (const auto& part : parts)
    for (const _FPOINT& p : part) {
      if (first || p.x < box[0]) box[0] = p.x;
      if (first || p.y < box[1]) box[1] = p.y;
      if (first || p.x > box[2]) box[2] = p.x;
      if (first || p.y > box[3]) box[3] = p.y;
      first = false;
    }
  // Two corners are enough only while the transform handles x and y independently and keeps both
  // increasing. One that rotated or flipped an axis would need every vertex transformed before the
  // comparison.
  _FPOINT low, high;
  transform(_FPOINT(box[0], box[1]), low);
  transform(_FPOINT(box[2], box[3]), high);
  box[0] = low.x;
  box[1] = low.y;
  box[2] = high.x;
  box[3] = high.y;
}

// The measured types answer false here, which makes the file header's Z range zero for them.
bool HasZ(int shapeType) {
  return shapeType == kShpTypeMultiPointZ || shapeType == kShpTypePolyLineZ || shapeType == kShpTypePolygonZ;
}

}  // namespace

// Like the two wrappers below, this only fixes the object kind. On return, rows[i] holds the
// number of the object that heads record i + 1.
int ShpExport::WriteMultiPoints(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer, int shapeType,
                                std::vector<int32_t>& rows) {
  return WriteUnionKind(main, index, layer, shapeType, kOrvKindPoint, rows);
}

int ShpExport::WritePolyLinesZM(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer, int shapeType,
                                std::vector<int32_t>& rows) {
  return WriteUnionKind(main, index, layer, shapeType, kOrvKindArc, rows);
}

int ShpExport::WritePolygonsZM(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer, int shapeType,
                               std::vector<int32_t>& rows) {
  return WriteUnionKind(main, index, layer, shapeType, kOrvKindPolygon, rows);
}

// Works in two passes: unions first, marking their members, then every valid object left unmarked.
// The headers come last because the Z range is known only once all records are out. Returns 0 when
// cancelled, or when there is no record and empty sets are not wanted.
int ShpExport::WriteUnionKind(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer, int shapeType, int kind,
                              std::vector<int32_t>& rows) {
  const int count = layer->GetCount(kind, 1);
  // Object numbers start at 1, so the extra slot lets them index directly; the max keeps a
  // negative count from becoming a huge size.
  std::vector<uint8_t> used(static_cast<size_t>(std::max(count, 0)) + 1, 0);
  double fileZMin = 0, fileZMax = 0;
  auto writeRecord = [&](const std::vector<int32_t>& members) {
    double zMin = 0, zMax = 0;
    // The number comes from the rows already accepted, so a record that fails uses none up: after
    // two written records the next is 3, and stays 3 until one succeeds.
    const int record = static_cast<int>(rows.size()) + 1;
    int written = 0;
    if (kind == kOrvKindPoint) written = WriteMultiPointRecord(main, index, layer, members, record, shapeType, zMin, zMax);
    else if (kind == kOrvKindArc) written = WritePolyLineZMRecord(main, index, layer, members, record, shapeType, zMin, zMax);
    else written = WritePolygonZMRecord(main, index, layer, members, record, shapeType, zMin, zMax);
    if (!written) return;
    // An empty list means this is the first written record, whose range replaces the initial
    // zeros. Both tests must therefore run before the push below.
    if (rows.empty() || zMin < fileZMin) fileZMin = zMin;
    if (rows.empty() || zMax > fileZMax) fileZMax = zMax;
    rows.push_back(members.front());
  };

  if (unions_) {
    // Unions are counted under 20 plus the kind of their members.
    const int unionCount = layer->GetCount(20 + kind, 1);
    for (int u = 1; u <= unionCount; ++u) {
      QyArray<int> found;
      if (layer->GetAuxMembers(kind, u, found) < 1) continue;
      std::vector<int32_t> members(found.GetData(), found.GetData() + found.GetSize());
      // The bounds test keeps a stray member number from indexing outside the marks. Marking does
      // not depend on the record being written, so the second pass leaves these objects alone
      // either way.
      for (int32_t m : members)
        if (m >= 1 && m <= count) used[m] = 1;
      writeRecord(members);
    }
  }
  for (int n = 1; n <= count; ++n) {
    if (ProgressCancelled(n, count)) return 0;
    if (used[n] || !layer->IsValidObject(kind, n, 0)) continue;
    // Holes go out as inner rings of the polygon around them, not as records. The validity test
    // above has to come first, as the polygon pointer is dereferenced unchecked.
    if (kind == kOrvKindPolygon && (layer->GetPolygon(n, 0)->Flag & kOrvFlagHole)) continue;
    writeRecord({n});
  }
  if (rows.empty() && !writeEmpty_) return 0;
  WriteHeaders(main, index, layer, shapeType, kind, HasZ(shapeType) ? fileZMin : 0, HasZ(shapeType) ? fileZMax : 0);
  return 1;
}

// Builds the whole content in memory: type, box, counts, part starts, all XY pairs, then the
// optional Z and M blocks. A PolyLineZ with parts of 2 and 3 vertices takes 4 + 32 + 8 + 8 + 80 +
// 56 + 56 = 244 bytes. The callers guarantee at least one part; without a vertex, zMin and zMax
// would stay as passed in.
void ShpExport::WritePartsRecord(ExchangeFile& main, ExchangeFile& index,
                                 const std::vector<std::vector<_FPOINT>>& parts, int record, int shapeType,
                                 bool withZ, bool withM, double& zMin, double& zMax) const {
  std::vector<uint8_t> content;
  AppendLe<int32_t>(content, shapeType);
  double box[4] = {0, 0, 0, 0};
  PointsBox(parts, [this](const _FPOINT& in, _FPOINT& out) { TransformPoint(in, out); }, box);
  AppendBox(content, box);
  // Multipoint records have neither a part count nor part starts, only the point total.
  const bool multiPoint = shapeType == kShpTypeMultiPoint || shapeType == kShpTypeMultiPointZ;
  int32_t total = 0;
  for (const auto& part : parts) total += static_cast<int32_t>(part.size());
  if (!multiPoint) AppendLe<int32_t>(content, static_cast<int32_t>(parts.size()));
  AppendLe<int32_t>(content, total);
  if (!multiPoint) {
    // Each start is the index of the part's first vertex in the joined list: parts of 4 and 3
    // vertices give 0 and 4, with a total of 7.
    int32_t start = 0;
    for (const auto& part : parts) {
      AppendLe<int32_t>(content, start);
      start += static_cast<int32_t>(part.size());
    }
  }
  bool first = true;
  for (const auto& part : parts)
    for (const _FPOINT& p : part) {
      _FPOINT out;
      TransformPoint(p, out);
      AppendLe(content, out.x);
      AppendLe(content, out.y);
      // Height takes only the scale, while x and y go through the point transform. The range is
      // gathered even when no Z block follows.
      const double z = p.z * scale_;
      if (first || z < zMin) zMin = z;
      if (first || z > zMax) zMax = z;
      first = false;
    }
  // The format puts the range before the values, so the loop above must have finished.
  if (withZ) {
    AppendLe(content, zMin);
    AppendLe(content, zMax);
    for (const auto& part : parts)
      for (const _FPOINT& p : part) AppendLe(content, p.z * scale_);
  }
  if (withM) {
    AppendLe(content, kNoMeasure);
    AppendLe(content, kNoMeasure);
    for (int32_t i = 0; i < total; ++i) AppendLe(content, kNoMeasure);
  }
  WriteRecord(main, index, record, content);
}

int ShpExport::WriteMultiPointRecord(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer,
                                     const std::vector<int32_t>& members, int record, int shapeType, double& zMin,
                                     double& zMax) {
  // All members share a single part, since a multipoint has no divisions.
  std::vector<std::vector<_FPOINT>> parts(1);
  for (int32_t m : members) {
    const OrvPointRecord* p = layer->GetPoint(m, 0);
    if (p) parts[0].emplace_back(p->P[0], p->P[1], p->P[2]);
  }
  if (parts[0].empty()) return 0;
  const bool withZ = shapeType == kShpTypeMultiPointZ;
  WritePartsRecord(main, index, parts, record, shapeType, withZ, withZ, zMin, zMax);
  return 1;
}

int ShpExport::WritePolyLineZMRecord(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer,
                                     const std::vector<int32_t>& members, int record, int shapeType, double& zMin,
                                     double& zMax) {
  std::vector<std::vector<_FPOINT>> parts;
  for (int32_t m : members) {
    std::vector<_FPOINT> vertices;
    if (layer->GetArcVertices(m, vertices)) parts.push_back(std::move(vertices));
  }
  if (parts.empty()) return 0;
  // Both line types written here end with a measure block, so that flag is constant and only the Z
  // block depends on the type.
  WritePartsRecord(main, index, parts, record, shapeType, shapeType == kShpTypePolyLineZ, true, zMin, zMax);
  return 1;
}

int ShpExport::WritePolygonZMRecord(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer,
                                    const std::vector<int32_t>& members, int record, int shapeType, double& zMin,
                                    double& zMax) {
  std::vector<std::vector<_FPOINT>> parts;
  for (int32_t m : members) {
    std::vector<_FPOINT> outline;
    // A member without an outer ring is passed over together with its holes, which would otherwise
    // follow another member's outline.
    if (!layer->GetOuterRing(m, outline, 0)) continue;
    // The format's orientation, as the single-part polygon writer keeps it.
    shp_bytes::OrientRing(outline, true);
    parts.push_back(std::move(outline));
    std::vector<std::vector<_FPOINT>> holes;
    layer->GetPolygonRings(m, holes, 1);
    for (auto& hole : holes) {
      // Fewer than three vertices enclose no area, so such a hole is dropped.
      if (hole.size() < 3) continue;
      // Holes run opposite to the outline; in a Shapefile that direction is what tells them from
      // outer rings.
      shp_bytes::OrientRing(hole, false);
      parts.push_back(std::move(hole));
    }
  }
  if (parts.empty()) return 0;
  const bool withZ = shapeType == kShpTypePolygonZ;
  // PolygonZ carries both blocks, PolygonM measures alone, and plain Polygon neither.
  const bool withM = withZ || shapeType == kShpTypePolygonM;
  WritePartsRecord(main, index, parts, record, shapeType, withZ, withM, zMin, zMax);
  return 1;
}
