// Smoothing a ring or an open line of points by cubic Bezier spans through
// the points, with control points that keep the first and second
// derivatives continuous at every point.
#pragma once

#include <vector>

#include "foundation/qy_array.h"
#include "geometry/qy_geom_base.h"

// The two control points of every span through the knots (n of each; span
// j runs from knot j to knot j + 1, the last span is a spare ending where
// it starts). 1, or 0 when the system of an axis is singular (the control
// points of the axes solved so far, that one included, are written). The
// system is banded and solved in linear time and memory, so that rings of
// any length read from a file can be smoothed.
int QyBezierControlPoints(const std::vector<_FPOINT>& knots, std::vector<_FPOINT>& first,
                          std::vector<_FPOINT>& second);

// Appends the smoothed curve through the points to `out`, k samples per
// span, ending on the last point. A closed list (first equal to last in x,
// y and z) is smoothed round its start: the result runs from the first
// point back to it, (n - 1) k + 1 points. Fewer than 4 points or a singular
// system: 0, nothing appended.
int QySmoothClosedRing(const std::vector<_FPOINT>& points, int k, std::vector<_FPOINT>& out);

// Samples the cubic Bezier segments of the control polygon (3m + 1 points;
// each segment shares its first point with the one before) at k steps per
// segment, z = 0, into out (emptied first); every segment's end point is
// emitted. 1 when more than one point results.
int QyBezierPolyline(const _FPOINT* controls, int count, QyArray<_FPOINT, const _FPOINT&>& out, int k);
