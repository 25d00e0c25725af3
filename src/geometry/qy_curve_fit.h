// Curves through or along point lists: the circular arc through three
// points, elliptic arcs, the smoothed polyline, the uniform B-spline
// resampling and the corridor simplification.
#pragma once
#include <vector>

#include "geometry/qy_geom_base.h"

// The circle through three points: 0 when they are collinear within 1e-10.
int QyCircleThrough3Points(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, _FPOINT* centre,
                           double* radius);
// The arc from first through middle to last into out (emptied first),
// segments as QyArcPolyline takes them; collinear points give the three
// points themselves. Answers the count.
int QyArcThrough3Points(const _FPOINT& first, const _FPOINT& middle, const _FPOINT& last, int segments,
                        std::vector<_FPOINT>& out);
// centre + R(theta)(rx cos e, ry sin e) for e from start to end (radians),
// rx = |P - centre|, ry = |Q - centre|, theta the direction of P - centre; a
// count below 8 becomes the span in degrees rounded, held to 16..1440.
int QyEllipseArcPolyline(const _FPOINT& centre, const _FPOINT& P, const _FPOINT& Q, int segments, double start,
                         double end, std::vector<_FPOINT>& out);
// The uniform cubic B-spline of the points (end points repeated), parameter
// from -1 to the last index + 1 in steps of step; 1 when out holds at least
// 2 points.
int QySplineResample(const std::vector<_FPOINT>& points, std::vector<_FPOINT>& out, double step);
// The uniform cubic B-spline kernel, and the curve's point at t over the
// points (indexes clamped to the list, so the end points repeat).
double QyCubicBSplineKernel(double x);
_FPOINT QyUniformBSplinePoint(double t, const std::vector<_FPOINT>& points);
// Consecutive duplicates dropped, then only the points that leave a corridor
// of twice the tolerance around the kept line (out may be points). The count.
int QySimplifyPolylineCorridor(const _FPOINT* points, int count, double tolerance, _FPOINT* out);
// The smoothed curve through the points (segments per span: the value when
// above 3, else 20); a copy of the points when smoothing is not possible;
// with a tolerance above 0 and option bit 1 thinned by the corridor. 1 when
// out holds more than one point (and not two equal ones after thinning).
int QySmoothPolyline(const std::vector<_FPOINT>& points, std::vector<_FPOINT>& out, double tolerance,
                     int segments, int options);
