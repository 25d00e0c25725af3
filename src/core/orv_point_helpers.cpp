#include "core/orv_point_helpers.h"

#include <cmath>

#include "foundation/qy_rect.h"

namespace {

int32_t RoundHalfAway(double value) {
  return static_cast<int32_t>(value >= 0 ? value + 0.5 : value - 0.5);
}

double Length2D(const _FPOINT* points, ptrdiff_t count) {
  double total = 0;
  for (ptrdiff_t i = 1; i < count; ++i)
    total += std::sqrt((points[i].x - points[i - 1].x) * (points[i].x - points[i - 1].x) +
                       (points[i].y - points[i - 1].y) * (points[i].y - points[i - 1].y));
  return total;
}

}  // namespace

RECT RectFromDoubles(double left, double top, double right, double bottom) {
  return RECT{RoundHalfAway(left), RoundHalfAway(top), RoundHalfAway(right), RoundHalfAway(bottom)};
}

RECT RectFromDRect(const QyDRect& rect) { return RectFromDoubles(rect.x1, rect.y1, rect.x2, rect.y2); }

double OrvPolylineLength(const QyArray<_FPOINT, const _FPOINT&>& points) {
  return Length2D(points.GetData(), points.GetSize());
}

double OrvPolylineLength3D(const QyArray<_FPOINT, const _FPOINT&>& points) {
  double total = 0;
  for (ptrdiff_t i = 1; i < points.GetSize(); ++i) total += OrvPointDistance3D(points[i - 1], points[i]);
  return total;
}

double OrvPointDistance3D(const _FPOINT& a, const _FPOINT& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

double OrvPointArrayLength(const _FPOINT* points, ptrdiff_t count) {
  return points == nullptr || count < 2 ? 0 : Length2D(points, count);
}
