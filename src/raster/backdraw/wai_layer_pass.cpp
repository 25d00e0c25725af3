/*
 * Draws the image layers of the project's WAI object into a paint, and can request tiles for the
 * visible part beforehand. Both passes find the object through the paint's project and share one
 * choice of layers: all eligible ones or the single best. Prefetching maps each image's corners to
 * the device, works out the visible pixel range and hands it to the layer's tile store. Drawing
 * runs in stages that separate top-level layers from the others. Both passes return 1 when the
 * paint is aborted and 0 otherwise.
 */
#include "raster/backdraw/wai_layer_pass.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "crs/coord_info.h"
#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"
#include "raster/backdraw/tile_support.h"
#include "raster/orv_wai.h"
#include "raster/orv_wimage.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"

namespace {

constexpr int kOpaque = 255;

OrvWai* WaiOf(OrvPaint& p) {
  // The result is null without a project, and also when the object is of another class.
  return p.project != nullptr ? dynamic_cast<OrvWai*>(p.project->GetWaiObject()) : nullptr;
}

// The image's four corners on the device: converted from the image's own
// system into the view's, then through the view mapping.
bool DeviceCorners(OrvPaint& p, const _OrvWaiImageF& entry, _FPOINT* device) {
  CoordInfo image;
  image.SetBlock(entry.coord);
  const CoordPoint* corners = nullptr;
  // The block's type decides which set of corners is read; with any other type there is no
  // placement.
  if (entry.coord.Type == kCoordPlane) corners = entry.coord.RectQP;
  else if (entry.coord.Type == kCoordDegrees) corners = entry.coord.DegQP;
  if (corners == nullptr || p.viewCrs == nullptr) return false;
  for (int i = 0; i < 4; ++i) {
    // The conversion works in place, so it gets a copy and the image's stored corners stay as they
    // are.
    _FPOINT point = corners[i];
    CoordInfo::ConvertPointBetween(point, *p.viewCrs, image);
    p.MapToDevice(point, device[i]);
    if (!std::isfinite(device[i].x) || !std::isfinite(device[i].y)) return false;
  }
  return true;
}

// Where an image lies on the device (its corners' bounding box), the part of
// its pixel grid in view (with a 2-pixel margin) and device pixels per image
// pixel.
struct WaiPlacement {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int width = 0, height = 0;
  double vx1 = 0, vy1 = 0, vx2 = 0, vy2 = 0;
  double scale = 0;
};

WaiPlacement PlaceOnDevice(const OrvPaint& p, const _FPOINT* corners, int width, int height) {
  WaiPlacement at;
  at.x1 = at.x2 = corners[0].x;
  at.y1 = at.y2 = corners[0].y;
  for (int i = 1; i < 4; ++i) {
    at.x1 = std::min(at.x1, corners[i].x), at.y1 = std::min(at.y1, corners[i].y);
    at.x2 = std::max(at.x2, corners[i].x), at.y2 = std::max(at.y2, corners[i].y);
  }
  at.width = width, at.height = height;
  const double dw = at.x2 - at.x1, dh = at.y2 - at.y1;
  // On this early return the visible range and scale keep their zeros, which the caller's size
  // test then rejects.
  if (dw <= 0 || dh <= 0 || width <= 0 || height <= 0) return at;
  constexpr double kMargin = 2;
  // For an image 1000 pixels wide lying on device x 100 to 600, with a client area from 0 to 400,
  // vx1 is -204, clamped to 0, and vx2 is 302 / 500 * 1000 = 604.
  at.vx1 = std::clamp((p.clientRect.x1 - kMargin - at.x1) / dw * width, 0.0, double(width));
  at.vx2 = std::clamp((p.clientRect.x2 + kMargin - at.x1) / dw * width, 0.0, double(width));
  at.vy1 = std::clamp((p.clientRect.y1 - kMargin - at.y1) / dh * height, 0.0, double(height));
  at.vy2 = std::clamp((p.clientRect.y2 + kMargin - at.y1) / dh * height, 0.0, double(height));
  at.scale = (dw / width + dh / height) / 2;
  return at;
}

}  // namespace

