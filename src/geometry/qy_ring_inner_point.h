// A point well inside a ring, found on one scan line: the line runs halfway
// between the two vertex heights nearest the ring's middle height (so that it
// meets no vertex), and the point is the middle of the widest stretch of that
// line inside the ring (even-odd rule). Cheap (one pass over the edges and a
// sort of the crossings), and a useful first try before a full scan.
#pragma once

#include <vector>

#include "geometry/qy_geom_base.h"

// 1 and the point (z = 0) when the point found keeps at least `clearance`
// from every edge and at least a tenth of its stretch's half-width (a point
// that close to the boundary is not taken); else 0 and nothing written. The
// ring is n points, closed implicitly (a closing duplicate does no harm).
// `crossings` is scratch room, kept by the caller between calls.
int QyRingInnerPoint(const _FPOINT* ring, int n, double clearance, std::vector<double>& crossings, _FPOINT* out);
