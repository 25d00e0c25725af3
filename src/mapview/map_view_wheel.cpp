// The view's wheel zoom and touch gestures: the arithmetic the window's input
// handlers run (the window collects the turns for 200 ms and forwards the
// gesture messages).
#include <cmath>
#include <cstdlib>

#include "mapview/map_ctrl_view.h"

namespace {
constexpr int kWheelNotch = 120;
constexpr double kGestureZoomStep = 0.05;  // zoom changes of 5 % or less wait
constexpr int kGesturePanStep = 10;        // pixels, |dx| + |dy|
constexpr double kGestureRotateStep = 3;   // degrees

RECT BoundsOf(const _FPOINT corners[4]) {
  double x1 = corners[0].x, x2 = x1, y1 = corners[0].y, y2 = y1;
  for (int i = 1; i < 4; ++i) {
    x1 = std::fmin(x1, corners[i].x);
    x2 = std::fmax(x2, corners[i].x);
    y1 = std::fmin(y1, corners[i].y);
    y2 = std::fmax(y2, corners[i].y);
  }
  return RECT{static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1)), static_cast<int>(std::ceil(x2)),
              static_cast<int>(std::ceil(y2))};
}
}  // namespace

// Adds a turn unless the view cannot zoom further that way. The sum is signed, so opposite turns
// cancel, and the key flags of the latest accepted turn are kept.
int MapCtrlView::AccumulateWheel(int delta, unsigned keyFlags) {
  const int counts = delta > 0 ? CanZoomIn() : CanZoomOut();
  if (!counts) return 0;
  wheelAccum += delta;
  wheelFlags = keyFlags;
  return 1;
}

// 0 keeps the map point under the cursor in place, 1 keeps the view centre, 2 brings the point
// under the cursor to the centre. Shift wins over Ctrl, and without either key a cursor outside
// the display area gives 1.
int MapCtrlView::WheelAnchorMode(unsigned keyFlags, int x, int y) const {
  int mode = 0;
  if (keyFlags & kMapKeyShift) mode = 1;
  else if (keyFlags & kMapKeyCtrl) mode = 2;
  const int right = static_cast<int>(displayRect.x2) + 1, bottom = static_cast<int>(displayRect.y2) + 1;
  if (mode == 0 && (x < 1 || y < 1 || x >= right || y >= bottom)) mode = 1;
  return mode;
}

// Gives the centre that puts data point p at client x, y in a view of w by h. The cursor's offset
// from the middle becomes a fraction of the client and is turned by the rotation. Unrotated, with
// a client 800 wide, x of 600 and w of 1000, the centre lies 250 left of p.x. The y term is added
// because client y grows downwards.
_FPOINT MapCtrlView::AnchoredCentre(const _FPOINT& p, int x, int y, double w, double h) const {
  const int right = static_cast<int>(displayRect.x2) + 1, bottom = static_cast<int>(displayRect.y2) + 1;
  const double fx = static_cast<double>(x - right / 2) / right;
  const double fy = static_cast<double>(y - bottom / 2) / bottom;
  const double theta = rotation / 180.0 * M_PI;
  const double c = std::cos(theta), s = std::sin(theta);
  return _FPOINT(p.x - (fx * c * w - fy * s * h), p.y + fx * s * w + fy * c * h);
}

int MapCtrlView::ApplyWheelZoom(unsigned keyFlags, int x, int y) {
  if (std::abs(wheelAccum) < kWheelNotch) return 0;
  const int steps = wheelAccum / kWheelNotch;
  // The rest keeps its sign for the next call: -250 gives two steps out and leaves -10.
  wheelAccum %= kWheelNotch;
  const double factor = std::abs(steps) == 1 ? 2.0 : 2.0 * std::abs(steps);
  const bool zoomIn = steps > 0;
  if (zoomIn ? !CanZoomIn() : !CanZoomOut()) return 0;

  const QyRotRect old = viewArea;
  QyRotRect area = viewArea;
  const double scale = zoomIn ? scaleDenominator / factor : scaleDenominator * factor;
  area.width = zoomIn ? old.width / factor : old.width * factor;
  area.height = zoomIn ? old.height / factor : old.height * factor;
  const int mode = WheelAnchorMode(keyFlags, x, y);
  _FPOINT under;
  // The data point has to be read before SetViewRect changes the view.
  if (mode != 1 && ClientToData(x, y, &under)) {
    const _FPOINT centre = mode == 0 ? AnchoredCentre(under, x, y, area.width, area.height) : under;
    area.cx = centre.x;
    area.cy = centre.y;
  }
  SetViewRect(area, 0);
  SetScaleDenominator(scale, 0, 0);

  transition = MapZoomTransition{};
  transition.kind = zoomIn ? 1 : 2;
  _FPOINT corners[4];
  // Both areas are converted after the change, so the old one is also measured in the new view's
  // pixels.
  if (RotRectToView(viewArea, corners)) transition.newRect = BoundsOf(corners);
  if (RotRectToView(old, corners)) transition.oldRect = BoundsOf(corners);
  transition.fraction = 0;

  Redraw(kRedrawLater);
  // The point now lies at the centre; moving the cursor there lets further notches zoom on the
  // same point.
  if (mode == 2 && host != nullptr)
    host->SetCursorClientPos(static_cast<int>(displayRect.CenterX()), static_cast<int>(displayRect.CenterY()));
  return 1;
}

