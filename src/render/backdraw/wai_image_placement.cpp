// One image of a wide-area image layer placed in the view: the corners of
// its coordinate block (moved by the "@WAIOFFSET" shift when the project has
// one), drawn whole on its four corners when turned, by its Web Mercator
// bounds when its pixel grid follows Web Mercator, and otherwise whole or in
// blocks that fit the renderer's image budget, each block on its share of
// the corners.
#include <algorithm>
#include <cmath>
#include <vector>

#include "crs/coord_info.h"
#include "crs/view_transform.h"
#include "crs/web_mercator.h"
#include "crs/web_mercator_converter.h"
#include "graphics/packed_dib.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "render/backdraw/offset_layer.h"
#include "render/backdraw/wai_layer_pass.h"
#include "raster/orv_wai.h"
#include "raster/orv_wimage.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_enlarged_image.h"
#include "render/paint/paint_project.h"

namespace {

constexpr double kWebMercatorHalfWorld = kWebMercatorHalfCircumference;
constexpr double kUnturned = 1e-6;
constexpr int64_t kLargestTurnedImage = 100000000;
constexpr uint32_t kGreyWord = 0xFE000000u;
constexpr int kCmykFlag = 0x200;

QyDRect BoxOf(const _FPOINT* points, int count) {
  QyDRect box(points[0].x, points[0].y, points[0].x, points[0].y);
  for (int i = 1; i < count; ++i) {
    box.x1 = std::min(box.x1, points[i].x), box.y1 = std::min(box.y1, points[i].y);
    box.x2 = std::max(box.x2, points[i].x), box.y2 = std::max(box.y2, points[i].y);
  }
  return box;
}

WebMercatorConverter Metres() {
  WebMercatorConverter converter;
  converter.SetScale(kWebMercatorHalfWorld, kWebMercatorHalfWorld);
  return converter;
}

// What every drawing of the image's pixels shares.
struct WaiDraw {
  OrvPaint& p;
  CoordInfo& image;  // the image's own system
  uint32_t colour;
  PlaneColorRecord planes;
  int keyMode;
  uint32_t keyColor;
  int type, alpha;

  // The quad (image coordinates) taken into the view's system and drawn.
  int Draw(const PackedDib* dib, const _FPOINT quad[4], int flags) {
    _FPOINT inView[4];
    for (int i = 0; i < 4; ++i) {
      inView[i] = quad[i];
      CoordInfo::ConvertPointBetween(inView[i], *p.viewCrs, image);
    }
    return p.DrawRasterImage(dib, inView, colour, &planes, keyMode, keyColor, type, alpha, flags);
  }
};

}  // namespace

