// MapViewInput: what the map view does with each mouse, wheel, hover, leave
// and timer message. It decides between a view change, a call on the current
// map tool and nothing, and keeps the little state those decisions need (the
// last mouse and hover points, the wheel turns not yet applied, the right
// button's press time). Everything it touches goes through MapViewInputPort,
// which the view window implements, so that the decisions are checked
// without a window system.
#pragma once

#include <cstdint>

#include "foundation/qy_point.h"
#include "mapview/orv_track.h"

// The buttons among the key flags of the mouse handlers (orv_track.h names them).
constexpr unsigned kMapKeyButtons = kMapKeyLeft | kMapKeyRight | kMapKeyMiddle;

// Bits the survey-point click test receives beside the key flags.
constexpr unsigned kMapPickPress = 0x40000000;
constexpr unsigned kMapPickDoubleClick = 0x20000000;
constexpr unsigned kMapPickHoverTest = 0xC0000000;
constexpr int kMapPickButtonFlagShift = 28;

// Timer ids of the view.
constexpr unsigned kMapTimerWheel = 102;
constexpr unsigned kMapTimerPositionMarker = 110;
constexpr unsigned kMapTimerTargetMarker = 111;
constexpr unsigned kMapWheelCollectMs = 200;

// Messages of the view (WM_USER + n) and the one it posts to its parent.
constexpr unsigned kMapMsgWheelZoom = 0x0400 + 90;
constexpr unsigned kMapMsgPenRightPress = 0x0400 + 91;
constexpr unsigned kMapMsgGpsLogMenu = 0x0400 + 415;

// A right click released sooner than this after its press opens the GPS-log menu.
constexpr int64_t kMapQuickRightClickMs = 2000;
// A move farther than this (|dx| + |dy|) hides the attribute tip.
constexpr int kMapTipHideDistance = 32;

// The start modes of the view drag tool for the two values of ZoomMode.
constexpr int kMapZoomToolDragAtRelease = 3;
constexpr int kMapZoomToolDragLive = 5;

// The tool operations a button message can reach.
enum class MapToolButton {
  kLButtonDown,
  kLButtonUp,
  kLButtonDblClk,
  kMButtonDown,
  kMButtonUp,
  kMButtonDblClk,
  kRButtonDown,
  kRButtonUp,
  kRButtonDblClk,
};

enum class MapCursorShape { kArrow, kCross };

// The settings read once when the view is made (section "MapCtrlView").
struct MapViewInputSettings {
  int zoomMode = 1;
  int lButtonFlag = 0;
  int gesture = 143;
};

class MapViewInputPort {
 public:
  virtual ~MapViewInputPort() = default;

  // ---- the view ----
  // The data point under a client point; false while there is no view.
  virtual bool ClientToData(int x, int y, _FPOINT* out) = 0;
  virtual bool HasProject() = 0;
  // Whether a screen point lies in the view's window rectangle.
  virtual bool ScreenPointInWindow(int x, int y) = 0;
  virtual bool IsPainting() = 0;
  virtual void AbortPaint() = 0;
  // Adds a wheel delta when the view can still zoom that way; true when counted.
  virtual bool AccumulateWheel(int delta, unsigned flags) = 0;
  // The key flags of the last counted wheel turn.
  virtual unsigned WheelFlags() = 0;
  // Applies the collected wheel turns around the cursor.
  virtual void ApplyWheelZoom(unsigned flags) = 0;
  // The view's own steps of the zoom, pan and rotate gestures (client
  // points; the zoom argument grows with the fingers' distance; the turn in
  // degrees since the begin, counter-clockwise positive). The pan's move
  // answers false when the step was too small to apply.
  virtual void GestureZoomBegin(int x, int y, double argument) = 0;
  virtual void GestureZoomMove(double argument) = 0;
  virtual void GestureZoomEnd() = 0;
  virtual void GesturePanBegin(int x, int y) = 0;
  virtual bool GesturePanMove(int x, int y) = 0;
  virtual void GesturePanEnd() = 0;
  virtual void GestureRotateBegin(double degrees) = 0;
  virtual void GestureRotateMove(double degrees) = 0;
  virtual void GestureRotateEnd(double degrees) = 0;

