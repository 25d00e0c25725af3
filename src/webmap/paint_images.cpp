// Stage 45: the renderer's own images, each placed at its rotated extent.
#include "webmap/paint_images.h"

#include "foundation/qy_rect.h"
#include "raster/orv_image.h"
#include "render/paint/orv_paint.h"
#include "webmap/layer_scope.h"

namespace {
constexpr int kPaintImagesScope = 46;
constexpr uint32_t kWhite = 0xFFFFFF;
}  // namespace

// Walking the list backwards puts its first image on top, because later draws cover earlier ones.
// An abort keeps the count reached so far.
int DrawPaintImages(OrvPaint& p) {
  LayerScope scope(p, nullptr, kPaintImagesScope, 1);
  int drawn = 0;
  for (auto image = p.paintImages.rbegin(); image != p.paintImages.rend(); ++image) {
    if (p.CheckAbort()) break;
    OrvImage* picture = *image;
    if (picture == nullptr || picture->GetDib() == nullptr) continue;
    QyRotRect extent;
    // Written as "not greater than zero" so that a NaN width or height is skipped as well.
    if (!picture->GetExtent(&extent) || !(extent.width > 0) || !(extent.height > 0)) continue;
    _FPOINT corners[4];
    QyRotRectCorners(extent, corners);
    // White only fills the argument for an opaque image, whose keying flag is off in the call
    // below.
    const uint32_t key = picture->IsTransparent() ? picture->GetTransparentColor() : kWhite;
    if (p.DrawRasterImage(picture->GetDib(), corners, key, picture->IsTransparent(), 0, 255)) ++drawn;
  }
  return drawn;
}
