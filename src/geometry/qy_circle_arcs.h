// Circles, circular arcs and ellipses as point lists. Angles are radians; an
// ellipse is given by its centre c, the end a of its first semi-axis and a
// point b whose distance from c is the second semi-axis.
#pragma once
#include <vector>

#include "foundation/qy_array.h"
#include "geometry/qy_geom_base.h"

// The circle through three points (centre with p2's z): 0 when they are
// collinear, |(p2 - p1) x (p3 - p1)| below 1e-10 (an absolute bound).
int QyCircleThrough3Points(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, _FPOINT* centre,
                           double* radius);

// Orientation state of the arc routines, passed in and out: -1 keeps the
// counter-clockwise order, 1 reverses it, 0 runs from the first point
// through the second to the third and becomes 1 (reversed) or -1.
constexpr int kQyArcKeepCounterClockwise = -1;
constexpr int kQyArcFollowPoints = 0;
constexpr int kQyArcReverse = 1;

// The arc from p1 through p2 to p3 into out (emptied first), segments as
// QyArcPolyline takes them; collinear points give the three points and 3.
int QyArcThrough3Points(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, int segments,
                        std::vector<_FPOINT>& out, int& orientation);

// Full circles from angle 0, or from the direction of `start` seen from the
// centre; reversed (clockwise) when `reverse` is set. The point count.
int QyCircleByCentre(const _FPOINT& centre, double radius, int reverse, int segments,
                     QyArray<_FPOINT, const _FPOINT&>& out);
int QyCircleByCentreFrom(const _FPOINT& centre, double radius, const _FPOINT& start, int reverse, int segments,
                         QyArray<_FPOINT, const _FPOINT&>& out);

// The parameter angle of p on the ellipse, in [0, 2pi).
double QyEllipseParamAngle(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, const _FPOINT& p);
// The elliptic arc from parameter t0 to t1 into out (emptied first): with
// segments below 8 the span in whole degrees held to 16..1440, else
// `segments`; every point kept, z of the centre. The point count.
int QyArcPolylineFromAngles(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, int segments, double t0,
                            double t1, std::vector<_FPOINT>& out);
// The whole ellipse from p's parameter angle, reversed when asked.
int QyCirclePolyline(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, const _FPOINT& p, int reverse,
                     int segments, std::vector<_FPOINT>& out);
// The elliptic arc from `from` through `through` to `to`, with the
// orientation state of QyArcThrough3Points.
int QyArcBetweenPoints(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, const _FPOINT& from, const _FPOINT& to,
                       const _FPOINT& through, int segments, std::vector<_FPOINT>& out, int& orientation);
