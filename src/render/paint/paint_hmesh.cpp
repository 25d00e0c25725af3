// Stage 31: every elevation layer of the project drawn as a hill-shaded
// raster beneath the data. The part of the view a layer covers is asked of
// it in its own system (snapped to its cells and widened by two cells); the
// image it renders is laid over the rectangle it covers, converted into the
// view's system, with the layer's key colour and opacity. The first layer
// of the project is drawn last, on top. A small image of a layer that asks
// for it (transparency kind 1) is enlarged by whole cells before drawing.
#include "render/paint/paint_hmesh.h"

#include <algorithm>
#include <cmath>

#include "crs/coord_info.h"
#include "crs/view_transform.h"
#include "graphics/dib_crop_enlarge.h"
#include "graphics/packed_dib.h"
#include "layers/orv_layer.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"

namespace {

constexpr int kOpaque = 255;
constexpr double kMarginCells = 2;
// The overprint scope of the elevation stage ("HMeshOverPrintMode").
constexpr int kHMeshOverprintKind = 26;
// The side of the source rectangle laid over a layer's extent.
constexpr double kSourceSide = 1000;

// The device length of the diagonal of the extent's bounding box, 0 when a
// corner does not convert.
double ExtentDeviceDiagonal(OrvPaint& p, OrvHMeshMgr& layer, const QyDRect& extent) {
  const _FPOINT corners[4] = {{extent.x1, extent.y1, 0}, {extent.x1, extent.y2, 0}, {extent.x2, extent.y2, 0},
                              {extent.x2, extent.y1, 0}};
  QyDRect box;
  for (int i = 0; i < 4; ++i) {
    _FPOINT map = corners[i], device;
    CoordInfo::ConvertPointBetween(map, *p.viewCrs, layer);
    if (!std::isfinite(map.x) || !std::isfinite(map.y) || !p.MapToDevice(map, device)) return 0;
    if (i == 0) box = QyDRect(device.x, device.y, device.x, device.y);
    box.x1 = std::min(box.x1, device.x), box.y1 = std::min(box.y1, device.y);
    box.x2 = std::max(box.x2, device.x), box.y2 = std::max(box.y2, device.y);
  }
  return std::hypot(box.x2 - box.x1, box.y2 - box.y1);
}

// Brackets the stage with its overprint scope.
class OverprintScope {
 public:
  explicit OverprintScope(OrvPaint& p) : p_(p) { p_.ApplyOverprintMode(nullptr, kHMeshOverprintKind, 0); }
  ~OverprintScope() { p_.EndLayer(1); }
  OverprintScope(const OverprintScope&) = delete;
  OverprintScope& operator=(const OverprintScope&) = delete;

 private:
  OrvPaint& p_;
};

}  // namespace

bool HMeshViewRect(OrvPaint& p, OrvHMeshMgr& layer, QyDRect* out) {
  const _FPOINT device[4] = {{p.clientRect.x1, p.clientRect.y1, 0}, {p.clientRect.x2, p.clientRect.y1, 0},
                             {p.clientRect.x2, p.clientRect.y2, 0}, {p.clientRect.x1, p.clientRect.y2, 0}};
  bool first = true;
  for (const _FPOINT& d : device) {
    _FPOINT map;
    if (!p.DeviceToMap(d, map)) return false;
    CoordInfo::ConvertPointBetween(map, layer, *p.viewCrs);
    if (!std::isfinite(map.x) || !std::isfinite(map.y)) return false;
    if (first) *out = QyDRect(map.x, map.y, map.x, map.y), first = false;
    out->x1 = std::min(out->x1, map.x), out->y1 = std::min(out->y1, map.y);
    out->x2 = std::max(out->x2, map.x), out->y2 = std::max(out->y2, map.y);
  }
  return true;
}

