#include "ui/qy_balloon_layout.h"

#include "foundation/qy_popup_place.h"

QyBalloonLayout QyLayoutBalloonTip(const std::vector<RECT>& monitors, int x, int y, int w, int h, int count) {
  const unsigned slack = count > 0 ? static_cast<unsigned>(w) / static_cast<unsigned>(count) : 0u;
  const int innerWidth = w + static_cast<int>(slack) + 6;
  const int innerHeight = h + 6;
  const POINT offset{8, 8};
  const POINT place = QyPlacePopupRectOn(monitors, POINT{x, y - innerHeight}, RECT{0, 0, w, h}, &offset, 1);
  QyBalloonLayout layout;
  layout.width = innerWidth + 8;
  layout.height = innerHeight + 8;
  layout.x = place.x;
  layout.y = place.y - 8;
  layout.textLeft = (layout.width - w) / 2;
  layout.textTop = (layout.height - h) / 2;
  return layout;
}
