// Small pieces of the image drawing's geometry: how many 0.2-degree steps
// of latitude an image spans (images whose rows are spaced for the other
// kind of view are resampled only above one step), and the part of an
// image a device area shows.
#pragma once
#include <algorithm>

#include "foundation/qy_rect.h"
#include "geometry/qy_matrix3.h"

// A translation and a turn about a point, as matrices on row vectors.
inline QyMatrix3 TranslationMatrix(double dx, double dy) {
  QyMatrix3 m;
  m.SetTranslation(dx, dy);
  return m;
}
inline QyMatrix3 TurnAbout(double x, double y, double angle) {
  QyMatrix3 turn;
  turn.SetRotation(angle);
  return TranslationMatrix(-x, -y).Multiply(turn).Multiply(TranslationMatrix(x, y));
}

inline int WebMercatorRowSteps(double latitudeSpan) { return static_cast<int>(latitudeSpan / 0.2); }

// The bounding box of the area's four corners taken into pixel space by
// toPixels(x, y, &px, &py), widened by 2 pixels unless noMargin, cut to the
// image; 1 with it in *visible (when given) unless it is empty.
template <class ToPixels>
int CutVisiblePixels(const QyDRect& area, ToPixels toPixels, const QyDRect& image, bool noMargin, QyDRect* visible) {
  const double xs[4] = {area.x1, area.x2, area.x2, area.x1}, ys[4] = {area.y1, area.y1, area.y2, area.y2};
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  for (int i = 0; i < 4; ++i) {
    double px = 0, py = 0;
    toPixels(xs[i], ys[i], &px, &py);
    if (i == 0) x1 = x2 = px, y1 = y2 = py;
    x1 = std::min(x1, px), x2 = std::max(x2, px), y1 = std::min(y1, py), y2 = std::max(y2, py);
  }
  if (!noMargin) x1 -= 2, y1 -= 2, x2 += 2, y2 += 2;
  const QyDRect cut(std::max(x1, image.x1), std::max(y1, image.y1), std::min(x2, image.x2), std::min(y2, image.y2));
  if (!(cut.x2 > cut.x1) || !(cut.y2 > cut.y1)) return 0;
  if (visible != nullptr) *visible = cut;
  return 1;
}
