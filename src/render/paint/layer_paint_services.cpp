// LayerPaintServices: the bound layer's own answers to the feature drawers.
#include "render/paint/layer_paint_services.h"

#include "layers/orv_layer.h"

namespace {

bool ValidKind(int kind) { return kind >= 1 && kind <= 4; }

}  // namespace

RenderParams* LayerPaintServices::GetKindRenderParams(int kind) {
  return ValidKind(kind) ? renderParams[kind] : nullptr;
}

std::vector<uint8_t> LayerPaintServices::GetFieldRenderFlags(int kind) {
  return ValidKind(kind) ? renderFlags[kind] : std::vector<uint8_t>();
}

int LayerPaintServices::MapLabelFields(int kind, int, LabelFieldMap* map, std::vector<int>* fields) {
  if (!ValidKind(kind)) {
    map->Clear();
    fields->clear();
    return 0;
  }
  *map = labelMaps[kind];
  *fields = labelFields[kind];
  return static_cast<int>(fields->size());
}

int LayerPaintServices::GetPolygonOutline(int polygon, std::vector<_FPOINT>* out) {
  out->clear();
  if (layer_ == nullptr) return 0;
  QyArray<_FPOINT, const _FPOINT&> points;
  if (!layer_->GetPolygonOutline(polygon, points, 0, 0) || points.GetSize() < 1) return 0;
  for (int i = 0; i < points.GetSize(); ++i) out->push_back(points[i]);
  out->push_back(points[0]);
  return 1;
}

int LayerPaintServices::GetPolygonRings(int, std::vector<std::vector<_FPOINT>>* out) {
  out->clear();
  return 0;
}

int LayerPaintServices::CollectPolygonArcs(std::map<int, int>*, std::vector<int>* chain) {
  chain->clear();
  return 0;
}

int LayerPaintServices::CollectArcVertices(const std::vector<int>&, std::vector<_FPOINT>*) { return 0; }

int LayerPaintServices::GetArcLabelPoint(int arc, _FPOINT* out) {
  if (layer_ == nullptr) return 0;
  int segment = 0;
  double direction = 0;
  return layer_->GetArcLabelPoint(arc, out, &segment, &direction, 0) ? 1 : 0;
}

int LayerPaintServices::GetArcLength(int, double*) { return 0; }

int LayerPaintServices::BuildLabelText(int, int, const _FPOINT*, int, int, int, const double*, const double*, OrvDb*,
                                       const int*, int*, const char16_t*, std::u16string*) {
  return 0;
}

int LayerPaintServices::FindLinkRecord(int kind, int member, int* primary) {
  if (layer_ == nullptr || !ValidKind(kind)) return 0;
  return layer_->FindLinkRecord(kind, member, primary);
}

int LayerPaintServices::GetUnionPilot(int kind, int unionNumber) {
  if (layer_ == nullptr || !ValidKind(kind)) return -1;
  const OrvUnionRecord* u = layer_->GetAuxRecord(kind, unionNumber, 0);
  return u != nullptr ? u->Pilot : -1;
}

int LayerPaintServices::GetPolygonArea(int, double*) { return 0; }

int LayerPaintServices::GetPolygonPerimeter(int, double*) { return 0; }
