// Curves through or along point lists: the smoothed polyline and the
// uniform B-spline resampling (with the circle and corridor routines the
// callers of these use beside them).
#pragma once
#include <vector>

#include "geometry/qy_circle_arcs.h"
#include "geometry/qy_geom_base.h"
#include "geometry/qy_simplify_corridor.h"

// The uniform cubic B-spline of the points (end points repeated), parameter
// from -1 to the last index + 1 in steps of step; 1 when out holds at least
// 2 points.
int QySplineResample(const std::vector<_FPOINT>& points, std::vector<_FPOINT>& out, double step);
// The uniform cubic B-spline kernel, and the curve's point at t over the
// points (indexes clamped to the list, so the end points repeat).
double QyCubicBSplineKernel(double x);
_FPOINT QyUniformBSplinePoint(double t, const std::vector<_FPOINT>& points);
// The smoothed curve through the points: the spline (segments per span: the
// value when above 3, else 20) thinned at the tolerance, a copy of the points
// when the spline cannot be set up; with a tolerance above 0 and flag bit 0
// then simplified by sectors. 1 when out holds more than one point (and not
// two equal ones after the last simplification).
int QySmoothPolyline(const std::vector<_FPOINT>& points, std::vector<_FPOINT>& out, double tolerance,
                     int segments, int flags);
