// The layers' attached images, drawn at the per-layer stages 511 and 512:
// a layer's image (a scanned sheet, a georeferenced photograph, the base
// image of a new project) stretched over the four corners of the layer's
// extent, beneath the layer's features or above its polygon fills as the
// layer's upper switch says; for a layer with both keys of the map-image
// service, the service's map of the view through the background stages.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "crs/coord_info.h"
#include "crs/view_transform.h"
#include "graphics/packed_dib.h"
#include "graphics/packed_dib_scale.h"
#include "layers/layer_disp.h"
#include "layers/layer_disp_mode.h"
#include "layers/orv_layer.h"
#include "raster/orv_image.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_enlarged_image.h"
#include "render/paint/paint_project.h"
#include "render/paint/paint_stage_codes.h"

namespace {

constexpr int kImageSwitch = kSwImage - kSwFrame;  // in the record handed to the stage
constexpr uint32_t kGreyWord = 0xFE000000u;
constexpr double kLargestEnlargement = 256;

}  // namespace

RasterLook LayerImageLook(const LayerBkImage& settings, PlaneColorRecord* planes) {
  RasterLook look;
  look.keyMode = settings.TransparentOn ? 1 : 0;
  if (look.keyMode && (settings.TransparentEx & 0xFF) != 0) look.keyMode = (settings.TransparentEx & 0xFF) | 0xC0;
  look.keyColor = settings.ColorTP;
  look.fgColor = (settings.Color & 0xFFFFFF) | (settings.ColorMark ? kGreyWord : 0);
  planes->planeMask = settings.DispParams.BitMask;
  planes->planeColorBits = settings.DispParams.BitMaskC;
  std::copy(settings.DispParams.colors, settings.DispParams.colors + 8, planes->colors);
  look.planes = planes;
  look.type = settings.AlphaOn ? 1 : 0;
  look.alpha = settings.AlphaOn ? settings.Alpha : 255;
  return look;
}

void OrvPaint::DrawMapServiceImage(const uint8_t* switches, int, int stage) {
  if (aborted || switches == nullptr || !switches[kImageSwitch] || currentLayer == nullptr) return;
  OrvLayer* layer = currentLayer;
  const LayerBkImage& settings = layer->GetLayerBkImage();
  // While a display mode is applied its record of the layer says whether the
  // image shows and at which stage.
  const LayerDispMode* record = FindLayerDispMode(layer);
  const LayerBkImage& shown = record != nullptr ? record->backgroundImage : settings;
  if (!shown.Disp) return;
  const bool upper = shown.Level != 0;
  if (upper ? stage == paint_stage::kMapServiceImages : stage == paint_stage::kMapServiceImagesSecond) return;
  // With both keys of the map-image service the layer's background is the
  // service's map of the view.
  if (!layer->GetParam(u"@MappleK1", u"").empty() && !layer->GetParam(u"@MappleK2", u"").empty()) {
    if (backgroundStages != nullptr) backgroundStages->DrawMappleImage(*this);
    return;
  }
  OrvImage* image = layer->GetImage(0);
  const PackedDib* dib = image != nullptr ? image->GetDib() : nullptr;
  if (dib != nullptr) DrawLayerImage(layer, dib, settings);
}

void OrvPaint::DrawLayerImage(OrvLayer* layer, const PackedDib* image, const LayerBkImage& settings) {
  if (layer == nullptr || image == nullptr) return;
  QyDRect extent{};
  if (!layer->GetBoundingRect(&extent) || !(extent.Width() > 0) || !(extent.Height() > 0)) return;
  // The extent's corners run lower left, upper left, upper right, lower
  // right, as the image is drawn into them.
  const CoordBlock& block = layer->GetBlock();
  const CoordPoint* points = layer->IsDegrees() ? block.DegQP : block.RectQP;
  _FPOINT corners[4];
  for (int i = 0; i < 4; ++i) corners[i] = points[i];
  const int w = image->biWidth, h = std::abs(image->biHeight);
  const QyDRect pixels(0, 0, w, h);
  QyDRect visible;
  double scale = 0;
  const int visibleFlags = 4 | (layer->GetProjectionKind() == 0 && viewTransform->WebMercatorMode() ? 1 : 0);
  if (!GetVisibleSourceRect(corners, &pixels, &visible, &scale, visibleFlags)) return;
  const OrvImage* source = layer->GetImage(0);
  const int flags = (source != nullptr && source->IsCmyk() ? kRasterCmyk : 0) |
                    (layer->GetProjectionKind() == 1 ? kRasterWebMercatorRows : kRasterLatitudeRows);
  PlaneColorRecord planes;
  const RasterLook look = LayerImageLook(settings, &planes);
  // Zoomed in past two device pixels an image pixel: the visible part
  // resampled a whole factor larger, so that its pixels stay sharp squares.
  if ((settings.ZoomPixels || this->settings.imageUltraFine) && scale > 2) {
    const double k = std::floor(std::min(scale, kLargestEnlargement));
    const double vw = visible.x2 - visible.x1, vh = visible.y2 - visible.y1;
    // The resampler counts rows from the bottom.
    PackedDib* enlarged =
        QyDibScaledSubImageF(static_cast<int32_t>(std::lround(vw * k)), static_cast<int32_t>(std::lround(vh * k)),
                             visible.x1, h - visible.y2, vw, vh, image);
    if (enlarged != nullptr) {
      _FPOINT quad[4];
      const double s1 = visible.x1 / w, s2 = visible.x2 / w, t1 = 1 - visible.y2 / h, t2 = 1 - visible.y1 / h;
      // An image whose rows lie evenly in Web Mercator, on a Web Mercator
      // view: the share is taken in metres.
      if (viewTransform->WebMercatorMode() != 0 && layer->GetProjectionKind() == 1)
        ShareOfCornersInMetres(corners, *layer, s1, s2, t1, t2, quad);
      else
        ShareOfCorners(corners, s1, s2, t1, t2, quad);
      DrawRasterImage(enlarged, quad, look.fgColor, look.planes, look.keyMode, look.keyColor, look.type, look.alpha,
                      flags);
      QyDibFree(enlarged);
      return;
    }
  }
  DrawRasterImage(image, corners, look.fgColor, look.planes, look.keyMode, look.keyColor, look.type, look.alpha, flags);
}
