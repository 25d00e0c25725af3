/*
 * Works out the overview map as free functions that share no state. IndexMapSize feeds the
 * expanded case of IndexMapPlacement, and ComputeIndexMapGeometry yields the area and the ratio g
 * in the form that IndexMapPixel and IndexMapPanTarget take.
 */
#include "mapview/index_map_geometry.h"

#include <algorithm>

#include "foundation/qy_profile_values.h"

namespace {
constexpr char16_t kSection[] = u"IndexMap";
}  // namespace

IndexMapSettings ReadIndexMapSettings() {
  IndexMapSettings s;
  // The fallbacks repeat the struct's defaults, so change both together.
  s.factor = QyGetProfileDouble(kSection, u"FACTOR", 16);
  s.corner = QyGetProfileInt(kSection, u"POS", 0);
  s.size = QyGetProfileInt(kSection, u"Size", 0);
  s.ws = QyGetProfileInt(kSection, u"WS", 150);
  s.hs = QyGetProfileInt(kSection, u"HS", 150);
  s.wl = QyGetProfileInt(kSection, u"WL", 350);
  s.hl = QyGetProfileInt(kSection, u"HL", 250);
  s.show = QyGetProfileInt(kSection, u"Show", 1);
  return s;
}

// Multiplies before dividing, so fractions are cut only at the end: 150 at 120 dpi gives 18000 /
// 96 = 187.
void IndexMapSize(const IndexMapSettings& s, int dpi, int* width, int* height) {
  *width = (s.size ? s.wl : s.ws) * dpi / 96;
  *height = (s.size ? s.hl : s.hs) * dpi / 96;
}

RECT IndexMapPlacement(const IndexMapSettings& s, int dpi, const RECT& c, bool expanded) {
  int w = kIndexMapCollapsedSize, h = kIndexMapCollapsedSize;
  if (expanded) IndexMapSize(s, dpi, &w, &h);
  if (s.corner == 0) return RECT{c.right - w, c.top, c.right, c.top + h};
  return RECT{c.right - w, c.bottom - h, c.right, c.bottom};
}

int ComputeIndexMapGeometry(const IndexMapView& view, double factor, int W, int H, IndexMapFrameGeometry* out) {
  const double displayW = view.display.x2 - view.display.x1 + 1;
  const double displayH = view.display.y2 - view.display.y1 + 1;
  if (view.scale <= 0 || displayW <= 0 || displayH <= 0 || W <= 0 || H <= 0) return 0;
  const double k = std::max(W / displayW, H / displayH);
  // The floor 4 / k holds the view's rectangle to a quarter of the overview along the axis with
  // the larger ratio; the scale cap comes last and wins over it.
  double g = std::max(factor, 4 / k);
  g = std::min(g, kIndexMapMaxScale / view.scale);
  const double sx = view.area.width / displayW, sy = view.area.height / displayH;
  QyRotRect area = view.area;
  area.width = sx * g * W;
  area.height = sy * g * H;
  // The cap can leave the area smaller than the view. Both sides then grow by one factor, keeping
  // the proportions: at 450 by 450 against a view of 1000 by 500, grow is 1 / 0.45 and the area
  // becomes 1000 by 1000.
  if (view.area.width > area.width || view.area.height > area.height) {
    const double grow = 1 / std::min(area.height / view.area.height, area.width / view.area.width);
    area.width *= grow;
    area.height *= grow;
  }
  out->g = g;
  out->area = area;
  out->scale = view.scale * g;
  const QyRotRect& v = view.area;
  const double ox = area.cx - area.width / 2, oy = area.cy - area.height / 2;
  out->viewRect.left = static_cast<int>(((v.cx - v.width / 2) - ox) / area.width * W);
  out->viewRect.right = static_cast<int>(((v.cx + v.width / 2) - ox) / area.width * W);
  // Data y runs upwards and pixel y downwards, hence the 1 minus and the view's upper edge for
  // top.
  out->viewRect.top = static_cast<int>((1 - ((v.cy + v.height / 2) - oy) / area.height) * H);
  out->viewRect.bottom = static_cast<int>((1 - ((v.cy - v.height / 2) - oy) / area.height) * H);
  return 1;
}

int IndexMapButtonAt(int corner, bool expanded, int x, int y, int bottom) {
  const bool left = x < kIndexMapCollapsedSize;
  const bool nearTop = y < kIndexMapCollapsedSize;
  const bool nearBottom = y > bottom - kIndexMapCollapsedSize;
  if (!left) return 0;
  if (expanded) return (corner == 0 ? nearBottom : nearTop) ? 1 : 0;
  return (corner == 0 ? nearTop : nearBottom) ? 2 : 0;
}

POINT IndexMapPanTarget(const QyDRect& display, double g, int dx, int dy) {
  const double cx = (display.x1 + display.x2) / 2, cy = (display.y1 + display.y2) / 2;
  // One overview pixel stands for g view pixels: a drag of 5 at g 16 moves the target 80 from the
  // centre.
  return POINT{static_cast<int>(cx + dx * g), static_cast<int>(cy + dy * g)};
}

_FPOINT IndexMapPixel(const QyRotRect& area, const RECT& client, const _FPOINT& p) {
  const double w = client.right - client.left, h = client.bottom - client.top;
  const double cx = client.left + w / 2, cy = client.top + h / 2;
  return _FPOINT(cx + w * (p.x - area.cx) / area.width, cy - h * (p.y - area.cy) / area.height);
}
