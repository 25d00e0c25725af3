// The rules of a dialog's remembered place, its minimum size, its fonts and
// its resizing anchors, as plain arithmetic: the dialog base feeds them the
// window's rectangles and the monitors, and applies what they answer.
#pragma once
#include <vector>

#include "platform/plat_rect.h"

// Placement modes of a dialog.
constexpr int kQyPlaceNone = 0;         // the framework's own centring rule
constexpr int kQyPlacePosition = 1;     // position saved and restored
constexpr int kQyPlacePositionSize = 2; // position, size and maximised state
// Pixels a restored window must keep on its monitor to the right and below.
constexpr int kQyPlaceMargin = 32;

// What the settings section holds (-1 where a key is missing).
struct QyStoredPlacement {
  int xPos = -1, yPos = -1, xSize = -1, ySize = -1;
  int zoom = 0;
  int dlgPosMode = 0;  // 1: restore only on the main window's monitor
};

struct QyPlacementRestore {
  bool restored = false;  // move the window to `rect`
  RECT rect{};
  bool maximize = false;  // show it maximised afterwards
};

// The index of the monitor whose full rectangle holds the point, else the
// nearest one; -1 without monitors.
int QyMonitorNearest(const std::vector<RECT>& monitors, int x, int y);

// The restore of a show. `window` is the current window rectangle;
// `mainWindowMonitor` is the monitor index of the application's main window
// when there is one other than this dialog, else -1.
QyPlacementRestore QyRestorePlacement(int mode, const QyStoredPlacement& stored, const RECT& window,
                                      const std::vector<RECT>& monitors, int mainWindowMonitor);

// The rule every shown window keeps on its screen: a window larger than the
// screen's work area shrinks to it, and a window reaching past an edge is
// moved back inside (its left and top edges win when it is as large as the
// area). `window` and `area` are whole-window rectangles.
RECT QyFitOnMonitor(const RECT& window, const RECT& area);

// Raises a requested size to the minimum where that is enforced.
void QyEnforceMinimumSize(int minWidth, int minHeight, bool enforceWidth, bool enforceHeight, int* width,
                          int* height);

// Font heights of the font policy, as logical-font heights (negative: the
// character height in pixels). `fontPoint` 0 keeps the dialog font's height
// `currentHeight`; `sameSize` (flags bit 0) gives labels the main height.
struct QyDialogFontHeights {
  int main = 0;
  int label = 0;
};
QyDialogFontHeights QyComputeDialogFontHeights(int fontPoint, int currentHeight, int dpi, bool sameSize);
// A length for 96 dpi at `dpi`: length x dpi / 96 + 0.5, truncated.
int QyScaleLengthByDpi(int length, int dpi);

// Whether a fixed dialog needs a vertical scroll bar: taller than the screen
// less 64 pixels.
bool QyDialogNeedsScrollBar(bool sizingBorder, int windowHeight, int screenHeight);

// Anchors of the dynamic layout: move and size types 0 none, 1 horizontal,
// 2 vertical, 3 both, with percentage ratios per axis.
struct QyLayoutAnchor {
  int controlId = 0;
  RECT initial{};  // the control's rectangle at the layout's start size
  int moveType = 0, sizeType = 0;
  int moveRatioX = 100, moveRatioY = 100;
  int sizeRatioX = 100, sizeRatioY = 100;
};

class QyDynamicLayout {
 public:
  // The dialog's client size when the anchors are registered.
  void Start(int width, int height);
  void Add(const QyLayoutAnchor& anchor);
  bool IsStarted() const { return started_; }
  const std::vector<QyLayoutAnchor>& Anchors() const { return anchors_; }
  // The rectangle of an anchored control at a client size.
  RECT Place(const QyLayoutAnchor& anchor, int width, int height) const;

 private:
  bool started_ = false;
  int startWidth_ = 0, startHeight_ = 0;
  std::vector<QyLayoutAnchor> anchors_;
};
