#include "mapview/map_view_gestures.h"

MapViewGestures::MapViewGestures(MapViewInputPort* port, const MapViewInputSettings& settings)
    : port_(port), settings_(settings) {}

bool MapViewGestures::Zoom(MapGesturePhase phase, int x, int y, double argument) {
  if (!(settings_.gesture & kMapGestureZoom)) return false;
  switch (phase) {
    case MapGesturePhase::kBegin:
      zooming_ = true;
      port_->GestureZoomBegin(x, y, argument);
      break;
    case MapGesturePhase::kMove:
      if (zooming_) port_->GestureZoomMove(argument);
      break;
    case MapGesturePhase::kEnd:
      if (zooming_) port_->GestureZoomEnd();
      zooming_ = false;
      break;
  }
  return true;
}

void MapViewGestures::RouteLeft(MapToolButton which, int x, int y) {
  _FPOINT data;
  if (port_->HasTool() && port_->ClientToData(x, y, &data)) port_->ToolButton(which, kMapKeyLeft, data);
}

bool MapViewGestures::Pan(MapGesturePhase phase, int x, int y) {
  // The mouse-like pan is tested before the view's own pan.
  if (settings_.gesture & kMapGesturePanAsMouse) {
    if (phase == MapGesturePhase::kBegin) {
      mousePan_ = false;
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
    if (port_->HasTool()) RouteLeft(port_->ToolIsIdle() ? MapToolButton::kLButtonUp : MapToolButton::kLButtonDown, x, y);
    return true;
  }
  if (!(settings_.gesture & kMapGesturePan)) return false;
  switch (phase) {
    case MapGesturePhase::kBegin:
      panning_ = true;
      port_->GesturePanBegin(x, y);
      return true;
    case MapGesturePhase::kMove:
      return panning_ && port_->GesturePanMove(x, y);
    case MapGesturePhase::kEnd:
      if (panning_) port_->GesturePanEnd();
      panning_ = false;
      return true;
  }
  return true;
}

bool MapViewGestures::Rotate(MapGesturePhase phase, double degrees) {
  if (!(settings_.gesture & kMapGestureRotate)) return false;
  switch (phase) {
    case MapGesturePhase::kBegin:
      rotating_ = true;
      port_->GestureRotateBegin(degrees);
      break;
    case MapGesturePhase::kMove:
      if (rotating_) port_->GestureRotateMove(degrees);
      break;
    case MapGesturePhase::kEnd:
      if (rotating_) port_->GestureRotateEnd(degrees);
      rotating_ = false;
      break;
  }
  return true;
}

bool MapViewGestures::Tap(MapGesturePhase phase, int x, int y) {
  if (!(settings_.gesture & kMapGestureTap)) return false;
  if (phase != MapGesturePhase::kBegin) return true;
  port_->MoveCursor(x, y);
  if (port_->HasTool())
    port_->PostToSelf(kMapMsgPenRightPress, 2, static_cast<int>((static_cast<unsigned>(y) << 16) | (x & 0xFFFF)));
  return true;
}
