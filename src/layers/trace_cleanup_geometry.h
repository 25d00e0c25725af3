// Plane helpers of the clean-up of traced arc networks.
#pragma once
#include "foundation/qy_point.h"

// 1 when p lies on the segment from a to b strictly between its ends.
int PointInsideSegment(const _FPOINT& a, const _FPOINT& b, const _FPOINT& p);
// Where the unbounded lines a-b and c-d meet, when they are not parallel and
// the meeting lies within 5 lengths of both segments; else the midpoint of
// b and d. z is 0.
_FPOINT LineIntersectionOrMidpoint(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, const _FPOINT& d);
