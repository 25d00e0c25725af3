// The layers' attached images, drawn at the per-layer stages 511 and 512:
// a layer's image (a scanned sheet, a georeferenced photograph, the base
// image of a new project) stretched over the four corners of the layer's
// extent, beneath the layer's features or above its polygon fills as the
// layer's upper switch says.
#include <algorithm>
#include <cstdlib>

#include "crs/coord_info.h"
#include "crs/view_transform.h"
#include "graphics/packed_dib.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer.h"
#include "raster/orv_image.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_stage_codes.h"

namespace {

constexpr int kImageSwitch = kSwImage - kSwFrame;  // in the record handed to the stage

}  // namespace

void OrvPaint::DrawMapServiceImage(const uint8_t* switches, int, int stage) {
  if (aborted || switches == nullptr || !switches[kImageSwitch] || currentLayer == nullptr) return;
  OrvLayer* layer = currentLayer;
  const LayerBkImage& settings = layer->GetLayerBkImage();
  if (!settings.Disp) return;
  const bool upper = settings.Level != 0;
  if (upper ? stage == paint_stage::kMapServiceImages : stage == paint_stage::kMapServiceImagesSecond) return;
  // With both keys of the map-image service the layer's background is the
  // service's map, which this renderer does not fetch.
  if (!layer->GetParam(u"@MappleK1", u"").empty() && !layer->GetParam(u"@MappleK2", u"").empty()) return;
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
  const QyDRect pixels(0, 0, image->biWidth, std::abs(image->biHeight));
  QyDRect visible;
  const int visibleFlags = 4 | (layer->GetProjectionKind() == 0 && viewTransform->WebMercatorMode() ? 1 : 0);
  if (!GetVisibleSourceRect(corners, &pixels, &visible, nullptr, visibleFlags)) return;
  const int flags = layer->GetProjectionKind() == 1 ? kRasterWebMercatorRows : kRasterLatitudeRows;
  int keyMode = settings.TransparentOn ? 1 : 0;
  if (keyMode && (settings.TransparentEx & 0xFF) != 0) keyMode = (settings.TransparentEx & 0xFF) | 0xC0;
  PlaneColorRecord planes;
  planes.planeMask = settings.DispParams.BitMask;
  planes.planeColorBits = settings.DispParams.BitMaskC;
  std::copy(settings.DispParams.colors, settings.DispParams.colors + 8, planes.colors);
  DrawRasterImage(image, corners, settings.Color & 0xFFFFFF, &planes, keyMode, settings.ColorTP, settings.AlphaOn ? 1 : 0,
                  settings.AlphaOn ? settings.Alpha : 255, flags);
}
