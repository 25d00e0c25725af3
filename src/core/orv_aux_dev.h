// The auxiliary output device: a drawing target that receives polylines and
// polygons in device coordinates (doubles with their z) instead of a device
// context. Export devices derive from it and override the drawing
// operations; the base keeps the current pen, fill and fill style, the clip
// rectangle, the device flags, an error code and two values kept for the
// caller, and draws nothing itself: polylines and polygons reach the
// device's polyline and fill operations, clipped while clipping is on.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"
#include "graphics/packed_dib_fwd.h"

struct PolBrush;
class OrvImage;
class OrvLayer;

// The pen a device draws lines with.
struct OrvAuxPen {
  std::u16string name;
  int style = 0;        // low 4 bits: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none, 7 user
  uint32_t colour = 0;  // red in the low byte, then green, then blue
  float width = 0.13f;  // millimetres
  int dashCount = 0;
  float dashes[12] = {};  // millimetres
};
// The fill a device fills polygons with.
struct OrvAuxBrush {
  uint32_t colour = 0;
  uint8_t pattern = 0;  // 0 solid, 2 to 7 hatch patterns, 8 no fill
};

// The device error code of an exhausted memory.
constexpr int kAuxDevOutOfMemory = 1;

class OrvAuxDev {
 public:
  virtual ~OrvAuxDev() = default;

  // The device's kind code (0 for the base).
  virtual int GetKind() const { return 0; }
  // While set, callers keep every point (no thinning).
  virtual int32_t GetExactFlag() const { return exactFlag; }

  // An int and a pointer-sized value kept for the caller.
  virtual int GetTag() const { return tag; }
  virtual void SetTag(int value) { tag = value; }
  virtual intptr_t GetLink() const { return link; }
  virtual void SetLink(intptr_t value) { link = value; }
  // The device error code (kAuxDevOutOfMemory after memory ran out) and its
  // text: empty without error.
  virtual int GetErrorCode() const { return errorCode; }
  virtual std::u16string GetErrorText() const;

  // The clip rectangle (device units) and the clipping switch; a null
  // rectangle keeps the one set before.
  virtual void SetClip(const QyDRect* rect, int on);
  void SetPen(const OrvAuxPen& value) { pen = value; }
  void SetBrush(const OrvAuxBrush& value) { brush = value; }

  // The layer whose objects follow (null: none); the base keeps nothing.
  virtual void BeginLayer(OrvLayer* /*layer*/) {}

  // One polyline with the current pen: nothing with the no-line style,
  // else the device's polyline operation, a run for each piece inside the
  // clip rectangle while clipping is on.
  virtual void DrawPolyline(const _FPOINT* points, int count);
  // Several polylines following each other in the point array, each drawn
  // through DrawPolyline.
  virtual void DrawPolylines(const _FPOINT* points, const int* counts, int runs);
  // A polygon (its rings one after the other, each closed on its first
  // point; flag bytes may be null) filled with the current fill and
  // outlined with the current pen, clipped while clipping is on.
  virtual void DrawPolygon(const _FPOINT* points, int count, const uint8_t* flags);
  // The ellipse inside the box (x1, y1)-(x2, y2): nothing while clipping is
  // on and both corners lie beyond one side of the clip rectangle; a square
  // box gives the circle of half its side about its centre, filled with the
  // current fill unless that is hollow and outlined with the current pen
  // unless that draws no line; any other box the ellipse's outline as a
  // polygon of 360 sides.
  virtual void DrawEllipse(double x1, double y1, double x2, double y2);
  // The outline of a polygon with the current pen, and its fill with the
  // current fill: the device's polyline and fill-polygon operations.
  virtual void DrawPolygonOutline(const _FPOINT* points, int count, const void* extra);
  virtual void FillPolygonWithData(const _FPOINT* points, int count, const void* extra);

  // The device's own primitives; the base draws nothing.
  virtual void OutputPolyline(const _FPOINT* /*points*/, int /*count*/, const OrvAuxPen& /*pen*/) {}
  virtual void OutputFillPolygon(const _FPOINT* /*points*/, int /*count*/, const OrvAuxBrush& /*brush*/) {}
  // One text at its anchor: face, height, width and pitch in the caller's
  // units, alignment (vertical part 0 top, 4 middle, 8 bottom plus 0 left,
  // 1 centre, 2 right), angle in degrees.
  virtual void OutputText(const _FPOINT& /*anchor*/, const std::u16string& /*text*/, const std::u16string& /*face*/,
                          double /*height*/, double /*width*/, double /*pitch*/, int /*alignment*/,
                          double /*angle*/, uint32_t /*colour*/) {}
  virtual void OutputPointMark(const _FPOINT& /*point*/) {}
  // A circle outlined with the pen, and one filled with the brush (centre
  // in device units, radius in the caller's units).
  virtual void OutputCircle(const _FPOINT& /*centre*/, double /*radius*/, const OrvAuxPen& /*pen*/) {}
  virtual void OutputFillCircle(const _FPOINT& /*centre*/, double /*radius*/, const OrvAuxBrush& /*brush*/) {}
  // Shapes the device draws itself, by kind: 2 a curve through the points,
  // 10 a circle (centre, a point on it), 11 the circle through three
  // points, 12 an arc (centre, start, end, a point of the arc in `extra`),
  // 13 the arc through three points, 20 an ellipse (centre, ends of its two
  // axes), 21 an elliptic arc (the ellipse, start, end, a point of the arc
  // in `extra`). The base draws none (CanOutputShape answers 0), so callers
  // draw the shape's points as a polyline instead.
  virtual int CanOutputShape(int /*kind*/) const { return 0; }
  virtual void OutputShape(int /*kind*/, const _FPOINT* /*points*/, int /*count*/, const OrvAuxPen& /*pen*/,
                           const _FPOINT& /*extra*/) {}
  // Images with their four corners (device units), a title and a file name:
  // whether the device takes them (the base answers 0), and the image or
  // the packed bitmap recorded (1) or not (0; the base takes none).
  virtual int IsRasterEnabled() const { return 0; }
  virtual int OutputImage(const OrvImage* /*image*/, const _FPOINT* /*corners*/, const std::u16string& /*title*/,
                          const std::u16string& /*fileName*/) {
    return 0;
  }
  virtual int OutputDib(const PackedDib* /*dib*/, const _FPOINT* /*corners*/, const std::u16string& /*title*/,
                        const std::u16string& /*fileName*/) {
    return 0;
  }
  // Frames and text groups of the drawing (kinds the device knows); the
  // base keeps none.
  virtual void BeginFrame(int /*kind*/) {}
  virtual void BeginTextGroup(int /*kind*/) {}
  virtual void EndTextGroup(int /*kind*/) {}

  // Takes the 712-byte fill style record (polygon-brush record) and its
  // companion value for the polygons that follow.
  virtual void SetFont(const PolBrush* record, int value);
  // The line-symbol fitter of the device: fits the symbol along the points.
  // Answers 1; the base draws nothing.
  virtual int FitSymbol(const void* symbolRecord, const _FPOINT* points, int count);

  int32_t exactFlag = 0;
  const PolBrush* fontRecord = nullptr;  // not owned
  int fontValue = 0;
  OrvAuxPen pen;
  OrvAuxBrush brush;
  QyDRect clipRect{-1e300, -1e300, 1e300, 1e300};
  int clipOn = 0;
  int errorCode = 0;
  int tag = 0;
  intptr_t link = 0;
};
