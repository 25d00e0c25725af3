// Axis-aligned and rotated rectangles, 3-D boxes and component arithmetic on
// points: the small value types passed around for extents and views.
#pragma once

#include "foundation/qy_array.h"
#include "foundation/qy_point.h"

// Rectangle of four doubles x1, y1, x2, y2 (users keep x1 <= x2, y1 <= y2).
struct QyDRect {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;

  QyDRect() = default;
  QyDRect(double ax1, double ay1, double ax2, double ay2) : x1(ax1), y1(ay1), x2(ax2), y2(ay2) {}
  QyDRect(const _FPOINT& p, const _FPOINT& q) : x1(p.x), y1(p.y), x2(q.x), y2(q.y) {}

  double Width() const { return x2 - x1; }
  double Height() const { return y2 - y1; }
  double CenterX() const { return (x1 + x2) / 2; }
  double CenterY() const { return (y1 + y2) / 2; }
  // This rectangle grows to cover b.
  void Union(const QyDRect& b);
};

// Rotated rectangle: centre, width along its own x, height along its own y,
// angle in radians (0 is axis-aligned).
struct QyRotRect {
  double cx = 0, cy = 0, width = 0, height = 0, angle = 0;
};

// 3-D box of six doubles x1, y1, x2, y2, z1, z2.
struct QyBox3 {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, z1 = 0, z2 = 0;
};

// (x1, y1), (x1, y2), (x2, y2), (x2, y1); the outputs' z are left as they were.
void QyDRectCorners(const QyDRect& r, _FPOINT out[4]);
// The four corners at z1, then the same four at z2.
void QyBox3Corners(const QyBox3& box, _FPOINT out[8]);
// The four corners of a rotated rectangle, in the order of QyDRectCorners at angle 0.
void QyRotRectCorners(const QyRotRect& r, _FPOINT out[4]);
// The axis-aligned bounding rectangle.
void QyRotRectBounds(const QyRotRect& r, QyDRect* out);
// The axis-aligned rectangle as a rotated one of angle 0.
inline QyRotRect QyRotRectOf(const QyDRect& r) {
  return QyRotRect{(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2, r.x2 - r.x1, r.y2 - r.y1, 0};
}
// The rotated rectangle through four corners in the order of QyRotRectCorners.
// Its angle turns the opposite way to QyRotRectCorners (2pi - angle).
void QyRotRectFromCorners(const _FPOINT corners[4], QyRotRect* out);

_FPOINT QyPoint3Add(const _FPOINT& a, const _FPOINT& b);
_FPOINT QyPoint3Sub(const _FPOINT& a, const _FPOINT& b);
// Each coordinate divided by d; a divisor of exactly 0 is taken as 1.
_FPOINT QyPoint3Div(const _FPOINT& a, double d);

// The first point moves to the end; nothing for an empty array.
void QyPointArrayRotate(QyArray<_FPOINT, const _FPOINT&>& points);
// The count; min and max of x, y and z over all points (outputs untouched for none).
int QyPointArrayBounds3(const QyArray<_FPOINT, const _FPOINT&>& points, _FPOINT* min, _FPOINT* max);
