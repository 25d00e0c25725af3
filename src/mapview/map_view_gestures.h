// MapViewGestures: which touch gestures the map view takes and what each
// does. The `Gesture` setting's bits choose them; the others are left to the
// system. Zoom, pan and rotate change the view through its own gesture steps
// (which apply the thresholds); the mouse-like pan drives the current map
// tool, or starts the view drag tool, as the left button would; the
// press-and-tap becomes a right press for the tool.
#pragma once

#include "mapview/map_view_input.h"

// Bits of the `Gesture` setting.
constexpr int kMapGestureZoom = 0x1;
constexpr int kMapGesturePan = 0x2;
constexpr int kMapGestureRotate = 0x4;
constexpr int kMapGestureTap = 0x8;
constexpr int kMapGesturePanAsMouse = 0x80;

enum class MapGesturePhase { kBegin, kMove, kEnd };

class MapViewGestures {
 public:
  MapViewGestures(MapViewInputPort* port, const MapViewInputSettings& settings);

  // Each answers true when the gesture was taken here and false when it goes
  // to the system's default processing. Points are client points.
  bool Zoom(MapGesturePhase phase, int x, int y, double argument);
  bool Pan(MapGesturePhase phase, int x, int y);
  bool Rotate(MapGesturePhase phase, double degrees);
  // Press-and-tap (or two-finger tap) at a client point.
  bool Tap(MapGesturePhase phase, int x, int y);
  // A two-finger pinch that carries both a scale (1 at its begin) and a turn
  // (0 at its begin): it becomes a zoom or a rotation by which of the two
  // first passes its threshold, and stays that for the rest of the pinch.
  bool Pinch(MapGesturePhase phase, int x, int y, double scale, double degrees);

 private:
  enum class Active { kNone, kZoom, kPan, kRotate };
  void RouteLeft(MapToolButton which, int x, int y);

  MapViewInputPort* port_;
  MapViewInputSettings settings_;
  bool mousePan_ = false;
  // The view's own gestures share its gesture state: one runs at a time.
  Active active_ = Active::kNone;
  bool pinching_ = false;
  int pinchX_ = 0, pinchY_ = 0;
};

// A pinch becomes a zoom when its scale leaves 1 by more than this fraction
// first, a rotation when its turn passes this many degrees first.
constexpr double kMapPinchZoomChoice = 0.05;
constexpr double kMapPinchRotateChoice = 3.0;
