#include "foundation/qy_rect.h"

#include <algorithm>
#include <cmath>

#include "foundation/qy_angles.h"

void QyDRect::Union(const QyDRect& b) {
  x1 = std::min(x1, b.x1);
  y1 = std::min(y1, b.y1);
  x2 = std::max(x2, b.x2);
  y2 = std::max(y2, b.y2);
}

void QyDRectCorners(const QyDRect& r, _FPOINT out[4]) {
  out[0].x = r.x1, out[0].y = r.y1;
  out[1].x = r.x1, out[1].y = r.y2;
  out[2].x = r.x2, out[2].y = r.y2;
  out[3].x = r.x2, out[3].y = r.y1;
}

void QyBox3Corners(const QyBox3& box, _FPOINT out[8]) {
  const double zs[2] = {box.z1, box.z2};
  for (int k = 0; k < 2; ++k) {
    out[4 * k + 0] = _FPOINT(box.x1, box.y1, zs[k]);
    out[4 * k + 1] = _FPOINT(box.x1, box.y2, zs[k]);
    out[4 * k + 2] = _FPOINT(box.x2, box.y2, zs[k]);
    out[4 * k + 3] = _FPOINT(box.x2, box.y1, zs[k]);
  }
}

void QyRotRectCorners(const QyRotRect& r, _FPOINT out[4]) {
  double c = std::cos(r.angle), s = std::sin(r.angle);
  double hw = r.width / 2, hh = r.height / 2;
  const double offsets[4][2] = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}};
  for (int i = 0; i < 4; ++i) {
    double dx = offsets[i][0], dy = offsets[i][1];
    out[i].x = r.cx + c * dx + s * dy;
    out[i].y = r.cy - s * dx + c * dy;
  }
}

void QyRotRectBounds(const QyRotRect& r, QyDRect* out) {
  if (r.angle == 0) {
    *out = QyDRect(r.cx - r.width / 2, r.cy - r.height / 2, r.cx + r.width / 2, r.cy + r.height / 2);
    return;
  }
  _FPOINT corners[4];
  QyRotRectCorners(r, corners);
  QyDRect b(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
  for (int i = 1; i < 4; ++i) {
    b.x1 = std::min(b.x1, corners[i].x);
    b.y1 = std::min(b.y1, corners[i].y);
    b.x2 = std::max(b.x2, corners[i].x);
    b.y2 = std::max(b.y2, corners[i].y);
  }
  *out = b;
}

namespace {

double PlaneDistance(const _FPOINT& a, const _FPOINT& b) { return std::hypot(b.x - a.x, b.y - a.y); }

double TidyAngle(double a) {
  if (std::fabs(a) < 1e-10) return 0;
  return a < 0 ? a + kQyTwoPi : a;
}

}  // namespace

void QyRotRectFromCorners(const _FPOINT p[4], QyRotRect* out) {
  QyRotRect r;
  r.cx = (p[0].x + p[1].x + p[2].x + p[3].x) / 4;
  r.cy = (p[0].y + p[1].y + p[2].y + p[3].y) / 4;
  r.width = (PlaneDistance(p[0], p[3]) + PlaneDistance(p[1], p[2])) / 2;
  r.height = (PlaneDistance(p[0], p[1]) + PlaneDistance(p[3], p[2])) / 2;
  double e = (std::atan2(p[3].y - p[0].y, p[3].x - p[0].x) + std::atan2(p[2].y - p[1].y, p[2].x - p[1].x)) / 2;
  double g = (std::atan2(p[1].y - p[0].y, p[1].x - p[0].x) + std::atan2(p[2].y - p[3].y, p[2].x - p[3].x)) / 2 -
             kQyHalfPi;
  e = TidyAngle(e);
  g = TidyAngle(g);
  if (std::fabs(e - g) < kQyHalfPi) {
    r.angle = (e + g) / 2;
  } else {
    r.angle = std::fabs(e) < std::fabs(g) ? e : g;
  }
  *out = r;
}

_FPOINT QyPoint3Add(const _FPOINT& a, const _FPOINT& b) { return _FPOINT(a.x + b.x, a.y + b.y, a.z + b.z); }

_FPOINT QyPoint3Sub(const _FPOINT& a, const _FPOINT& b) { return _FPOINT(a.x - b.x, a.y - b.y, a.z - b.z); }

_FPOINT QyPoint3Div(const _FPOINT& a, double d) {
  if (d == 0) d = 1;
  return _FPOINT(a.x / d, a.y / d, a.z / d);
}

void QyPointArrayRotate(QyArray<_FPOINT, const _FPOINT&>& points) {
  int n = static_cast<int>(points.GetSize());
  if (n == 0) return;
  _FPOINT* data = points.GetData();
  std::rotate(data, data + 1, data + n);
}

int QyPointArrayBounds3(const QyArray<_FPOINT, const _FPOINT&>& points, _FPOINT* min, _FPOINT* max) {
  int n = static_cast<int>(points.GetSize());
  if (n == 0) return 0;
  const _FPOINT* data = points.GetData();
  _FPOINT lo = data[0], hi = data[0];
  for (int i = 1; i < n; ++i) {
    lo.x = std::min(lo.x, data[i].x), hi.x = std::max(hi.x, data[i].x);
    lo.y = std::min(lo.y, data[i].y), hi.y = std::max(hi.y, data[i].y);
    lo.z = std::min(lo.z, data[i].z), hi.z = std::max(hi.z, data[i].z);
  }
  if (min) *min = lo;
  if (max) *max = hi;
  return n;
}