namespace {

// Where an image lies in the view, as drawing and prefetching both see it.
struct WaiImageView {
  CoordInfo image;  // the image's own system
  int width = 0, height = 0;
  bool degrees = false;
  _FPOINT corners[4];  // moved by the "@WAIOFFSET" shift
  double angle = 0;
  bool webGrid = false;
  QyDRect imageMetres;  // the Web Mercator bounds of a web-grid image
  QyDRect visible;      // the part of the pixel grid in view
  double scale = 0;     // device pixels per image pixel
};

// Places the entry in the view; false when it has no corners or none of it
// is in view.
bool PlaceWaiImage(OrvPaint& p, const _OrvWaiImageF& f, WaiImageView* at) {
  at->width = f.header.biWidth, at->height = std::abs(f.header.biHeight);
  at->image.SetBlock(f.coord);
  at->image.Recompute();
  at->degrees = f.coord.Type == kCoordDegrees;
  if (!at->degrees && f.coord.Type != kCoordPlane) return false;
  const CoordPoint* stored = at->degrees ? f.coord.DegQP : f.coord.RectQP;
  _FPOINT* corners = at->corners;
  for (int i = 0; i < 4; ++i) corners[i] = stored[i];
  // The marker layer's shift moves the drawing, never the stored entry.
  _FPOINT run;
  if (OffsetLayerRun(p.project, u"@WAIOFFSET", &run))
    for (int i = 0; i < 4; ++i) corners[i].x += run.x, corners[i].y += run.y;
  QyRotRect extent;
  ExtentFromCorners(corners, &extent);
  if (!(extent.width > 0) || !(extent.height > 0) || at->width <= 0 || at->height <= 0) return false;
  at->angle = std::fabs(extent.angle) < kUnturned || std::fabs(extent.angle - 2 * M_PI) < kUnturned ? 0 : extent.angle;

  _FPOINT inView[4];
  for (int i = 0; i < 4; ++i) {
    inView[i] = corners[i];
    CoordInfo::ConvertPointBetween(inView[i], *p.viewCrs, at->image);
    if (!std::isfinite(inView[i].x) || !std::isfinite(inView[i].y)) return false;
  }
  const bool webView = p.viewTransform != nullptr && p.viewTransform->WebMercatorMode() != 0;
  const int visibleFlags = (at->image.GetProjectionKind() == 0 && webView ? 1 : 0) |
                           (p.viewArea.angle + p.rotation != 0 ? 2 : 0);
  const QyDRect pixels(0, 0, at->width, at->height);
  if (!p.GetVisibleSourceRect(inView, &pixels, &at->visible, &at->scale, visibleFlags)) return false;

  // A longitude/latitude image whose rows follow Web Mercator is placed by
  // its Web Mercator bounds.
  at->webGrid = at->degrees && at->image.GetProjectionKind() == 1 && at->angle == 0;
  if (at->webGrid) {
    const WebMercatorConverter metres = Metres();
    const QyRotRect& va = p.viewArea;
    const double c = std::cos(va.angle), s = std::sin(va.angle);
    _FPOINT view[4];
    const double hx[4] = {-1, -1, 1, 1}, hy[4] = {-1, 1, 1, -1};
    for (int i = 0; i < 4; ++i) {
      const double ox = hx[i] * va.width / 2, oy = hy[i] * va.height / 2;
      view[i] = _FPOINT(va.cx + ox * c - oy * s, va.cy + ox * s + oy * c, 0);
      CoordInfo::ConvertPointBetween(view[i], at->image, *p.viewCrs);
    }
    const QyDRect viewBox = metres.ForwardRect(BoxOf(view, 4));
    at->imageMetres = metres.ForwardRect(BoxOf(corners, 4));
    const QyDRect& im = at->imageMetres;
    if (viewBox.Width() > 0 && viewBox.Height() > 0 && im.Width() > 0 && im.Height() > 0) {
      const double iw = im.Width(), ih = im.Height();
      at->visible = QyDRect(at->width * (viewBox.x1 - im.x1) / iw, at->height * (1 - (viewBox.y2 - im.y1) / ih),
                            at->width * (viewBox.x2 - im.x1) / iw, at->height * (1 - (viewBox.y1 - im.y1) / ih));
    }
  }
  return true;
}

// The pixels in view as a rectangle inside the image (right and bottom
// inclusive), and the scale its regions are read at: device pixels per
// image pixel at the image budget's resolution, at most 1.
struct WaiReadRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  double scale = 0;
};

WaiReadRect ReadRectOf(const OrvPaint& p, const WaiImageView& at) {
  WaiReadRect r;
  r.scale = at.scale;
  const int logPixels = p.settings.maxImageLogPixels;
  if (logPixels > 0 && logPixels < p.deviceDpi) r.scale /= static_cast<double>(p.deviceDpi) / logPixels;
  r.scale = std::min(r.scale, 1.0);
  const QyDRect& v = at.visible;
  r.left = std::max(static_cast<int32_t>(std::floor(v.x1)), 0);
  r.top = std::max(static_cast<int32_t>(std::floor(v.y1)), 0);
  r.right = std::min(static_cast<int32_t>(std::ceil(v.x2)), at.width - 1);
  r.bottom = std::min(static_cast<int32_t>(std::ceil(v.y2)), at.height - 1);
  return r;
}

