// One step of the point-against-ring test, shared by the plain loop and the
// indexed ring locator so that both give the same answers.
#pragma once

#include "geometry/qy_geom_base.h"

// Outcomes besides a settled answer (1 inside, 0 boundary, -1 outside).
constexpr int kQyEdgeNothing = 2;
constexpr int kQyEdgeCrossed = 3;

// Tests the point against edge p[i] -> p[i + 1] of the n-point list p (closed
// by the caller where wanted). A point on the line of a vertical edge is
// settled at once, by a ray cast over the whole list from just beside it;
// growingNudge selects the offset rule of the plain-array form.
int QyPointRingEdgeTest(double px, double py, const _FPOINT* p, int n, int i, bool growingNudge);
