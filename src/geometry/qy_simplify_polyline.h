// Sector simplification of polylines: a point is dropped while the direction
// to it from the last kept point stays inside a sector that narrows with
// every dropped point, so that no dropped point lies farther than the
// tolerance from the kept line.
#pragma once

#include "geometry/qy_geom_base.h"

// The sector of directions (radians, [0, 2pi)) within which a point at
// (dx, dy) stays within `tolerance` of a line from the origin: 1 with the
// bounds (lo >= hi when the sector crosses angle 0); -1 and (0, 2pi) when the
// point lies within the tolerance itself; 0 and lo = hi = the direction for
// a tolerance below 1e-13.
int QyDirectionSector(double dx, double dy, double tolerance, double* lo, double* hi);

// Simplifies points[0..n-1] into out (room for n points; may be points
// itself). Answers the number of points written: 0 when n < 2, n with the
// points copied when the tolerance is below 1e-13. Every kept point keeps
// its own x, y and z.
int QySimplifyPolyline(const _FPOINT* points, int n, double tolerance, _FPOINT* out);
