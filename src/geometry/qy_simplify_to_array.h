// Douglas-Peucker simplification of a polyline of doubles: the line is split
// at its point farthest from the chord between its ends while that distance
// exceeds the tolerance. The symbology simplifies device polylines with it
// (tolerance half a unit) before building parallels.
#pragma once
#include "foundation/qy_point.h"

// The squared distance from p to the segment a-b (to a when a and b have
// equal x and y).
double QySegmentDist2(const _FPOINT& p, const _FPOINT& a, const _FPOINT& b);

// Writes the kept points (x, y and z) into `out`, which has room for `count`
// points; answers the number written, 0 when count < 2.
int QySimplifyToArray(const _FPOINT* points, int count, double tolerance, _FPOINT* out);
