#include "exchange/cad/sxflib/sxf_clothoid.h"

#include <cmath>
#include <utility>

namespace sxflib {
namespace {

constexpr double kClothoidPi = 3.14159265358979323846;

// The integral of (cos(t^2 / 2), sin(t^2 / 2)) from a to b: a trapezoid sum
// of 100 equal steps.
ClothoidPoint FresnelIntegral(double a, double b) {
  constexpr int kSteps = 100;
  const double h = (b - a) / kSteps;
  ClothoidPoint sum;
  for (int i = 0; i <= kSteps; ++i) {
    const double t = a + i * h;
    const double w = i == 0 || i == kSteps ? 0.5 : 1.0;
    sum.x += w * std::cos(t * t / 2);
    sum.y += w * std::sin(t * t / 2);
  }
  return ClothoidPoint{sum.x * h, sum.y * h};
}

}  // namespace

std::vector<ClothoidPoint> ClothoidPoints(double baseX, double baseY, double parameter, int32_t direction,
                                          double angle, double startLength, double endLength) {
  std::vector<ClothoidPoint> points;
  // A clothoid of parameter 0 has no extent.
  if (parameter == 0 || !std::isfinite(parameter)) return points;
  double u0 = startLength / parameter, u1 = endLength / parameter;
  if (u0 > u1) std::swap(u0, u1);
  // A step per degree of the span, at most kMostSteps: each step is 200
  // cosines and sines, slow on the large arguments of a far-wound spiral,
  // so a curve beyond any drawing's (some 28 turns of its parameter) is
  // drawn with coarser steps and a short file cannot hold a reader for
  // minutes.
  constexpr int kMostSteps = 10000;
  const double span = (u1 - u0) * 180 / kClothoidPi;
  int m = span < kMostSteps ? static_cast<int>(std::lround(span)) : kMostSteps;
  if (m < 16) m = 16;
  const double turn = angle * 0.017453292519943295;
  const double c = std::cos(turn), s = std::sin(turn);
  const bool mirrored = direction == 1;
  ClothoidPoint integral = FresnelIntegral(0, u0);
  const double step = (u1 - u0) / m;
  points.reserve(static_cast<size_t>(m) + 1);
  for (int i = 0; i <= m; ++i) {
    const double x = integral.x, y = mirrored ? -integral.y : integral.y;
    points.push_back(ClothoidPoint{baseX + parameter * (x * c - y * s), baseY + parameter * (x * s + y * c)});
    const ClothoidPoint next = FresnelIntegral(u0 + i * step, u0 + (i + 1) * step);
    integral.x += next.x;
    integral.y += next.y;
  }
  return points;
}

}  // namespace sxflib
