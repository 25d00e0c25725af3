// A map drawn onto an auxiliary output device: its layers one after the
// other, each object with the pen, fill and text values of its
// attribute table, its points mapped to the device by the view's transform.
#include <cstring>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_aux_dev.h"
#include "layers/orv_layer.h"
#include "render/paint/orv_paint_aux.h"
#include "render/symbology/symbol_records.h"

namespace {

constexpr int kNoLineStyle = 5;
constexpr int kTextSizeHeightOffset = 16;  // the text-size cell: size word, width flag, 8 bytes, height

int FieldOf(OrvDb* table, const char16_t* name) { return table ? table->FindField(name) : -1; }

}  // namespace

int OrvPaintAux::DrawMap(const std::vector<OrvLayer*>& layers) {
  if (device == nullptr) return 0;
  int drawn = 0;
  for (OrvLayer* layer : layers)
    if (layer != nullptr && layer->GetStatus() != 0) drawn += DrawLayer(layer);
  device->BeginLayer(nullptr);
  return drawn;
}

int OrvPaintAux::DrawLayer(OrvLayer* layer) {
  device->BeginLayer(layer);
  int drawn = 0;

  // Arcs: polylines with the arc's colour and width.
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  const int arcColour = FieldOf(arcs, u"Color"), arcWidth = FieldOf(arcs, u"Width");
  for (int n = 1; n <= layer->GetCount(kOrvKindArc, 1); ++n) {
    const OrvArcRecord* arc = layer->GetArc(n, 0);
    if (arc == nullptr || arc->Valid != 1 || arc->PointCount < 2) continue;
    OrvAuxPen pen;
    if (arcColour >= 0) pen.colour = static_cast<uint32_t>(arcs->GetCellInt(arcColour, n, 0)) & 0xFFFFFF;
    if (arcWidth >= 0 && arcs->GetCellDouble(arcWidth, n, 0) > 0)
      pen.width = static_cast<float>(arcs->GetCellDouble(arcWidth, n, 0));
    device->SetPen(pen);
    ClearPolylines();
    ResetRun();
    MoveTo(_FPOINT(arc->AP[0], arc->AP[1], arc->AP[2]));
    for (int k = 1; k < arc->PointCount; ++k) SetLastPoint(_FPOINT(arc->AP[3 * k], arc->AP[3 * k + 1], arc->AP[3 * k + 2]));
    FlushPolylines();
    ++drawn;
  }

  // Polygons: filled in their colour, rings one after the other; their
  // borders are the layer's arcs.
  OrvDb* polygons = layer->GetKindDb(kOrvKindPolygon);
  const int polygonColour = FieldOf(polygons, u"Color");
  PolBrush solid;
  std::memset(&solid, 0, sizeof solid);
  const PolBrush* previousRecord = state->fontRecord;
  const int previousDraw = state->drawOn;
  state->fontRecord = &solid;
  state->drawOn = 1;
  for (int n = 1; n <= layer->GetCount(kOrvKindPolygon, 1); ++n) {
    const OrvPolygonRecord* polygon = layer->GetPolygon(n, 0);
    if (polygon == nullptr || polygon->Valid != 1) continue;
    // The outer ring, then the rings of the polygons inside it.
    std::vector<std::vector<_FPOINT>> rings(1);
    if (!layer->GetOuterRing(n, rings[0], 0) || rings[0].size() < 3) continue;
    layer->GetPolygonRings(n, rings, 0);
    OrvAuxBrush brush;
    if (polygonColour >= 0) brush.colour = static_cast<uint32_t>(polygons->GetCellInt(polygonColour, n, 0)) & 0xFFFFFF;
    device->SetBrush(brush);
    OrvAuxPen none;
    none.style = kNoLineStyle;
    device->SetPen(none);
    BeginPolygon();
    for (size_t r = 0; r < rings.size(); ++r) {
      std::vector<_FPOINT>& ring = rings[r];
      if (ring.size() < 3) continue;
      if (ring.front().x != ring.back().x || ring.front().y != ring.back().y) ring.push_back(ring.front());
      if (r > 0) MarkRingStart();
      for (const _FPOINT& p : ring) AddPolygonPoint(p, 1);
    }
    FlushPolygon();
    ++drawn;
  }
  state->fontRecord = previousRecord;
  state->drawOn = previousDraw;

  // Points: texts where they carry one, point marks otherwise.
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  const int text = FieldOf(points, u"Text"), colour = FieldOf(points, u"Color"), size = FieldOf(points, u"Size"),
            rotation = FieldOf(points, u"Rotation"), align = FieldOf(points, u"Align");
  for (int n = 1; n <= layer->GetCount(kOrvKindPoint, 1); ++n) {
    const OrvPointRecord* point = layer->GetPoint(n, 0);
    if (point == nullptr || point->Valid != 1) continue;
    _FPOINT at;
    MapPoint(_FPOINT(point->P[0], point->P[1], point->P[2]), at);
    char16_t buffer[1024] = {};
    if (text >= 0) points->GetCellText(text, n, buffer, 1023, 0);
    if (buffer[0] == 0) {
      device->OutputPointMark(at);
      ++drawn;
      continue;
    }
    double height = 2.5;
    if (size >= 0)
      if (const auto* cell = static_cast<const uint8_t*>(points->GetCellString(size, n, 0, nullptr))) {
        double stored = 0;
        std::memcpy(&stored, cell + kTextSizeHeightOffset, sizeof stored);
        if (stored > 0) height = stored;
      }
    const uint32_t textColour = colour >= 0 ? static_cast<uint32_t>(points->GetCellInt(colour, n, 0)) & 0xFFFFFF : 0;
    const double angle = rotation >= 0 ? points->GetCellDouble(rotation, n, 0) : 0;
    const int alignment = align >= 0 ? points->GetCellInt(align, n, 0) : 8;
    device->OutputText(at, buffer, u"", height, 0, height, alignment, angle, textColour);
    ++drawn;
  }
  return drawn;
}
