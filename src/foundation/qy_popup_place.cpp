#include "foundation/qy_popup_place.h"

#include <algorithm>

#include "platform/plat_monitors.h"

namespace {

// The place inside one area; `flipped` tells whether the rule flipped it.
POINT PlaceInArea(const RECT& area, POINT point, int w, int h, int dx, int dy, bool* flipped) {
  const int x = point.x;
  const int y = point.y;
  *flipped = true;
  POINT result;
  if (x + w < area.right && y + h < area.bottom) {
    *flipped = false;
    return POINT{x + dx, y - dy};
  }
  if (x + w < area.right && y + h > area.bottom) {
    result = POINT{x, y - h - dy};
  } else if (x + w > area.right && y + h < area.bottom) {
    result = POINT{x - w - dx, y};
  } else {
    result = POINT{x - w - dx, y - h - dy};
  }
  return result;
}

bool Contains(const RECT& area, POINT point) {
  return point.x >= area.left && point.x < area.right && point.y >= area.top && point.y < area.bottom;
}

POINT Clamped(const RECT& area, POINT place) {
  return POINT{std::max<int>(place.x, area.left), std::max<int>(place.y, area.top)};
}

POINT PlaceIn(const RECT& area, POINT point, const RECT& size, const POINT* offset) {
  bool flipped = false;
  const POINT place = PlaceInArea(area, point, size.right - size.left, size.bottom - size.top,
                                  offset ? offset->x : 0, offset ? offset->y : 0, &flipped);
  return flipped ? Clamped(area, place) : place;
}

}  // namespace

RECT QyVirtualScreenOf(const std::vector<RECT>& monitors) {
  if (monitors.empty()) return RECT{0, 0, 0, 0};
  RECT all = monitors.front();
  for (const RECT& monitor : monitors) {
    all.left = std::min(all.left, monitor.left);
    all.top = std::min(all.top, monitor.top);
    all.right = std::max(all.right, monitor.right);
    all.bottom = std::max(all.bottom, monitor.bottom);
  }
  return all;
}

RECT QyGetVirtualScreenRect() { return QyVirtualScreenOf(plat::GetMonitorRects()); }

POINT QyPlaceInVirtualScreen(POINT point, const RECT& size, const POINT* offset) {
  return PlaceIn(QyGetVirtualScreenRect(), point, size, offset);
}

POINT QyPlacePopupRectOn(const std::vector<RECT>& monitors, POINT point, const RECT& size, const POINT* offset,
                         int flags) {
  if (flags != 0) {
    for (auto monitor = monitors.rbegin(); monitor != monitors.rend(); ++monitor) {
      if (!Contains(*monitor, point)) continue;
      bool flipped = false;
      const POINT place = PlaceInArea(*monitor, point, size.right - size.left, size.bottom - size.top,
                                      offset ? offset->x : 0, offset ? offset->y : 0, &flipped);
      if (!flipped) return place;
      if (flags == 2 && (place.x < monitor->left || place.y < monitor->top)) continue;
      return Clamped(*monitor, place);
    }
  }
  return PlaceIn(QyVirtualScreenOf(monitors), point, size, offset);
}

POINT QyPlacePopupRect(POINT point, const RECT& size, const POINT* offset, int flags) {
  return QyPlacePopupRectOn(plat::GetMonitorRects(), point, size, offset, flags);
}
