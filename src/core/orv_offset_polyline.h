// Polyline offsetting: the polyline parallel to a given one, each segment
// moved sideways, corners joined or cut and the loops that offsetting makes
// at concave corners removed. Drawing code uses it for wide lines, double and
// offset lines, outlines and frames.
//
// Offsets: a segment with unit direction (ux, uy) moves by (a uy, -b ux).
// With a = b = d that is the parallel at distance d, towards -y for a segment
// running towards +x (left of the direction of travel on a device whose y axis
// points down); a negative d gives the other side. Different a and b make an
// elliptical offset. A line is closed when its first and last points have
// equal x and y; a closed result is closed again.
//
// The offset is applied in several small steps (the step count grows with the
// offset over the mean segment length), so that a large offset on short
// segments does not tear the line.
#pragma once
#include "foundation/qy_array.h"
#include "foundation/qy_point.h"
#include "platform/plat_point.h"

// Flags (bits) of the offset operations.
enum : int {
  kOrvOffsetKeepShortMiddle = 0x1,    // thin at D/5 instead of D/2, keep short middle segments
  kOrvOffsetKeepLoops = 0x2,          // do not remove loops
  kOrvOffsetSquareEnds = 0x4,         // extend an open line at both ends by the offset
  kOrvOffsetNoReversedSearch = 0x8,   // closed line: no second, reversed loop search
  kOrvOffsetNoCleanUp = 0x10,         // skip duplicates, folds and loops
  kOrvOffsetKeepAllPoints = 0x1000,   // keep every input point and segment
  kOrvOffsetOnePointCorner = 0x2000,  // cut sharp outer corners with one point
};

// The integer polyline offset by (a, b), rounded half away from zero into
// `out` (cleared first). The number of points, 0 on failure.
int OrvOffsetPolyline(const tagPOINT* points, int count, double a, double b, QyArray<tagPOINT>* out, int flags);

// The polyline of doubles offset by (a, b) into `out` (cleared first). The
// step count is multiplied by stepFactor when it is above 1 and is 1 when the
// factor is below 1. The number of points, 0 on failure.
int OrvOffsetPolylineD(const _FPOINT* points, int count, double a, double b, QyArray<_FPOINT>* out, int flags,
                       double stepFactor);

// The polyline of 32-bit points (x, y, z) offset by (a, b), rounded half away
// from zero into `out` (cleared first). The number of points, 0 on failure.
int OrvOffsetPolylineL(const _LPOINT* points, int count, double a, double b, QyArray<_LPOINT>* out, int flags);

// One offset step by (a, b), without subdivision, into `out` (cleared first;
// it may not be `points`). The number of points, 0 on failure (a or b of 0,
// fewer than 2 points, or nothing left).
int OrvOffsetPolylineStep(const QyArray<_FPOINT>& points, double a, double b, QyArray<_FPOINT>* out, int flags);

// The crossing point of the lines through p1-p2 and p3-p4 (x and y, z 0) with
// the parameter t along the first (0 at p1, 1 at p2) and s along the second.
// 0 (outputs untouched) when an end point of one segment equals one of the
// other (p2 = p3, p1 = p4, p2 = p4 or p1 = p3), or when the lines are parallel
// (|determinant| below 1e-10); 1 otherwise. Outputs may be null.
int OrvIntersectLines(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, const _FPOINT& p4, _FPOINT* cross,
                      double* t, double* s);

// The unit vector (x, y, z 0) from p to q; (0, 0) when they coincide.
_FPOINT OrvUnitDirection(const _FPOINT& p, const _FPOINT& q);

