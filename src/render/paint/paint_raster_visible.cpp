// The visible part of an image placed on four map corners, and switching
// GDI+ drawing off and on around a caller's drawing.
#include <algorithm>
#include <cmath>

#include "crs/view_transform.h"
#include "geometry/qy_lsq_transform.h"
#include "geometry/qy_matrix3.h"
#include "render/paint/orv_paint.h"
#include "render/paint/raster_geometry.h"

// Fits one affine map from image pixels to the device corners, inverts it and lets
// CutVisiblePixels carry the drawing area back into the image. Bit 1 of flags places the corners
// by the view's affine map alone, bit 2 enlarges the area to 1.2 times its size.
int OrvPaint::GetVisibleSourceRect(const _FPOINT corners[4], const QyDRect* imageRect, QyDRect* visible, double* scale,
                                   int flags) {
  if (corners == nullptr || imageRect == nullptr) return 0;
  _FPOINT device[4];
  for (int i = 0; i < 4; ++i) {
    if (flags & 1) viewTransform->Affine().Forward(corners[i], device[i]);
    else MapToDevice(corners[i], device[i]);
  }
  const double W = imageRect->x2, H = imageRect->y2;
  // Listed in the order of the corners, lower left first. Pixel y runs downwards, so the lower
  // left is (0, H).
  const _FPOINT pixels[4] = {_FPOINT(0, H), _FPOINT(0, 0), _FPOINT(W, 0), _FPOINT(W, H)};
  // The affine map (a0, a1, a2; a3, a4, a5) from pixel points to device points.
  QyArray<_FPOINT> from, to;
  for (int i = 0; i < 4; ++i) {
    from.Add(pixels[i]);
    to.Add(device[i]);
  }
  QyLsqTransform fit;
  if (QyLsqFitAffine(from, to, &fit, nullptr, 0) != 1) return 0;
  const double* a = fit.a;
  // The device outline's length over the image's: a 200 x 100 image drawn 400 x 200 gives 1200 /
  // 600 = 2.
  if (scale != nullptr) {
    double deviceEdges = 0;
    for (int i = 0; i < 4; ++i)
      deviceEdges += std::hypot(device[(i + 1) % 4].x - device[i].x, device[(i + 1) % 4].y - device[i].y);
    *scale = W + H > 0 ? deviceEdges / (2 * (W + H)) : 0;
  }
  // Near zero the corners lie almost on a line, and the inverse below would divide by it.
  const double det = a[0] * a[4] - a[1] * a[3];
  if (std::fabs(det) < 1e-15) return 0;
  QyDRect area = drawRect;
  if (flags & 2) ScaleRectAboutCenter(area, 1.2);
  return CutVisiblePixels(
      area,
      [&](double x, double y, double* px, double* py) {
        const double dx = x - a[2], dy = y - a[5];
        *px = (a[4] * dx - a[1] * dy) / det, *py = (-a[3] * dx + a[0] * dy) / det;
      },
      *imageRect, (flags & 4) != 0, visible);
}

// Calls may nest. A null graphics is pushed as well, so each suspend needs its own resume.
void OrvPaint::SuspendGdiplus() {
  suspendedGraphics.push_back(graphics);
  graphics = nullptr;
}

void OrvPaint::ResumeGdiplus() {
  if (suspendedGraphics.empty()) return;
  graphics = suspendedGraphics.back();
  suspendedGraphics.pop_back();
}
