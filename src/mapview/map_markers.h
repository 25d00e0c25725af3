// The two animated position markers of the map view (the GPS position and
// the nearest survey point): when they run, and the size and opacity of each
// animation frame; and where the centre cross and the compass sit on the
// view. The drawing itself belongs to the view window.
#pragma once

#include "foundation/qy_point.h"

// Timer intervals of the two markers' animation, in milliseconds.
constexpr unsigned kMapPositionMarkerMs = 200;
constexpr unsigned kMapTargetMarkerMs = 220;
// The frame counter a newly shown marker starts at.
constexpr int kMapMarkerFirstCount = 10;
// The target marker's colour (a Windows colour value: red); the position marker keeps the default.
constexpr unsigned kMapTargetMarkerColor = 255;
constexpr unsigned kMapMarkerDefaultColor = 0xFF0000;

// The settings of one marker's animation (section "GPSMarker"), sizes in millimetres.
struct MapMarkerSettings {
  double coreSize = 2.5;
  double maxSize = 15.0;
  int maxCount = 20;
};

// One animation frame in client pixels; not visible when the point lies too far outside.
struct MapMarkerFrame {
  bool visible = false;
  int x = 0, y = 0;
  int coreRadius = 0;
  int ringRadius = 0;
  int alpha = 0;
};

// What a show call asks of the marker's timer.
enum class MapMarkerTimerAction { kNone, kStart, kStop };

// The animation state of one marker.
class MapMarkerState {
 public:
  // With a point: keeps it (and the range) and starts the animation when it
  // is not running; without one: stops and hides it.
  MapMarkerTimerAction Show(const _FPOINT* lonLat, double range);
  // Moves the counter on by one frame: 1 .. maxCount, then 1 again.
  int Advance(int maxCount);
  int Count() const { return count_; }
  const _FPOINT& Point() const { return point_; }
  double Range() const { return range_; }

 private:
  int count_ = 0;
  _FPOINT point_;
  double range_ = 0;
};

// The frame for a counter value at a client point (x, y): ringMm is the
// ring's full size in millimetres, the client area is width by height.
MapMarkerFrame MapMarkerComputeFrame(const MapMarkerSettings& settings, int count, double ringMm, double dpi, int x,
                                     int y, int clientWidth, int clientHeight);
// The position marker's ring size: the range in metres at the view's scale, at most maxSize.
double MapPositionMarkerRingMm(const MapMarkerSettings& settings, double range, double scaleDenominator);

// The centre cross: pen width and arm length in pixels at a DPI.
int MapCenterMarkerPenWidth(int dpi);
int MapCenterMarkerArm(int dpi);
// The pen colour (ARGB) and style code of the centre cross.
constexpr unsigned kMapCenterMarkerColor = 0xC0000080;
constexpr unsigned kMapCenterMarkerPenStyle = 0x10200;

// The compass box: `position` is the project option `Compass` (1 top left, 2
// top right, 3 bottom right, 4 bottom left, any other non-zero value top
// left), sizeMm its width, symbolWidth/Height the symbol's frame.
struct MapCompassPlacement {
  int width = 0, height = 0;  // W and H, the unturned symbol in pixels
  int boxWidth = 0, boxHeight = 0;  // the box grown by the rotation
  int cx = 0, cy = 0;  // the centre in client pixels
};
MapCompassPlacement MapCompassPlace(int position, double sizeMm, double dpi, double symbolWidth, double symbolHeight,
                                    double rotationDegrees, int left, int top, int right, int bottom);