namespace {

void DrawHMeshLayer(OrvPaint& p, OrvHMeshMgr* layer) {
  if (p.aborted || layer == nullptr || !layer->HasData() || p.viewCrs == nullptr || p.dc == nullptr) return;
  bool synchronised = false;
  if (p.project->GetParamInt(u"@HMeshDispSyncLayer", 0) != 0) {
    const std::u16string title = layer->GetTitle();
    if (OrvLayer* twin = p.project->FindLayer(title.c_str())) {
      if (!p.IsLayerShown(*twin)) return;
      synchronised = true;
    }
  }
  if (!layer->IsVisible() && !synchronised) return;
  // The layer's own range holds whether or not the paint controls scales.
  const int scaleControl = p.scaleControl;
  p.scaleControl = 1;
  const bool inRange = p.IsInScaleRange(layer->GetScaleDispControl()) != 0;
  p.scaleControl = scaleControl;
  if (!inRange) return;
  QyDRect extent, view;
  if (!layer->GetExtent(&extent) || !HMeshViewRect(p, *layer, &view)) return;
  QyDRect request(std::max(view.x1, extent.x1), std::max(view.y1, extent.y1), std::min(view.x2, extent.x2),
                  std::min(view.y2, extent.y2));
  if (!(request.x2 > request.x1) || !(request.y2 > request.y1)) return;
  // Snapped to the coarsest cells and widened by two of them, so that the
  // cells at the view's edge stay whole.
  double cellHeight = 0;
  double cw = layer->MaxCellSize(&cellHeight), ch = cellHeight;
  if (layer->IsDegrees()) {
    const _FPOINT centre((extent.x1 + extent.x2) / 2, (extent.y1 + extent.y2) / 2, 0);
    double ew = 0, ns = 0;
    layer->MetresToDegreeSpan(cw, &ew, nullptr, &centre);
    layer->MetresToDegreeSpan(ch, nullptr, &ns, &centre);
    cw = ew, ch = ns;
  }
  if (cw > 0 && ch > 0) {
    request.x1 = extent.x1 + (std::floor((request.x1 - extent.x1) / cw) - kMarginCells) * cw;
    request.x2 = extent.x1 + (std::floor((request.x2 - extent.x1) / cw) + kMarginCells) * cw;
    request.y1 = extent.y1 + (std::floor((request.y1 - extent.y1) / ch) - kMarginCells) * ch;
    request.y2 = extent.y1 + (std::floor((request.y2 - extent.y1) / ch) + kMarginCells) * ch;
    request.x1 = std::max(request.x1, extent.x1), request.y1 = std::max(request.y1, extent.y1);
    request.x2 = std::min(request.x2, extent.x2), request.y2 = std::min(request.y2, extent.y2);
  }
  double scale = 0;
  PackedDib* image = layer->RenderToImage(&request, &scale);
  if (image == nullptr) return;
  if (layer->GetBlendMode() == 1) {
    const int factor = HMeshEnlargeFactor(layer->GetBlendMode(), ExtentDeviceDiagonal(p, *layer, extent) / kSourceSide,
                                          image->biWidth, std::abs(image->biHeight),
                                          p.clientRect.x2 - p.clientRect.x1, p.clientRect.y2 - p.clientRect.y1);
    if (factor > 1) {
      if (PackedDib* enlarged =
              CropEnlargeDib(0, 0, image->biWidth, std::abs(image->biHeight), factor, image, nullptr)) {
        QyDibFree(image);
        image = enlarged;
      }
    }
  }
  // The covered rectangle's corners: lower left, upper left, upper right,
  // lower right, in the view's system.
  _FPOINT corners[4] = {{request.x1, request.y1, 0}, {request.x1, request.y2, 0}, {request.x2, request.y2, 0},
                        {request.x2, request.y1, 0}};
  for (_FPOINT& corner : corners) CoordInfo::ConvertPointBetween(corner, *p.viewCrs, *layer);
  // A degree layer of its own plain kind seen in Web Mercator: its image's
  // rows lie evenly in latitude and are moved to Mercator spacing, so that
  // the image laid between the corners falls on its cells.
  if (p.viewTransform->WebMercatorMode() != 0 && layer->GetProjectionKind() == 0 && layer->IsDegrees()) {
    if (PackedDib* warped = DibRowsToWebMercator(image, request.y1, request.y2)) {
      QyDibFree(image);
      image = warped;
    }
  }
  const int alpha = std::clamp(layer->GetBlendLevel(), 0, kOpaque);
  p.DrawRasterImage(image, corners, layer->GetKeyColor() & 0xFFFFFF, layer->GetKeyColorFlag(), alpha < kOpaque ? 1 : 0,
                    alpha);
  QyDibFree(image);
}

}  // namespace

int HMeshEnlargeFactor(int transparencyKind, double scale, int imageWidth, int imageHeight, double deviceWidth,
                       double deviceHeight) {
  if (transparencyKind != 1 || !(scale > 1) || imageWidth <= 0 || imageHeight <= 0) return 1;
  if (imageWidth >= kHMeshSmallImage && imageHeight >= kHMeshSmallImage) return 1;
  const double ratio = std::max(deviceWidth / imageWidth, deviceHeight / imageHeight);
  return ratio >= 1.5 && ratio < 1e6 ? static_cast<int>(std::floor(ratio + 0.5)) : 1;
}

void OrvPaint::DrawHMesh() {
  if (project == nullptr) return;
  OverprintScope scope(*this);
  for (int i = project->GetHMeshMgrCount() - 1; i >= 0; --i) {
    if (CheckAbort()) return;
    DrawHMeshLayer(*this, project->GetHMeshMgr(i));
  }
}
