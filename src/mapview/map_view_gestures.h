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

 private:
  void RouteLeft(MapToolButton which, int x, int y);

  MapViewInputPort* port_;
  MapViewInputSettings settings_;
  bool mousePan_ = false;
  bool zooming_ = false, panning_ = false, rotating_ = false;
};
