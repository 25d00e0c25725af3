// The renderer's limits on text heights: the minimum and maximum text
// heights of the system environment (in pixels at the output resolution)
// with its switches that raise or lower a text to them instead of leaving
// it out.
#include <cmath>

#include "render/paint/orv_paint.h"

double OrvPaint::LimitTextHeight(double height) const {
  const double size = std::fabs(height);
  double limited = height;
  if (minTextFix && size < minTextPx) {
    limited = std::copysign(minTextPx, height);
  } else if (maxTextFix && maxTextPx > 0 && size > maxTextPx) {
    limited = std::copysign(maxTextPx, height);
  } else if (size <= 2 || size < minTextPx || (maxTextPx > 0 && size > maxTextPx)) {
    return 0;
  }
  return std::labs(std::lround(limited)) <= 2 ? 0 : limited;
}
