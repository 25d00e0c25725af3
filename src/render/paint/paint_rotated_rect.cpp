// OrvPaint::DrawRotatedRect: the frame around a selected or marked symbol,
// turned with the symbol about its point, as a whole outline or (setting
// "DrawPatRect") as four corner brackets.
#include <cmath>

#include "graphics/qy_gdi_graphics.h"
#include "render/paint/orv_paint.h"

void OrvPaint::DrawRotatedRect(QyGdiGraphics* g, HDC target, const POINT& centre, const RECT& rect, double angle) {
  const double theta = -angle / 180 * 3.14159265358979323846;
  const double cs = std::cos(theta), sn = std::sin(theta);
  const double corners[4][2] = {{static_cast<double>(rect.left - centre.x), static_cast<double>(rect.top - centre.y)},
                                {static_cast<double>(rect.left - centre.x), static_cast<double>(rect.bottom - centre.y)},
                                {static_cast<double>(rect.right - centre.x), static_cast<double>(rect.bottom - centre.y)},
                                {static_cast<double>(rect.right - centre.x), static_cast<double>(rect.top - centre.y)}};
  POINT p[4];
  for (int i = 0; i < 4; ++i) {
    const double x = corners[i][0], y = corners[i][1];
    p[i].x = static_cast<int>(x * cs - y * sn) + centre.x;
    p[i].y = static_cast<int>(x * sn + y * cs) + centre.y;
  }
  if (settings.drawPatRect == 0) {
    if (g != nullptr) {
      const POINT ring[5] = {p[0], p[1], p[2], p[3], p[0]};
      g->DrawLinesCurrent(ring, 5);
    } else {
      Polygon(target, p, 4);
    }
    return;
  }
  // A bracket at each corner covers a quarter of both sides meeting there.
  for (int i = 0; i < 4; ++i) {
    const POINT& a = p[i];
    const POINT& b = p[(i + 1) % 4];
    const POINT& c = p[(i + 2) % 4];
    const POINT bracket[3] = {{static_cast<int>(0.25 * a.x + 0.75 * b.x), static_cast<int>(0.25 * a.y + 0.75 * b.y)},
                              b,
                              {static_cast<int>(0.25 * c.x + 0.75 * b.x), static_cast<int>(0.25 * c.y + 0.75 * b.y)}};
    // One stroke through the three points, as a move-to and two line-tos
    // would draw it: the corner pixel lit once.
    if (g != nullptr)
      g->DrawLinesCurrent(bracket, 3);
    else
      Polyline(target, bracket, 3);
  }
}
