/*
 * Decides whether a record is shown at the current scale; the denominator only tells whether a
 * scale exists, while the limits are compared with the caller's lower and upper bounds.
 */
#include "render/paint/scale_range.h"

int ScaleRangeHolds(const ScaleDispControl& range, int control, double denominator, double lower, double upper) {
  if (control == 0 || range.Ctrl == 0 || denominator <= 0) return 1;
  const double minScale = range.MinDenomi, maxScale = range.MaxDenomi;
  if (maxScale > 0 && maxScale > upper) return 0;
  if (minScale > 0 && minScale < lower) return 0;
  return 1;
}
