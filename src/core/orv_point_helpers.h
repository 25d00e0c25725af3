// Small geometry helpers the drawing, import and raster code share: the
// integer point of three 32-bit values, integer rectangles rounded from
// doubles, and the lengths of point lists.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/qy_array.h"
#include "foundation/qy_point.h"
#include "platform/plat_rect.h"

struct QyDRect;

// An integer point laid out as _LPOINT: x, y and a z of 0.
struct OrvPointI : _LPOINT {
  OrvPointI(int32_t px, int32_t py) {
    x = px;
    y = py;
    z = 0;
  }
};

// Each value rounded half away from zero (0.5 added to a value of 0 or
// more, subtracted from a negative one, then truncated toward zero).
RECT RectFromDoubles(double left, double top, double right, double bottom);
RECT RectFromDRect(const QyDRect& rect);

// Lengths summed in point order in double precision; 0 for fewer than two
// points. The plain form measures the first count points.
double OrvPolylineLength(const QyArray<_FPOINT, const _FPOINT&>& points);
double OrvPolylineLength3D(const QyArray<_FPOINT, const _FPOINT&>& points);
double OrvPointDistance3D(const _FPOINT& a, const _FPOINT& b);
double OrvPointArrayLength(const _FPOINT* points, ptrdiff_t count);
