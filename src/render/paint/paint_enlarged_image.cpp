/*
 * Cuts the visible pixels out of an image, enlarges them and works out where the cut-out belongs
 * on the map. EnlargeVisiblePixels returns the fractions s1 to t2, which fit the parameters of the
 * two corner functions. ShareOfCornersInMetres wraps ShareOfCorners in a conversion to metres and
 * back, and falls back to it on the unconverted corners.
 */
#include "render/paint/paint_enlarged_image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "crs/coord_info.h"
#include "crs/web_mercator.h"
#include "crs/web_mercator_converter.h"
#include "graphics/dib_crop_enlarge.h"

namespace {

constexpr double kLargestFactor = 256;

// Blends by s along the lower edge (c[0] to c[3]) and the upper edge (c[1] to c[2]), then by t
// between them. On a square of side 100 from the origin, s 0.25 and t 0.5 give (25, 50).
_FPOINT Blend(const _FPOINT c[4], double s, double t) {
  const double x = (1 - t) * ((1 - s) * c[0].x + s * c[3].x) + t * ((1 - s) * c[1].x + s * c[2].x);
  const double y = (1 - t) * ((1 - s) * c[0].y + s * c[3].y) + t * ((1 - s) * c[1].y + s * c[2].y);
  return _FPOINT(x, y, 0);
}

}  // namespace

// out must not be the same array as c, which is still read after out[0] is written.
void ShareOfCorners(const _FPOINT c[4], double s1, double s2, double t1, double t2, _FPOINT out[4]) {
  out[0] = Blend(c, s1, t1), out[1] = Blend(c, s1, t2), out[2] = Blend(c, s2, t2), out[3] = Blend(c, s2, t1);
}

void ShareOfCornersInMetres(const _FPOINT corners[4], CoordInfo& system, double s1, double s2, double t1, double t2,
                            _FPOINT out[4]) {
  WebMercatorConverter metres;
  metres.SetScale(kWebMercatorHalfCircumference, kWebMercatorHalfCircumference);
  // Longitude and latitude on the system's own datum.
  CoordInfo geographic;
  geographic.SetCoordType(kCoordDegrees);
  geographic.SetDatum(system.GetBlock().JGD);
  const bool degrees = system.IsDegrees() != 0;
  auto finite = [](const _FPOINT& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  _FPOINT inMetres[4], blended[4], back[4];
  for (int i = 0; i < 4; ++i) {
    _FPOINT lonLat = corners[i];
    // The target system comes before the source; the way back swaps them.
    if (!degrees) CoordInfo::ConvertPointBetween(lonLat, geographic, system);
    // One bad corner sends all four to the plain blend, so the two kinds are not mixed.
    if (!finite(lonLat) || std::fabs(lonLat.y) > 90) return ShareOfCorners(corners, s1, s2, t1, t2, out);
    metres.Forward(lonLat, inMetres[i]);
  }
  ShareOfCorners(inMetres, s1, s2, t1, t2, blended);
  for (int i = 0; i < 4; ++i) {
    metres.Inverse(blended[i], back[i]);
    if (!degrees) CoordInfo::ConvertPointBetween(back[i], system, geographic);
    if (!finite(back[i])) return ShareOfCorners(corners, s1, s2, t1, t2, out);
  }
  for (int i = 0; i < 4; ++i) out[i] = back[i];
}

EnlargedCutOut EnlargeVisiblePixels(const PackedDib* image, const QyDRect& visible, double scale, bool roundDown) {
  EnlargedCutOut out;
  // Written as a negation so that a NaN scale also returns empty.
  if (image == nullptr || !(scale > 2)) return out;
  const int w = image->biWidth, h = std::abs(image->biHeight);
  const double limited = std::min(scale, kLargestFactor);
  const int factor = static_cast<int>(roundDown ? std::floor(limited) : std::lround(limited));
  // Bounds are inclusive and clamped to the image; a view wholly beside it gives right < left.
  const int left = std::max(static_cast<int>(std::floor(visible.x1)), 0);
  const int top = std::max(static_cast<int>(std::floor(visible.y1)), 0);
  const int right = std::min(static_cast<int>(std::ceil(visible.x2)), w - 1);
  const int bottom = std::min(static_cast<int>(std::ceil(visible.y2)), h - 1);
  if (factor < 2 || right < left || bottom < top) return out;
  out.image = CropEnlargeDib(left, top, right - left + 1, bottom - top + 1, factor, image, nullptr);
  if (out.image == nullptr) return out;
  // Rows count down but t counts up, so bottom gives t1. In a 100 by 50 image, columns 10 to 21
  // and rows 5 to 15 give s 0.1 to 0.22 and t 0.68 to 0.9.
  out.s1 = static_cast<double>(left) / w;
  out.s2 = (right + 1.0) / w;
  out.t1 = 1 - (bottom + 1.0) / h;
  out.t2 = 1 - static_cast<double>(top) / h;
  return out;
}
