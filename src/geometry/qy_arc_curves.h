// Curves turned into point lists: circular arcs by centre and angles, and the
// chord-length cubic spline through a list of points.
#pragma once
#include "foundation/qy_array.h"
#include "geometry/qy_geom_base.h"

// The arc about the centre from angle a0 to a1 (radians) into `out` (emptied
// first). With segments below 8 the count is the span in whole degrees,
// raised to |segments| and to 16 and held at 1440; from 8 up it is `segments`.
// Points equal in x and y to the one before are dropped. Answers the count.
int QyArcPolyline(const _FPOINT& centre, double radius, int segments, double a0, double a1,
                  QyArray<_FPOINT, const _FPOINT&>& out);

// The chord-length cubic spline through the points into `out` (emptied
// first), `segments` steps per span (4 when not above 0); a closed list (first
// equal to last) is wrapped so the curve runs smoothly through its start.
// Fewer than 4 distinct points: `out` gets the points unchanged and the
// answer is 0. A tolerance above 0 thins the curve (corridor at 0.3 x the
// tolerance, then sector simplification at the tolerance, never down to a
// curve without length); a closed curve then ends on its first point.
int QySplineCurve(const _FPOINT* points, int n, QyArray<_FPOINT, const _FPOINT&>& out, double tolerance,
                  int segments);
int QySplineCurveArray(const QyArray<_FPOINT, const _FPOINT&>& in, QyArray<_FPOINT, const _FPOINT&>& out,
                       double tolerance, int segments);
