// LayerPaintServices: the bound layer's own answers to the feature drawers.
#include "render/paint/layer_paint_services.h"

#include "layers/orv_layer.h"

namespace {

// The kind indexes arrays of five whose slot 0 is unused, so this check is what keeps 0, 5 or a
// negative kind from reaching them.
bool ValidKind(int kind) { return kind >= 1 && kind <= 4; }

}  // namespace

// Hands out the stored pointer itself. Null means either a kind out of range or a member that has
// not been set yet.
RenderParams* LayerPaintServices::GetKindRenderParams(int kind) {
  return ValidKind(kind) ? renderParams[kind] : nullptr;
}

// Answers a copy, so a caller's changes do not reach the stored flags.
std::vector<uint8_t> LayerPaintServices::GetFieldRenderFlags(int kind) {
  return ValidKind(kind) ? renderFlags[kind] : std::vector<uint8_t>();
}

// The side is ignored: both sides get the same map. A bad kind empties both outputs, so fields
// from an earlier call cannot linger; neither pointer may be null.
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

// The output is emptied before the layer is checked, so a failed call cannot leave the previous
// polygon's points behind.
int LayerPaintServices::GetPolygonOutline(int polygon, std::vector<_FPOINT>* out) {
  out->clear();
  if (layer_ == nullptr) return 0;
  return layer_->GetOuterRing(polygon, *out, 0);
}

int LayerPaintServices::GetPolygonRings(int polygon, std::vector<std::vector<_FPOINT>>* out) {
  out->clear();
  if (layer_ == nullptr) return 0;
  return layer_->GetPolygonRings(polygon, *out, 0);
}

// The chain is emptied here, but the use counts are passed on as they came, so clearing them
// between polygons is not done at this level.
int LayerPaintServices::CollectPolygonArcs(std::map<int, int>* arcUses, std::vector<int>* chain) {
  chain->clear();
  if (layer_ == nullptr || arcUses == nullptr) return 0;
  return layer_->CollectPolygonArcs(*arcUses, *chain);
}

// Unlike the outline and ring calls, this one does not empty the output itself; without a layer
// the old points remain.
int LayerPaintServices::CollectArcVertices(const std::vector<int>& chain, std::vector<_FPOINT>* out) {
  if (layer_ == nullptr || out == nullptr) return 0;
  return layer_->CollectArcVertices(chain, *out);
}

// The layer also reports the segment and direction at the label point; both are dropped and the
// answer is reduced to 1 or 0.
int LayerPaintServices::GetArcLabelPoint(int arc, _FPOINT* out) {
  if (layer_ == nullptr) return 0;
  int segment = 0;
  double direction = 0;
  return layer_->GetArcLabelPoint(arc, out, &segment, &direction, 0) ? 1 : 0;
}

int LayerPaintServices::GetArcLength(int arc, double* length) {
  if (layer_ == nullptr || length == nullptr) return 0;
  return layer_->GetArcLength(arc, length);
}

// The kind is ignored. Without a layer the text keeps its old content, so check the answer before
// using it.
int LayerPaintServices::BuildLabelText(int, int record, const _FPOINT* anchor, int showRecord, int showCoords,
                                       int showHeight, const double* area, const double* length, OrvDb* table,
                                       const int* fields, int* textFlags, const char16_t* separator,
                                       std::u16string* text) {
  if (layer_ == nullptr || text == nullptr) return 0;
  // Drawn labels are built for the screen (purpose 0): fields kept out of
  // tips and prints are still shown.
  return layer_->BuildAttributeTableHtml(record, anchor, showRecord, showCoords, showHeight, area, length, table,
                                         fields, textFlags, separator, 0, text);
}

int LayerPaintServices::FindLinkRecord(int kind, int member, int* primary) {
  if (layer_ == nullptr || !ValidKind(kind)) return 0;
  return layer_->FindLinkRecord(kind, member, primary);
}

// Failure is -1 here, not the 0 of the neighbouring calls, whether the kind is bad, the layer is
// missing or the union has no record.
int LayerPaintServices::GetUnionPilot(int kind, int unionNumber) {
  if (layer_ == nullptr || !ValidKind(kind)) return -1;
  const OrvUnionRecord* u = layer_->GetAuxRecord(kind, unionNumber, 0);
  return u != nullptr ? u->Pilot : -1;
}

int LayerPaintServices::GetPolygonArea(int polygon, double* area) {
  if (layer_ == nullptr || area == nullptr) return 0;
  return layer_->GetPolygonAreaEx(polygon, area, 1, -1);
}

int LayerPaintServices::GetPolygonPerimeter(int polygon, double* length) {
  if (layer_ == nullptr || length == nullptr) return 0;
  return layer_->GetPolygonPerimeter(polygon, length);
}

// An empty string stands for a missing layer, as in FormatHeight.
std::u16string LayerPaintServices::FormatCoordinate(const _FPOINT& point, int kind, int decimals, int option,
                                                    int grouped) {
  return layer_ != nullptr ? layer_->FormatCoordinate(point, kind, decimals, option, grouped) : std::u16string();
}

std::u16string LayerPaintServices::FormatHeight(double value, int withUnit, int grouped) {
  return layer_ != nullptr ? layer_->FormatHeight(value, withUnit, grouped) : std::u16string();
}