// A region's scale: reduced levels only from half size down.
double RegionScale(double scale) { return scale <= 0.5 ? scale : 1; }

}  // namespace

void PrefetchWaiImageTiles(OrvPaint& p, OrvWaiLayer& layer, int index) {
  _OrvWaiImage* entry = layer.GetImage(index);
  if (entry == nullptr || entry->f.Hide == 1 || entry->f.header.biSize != kDibHeaderSize) return;
  if (p.viewCrs == nullptr || layer.GetLoadKind(index) != 3) return;
  WaiImageView at;
  if (!PlaceWaiImage(p, entry->f, &at)) return;
  OrvWImage* store = layer.GetTileStoreOfImage(index);
  if (store == nullptr) return;
  const WaiReadRect r = ReadRectOf(p, at);
  if (r.right < r.left || r.bottom < r.top) return;
  const int32_t rect[4] = {r.left, r.top, r.right, r.bottom};
  store->Prefetch(rect, RegionScale(r.scale), 0);
}

int DrawWaiImage(OrvPaint& p, OrvWaiLayer& layer, int index, int transparency) {
  _OrvWaiImage* entry = layer.GetImage(index);
  if (entry == nullptr || entry->f.Hide == 1 || entry->f.header.biSize != kDibHeaderSize) return 0;
  if (p.dc == nullptr || p.viewCrs == nullptr || p.CheckAbort()) return 0;
  WaiImageView at;
  if (!PlaceWaiImage(p, entry->f, &at)) return 0;
  const int width = at.width, height = at.height;
  const _FPOINT* corners = at.corners;
  CoordInfo& image = at.image;
  const QyDRect& v = at.visible;
  const double scale = at.scale;
  const bool webGrid = at.webGrid;
  const QyDRect& imageMetres = at.imageMetres;
  const WebMercatorConverter metres = Metres();

  WaiDraw draw{p,
               image,
               (layer.Color & 0xFFFFFF) | (layer.Grayed ? kGreyWord : 0),
               {},
               transparency,
               layer.ColorTP,
               layer.Blend,
               std::clamp(layer.Alpha, 0, 255)};
  draw.planes.planeMask = layer.DispParams.BitMask;
  draw.planes.planeColorBits = layer.DispParams.BitMaskC;
  std::copy(layer.DispParams.colors, layer.DispParams.colors + 8, draw.planes.colors);
  const int kind = layer.GetLoadKind(index);

  // A turned image is drawn whole on its corners while it fits.
  if (kind == 0 && at.angle != 0 && layer.Fix16BitImage(index) && entry->image != nullptr) {
    if (p.CheckAbort()) return 0;
    if (static_cast<int64_t>(width) * height <= kLargestTurnedImage) return draw.Draw(entry->image, corners, 0) ? 1 : 0;
  }

  const int flags = (entry->f.cmyk ? kCmykFlag : 0) |
                    (webGrid ? OrvPaint::kRasterWebMercatorRows : OrvPaint::kRasterLatitudeRows);

  const bool partly = v.x1 > 0 || v.x2 < width || v.y1 > 0 || v.y2 < height;
  if (kind > 1 || (kind > 0 && (partly || scale <= 0.5))) {
    const WaiReadRect r = ReadRectOf(p, at);
    const auto bytes = static_cast<int64_t>((v.x2 - v.x1) * r.scale * r.scale * (v.y2 - v.y1) * 4 * 2);
    const int64_t budget = static_cast<int64_t>(std::max(p.settings.maxImageSize, 4)) * 1048576;
    int64_t n = bytes / budget + 1;
    if (n >= 2) n = static_cast<int64_t>(std::sqrt(static_cast<double>(n))) + 1;
    const int32_t left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    const int64_t blockWidth = (right - left + 1) / n, blockHeight = (bottom - top + 1) / n;
    int drawn = 0;
    for (int64_t i = 0; i < n; ++i) {
      const auto by1 = static_cast<int32_t>(top + i * blockHeight);
      const auto by2 = static_cast<int32_t>(i == n - 1 ? bottom : top + (i + 1) * blockHeight - 1);
      for (int64_t j = 0; j < n; ++j) {
        if (p.CheckAbort()) return 0;
        const auto bx1 = static_cast<int32_t>(left + j * blockWidth);
        const auto bx2 = static_cast<int32_t>(j == n - 1 ? right : left + (j + 1) * blockWidth - 1);
        if (bx2 < bx1 || by2 < by1) continue;
        int32_t rect[4] = {bx1, by1, bx2, by2};
        const PackedDib* block = layer.LoadRegion(index, rect, RegionScale(r.scale));
        if (block == nullptr && r.scale <= 0.5) {
          rect[0] = bx1, rect[1] = by1, rect[2] = bx2, rect[3] = by2;
          block = layer.LoadRegion(index, rect, 1);
        }
        if (block == nullptr) continue;
        const double s1 = static_cast<double>(rect[0]) / width, s2 = (rect[2] + 1.0) / width;
        const double t1 = 1 - (rect[3] + 1.0) / height, t2 = 1 - static_cast<double>(rect[1]) / height;
        _FPOINT quad[4];
        if (webGrid) {
          const double iw = imageMetres.Width(), ih = imageMetres.Height();
          _FPOINT low, high;
          metres.Inverse(_FPOINT(imageMetres.x1 + s1 * iw, imageMetres.y1 + t1 * ih, 0), low);
          metres.Inverse(_FPOINT(imageMetres.x1 + s2 * iw, imageMetres.y1 + t2 * ih, 0), high);
          quad[0] = _FPOINT(low.x, low.y, 0), quad[1] = _FPOINT(low.x, high.y, 0);
          quad[2] = _FPOINT(high.x, high.y, 0), quad[3] = _FPOINT(high.x, low.y, 0);
        } else {
          ShareOfCorners(corners, s1, s2, t1, t2, quad);
        }
        if (draw.Draw(block, quad, flags)) ++drawn;
      }
    }
    return drawn > 0 ? 1 : 0;
  }

  if (!layer.Fix16BitImage(index) || entry->image == nullptr || p.CheckAbort()) return 0;
  const PackedDib* loaded = entry->image;
  // Zoomed in past two device pixels an image pixel: the visible pixels cut
  // out and enlarged a whole factor, so that they stay sharp squares. The
  // visible part and the scale follow a loaded size other than the stored.
  const int w = loaded->biWidth, h = std::abs(loaded->biHeight);
  if (p.settings.imageUltraFine != 0 && w > 0 && h > 0) {
    const double fx = static_cast<double>(w) / width, fy = static_cast<double>(h) / height;
    const QyDRect visible(v.x1 * fx, v.y1 * fy, v.x2 * fx, v.y2 * fy);
    const EnlargedCutOut cut = EnlargeVisiblePixels(loaded, visible, scale / fx, false);
    if (cut.image != nullptr) {
      _FPOINT quad[4];
      // On a Web Mercator view the share is taken in metres, as the view
      // spaces the image's rows.
      if (p.viewTransform != nullptr && p.viewTransform->WebMercatorMode() != 0)
        ShareOfCornersInMetres(corners, image, cut.s1, cut.s2, cut.t1, cut.t2, quad);
      else
        ShareOfCorners(corners, cut.s1, cut.s2, cut.t1, cut.t2, quad);
      const int drawn = draw.Draw(cut.image, quad, flags);
      QyDibFree(cut.image);
      return drawn ? 1 : 0;
    }
  }
  return draw.Draw(loaded, corners, flags) ? 1 : 0;
}
