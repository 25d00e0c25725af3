// The corners of the convex hull of a TIN's points, found with the exact
// orientation test: every point lies in the closed polygon they make, so a
// line has no point strictly on one side when no corner lies there.
#pragma once
#include <cstdint>
#include <vector>

struct _FPOINT;

// Points 1..count; the corners' numbers counter-clockwise, points on a
// side left out. Fewer than three when all points lie on one line.
std::vector<int32_t> TinHullCorners(const _FPOINT* points, int32_t count);
// 1 when some corner lies strictly on the side of the line a-b where the
// orientation test answers side (1 or -1).
int TinHullReaches(const std::vector<int32_t>& corners, const _FPOINT* points, const _FPOINT& a, const _FPOINT& b,
                   int side);
