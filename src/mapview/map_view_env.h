// The project values the map view reads besides its layers: the system
// environment's view and status-bar values, the switches of the current
// display mode that the view reads and sets, and the web-tile background's
// snapping services. The view holds these values itself, starting from the
// environment's defaults; of the project's own system environment record the
// renderer reads only the credit so far.
#pragma once

// The system environment values of the view and its read-outs.
struct MapViewSysEnv {
  double MinViewScaleDenomi = 0;  // 0: no limit
  double MaxViewScaleDenomi = 0;  // 0: no limit
  double MinScaleDenomi = 100.0;
  int StatusBar2 = 0;
  int StatusBar3 = 0;
  int StatusBar2_Decimal = 2;
  int StatusBar3_Decimal = 0;
  // The map tools' values: the snap flag word of flags -1 (0 finds nothing),
  // the elliptical aperture (1) or the rectangular one, the point mark size
  // and its style, and the cursor mark size in millimetres.
  unsigned SnapFlag = 0;
  int ApertureMode = 0;
  double PntMetric = 2.5;
  int PntPattern = 0;  // bit 0: bold point marks
  double NodeMetric = 2.5;
  int TNodePattern = 0;  // bit 0: bold node marks
  double CursorMarkMetric = 2.5;
  // One zone word per read-out pane (run time only), in and out.
  int zoneWordPane3 = 0;
  int zoneWordPane4 = 0;
};

// The display-mode switches the view reads and sets.
struct MapDisplaySwitches {
  int IndirectDraw = 0;   // draw through the cached bitmap
  int InScreenText = 0;   // labels stay inside the screen
  int BackgroundKind = 0; // the web-tile background value (0 off)
  int GridType = 0;       // 3 and 11 to 16 show plane read-outs as UTM
  int GridOn = 0;
  double GridIntervalX = 0, GridIntervalY = 0;
  int GridUnitKind = 0;   // 1 m (y twice), 2 d-m-s, 3 m, 4 paper, else 2 decimals
  int SketchDisplay = 0;  // 0 hides the project's sketches, 3 shows them
};

// The project's web-tile background as the view update snaps to it.
class MapWebTileBackground {
 public:
  virtual ~MapWebTileBackground() = default;
  // The view-snapping switch.
  virtual int IsSnapEnabled() = 0;
  // The mesh resolution level for the client width and the box width in
  // degrees; below 0 means no snapping.
  virtual int MeshLevelForResolution(int clientWidth, double span) = 0;
  // The tile zoom level for a longitude span over that many pixels.
  virtual int ChooseTileZoom(double span, int pixels, int flags) = 0;
};

