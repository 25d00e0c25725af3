/*
 * Decides where a dialog goes and how large it and its fonts are, working only on numbers passed
 * in. QyRestorePlacement picks a monitor through QyMonitorNearest and then accepts or refuses the
 * stored rectangle; QyFitOnMonitor is a separate correction that moves and shrinks instead of
 * refusing. QyDynamicLayout computes a control's rectangle from the size given to Start, which
 * also clears the anchors and so must come before Add.
 */
#include "ui/qy_dialog_placement.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

// The right and bottom edges lie outside the rectangle, so a point at x == right is 1 away and not
// 0; adjoining monitors therefore do not both claim a point.
long long DistanceSquared(const RECT& rect, int x, int y) {
  const long long dx = x < rect.left ? rect.left - x : x >= rect.right ? x - rect.right + 1 : 0;
  const long long dy = y < rect.top ? rect.top - y : y >= rect.bottom ? y - rect.bottom + 1 : 0;
  return dx * dx + dy * dy;
}

}  // namespace

int QyMonitorNearest(const std::vector<RECT>& monitors, int x, int y) {
  int best = -1;
  long long bestDistance = std::numeric_limits<long long>::max();
  for (int i = 0; i < static_cast<int>(monitors.size()); ++i) {
    const long long distance = DistanceSquared(monitors[i], x, y);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

RECT QyFitOnMonitor(const RECT& window, const RECT& area) {
  const int w = std::min(Width(window), Width(area));
  const int h = std::min(Height(window), Height(area));
  // The size is cut first, so a window that fits is only shifted: one 400 wide at 1800 in an area
  // 0..1920 moves to 1520.
  const int x = std::max(area.left, std::min(window.left, area.right - w));
  const int y = std::max(area.top, std::min(window.top, area.bottom - h));
  return RECT{x, y, x + w, y + h};
}

QyPlacementRestore QyRestorePlacement(int mode, const QyStoredPlacement& stored, const RECT& window,
                                      const std::vector<RECT>& monitors, int mainWindowMonitor) {
  QyPlacementRestore result;
  if (mode != kQyPlacePosition && mode != kQyPlacePositionSize) return result;
  const int w = Width(window);
  const int h = Height(window);
  // The centre is taken from the stored position and the current size, even when a stored size is
  // about to be restored.
  const int monitor = QyMonitorNearest(monitors, stored.xPos + w / 2, stored.yPos + h / 2);
  if (monitor < 0) return result;
  if (stored.dlgPosMode == 1 && mainWindowMonitor >= 0 && mainWindowMonitor != monitor) return result;
  const RECT& area = monitors[monitor];
  const int x = stored.xPos;
  const int y = stored.yPos;
  if (mode == kQyPlacePositionSize) {
    if (x >= area.left && y > area.top && stored.xSize > 0 && stored.ySize > 0 &&
        x < area.right - kQyPlaceMargin && y < area.bottom - kQyPlaceMargin &&
        stored.xSize <= Width(area) + kQyPlaceMargin && stored.ySize <= Height(area) + kQyPlaceMargin) {
      result.restored = true;
      result.rect = RECT{x, y, x + stored.xSize, y + stored.ySize};
    }
    // Set even when the stored rectangle was refused above.
    result.maximize = stored.zoom == 1;
    return result;
  }
  if (x >= area.left && y >= area.top && x < area.right - kQyPlaceMargin && y < area.bottom - kQyPlaceMargin &&
      x + w < area.right && y + h < area.bottom) {
    result.restored = true;
    result.rect = RECT{x, y, x + w, y + h};
  }
  return result;
}

void QyEnforceMinimumSize(int minWidth, int minHeight, bool enforceWidth, bool enforceHeight, int* width,
                          int* height) {
  if (enforceWidth && minWidth > 0 && *width < minWidth) *width = minWidth;
  if (enforceHeight && minHeight > 0 && *height < minHeight) *height = minHeight;
}

int QyScaleLengthByDpi(int length, int dpi) {
  if (dpi <= 0) dpi = 96;
  return static_cast<int>(length * static_cast<double>(dpi) / 96.0 + 0.5);
}

QyDialogFontHeights QyComputeDialogFontHeights(int fontPoint, int currentHeight, int dpi, bool sameSize) {
  QyDialogFontHeights heights;
  if (fontPoint != 0) {
    // At 96 dpi 9 points give -(9 * 96) / 72 = -12, and the label, one point smaller, -768 / 72 =
    // -10 after truncation.
    heights.main = -(QyScaleLengthByDpi(std::abs(fontPoint), dpi) * 96) / 72;
    heights.label = -(QyScaleLengthByDpi(std::abs(fontPoint - 1), dpi) * 96) / 72;
  } else {
    heights.main = currentHeight;
    heights.label = -(std::abs(currentHeight) * 9 / 10);
  }
  if (sameSize) heights.label = heights.main;
  return heights;
}

bool QyDialogNeedsScrollBar(bool sizingBorder, int windowHeight, int screenHeight) {
  return !sizingBorder && windowHeight > screenHeight - 64;
}

void QyDynamicLayout::Start(int width, int height) {
  started_ = true;
  startWidth_ = width;
  startHeight_ = height;
  anchors_.clear();
}

void QyDynamicLayout::Add(const QyLayoutAnchor& anchor) { anchors_.push_back(anchor); }

RECT QyDynamicLayout::Place(const QyLayoutAnchor& anchor, int width, int height) const {
  // Differences are taken from the start size and not from the last one, so repeated resizing adds
  // up no rounding errors. Growing from 400 to 500 with a horizontal move ratio of 50 shifts the
  // control by 50.
  const int dx = width - startWidth_;
  const int dy = height - startHeight_;
  const int moveX = (anchor.moveType & 1) ? dx * anchor.moveRatioX / 100 : 0;
  const int moveY = (anchor.moveType & 2) ? dy * anchor.moveRatioY / 100 : 0;
  const int growX = (anchor.sizeType & 1) ? dx * anchor.sizeRatioX / 100 : 0;
  const int growY = (anchor.sizeType & 2) ? dy * anchor.sizeRatioY / 100 : 0;
  RECT rect = anchor.initial;
  rect.left += moveX;
  rect.right += moveX + growX;
  rect.top += moveY;
  rect.bottom += moveY + growY;
  return rect;
}
