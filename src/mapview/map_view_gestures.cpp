/*
 * Turns the phases of touch gestures into calls on the input port, either as steps of the view's
 * own gestures or as left and right button input for the map tool. A gesture is taken up at its
 * begin phase; a move or end without an accepted begin is answered false. Zoom, the view's own pan
 * and rotate exclude each other through one shared state, while the mouse-like pan keeps a flag of
 * its own. A pinch holds back until its scale or turn is clear enough, then feeds the zoom or
 * rotate path.
 */
#include "mapview/map_view_gestures.h"

#include <cmath>

// The settings are copied, so later changes to the caller's do not arrive here. The port is only
// pointed to and must outlive this object.
MapViewGestures::MapViewGestures(MapViewInputPort* port, const MapViewInputSettings& settings)
    : port_(port), settings_(settings) {}

bool MapViewGestures::Zoom(MapGesturePhase phase, int x, int y, double argument) {
  if (!(settings_.gesture & kMapGestureZoom)) return false;
  switch (phase) {
    case MapGesturePhase::kBegin:
      if (active_ != Active::kNone) return false;
      active_ = Active::kZoom;
      port_->GestureZoomBegin(x, y, argument);
      break;
    case MapGesturePhase::kMove:
      if (active_ != Active::kZoom) return false;
      port_->GestureZoomMove(argument);
      break;
    case MapGesturePhase::kEnd:
      if (active_ != Active::kZoom) return false;
      port_->GestureZoomEnd();
      active_ = Active::kNone;
      break;
  }
  return true;
}

// Drops the event when there is no tool or the point has no data position.
void MapViewGestures::RouteLeft(MapToolButton which, int x, int y) {
  _FPOINT data;
  if (port_->HasTool() && port_->ClientToData(x, y, &data)) port_->ToolButton(which, kMapKeyLeft, data);
}

bool MapViewGestures::Pan(MapGesturePhase phase, int x, int y) {
  // The mouse-like pan is tested before the view's own pan.
  if (settings_.gesture & kMapGesturePanAsMouse) {
    if (phase == MapGesturePhase::kBegin) {
      mousePan_ = false;
      // A pan begun on the overview is refused, and with the flag left false its moves and end are
      // refused as well.
      if (port_->OverviewContains(x, y)) return false;
      mousePan_ = true;
      if (port_->HasTool()) {
        RouteLeft(MapToolButton::kLButtonDown, x, y);
      } else {
        _FPOINT data;
        if (port_->ClientToData(x, y, &data))
          port_->StartZoomTool(data, settings_.zoomMode == 1 ? kMapZoomToolDragAtRelease : kMapZoomToolDragLive);
      }
      return true;
    }
    if (!mousePan_) return false;
    if (phase == MapGesturePhase::kMove) {
      _FPOINT data;
      if (port_->HasTool() && port_->ClientToData(x, y, &data)) port_->ToolMove(kMapKeyLeft, data);
      return true;
    }
    mousePan_ = false;
    // A tool that is idle gets the release; one still at work gets another press at the end point
    // instead.
    if (port_->HasTool()) RouteLeft(port_->ToolIsIdle() ? MapToolButton::kLButtonUp : MapToolButton::kLButtonDown, x, y);
    return true;
  }
  if (!(settings_.gesture & kMapGesturePan)) return false;
  switch (phase) {
    case MapGesturePhase::kBegin:
      if (active_ != Active::kNone) return false;
      active_ = Active::kPan;
      port_->GesturePanBegin(x, y);
      return true;
    case MapGesturePhase::kMove:
      // A move the view does not use is answered false, but the pan stays active until its end.
      return active_ == Active::kPan && port_->GesturePanMove(x, y);
    case MapGesturePhase::kEnd:
      if (active_ != Active::kPan) return false;
      port_->GesturePanEnd();
      active_ = Active::kNone;
      return true;
  }
  return true;
}

bool MapViewGestures::Rotate(MapGesturePhase phase, double degrees) {
  if (!(settings_.gesture & kMapGestureRotate)) return false;
  switch (phase) {
    case MapGesturePhase::kBegin:
      if (active_ != Active::kNone) return false;
      active_ = Active::kRotate;
      port_->GestureRotateBegin(degrees);
      break;
    case MapGesturePhase::kMove:
      if (active_ != Active::kRotate) return false;
      port_->GestureRotateMove(degrees);
      break;
    case MapGesturePhase::kEnd:
      if (active_ != Active::kRotate) return false;
      port_->GestureRotateEnd(degrees);
      active_ = Active::kNone;
      break;
  }
  return true;
}

bool MapViewGestures::Tap(MapGesturePhase phase, int x, int y) {
  if (!(settings_.gesture & kMapGestureTap)) return false;
  // Later phases are claimed without effect, so the system does not process the rest of a tap
  // handled here.
  if (phase != MapGesturePhase::kBegin) return true;
  port_->MoveCursor(x, y);
  // Packs y into the high and x into the low 16 bits: x 300 and y 200 give 200 * 65536 + 300 =
  // 13107500. The mask keeps the sign bits of a negative x out of y.
  if (port_->HasTool())
    port_->PostToSelf(kMapMsgPenRightPress, 2, static_cast<int>((static_cast<unsigned>(y) << 16) | (x & 0xFFFF)));
  return true;
}

bool MapViewGestures::Pinch(MapGesturePhase phase, int x, int y, double scale, double degrees) {
  if (!(settings_.gesture & (kMapGestureZoom | kMapGestureRotate))) return false;
  if (phase == MapGesturePhase::kBegin) {
    pinching_ = true;
    // Kept because the choice falls in a later move, yet a zoom must begin where the pinch did.
    pinchX_ = x, pinchY_ = y;
    return true;
  }
  if (!pinching_) return false;
  const bool zoom = active_ == Active::kZoom, rotate = active_ == Active::kRotate;
  if (phase == MapGesturePhase::kEnd) {
    pinching_ = false;
    if (zoom) return Zoom(MapGesturePhase::kEnd, x, y, scale);
    if (rotate) return Rotate(MapGesturePhase::kEnd, degrees);
    return true;
  }
  if (!zoom && !rotate) {
    // A scale of 1.04 with a turn of 2 degrees still waits; 1.06 begins a zoom. When both pass in
    // the same move, zoom wins.
    if ((settings_.gesture & kMapGestureZoom) && std::fabs(scale - 1) > kMapPinchZoomChoice)
      Zoom(MapGesturePhase::kBegin, pinchX_, pinchY_, 1.0);
    else if ((settings_.gesture & kMapGestureRotate) && std::fabs(degrees) > kMapPinchRotateChoice)
      Rotate(MapGesturePhase::kBegin, 0.0);
    else
      return true;
  }
  // Reads the state afresh, since the begin above may just have changed it; the move that decides
  // is thus also applied in full.
  if (active_ == Active::kZoom) return Zoom(MapGesturePhase::kMove, x, y, scale);
  if (active_ == Active::kRotate) return Rotate(MapGesturePhase::kMove, degrees);
  return true;
}
