#include "render/paint/paint_enlarged_image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/dib_crop_enlarge.h"

namespace {

constexpr double kLargestFactor = 256;

_FPOINT Blend(const _FPOINT c[4], double s, double t) {
  const double x = (1 - t) * ((1 - s) * c[0].x + s * c[3].x) + t * ((1 - s) * c[1].x + s * c[2].x);
  const double y = (1 - t) * ((1 - s) * c[0].y + s * c[3].y) + t * ((1 - s) * c[1].y + s * c[2].y);
  return _FPOINT(x, y, 0);
}

}  // namespace

void ShareOfCorners(const _FPOINT c[4], double s1, double s2, double t1, double t2, _FPOINT out[4]) {
  out[0] = Blend(c, s1, t1), out[1] = Blend(c, s1, t2), out[2] = Blend(c, s2, t2), out[3] = Blend(c, s2, t1);
}

EnlargedCutOut EnlargeVisiblePixels(const PackedDib* image, const QyDRect& visible, double scale, bool roundDown) {
  EnlargedCutOut out;
  if (image == nullptr || !(scale > 2)) return out;
  const int w = image->biWidth, h = std::abs(image->biHeight);
  const double limited = std::min(scale, kLargestFactor);
  const int factor = static_cast<int>(roundDown ? std::floor(limited) : std::lround(limited));
  const int left = std::max(static_cast<int>(std::floor(visible.x1)), 0);
  const int top = std::max(static_cast<int>(std::floor(visible.y1)), 0);
  const int right = std::min(static_cast<int>(std::ceil(visible.x2)), w - 1);
  const int bottom = std::min(static_cast<int>(std::ceil(visible.y2)), h - 1);
  if (factor < 2 || right < left || bottom < top) return out;
  out.image = CropEnlargeDib(left, top, right - left + 1, bottom - top + 1, factor, image, nullptr);
  if (out.image == nullptr) return out;
  out.s1 = static_cast<double>(left) / w;
  out.s2 = (right + 1.0) / w;
  out.t1 = 1 - (bottom + 1.0) / h;
  out.t2 = 1 - static_cast<double>(top) / h;
  return out;
}
