// OrvPaint's multi-piece polygon labels ("@PolMultiAttr"): a polygon that the
// view cuts into several visible pieces gets one label on each piece that is
// large enough to hold one.
#include <cmath>
#include <optional>
#include <vector>

#include "geometry/poly_mask_op.h"
#include "geometry/qy_plane_geom.h"
#include "geometry/qy_rect_clip.h"
#include "geometry/qy_segment_relations.h"
#include "layers/orv_layer.h"
#include "render/paint/orv_paint.h"

int OrvPaint::DrawPolygonPieceLabels(int polygon, const _FPOINT& anchor, const double* area,
                                     const double* perimeter, int white) {
  OrvLayer* layer = currentLayer;
  if (layer == nullptr || layerServices == nullptr) return 0;
  PolygonDrawContext& w = fillWork;
  std::vector<_FPOINT> outline;
  if (!layerServices->GetPolygonOutline(polygon, &outline) || outline.size() < 3) return 0;
  std::vector<std::vector<_FPOINT>> rings;
  layerServices->GetPolygonRings(polygon, &rings);
  // One device path: the outline, then every hole ring from the last to the
  // first, each followed by the path's first point.
  std::vector<_FPOINT> path;
  path.reserve(outline.size());
  auto addMapped = [&](const _FPOINT& p) {
    _FPOINT d;
    MapToDevice(p, d);
    path.push_back(d);
  };
  for (const _FPOINT& p : outline) addMapped(p);
  const _FPOINT first = path.front();
  for (auto ring = rings.rbegin(); ring != rings.rend(); ++ring) {
    for (const _FPOINT& p : *ring) addMapped(p);
    path.push_back(first);
  }
  const QyDRect screen(drawRect.x1 + 1, drawRect.y1 + 1, drawRect.x2 - 2, drawRect.y2 - 2);
  std::vector<std::vector<_FPOINT>> pieces;
  QyClipPointsToRect(path.data(), static_cast<int>(path.size()), screen, &pieces);
  const char16_t* separator = w.horizontal ? attrSeparator.c_str() : nullptr;
  std::optional<PolyMaskOp> inside;  // made on first use: it reads its setting
  int labelled = 0;
  for (const std::vector<_FPOINT>& piece : pieces) {
    if (piece.size() <= 3) continue;
    if (std::fabs(QyPolygonSignedAreaPts(piece.data(), static_cast<int>(piece.size()))) < 1.0) continue;
    _FPOINT at = anchor;
    if (QyPointInRing(anchor, piece) != 1) {
      // A point inside the piece, taken only when it lies in this polygon
      // itself and not in one of its islands or holes.
      _FPOINT found;
      if (!inside) inside.emplace();
      if (inside->LabelPointD(piece.data(), nullptr, static_cast<int>(piece.size()), &found, nullptr, 0) < 1) continue;
      _FPOINT map;
      DeviceToMap(_FPOINT(found.x, found.y), map);
      if (layer->FindPolygonAt(map, polygon, 0) != polygon) continue;
      at = _FPOINT(found.x, found.y);
    }
    const int r = DrawFeatureLabel(polygon, at, w.showRecordNumber, 0, 0, area, perimeter, w.table, w.fields.data(),
                                   w.labelMap, w.noGdiplus, separator, w.font, w.sizeFix, white, w.noRotation,
                                   w.renderParams, 1, 1, w.noPolTextAlign, nullptr, nullptr);
    if (r == -1) return -1;
    ++labelled;
  }
  return labelled;
}
