/*
 * Passes a look's settings on to the tooltip and tests whether a point lies in its popup.
 */
#include "mapview/gui/map_tip_window.h"

#include <QWidget>

void MapTipToolTip::SetLook(const Look& look) {
  tip_.SetRounding(look.roundedX, look.roundedY);
  tip_.SetMargins(look.marginX, look.marginY);
  tip_.SetColors(look.background, look.border);
  tip_.SetTransparency(look.transparency);
}

// False while no popup exists or it is hidden.
bool MapTipToolTip::Contains(int x, int y) const {
  const QWidget* popup = tip_.Popup();
  return popup != nullptr && popup->isVisible() && popup->geometry().contains(QPoint(x, y));
}
