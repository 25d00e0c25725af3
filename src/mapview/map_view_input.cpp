/*
 * Turns window input into calls on the port. With no tool open, a left press, left double click or
 * quick right click may be used up by the map itself; button messages that go on to a tool pass
 * through RouteButton, which converts the client point to data coordinates first. A move arms the
 * flags that a later hover or leave uses up, and a leave resets the points that moves and hovers
 * compare against. Wheel turns collect in the port until a timer or a message applies them.
 */
#include "mapview/map_view_input.h"

#include <cstdlib>

namespace {

MapToolButton MiddleFor(MapToolButton left) {
  switch (left) {
    case MapToolButton::kLButtonDown:
      return MapToolButton::kMButtonDown;
    case MapToolButton::kLButtonUp:
      return MapToolButton::kMButtonUp;
    case MapToolButton::kLButtonDblClk:
      return MapToolButton::kMButtonDblClk;
    default:
      return left;
  }
}

// Ctrl with the left button reaches the tool as the middle button.
MapToolButton LeftOrMiddle(MapToolButton left, unsigned flags) {
  // Only the button kind changes; callers still pass the original flags on, so the tool can see
  // that Ctrl was held.
  return (flags & kMapKeyCtrl) ? MiddleFor(left) : left;
}

}  // namespace

MapViewInput::MapViewInput(MapViewInputPort* port, const MapViewInputSettings& settings)
    : port_(port), settings_(settings) {}

// Handlers call this without checking for a tool: with none, or with a point that cannot be
// converted, the message is dropped.
void MapViewInput::RouteButton(MapToolButton which, unsigned flags, int x, int y) {
  if (!port_->HasTool()) return;
  _FPOINT data;
  if (!port_->ClientToData(x, y, &data)) return;
  port_->ToolButton(which, flags, data);
}

bool MapViewInput::OnLButtonDown(unsigned flags, int x, int y) {
  // Read before routing, because the tool may close itself during the press and the test after
  // RouteButton needs the earlier state.
  const bool tool = port_->HasTool();
  if (!tool && !(flags & kMapKeyShift)) {
    // The setting sits above the key flags: lButtonFlag 1 adds 0x10000000, giving 0x50000000
    // together with the press bit.
    const unsigned pickFlags =
        flags | kMapPickPress | (static_cast<unsigned>(settings_.lButtonFlag) << kMapPickButtonFlagShift);
    if (port_->PickSurveyPoint(pickFlags, x, y)) return true;
  }
  if (!tool && StartDragTool(flags, x, y)) return true;
  RouteButton(LeftOrMiddle(MapToolButton::kLButtonDown, flags), flags, x, y);
  // A tool that closed on this press and gave it back leaves it to the map:
  // a drag from there pans (no point is picked: the press closed the tool).
  if (tool && port_->TakePressGivenBack() && !port_->HasTool()) return StartDragTool(flags, x, y);
  return false;
}

bool MapViewInput::StartDragTool(unsigned flags, int x, int y) {
  // With zoomMode 0, bit 0x80 of gesture decides; the default 143 (0x8F) has it set, so a drag
  // still starts, in live mode.
  if ((flags & kMapKeyCtrl) || (settings_.zoomMode == 0 && !(settings_.gesture & 0x80))) return false;
  _FPOINT data;
  // A point that cannot be converted starts no tool, yet the press still counts as handled.
  if (port_->ClientToData(x, y, &data))
    port_->StartZoomTool(data, settings_.zoomMode == 1 ? kMapZoomToolDragAtRelease : kMapZoomToolDragLive);
  return true;
}

void MapViewInput::OnLButtonUp(unsigned flags, int x, int y) {
  RouteButton(LeftOrMiddle(MapToolButton::kLButtonUp, flags), flags, x, y);
}

bool MapViewInput::OnLButtonDblClk(unsigned flags, int x, int y) {
  // During a paint the double click only aborts it; neither the pick test nor a tool gets the
  // click.
  if (port_->IsPainting()) {
    port_->AbortPaint();
    return true;
  }
  if (!port_->HasTool() && port_->PickSurveyPoint(kMapPickDoubleClick, x, y)) return true;
  RouteButton(LeftOrMiddle(MapToolButton::kLButtonDblClk, flags), flags, x, y);
  return false;
}

void MapViewInput::OnMButton(MapToolButton which, unsigned flags, int x, int y) { RouteButton(which, flags, x, y); }

void MapViewInput::OnRButtonDown(unsigned flags, int x, int y) {
  // Tested before routing, so a press that an open tool receives is not timed, even if the tool
  // closes on it.
  if (!port_->HasTool() && !(flags & (kMapKeyCtrl | kMapKeyShift))) rightDownTick_ = port_->NowMs();
  RouteButton(MapToolButton::kRButtonDown, flags, x, y);
}

