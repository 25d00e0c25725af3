// PointInPolygon: the inside test of drawing elements and of the line-symbol
// overlap check, by the edges a ray from the point in +y meets.
#pragma once
#include "geometry/qy_geom_base.h"

// 1 when the point lies inside the ring of the n points, 0 outside or on a
// vertex; a point on a non-vertical edge answers as if it lay just above it.
// Consecutive repeats are dropped and the ring is closed first (on a copy);
// a point at the x of a vertical edge is decided by the ray parity.
int PointInPolygon(const _FPOINT& p, const _FPOINT* points, int n);
