// OrvPaintAux: the drawing companion of the renderer for an auxiliary output
// device. It builds clipped and thinned polylines like the renderer's
// polyline builder, but keeps device coordinates as doubles with their z and
// hands finished polylines and polygons to the OrvAuxDev; for polygons it can
// also find a label point inside the ring.
//
// The creator sets the switches, thresholds, clip rectangles and transform;
// the defaults below draw nothing clipped away and thin nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"

class OrvAuxDev;
class OrvLayer;
class PolyMaskOp;
class QyAffine2D;
struct PolBrush;
struct ScaleDispControl;

// The drawing state of an OrvPaintAux.
struct OrvPaintAuxState {
  int32_t drawOn = 0;        // polygons reach the device only while set
  int32_t labelPointOn = 0;  // FlushPolygon finds the label point while set
  const PolBrush* fontRecord = nullptr;  // the 712-byte style record, not owned
  int32_t fontValue = 0;                 // its companion value
  _FPOINT lastPolygonPoint;              // map units
  // 0 none; 2 after BeginPolygon; 1 when the caller marks the next point as
  // the start of a further ring.
  int32_t ringStartMode = 0;
  _FPOINT labelPoint{0, 0, -1.0};  // z: 1.0 found, -1.0 none
};

class OrvPaintAux {
 public:
  static constexpr int kPointCapacity = 8192;
  static constexpr int kRunCapacity = 8192;
  static constexpr double kNoRunEnd = -999999999.999;

  explicit OrvPaintAux(OrvAuxDev* device);
  OrvPaintAux(const OrvPaintAux&) = delete;
  OrvPaintAux& operator=(const OrvPaintAux&) = delete;
  virtual ~OrvPaintAux();

  // The colour of a class code after the class-colour overrides.
  virtual int GetClassColor(int classCode, int color);

  int MapPoint(const _FPOINT& map, _FPOINT& device) const;
  int DeviceToMap(const _FPOINT& device, _FPOINT& map) const;

  void MoveTo(const _FPOINT& p);
  // The clipped segment from the pen to the point; the pen moves there.
  int SetLastPoint(const _FPOINT& p);
  // As SetLastPoint, except that a point within the thinning thresholds of
  // the pen is skipped (unless the device asks for exact output).
  int LineToThinned(const _FPOINT& p);
  void ResetRun();
  void ClearPolylines();
  void FlushPolylines();

  void BeginPolygon();
  // The next polygon point starts a further ring (its flag byte gets bit 0).
  void MarkRingStart();
  // Flags: bit 0 keeps the point whatever the thinning; bit 1 is copied into
  // the point's flag byte.
  void AddPolygonPoint(const _FPOINT& p, int flags);
  void FlushPolygon();

  int IsInScaleRange(const ScaleDispControl& range) const;

  // Draws a map onto the device (orv_paint_aux_map.cpp): every shown layer
  // of the map in its order, begun on the device, its arcs as polylines in the arc
  // table's "Color" and "Width", its polygons filled in the polygon table's
  // "Color", its point objects with a "Text" as texts (their "Size",
  // "Rotation" and "Align") and the others as point marks. Answers the
  // number of objects drawn.
  int DrawMap(const std::vector<OrvLayer*>& layers);
  int DrawLayer(OrvLayer* layer);

  OrvAuxDev* device;  // not owned
  std::unique_ptr<QyAffine2D> transform;
  QyDRect clipWindow{-1e300, -1e300, 1e300, 1e300};      // map units
  QyDRect deviceClipRect{-1e300, -1e300, 1e300, 1e300};  // device units
  // 0 no polygon clipping; 1 unless the device's kind is 32000 or 32001;
  // greater than 1 always.
  int32_t clipMode = 0;
  _FPOINT penPoint;
  double runEndX = kNoRunEnd;
  double runEndY = kNoRunEnd;
  double thinX = 0;
  double thinY = 0;
  std::unique_ptr<_FPOINT[]> points;  // kPointCapacity device points
  int32_t pointCount = 0;
  int32_t runCount = 0;
  std::unique_ptr<int32_t[]> runCounts;  // kRunCapacity point counts
  int32_t symbolFitMode = 0;
  const void* symbolRecord = nullptr;
  _FPOINT* polygonPoints = nullptr;  // device units
  uint8_t* polygonFlags = nullptr;
  int32_t polygonCount = 0;
  int32_t polygonCapacity = 0;
  std::unique_ptr<OrvPaintAuxState> state;
  std::unique_ptr<PolyMaskOp> labelFinder;
  int32_t overrideColor = -1;
  int32_t overrideColor1 = -1;
  int32_t overrideColor2 = -1;
  int32_t overrideColor3 = -1;
  int32_t scaleControl = 0;
  double scaleDenominator = 0;
  double scaleLower = 0;
  double scaleUpper = 0;

 private:
  int ClipAndAdd(const _FPOINT& a, const _FPOINT& b);
  void BeginRun(const _FPOINT& map);
  void AddPoint(const _FPOINT& map);
  bool ClipsPolygons() const;
  void FindLabelPoint();
};
