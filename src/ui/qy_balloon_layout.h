// The layout of a balloon tip: its box beside the screen point for a text of
// a measured size, kept on the monitor that holds the point.
#pragma once
#include <vector>

#include "platform/plat_rect.h"

struct QyBalloonLayout {
  int x = 0, y = 0;           // the pop-up's top-left, screen pixels
  int width = 0, height = 0;  // the pop-up's size
  int textLeft = 0, textTop = 0;  // the text block's top-left inside the pop-up
};

// (x, y) the screen point, (w, h) the text's measured size, `count` its number
// of characters: one average character width of slack is added to the width;
// an empty text gets none.
QyBalloonLayout QyLayoutBalloonTip(const std::vector<RECT>& monitors, int x, int y, int w, int h, int count);