namespace {

// The layers to draw: every eligible one in the order mode's order, or the
// one that fits the view best; empty when none.
std::vector<int> ChooseWaiLayers(OrvPaint& p, OrvWai& set, int order) {
  const CoordBlock view = p.viewCrs->GetBlock();
  std::vector<int> chosen;
  // The paint's viewCrs is used without a test here, so callers check it first. A negative result
  // from ChooseLayer leaves the list empty.
  if (set.DrawAllLayer != 0) {
    set.ListLayersToDraw(view, p.scaleDenominator, nullptr, &chosen, order << 1);
  } else {
    const int best = set.ChooseLayer(view, p.viewArea.width, p.clientRect.x2 - p.clientRect.x1, p.scaleDenominator,
                                     nullptr, 0);
    if (best >= 0) chosen.push_back(best);
  }
  return chosen;
}

}  // namespace

void PrefetchWaiImageTiles(OrvPaint& p, OrvWaiLayer& layer, int index) {
  _OrvWaiImage* entry = layer.GetImage(index);
  if (entry == nullptr || entry->f.Hide || entry->f.header.biSize != kDibHeaderSize) return;
  _FPOINT corners[4];
  if (!DeviceCorners(p, entry->f, corners)) return;
  const WaiPlacement at = PlaceOnDevice(p, corners, entry->f.header.biWidth, std::abs(entry->f.header.biHeight));
  // The negated comparisons also turn away values that are not numbers.
  if (!(at.x2 > at.x1) || !(at.y2 > at.y1) || !(at.vx2 > at.vx1) || !(at.vy2 > at.vy1)) return;
  if (layer.GetLoadKind(index) != 3) return;
  OrvWImage* store = layer.GetTileStoreOfImage(index);
  if (store == nullptr) return;
  // The range is widened to whole pixels and its upper end is the last pixel, not one past it: vx2
  // = 1000 in a 1000-pixel image gives 999.
  const int32_t rect[4] = {std::max(static_cast<int32_t>(std::floor(at.vx1)), 0),
                           std::max(static_cast<int32_t>(std::floor(at.vy1)), 0),
                           std::min(static_cast<int32_t>(std::ceil(at.vx2)), at.width - 1),
                           std::min(static_cast<int32_t>(std::ceil(at.vy2)), at.height - 1)};
  store->Prefetch(rect, at.scale, 0);
}

int PrefetchWaiTiles(OrvPaint& p) {
  if (p.CheckAbort()) return 1;
  OrvWai* set = WaiOf(p);
  if (set == nullptr || p.viewCrs == nullptr) return 0;
  for (int index : ChooseWaiLayers(p, *set, 0)) {
    OrvWaiLayer* layer = set->GetLayer(index);
    if (layer == nullptr) continue;
    for (int i = 0; i < layer->GetImageCount(); ++i) PrefetchWaiImageTiles(p, *layer, i);
  }
  return 0;
}

int DrawWaiLayers(OrvPaint& p, int stage) {
  if (p.CheckAbort()) return 1;
  OrvWai* set = WaiOf(p);
  if (set == nullptr || p.viewCrs == nullptr) return 0;
  const int order = set->DrawAllLayer != 0 ? p.project->GetParamInt(u"@WaiLayerOrderMode", 0) : 0;
  const std::vector<int> chosen = ChooseWaiLayers(p, *set, order);
  if (chosen.empty()) return 0;
  const int titlePaint = p.project->GetParamInt(u"@WaiLayerTitlePaint", 0);
  for (int index : chosen) {
    if (p.CheckAbort()) return 1;
    OrvWaiLayer* layer = set->GetLayer(index);
    if (layer == nullptr) continue;
    // Stage 0 draws layers without TopLevel; any other stage draws only those with it.
    if ((stage == 0) == (layer->TopLevel != 0)) continue;
    layer->SortImages(5);
    // The value is 0 for a plain layer and 1 for a transparent or top-level one. A nonzero
    // TransparentEx replaces the 1, so 5 gives 0xC5.
    uint32_t transparency = layer->Transparent != 0 || layer->TopLevel != 0 ? 1 : 0;
    if (transparency == 1 && layer->TransparentEx != 0) transparency = layer->TransparentEx | 0xC0;
    int drawn = 0;
    for (int i = 0; i < layer->GetImageCount(); ++i) {
      if (p.CheckAbort()) return 1;
      drawn += DrawWaiImage(p, *layer, i, static_cast<int>(transparency));
    }
    // The title is painted only if something was drawn and the layer is the only one chosen.
    if (drawn > 0 && chosen.size() == 1 && titlePaint != 0) {
      const int append = layer->Blend != 0 && layer->Alpha != 0 && layer->Alpha != kOpaque ? 1 : 0;
      DrawTileAttribution(&p, layer->GetTitle(), append);
    }
  }
  return 0;
}