  // ---- the current map tool ----
  virtual bool HasTool() = 0;
  // True once after a tool that closed on a left press gave the press back
  // to the map.
  virtual bool TakePressGivenBack() { return false; }
  virtual void ToolButton(MapToolButton which, unsigned flags, const _FPOINT& data) = 0;
  virtual void ToolMove(unsigned flags, const _FPOINT& data) = 0;
  virtual void ToolHover(unsigned flags, const _FPOINT& data) = 0;
  virtual void ToolLeave() = 0;
  virtual void ToolTimer(unsigned id) = 0;
  virtual bool ToolAllowsTip() = 0;
  virtual bool ToolIsIdle() = 0;
  // Starts the view drag tool at a data point with a start mode.
  virtual void StartZoomTool(const _FPOINT& data, int mode) = 0;

  // ---- what lies beside the view ----
  // The survey-point click test; true when it handled the click.
  virtual bool PickSurveyPoint(unsigned flags, int x, int y) = 0;
  virtual void UpdateReadout(const _FPOINT& data, int hover) = 0;
  virtual bool TipVisible() = 0;
  virtual bool TipContains(int x, int y) = 0;
  virtual void HideTip() = 0;
  virtual void OfferTip(int x, int y) = 0;
  virtual bool OverviewContains(int x, int y) = 0;
  virtual void RunMarkerFrame(unsigned timerId) = 0;

  // ---- the window system ----
  virtual int64_t NowMs() = 0;
  virtual void StartTimer(unsigned id, unsigned ms) = 0;
  virtual void StopTimer(unsigned id) = 0;
  virtual void SetCursorShape(MapCursorShape shape) = 0;
  // Moves the mouse cursor to a client point.
  virtual void MoveCursor(int x, int y) = 0;
  virtual void CursorPosition(int* x, int* y) = 0;
  virtual void TakeFocus() = 0;
  virtual void PostToParent(unsigned message, int wParam, int lParam) = 0;
  virtual void PostToSelf(unsigned message, int wParam, int lParam) = 0;
};

class MapViewInput {
 public:
  MapViewInput(MapViewInputPort* port, const MapViewInputSettings& settings);

  // Button messages; true when the handling ended early (no default processing).
  bool OnLButtonDown(unsigned flags, int x, int y);
  void OnLButtonUp(unsigned flags, int x, int y);
  bool OnLButtonDblClk(unsigned flags, int x, int y);
  void OnMButton(MapToolButton which, unsigned flags, int x, int y);
  void OnRButtonDown(unsigned flags, int x, int y);
  bool OnRButtonUp(unsigned flags, int x, int y);
  void OnRButtonDblClk(unsigned flags, int x, int y);
  // False when the move repeats the last point and was ignored.
  bool OnMouseMove(unsigned flags, int x, int y);
  void OnMouseHover(unsigned flags, int x, int y);
  void OnMouseLeave();
  // The screen point of the wheel message; false when not handled.
  bool OnMouseWheel(unsigned flags, int delta, int screenX, int screenY);
  // The wheel-zoom message: applies the collected turns with these key flags.
  void OnWheelZoom(unsigned flags);
  // True when the timer was the view's own (no default processing).
  bool OnTimer(unsigned id);
  // The pen or touch right press: wParam and the client point.
  void OnPenRightPress(unsigned wParam, int x, int y);

  const MapViewInputSettings& Settings() const { return settings_; }
  void LastMouse(int* x, int* y) const { *x = lastMouseX_, *y = lastMouseY_; }
  void LastHover(int* x, int* y) const { *x = lastHoverX_, *y = lastHoverY_; }
  // Whether a hover or leave would be reported now (the tracking a move requests).
  bool HoverTracking() const { return hoverTracking_; }
  bool LeaveTracking() const { return leaveTracking_; }

 private:
  void RouteButton(MapToolButton which, unsigned flags, int x, int y);
  // Without Ctrl, and where the settings let a drag zoom or pan, starts the
  // view's drag tool at the press; false when none starts.
  bool StartDragTool(unsigned flags, int x, int y);

  MapViewInputPort* port_;
  MapViewInputSettings settings_;
  int lastMouseX_ = -1, lastMouseY_ = -1;
  int lastHoverX_ = -1, lastHoverY_ = -1;
  // No press yet: far enough in the past that no release counts as quick.
  int64_t rightDownTick_ = INT64_MIN / 2;
  int64_t rightUpTick_ = 0;
  bool hoverTracking_ = false;
  bool leaveTracking_ = false;
};
