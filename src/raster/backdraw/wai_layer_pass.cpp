#include "raster/backdraw/wai_layer_pass.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "crs/coord_info.h"
#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"
#include "raster/backdraw/dib_surface.h"
#include "raster/backdraw/tile_support.h"
#include "raster/orv_wai.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"

namespace {

constexpr int kOpaque = 255;

OrvWai* WaiOf(OrvPaint& p) {
  return p.project != nullptr ? dynamic_cast<OrvWai*>(p.project->GetWaiObject()) : nullptr;
}

// The image's four corners on the device: converted from the image's own
// system into the view's, then through the view mapping.
bool DeviceCorners(OrvPaint& p, const _OrvWaiImageF& entry, _FPOINT* device) {
  CoordInfo image;
  image.SetBlock(entry.coord);
  const CoordPoint* corners = nullptr;
  if (entry.coord.Type == kCoordPlane) corners = entry.coord.RectQP;
  else if (entry.coord.Type == kCoordDegrees) corners = entry.coord.DegQP;
  if (corners == nullptr || p.viewCrs == nullptr) return false;
  for (int i = 0; i < 4; ++i) {
    _FPOINT point = corners[i];
    CoordInfo::ConvertPointBetween(point, *p.viewCrs, image);
    p.MapToDevice(point, device[i]);
    if (!std::isfinite(device[i].x) || !std::isfinite(device[i].y)) return false;
  }
  return true;
}

// A 32-bit premultiplied copy of a 24-bit picture with the colour key left
// out and the layer's alpha, drawn through a memory context.
void BlendPicture(OrvPaint& p, const PackedDib* rgb, const RECT& r, int alpha, bool keyed, uint32_t key) {
  const int w = rgb->biWidth, h = std::abs(rgb->biHeight);
  DibSurface surface;
  if (!surface.Fit(p.dc, w, h)) return;
  surface.FillPremultiplied(rgb, keyed, key);
  BLENDFUNCTION function{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), AC_SRC_ALPHA};
  GdiAlphaBlend(p.dc, r.left, r.top, r.right - r.left, r.bottom - r.top, surface.memory, 0, 0, w, h, function);
}

}  // namespace

int DrawWaiImage(OrvPaint& p, OrvWaiLayer& layer, int index, int transparency) {
  _OrvWaiImage* entry = layer.GetImage(index);
  if (entry == nullptr || entry->f.Hide || entry->f.header.biSize != kDibHeaderSize || p.dc == nullptr) return 0;
  _FPOINT corners[4];
  if (!DeviceCorners(p, entry->f, corners)) return 0;
  double x1 = corners[0].x, y1 = corners[0].y, x2 = x1, y2 = y1;
  for (const _FPOINT& c : corners) {
    x1 = std::min(x1, c.x), y1 = std::min(y1, c.y);
    x2 = std::max(x2, c.x), y2 = std::max(y2, c.y);
  }
  const RECT r{static_cast<int32_t>(std::lround(x1)), static_cast<int32_t>(std::lround(y1)),
               static_cast<int32_t>(std::lround(x2)), static_cast<int32_t>(std::lround(y2))};
  if (r.right <= r.left || r.bottom <= r.top) return 0;
  if (r.right < p.clientRect.x1 || r.left > p.clientRect.x2 || r.bottom < p.clientRect.y1 || r.top > p.clientRect.y2)
    return 0;
  // Every kind of entry is drawn from its whole image here.
  if (!layer.Fix16BitImage(index) || entry->image == nullptr) return 0;
  const PackedDib* image = entry->image;
  const int alpha = layer.Blend != 0 ? std::clamp(layer.Alpha, 0, kOpaque) : kOpaque;
  if (alpha < kOpaque || transparency != 0) {
    PackedDib* rgb = QyDibTo24Bit(image, 0xFFFFFF);
    if (rgb == nullptr) return 0;
    BlendPicture(p, rgb, r, alpha, transparency != 0, layer.ColorTP);
    QyDibFree(rgb);
    return 1;
  }
  SetStretchBltMode(p.dc, COLORONCOLOR);
  StretchDIBits(p.dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, image->biWidth,
                std::abs(image->biHeight), QyDibBits(image), reinterpret_cast<const BITMAPINFO*>(image),
                DIB_RGB_COLORS, SRCCOPY);
  return 1;
}

int DrawWaiLayers(OrvPaint& p, int stage) {
  if (p.CheckAbort()) return 1;
  OrvWai* set = WaiOf(p);
  if (set == nullptr || p.viewCrs == nullptr) return 0;
  const CoordBlock view = p.viewCrs->GetBlock();
  std::vector<int> chosen;
  if (set->DrawAllLayer != 0) {
    const int order = p.project->GetParamInt(u"@WaiLayerOrderMode", 0);
    if (set->ListLayersToDraw(view, p.scaleDenominator, nullptr, &chosen, order << 1) == 0) return 0;
  } else {
    const int best = set->ChooseLayer(view, p.viewArea.width, p.clientRect.x2 - p.clientRect.x1, p.scaleDenominator,
                                      nullptr, 0);
    if (best < 0) return 0;
    chosen.push_back(best);
  }
  const int titlePaint = p.project->GetParamInt(u"@WaiLayerTitlePaint", 0);
  for (int index : chosen) {
    if (p.CheckAbort()) return 1;
    OrvWaiLayer* layer = set->GetLayer(index);
    if (layer == nullptr) continue;
    if ((stage == 0) == (layer->TopLevel != 0)) continue;
    layer->SortImages(5);
    uint32_t transparency = layer->Transparent != 0 || layer->TopLevel != 0 ? 1 : 0;
    if (transparency == 1 && layer->TransparentEx != 0) transparency = layer->TransparentEx | 0xC0;
    int drawn = 0;
    for (int i = 0; i < layer->GetImageCount(); ++i) {
      if (p.CheckAbort()) return 1;
      drawn += DrawWaiImage(p, *layer, i, static_cast<int>(transparency));
    }
    if (drawn > 0 && chosen.size() == 1 && titlePaint != 0) {
      const int append = layer->Blend != 0 && layer->Alpha != 0 && layer->Alpha != kOpaque ? 1 : 0;
      DrawTileAttribution(&p, layer->GetTitle(), append);
    }
  }
  return 0;
}
