// The visible part of an image placed on four map corners, and switching
// GDI+ drawing off and on around a caller's drawing.
#include <algorithm>
#include <cmath>

#include "crs/view_transform.h"
#include "geometry/qy_matrix3.h"
#include "render/paint/orv_paint.h"
#include "render/paint/raster_geometry.h"

namespace {

// The affine map (a, b, c; d, e, f) from pixel points to device points by
// least squares; false when the points do not span a plane.
bool FitAffine(const _FPOINT* from, const _FPOINT* to, int n, double out[6]) {
  double sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0;
  for (int i = 0; i < n; ++i) {
    sxx += from[i].x * from[i].x, sxy += from[i].x * from[i].y, syy += from[i].y * from[i].y;
    sx += from[i].x, sy += from[i].y;
  }
  const double m[3][3] = {{sxx, sxy, sx}, {sxy, syy, sy}, {sx, sy, static_cast<double>(n)}};
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (std::fabs(det) < 1e-12) return false;
  for (int axis = 0; axis < 2; ++axis) {
    double r[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
      const double v = axis == 0 ? to[i].x : to[i].y;
      r[0] += from[i].x * v, r[1] += from[i].y * v, r[2] += v;
    }
    // Cramer's rule.
    for (int k = 0; k < 3; ++k) {
      double c[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c[i][j] = j == k ? r[i] : m[i][j];
      const double dk = c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) - c[0][1] * (c[1][0] * c[2][2] - c[1][2] * c[2][0]) +
                        c[0][2] * (c[1][0] * c[2][1] - c[1][1] * c[2][0]);
      out[3 * axis + k] = dk / det;
    }
  }
  return true;
}

}  // namespace

int OrvPaint::GetVisibleSourceRect(const _FPOINT corners[4], const QyDRect* imageRect, QyDRect* visible, double* scale,
                                   int flags) {
  if (corners == nullptr || imageRect == nullptr) return 0;
  _FPOINT device[4];
  for (int i = 0; i < 4; ++i) {
    if (flags & 1) viewTransform->Affine().Forward(corners[i], device[i]);
    else MapToDevice(corners[i], device[i]);
  }
  const double W = imageRect->x2, H = imageRect->y2;
  const _FPOINT pixels[4] = {_FPOINT(0, H), _FPOINT(0, 0), _FPOINT(W, 0), _FPOINT(W, H)};
  double a[6];
  if (!FitAffine(pixels, device, 4, a)) return 0;
  if (scale != nullptr) {
    double deviceEdges = 0;
    for (int i = 0; i < 4; ++i)
      deviceEdges += std::hypot(device[(i + 1) % 4].x - device[i].x, device[(i + 1) % 4].y - device[i].y);
    *scale = W + H > 0 ? deviceEdges / (2 * (W + H)) : 0;
  }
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

void OrvPaint::SuspendGdiplus() {
  suspendedGraphics.push_back(graphics);
  graphics = nullptr;
}

void OrvPaint::ResumeGdiplus() {
  if (suspendedGraphics.empty()) return;
  graphics = suspendedGraphics.back();
  suspendedGraphics.pop_back();
}
