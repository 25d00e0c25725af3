#include "graphics/qy_offset_polyline_hook.h"

namespace {
QyOffsetPolylineFn g_offset = nullptr;
}  // namespace

QyOffsetPolylineFn QySetOffsetPolylineHook(QyOffsetPolylineFn fn) {
  const QyOffsetPolylineFn previous = g_offset;
  g_offset = fn;
  return previous;
}

int QyOffsetPolyline(const tagPOINT* points, int count, double a, double b, QyArray<tagPOINT>* out,
                     int flags) {
  if (out == nullptr) return 0;
  if (g_offset == nullptr) {
    out->RemoveAll();
    return 0;
  }
  return g_offset(points, count, a, b, out, flags);
}

double QyRingAreaOfPoints(const tagPOINT* points, int count) {
  if (points == nullptr || count < 3) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < count; ++i) {
    const tagPOINT& p = points[i];
    const tagPOINT& q = points[(i + 1) % count];
    sum += static_cast<double>(q.x) * p.y - static_cast<double>(p.x) * q.y;
  }
  return sum / 2.0;
}