// Each move works from this snapshot and not from the previous frame, so rounding does not add up.
void MapCtrlView::GestureZoomBegin(int x, int y, double argument) {
  gesturePoints[0] = POINT{x, y};
  gestureArg = argument;
  gestureScale = scaleDenominator;
  gestureArea = viewArea;
  if (ClientToData(x, y, &gestureDataPoint)) {
    gestureArea.cx = gestureDataPoint.x;
    gestureArea.cy = gestureDataPoint.y;
  }
  savedIndirectDraw = displaySwitches.IndirectDraw;
}

int MapCtrlView::GestureZoomMove(double argument) {
  if (gestureArg == 0) return 0;
  const double ratio = argument / gestureArg;
  if (!(ratio > 0.001 && ratio < 1000)) return 0;
  const double scale = gestureScale / ratio;
  // Compares with the scale now shown: from 10000, a target of 9600 waits and 9400 is applied.
  if (!(std::fabs(scaleDenominator / scale - 1) > kGestureZoomStep)) return 0;
  displaySwitches.IndirectDraw = 1;
  QyRotRect area = gestureArea;
  area.width = gestureArea.width / ratio;
  area.height = gestureArea.height / ratio;
  const _FPOINT centre = AnchoredCentre(gestureDataPoint, gesturePoints[0].x, gesturePoints[0].y, area.width, area.height);
  area.cx = centre.x;
  area.cy = centre.y;
  SetViewRect(area, 2);
  SetScaleDenominator(scale, 0, 2);
  Redraw(kRedrawNow);
  return 1;
}

void MapCtrlView::GestureZoomEnd() { displaySwitches.IndirectDraw = savedIndirectDraw; }

void MapCtrlView::GesturePanBegin(int x, int y) {
  // Slot 0 stays at the start, 1 follows each move, and 2 is the last position that passed the
  // step test.
  gesturePoints[0] = gesturePoints[1] = gesturePoints[2] = POINT{x, y};
  gestureArea = viewArea;
  savedIndirectDraw = displaySwitches.IndirectDraw;
}

int MapCtrlView::GesturePanMove(int x, int y) {
  gesturePoints[1] = POINT{x, y};
  if (std::abs(x - gesturePoints[2].x) + std::abs(y - gesturePoints[2].y) < kGesturePanStep) return 0;
  gesturePoints[2] = POINT{x, y};
  _FPOINT start, now;
  if (!ClientToData(gesturePoints[0].x, gesturePoints[0].y, &start) || !ClientToData(x, y, &now)) return 0;
  // The data offset between two client points does not change while the
  // view only moves, so the current view measures it as the first did.
  QyRotRect area = gestureArea;
  // The centre moves against the drag: when the pointer goes from data x 100 to 130, the centre
  // goes down by 30.
  area.cx = gestureArea.cx - (now.x - start.x);
  area.cy = gestureArea.cy - (now.y - start.y);
  displaySwitches.IndirectDraw = 1;
  SetViewRect(area, 0);
  Redraw(kRedrawNow);
  return 1;
}

void MapCtrlView::GesturePanEnd() { displaySwitches.IndirectDraw = savedIndirectDraw; }

// Maps 0 to 65535 linearly onto -360 to 360 degrees, so the middle of the range means no turn.
double MapCtrlView::GestureRotateDegrees(double argument) {
  return (argument / 65535.0 * 4 * 3.14159265 - 6.2831853) * 57.29577951308232;
}

void MapCtrlView::GestureRotateBegin(double argument) {
  gestureArg = argument;
  gestureRotation = rotation;
  gestureLastAngle = 0;
  savedIndirectDraw = displaySwitches.IndirectDraw;
}

int MapCtrlView::GestureRotateMove(double argument) {
  const double delta = GestureRotateDegrees(argument);
  // delta counts from the start of the gesture, so it is compared with the angle last applied:
  // after 4, the next change needs more than 7 or less than 1.
  if (!(std::fabs(delta - gestureLastAngle) > kGestureRotateStep)) return 0;
  displaySwitches.IndirectDraw = 1;
  SetRotation(gestureRotation + delta);
  Redraw(kRedrawNow);
  gestureLastAngle = delta;
  return 1;
}

// The final angle is applied without the step test, so a last turn of 3 degrees or less is not
// lost.
void MapCtrlView::GestureRotateEnd(double argument) {
  displaySwitches.IndirectDraw = 1;
  SetRotation(gestureRotation + GestureRotateDegrees(argument));
  Redraw(kRedrawLater);
  displaySwitches.IndirectDraw = savedIndirectDraw;
}
