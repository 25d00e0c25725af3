// The area step of layer building: each ring of the sheet's filled areas
// becomes an arc of the "-POL" layer of its SXF layer; the layer's polygon
// builder makes the polygons of those arcs, and each takes the fill style,
// colour and hatch name of the area its first arc came from.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "attrdb/orv_db.h"
#include "exchange/cad/sxf_layer_build.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "project/orv_mgr.h"

namespace sxf_build {

namespace {

// Field numbers of the arc and polygon tables of a created layer.
namespace arc_field {
constexpr int kLayer = 0, kPenStyle = 1, kColor = 2, kWidth = 3, kCode = 4, kFigure = 5, kFid = 6;
}
namespace polygon_field {
constexpr int kLayer = 0, kStyle = 1, kColor = 2, kHatch = 3, kFigure = 4, kFid = 5;
}
constexpr int kHoleStyle = -1;
// Polygons of an import: no label-point pass and TM the number of the former
// polygon. The interior points that place the islands are looked for by the
// label search first (bit 0x100000 left off, which would start with the
// rasteriser): either gives a point inside each ring, so the nesting is the
// same, and the rasteriser took about six times as long over a large drawing.
constexpr uint32_t kPolygonBuildMode = 0x80000000u;
constexpr char16_t kAreaControl[] = u"Area_control";
constexpr char16_t kBackgroundColourParam[] = u"SXF背景色";

bool SameText(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The ring of one arc.
struct RingArc {
  int arc;
  int ring;
};

class AreaStep {
 public:
  explicit AreaStep(BuildState& s) : s_(s), r_(*s.reader), areas_(s.sheet->areas) {}

  bool Run() {
    s_.layerList.clear();
    if (!r_.layerPerSxfLayer) {
      const std::u16string title = s_.sheet->name + u"-POL";
      polygonLayer_ = r_.CreateLayer(s_.frame, title);
      s_.project->AddLayer(polygonLayer_);
      s_.layerList.push_back(polygonLayer_);
    }
    for (int i = 0; i < areas_.GetSize(); ++i) {
      if (s_.Step()) return false;
      AddRing(i);
    }
    for (OrvLayer* layer : s_.layerList) BuildPolygons(layer);
    return true;
  }

 private:
  // "Area_control" rings make no arc; one of a background-colour figure
  // names that colour on the layer of its SXF layer.
  bool IsAreaControl(const _AreaSt& ring) {
    if (ring.figureNumber <= 0 || !SameText(FromAnsi(ring.name), kAreaControl)) return false;
    if (ring.figureNumber > static_cast<int>(r_.figures.size())) return true;
    const std::u16string& figure = r_.figures[static_cast<size_t>(ring.figureNumber - 1)]->name;
    std::u16string copy;
    const std::u16string layerName = r_.GetLayerName(ring.layer, nullptr);
    if (SxfImport::IsBackgroundColorFigure(figure, &copy) && !layerName.empty())
      if (OrvLayer* layer = s_.project->FindLayerInFolders(layerName.c_str()))
        layer->SetParam(kBackgroundColourParam, figure.c_str());
    return true;
  }

  // The points of a ring in one direction or the other, hashed.
  static uint64_t HashOf(const QyArray<_FPOINT>& points, bool reversed) {
    uint64_t hash = 1469598103934665603ull ^ static_cast<uint64_t>(points.GetSize());
    const int n = static_cast<int>(points.GetSize());
    for (int k = 0; k < n; ++k) {
      const _FPOINT& p = points[reversed ? n - 1 - k : k];
      for (double v : {p.x, p.y}) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        hash = (hash ^ bits) * 1099511628211ull;
      }
    }
    return hash;
  }

  // The rings that are not holes by the hash of their points, made the
  // first time a hole asks.
  void IndexOuterRings() {
    indexed_ = true;
    QyArray<_FPOINT> points;
    for (int j = 0; j < areas_.GetSize(); ++j) {
      const _AreaSt& ring = areas_[j];
      if (ring.fillStyle == kHoleStyle) continue;
      r_.ReadPoints(ring.firstPoint, ring.pointCount, points);
      outerRings_.emplace(HashOf(points, false), j);
    }
  }

  // A hole that repeats the points of a ring that is not a hole, in either
  // order.
  bool RepeatsAnOuterRing(const QyArray<_FPOINT>& points) {
    if (!indexed_) IndexOuterRings();
    const int n = static_cast<int>(points.GetSize());
    QyArray<_FPOINT> others;
    for (const bool reversed : {false, true}) {
      const auto [first, last] = outerRings_.equal_range(HashOf(points, reversed));
      for (auto it = first; it != last; ++it) {
        const _AreaSt& other = areas_[it->second];
        if (other.pointCount != n) continue;
        r_.ReadPoints(other.firstPoint, other.pointCount, others);
        bool same = true;
        for (int k = 0; k < n && same; ++k) {
          const _FPOINT& o = others[reversed ? n - 1 - k : k];
          same = o.x == points[k].x && o.y == points[k].y;
        }
        if (same) return true;
      }
    }
    return false;
  }

  void AddRing(int index) {
    const _AreaSt& ring = areas_[index];
    if (IsAreaControl(ring)) return;
    QyArray<_FPOINT> points;
    r_.ReadPoints(ring.firstPoint, ring.pointCount, points);
    if (ring.fillStyle == kHoleStyle && RepeatsAnOuterRing(points)) return;
    OrvLayer* layer = r_.layerPerSxfLayer ? LayerOfSxfLayer(s_, ring.layer, LayerUse::kArea) : polygonLayer_;
    if (layer == nullptr || points.GetSize() < 3) return;
    // Rings are closed: the arc ends where it starts.
    const _FPOINT& first = points[0];
    const _FPOINT& last = points[points.GetSize() - 1];
    if (first.x != last.x || first.y != last.y) points.Add(first);
    const int arc = layer->AddArcBuffer(1, static_cast<int>(points.GetSize()), 0, 0, 0);
    if (arc == 0 || !r_.SetArcVertices(layer, arc, points, s_.partTransform)) return;
    OrvArcRecord* record = layer->GetArc(arc, 1);
    OrvDb* table = layer->GetKindDb(kOrvKindArc);
    table->SetCellInt(arc_field::kLayer, arc, ring.layer);
    table->SetCellInt(arc_field::kPenStyle, arc, ring.outlineFlag ? ring.outlineLineType : -1);
    table->SetCellInt(arc_field::kColor, arc, static_cast<int32_t>(r_.GetColor(ring.outlineColour)));
    table->SetCellDouble(arc_field::kWidth, arc, r_.GetLineWidth(ring.outlineWidth));
    table->SetCellInt(arc_field::kCode, arc, 0);
    std::u16string figure;
    double height = 0;
    if (ring.figureNumber > 0 && FigureName(r_, ring.figureNumber, &figure, &height)) {
      table->SetCellParsed(arc_field::kFigure, arc, figure.c_str(), 0);
      if (height != 0)
        for (int v = 0; v < record->PointCount; ++v) record->AP[3 * v + 2] = height;
    }
    table->SetCellInt(arc_field::kFid, arc, ring.fid);
    // The ring's side: right of an outer ring, left of a hole.
    const bool hole = ring.fillStyle == kHoleStyle;
    record->RA = hole ? 0 : index + 1;
    record->LA = hole ? index + 1 : 0;
    layer->UpdateArcBounds(record);
    rings_[layer].push_back(RingArc{arc, index});
  }

  void SetPolygonFields(OrvLayer* layer, int polygon, const _AreaSt& ring) {
    OrvDb* table = layer->GetKindDb(kOrvKindPolygon);
    table->SetCellInt(polygon_field::kLayer, polygon, ring.layer);
    table->SetCellInt(polygon_field::kStyle, polygon, ring.fillStyle);
    table->SetCellInt(polygon_field::kColor, polygon, static_cast<int32_t>(r_.GetColor(ring.colour)));
    table->SetCellParsed(polygon_field::kHatch, polygon, FromAnsi(ring.name).c_str(), 0);
    if (ring.figureNumber > 0 && ring.figureNumber <= static_cast<int>(r_.figures.size()))
      table->SetCellParsed(polygon_field::kFigure, polygon,
                           r_.figures[static_cast<size_t>(ring.figureNumber - 1)]->name.c_str(), 0);
    table->SetCellInt(polygon_field::kFid, polygon, ring.fid);
  }

  // One polygon per ring arc, holes nested in the outer ring before them.
  // The layer's polygons from its ring arcs by the layer's polygon builder;
  // each polygon takes the fields of the ring its first boundary arc came
  // from (a hole ring's polygon is marked a hole), a polygon of no ring
  // only Style -1.
  void BuildPolygons(OrvLayer* layer) {
    layer->RebuildNodes(0, nullptr);
    std::unordered_map<int, int> ringOfArc;
    for (const RingArc& entry : rings_[layer]) ringOfArc[entry.arc] = entry.ring;
    OrvLayer::BuildPolygonsStats stats;
    layer->BuildPolygons(0, 1, 1, &stats, kPolygonBuildMode, nullptr);
    const int count = layer->GetCount(kOrvKindPolygon, 1);
    // The ring a polygon's first boundary arc came from, -1 for none.
    auto ringOf = [&](int polygon) {
      const OrvPolygonRecord* record = layer->GetPolygon(polygon, 0);
      if (record == nullptr || record->BoundaryCount < 1 || record->PBA == nullptr) return -1;
      const auto found = ringOfArc.find(std::abs(record->PBA[0]));
      return found == ringOfArc.end() ? -1 : found->second;
    };
    // The polygons follow the order of their areas in the sheet (those of no
    // area last), so that they are drawn as the sheet draws its areas.
    std::vector<int32_t> order(static_cast<size_t>(count));
    std::vector<int> rank(static_cast<size_t>(count) + 1);
    for (int polygon = 1; polygon <= count; ++polygon) {
      order[static_cast<size_t>(polygon - 1)] = polygon;
      const int ring = ringOf(polygon);
      rank[static_cast<size_t>(polygon)] = ring < 0 ? areas_.GetSize() : ring;
    }
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
      return rank[static_cast<size_t>(a)] < rank[static_cast<size_t>(b)];
    });
    if (count > 1 && !std::is_sorted(order.begin(), order.end())) layer->ReorderPolygons(1, count, order.data());
    for (int polygon = 1; polygon <= count; ++polygon) {
      const OrvPolygonRecord* record = layer->GetPolygon(polygon, 0);
      if (record == nullptr || record->BoundaryCount < 1 || record->PBA == nullptr) continue;
      const auto found = ringOfArc.find(std::abs(record->PBA[0]));
      if (found == ringOfArc.end()) {
        layer->GetKindDb(kOrvKindPolygon)->SetCellInt(polygon_field::kStyle, polygon, kHoleStyle);
        continue;
      }
      const _AreaSt& ring = areas_[found->second];
      if (ring.fillStyle == kHoleStyle) layer->SetRecordFlags(kOrvKindPolygon, polygon, 0, kOrvFlagHole);
      SetPolygonFields(layer, polygon, ring);
    }
    layer->StampAllRecords(0);
  }

  BuildState& s_;
  SxfImport& r_;
  const QyArray<_AreaSt>& areas_;
  OrvLayer* polygonLayer_ = nullptr;
  bool indexed_ = false;
  std::unordered_multimap<uint64_t, int> outerRings_;
  std::map<OrvLayer*, std::vector<RingArc>> rings_;
};

}  // namespace

bool ConvertAreas(BuildState& s) {
  if (s.sheet->areas.GetSize() == 0) return true;
  return AreaStep(s).Run();
}

}  // namespace sxf_build