bool MapViewInput::OnRButtonUp(unsigned flags, int x, int y) {
  const int64_t now = port_->NowMs();
  // A press at 5000 ms opens the menu on a release at 6999 but not at 7000.
  if (!port_->HasTool() && !(flags & (kMapKeyCtrl | kMapKeyShift)) && now < rightDownTick_ + kMapQuickRightClickMs) {
    port_->PostToParent(kMapMsgGpsLogMenu, x, y);
    return true;
  }
  RouteButton(MapToolButton::kRButtonUp, flags, x, y);
  rightUpTick_ = now;
  return false;
}

void MapViewInput::OnRButtonDblClk(unsigned flags, int x, int y) {
  RouteButton(MapToolButton::kRButtonDblClk, flags, x, y);
}

bool MapViewInput::OnMouseMove(unsigned flags, int x, int y) {
  if (x == lastMouseX_ && y == lastMouseY_) return false;
  // The stored point moves only here, so small steps add up: from (100, 100), a move to (120, 110)
  // gives 30 and keeps the tip, while (120, 113) gives 33, hides it and becomes the new reference
  // point.
  if (std::abs(x - lastMouseX_) + std::abs(y - lastMouseY_) > kMapTipHideDistance) {
    if (!(port_->TipVisible() && port_->TipContains(x, y))) port_->HideTip();
    lastMouseX_ = x;
    lastMouseY_ = y;
  }
  const bool buttonDown = (flags & kMapKeyButtons) != 0;
  if (!buttonDown) hoverTracking_ = leaveTracking_ = true;
  const bool tool = port_->HasTool();
  if (!tool && !buttonDown)
    port_->SetCursorShape(port_->PickSurveyPoint(flags | kMapPickHoverTest, x, y) ? MapCursorShape::kCross
                                                                                  : MapCursorShape::kArrow);
  port_->TakeFocus();
  _FPOINT data;
  if (!port_->ClientToData(x, y, &data)) return true;
  port_->UpdateReadout(data, 0);
  if (tool) port_->ToolMove(flags, data);
  return true;
}

void MapViewInput::OnMouseHover(unsigned flags, int x, int y) {
  // A hover is reported once for each request that a move made.
  if (!hoverTracking_) return;
  hoverTracking_ = false;
  if (x == lastHoverX_ && y == lastHoverY_) return;
  lastHoverX_ = x;
  lastHoverY_ = y;
  _FPOINT data;
  if (!port_->ClientToData(x, y, &data)) return;
  port_->UpdateReadout(data, 1);
  const bool tool = port_->HasTool();
  if (tool) port_->ToolHover(flags, data);
  if (tool && !port_->ToolAllowsTip()) return;
  if (!port_->TipVisible()) port_->OfferTip(x, y);
}

void MapViewInput::OnMouseLeave() {
  if (!leaveTracking_) return;
  // Cleared before the tip test, so a further leave is ignored until a move without buttons arms
  // it again.
  leaveTracking_ = hoverTracking_ = false;
  int x = 0, y = 0;
  port_->CursorPosition(&x, &y);
  // The cursor went onto the tip itself, so the tip stays and the tool is not told of a leave.
  if (port_->TipVisible() && port_->TipContains(x, y)) return;
  if (port_->HasTool()) port_->ToolLeave();
  port_->HideTip();
  // Without this reset, coming back at the same point would be ignored as a repeat.
  lastMouseX_ = lastMouseY_ = -1;
  lastHoverX_ = lastHoverY_ = -1;
}

bool MapViewInput::OnMouseWheel(unsigned flags, int delta, int screenX, int screenY) {
  if (!port_->ScreenPointInWindow(screenX, screenY)) return false;
  // A turn that was not counted starts no timer but is still reported as handled.
  if (port_->AccumulateWheel(delta, flags)) port_->StartTimer(kMapTimerWheel, kMapWheelCollectMs);
  return true;
}

void MapViewInput::OnWheelZoom(unsigned flags) {
  if (port_->HasProject()) port_->ApplyWheelZoom(flags);
}

bool MapViewInput::OnTimer(unsigned id) {
  if (id == kMapTimerPositionMarker || id == kMapTimerTargetMarker) port_->RunMarkerFrame(id);
  // The tool sees each timer id, the view's own included.
  if (port_->HasTool()) port_->ToolTimer(id);
  if (id == kMapTimerWheel && port_->HasProject()) {
    // Stopped first so that one batch of turns is applied once.
    port_->StopTimer(kMapTimerWheel);
    port_->ApplyWheelZoom(port_->WheelFlags());
    return true;
  }
  return false;
}

void MapViewInput::OnPenRightPress(unsigned wParam, int x, int y) {
  _FPOINT data;
  if (!port_->ClientToData(x, y, &data)) return;
  // The tool gets the fixed flags 2, not the other bits of wParam.
  if ((wParam & 0x2) && port_->HasTool()) port_->ToolButton(MapToolButton::kRButtonDown, 2, data);
}
