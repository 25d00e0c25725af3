// Where a pop-up of a given size goes beside a point so that it stays on the
// screen: right of and above the point when it fits, else flipped up, left or
// both, a flipped place kept off the area's left and top edges.
#pragma once
#include <vector>

#include "platform/plat_point.h"
#include "platform/plat_rect.h"

// The rectangle enclosing every monitor; empty without monitors.
RECT QyGetVirtualScreenRect();
RECT QyVirtualScreenOf(const std::vector<RECT>& monitors);

// `size` gives the width and height; `offset` may be null (0, 0).
POINT QyPlaceInVirtualScreen(POINT point, const RECT& size, const POINT* offset);
// Flags 0: within the virtual screen. Non-zero: within the full rectangle of
// the last-listed monitor that contains the point; with flag 2 a flipped place
// crossing that monitor's left or top edge tries the next such monitor. The
// virtual screen when no monitor gives a place.
POINT QyPlacePopupRect(POINT point, const RECT& size, const POINT* offset, int flags);
// The same rule over the monitors given.
POINT QyPlacePopupRectOn(const std::vector<RECT>& monitors, POINT point, const RECT& size, const POINT* offset,
                         int flags);
