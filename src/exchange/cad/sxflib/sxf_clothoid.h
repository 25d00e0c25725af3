// The points a clothoid feature is drawn by: the SXF import draws a
// clothoid through them, and the AP202 writer, which has no entity for a
// clothoid, writes them as a polyline.
#pragma once
#include <cstdint>
#include <vector>

namespace sxflib {

struct ClothoidPoint {
  double x = 0, y = 0;
};

// The clothoid of parameter A from its base point, turned by `angle`
// degrees and mirrored when `direction` is 1, between two lengths along
// it (swapped when the first is the longer): a step per degree of the
// span, at least 16, each step's Fresnel integral a trapezoid sum of 100
// equal steps. Empty when A is 0 or not finite.
std::vector<ClothoidPoint> ClothoidPoints(double baseX, double baseY, double parameter, int32_t direction,
                                          double angle, double startLength, double endLength);

}  // namespace sxflib
