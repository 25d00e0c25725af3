// QyBaseChart: one small chart symbol (bars or pie slices with 3-D shading)
// for one map feature, drawn from a handful of values in the colours the
// caller gives. Plain objects, not windows: the map's chart stage makes one
// per chart definition, sets its values per feature, measures and draws it.
//
// Drawing goes through a QyChartCanvas: polygons, ellipses and pies with a
// fill (solid or a linear gradient) and an outline. Draw(dc, graphics, ...)
// picks the device-context canvas (solid fills, whole pixels) or, with a
// drawing context, the smooth one (gradients and alpha). DrawToDevice draws
// the same chart in doubles, y growing upwards, onto an output device with
// solid fills and the device pen.
#pragma once
#include <cstdint>
#include <vector>

#include "core/orv_aux_dev.h"
#include "platform/plat_gdi.h"

class QyGdiGraphics;

struct QyChartItem {
  double size = 0;       // drawn size after transform and scale
  double value = 0;      // raw value
  std::uint32_t color = 0;  // 0xAABBGGRR: colour reference with alpha in the high byte
};

// The outline pen in the layout of a logical pen (style, width, colour).
struct QyLogPen {
  UINT lopnStyle = PS_NULL;
  POINT lopnWidth{0, 0};
  COLORREF lopnColor = 0;
};

// A fill: solid, or a linear gradient over a rectangle at an angle with
// colour stops (0xAARRGGBB). Outlines: style, width and colour (0xAARRGGBB).
struct QyChartStop {
  std::uint32_t argb;
  float position;
};
struct QyChartFill {
  std::uint32_t argb = 0;  // the solid colour (first stop of a gradient)
  bool gradient = false;
  RECT rect{0, 0, 0, 0};
  float angle = 0;
  bool gamma = false;
  std::vector<QyChartStop> stops;
};
struct QyChartStroke {
  int style = PS_SOLID;
  int width = 1;
  std::uint32_t argb = 0xFF000000u;
};

// Angles of Pie are in degrees clockwise from 3 o'clock (y down); the
// polygon of Polygon is closed (its last point repeats the first).
class QyChartCanvas {
 public:
  virtual ~QyChartCanvas() = default;
  // True for the smooth family (gradients, alpha, outline rules of its own).
  virtual bool Smooth() const = 0;
  virtual void Polygon(const std::vector<POINT>& points, const QyChartFill* fill,
                       const QyChartStroke* stroke) = 0;
  virtual void Ellipse(const RECT& box, const QyChartFill* fill, const QyChartStroke* stroke) = 0;
  virtual void Pie(const RECT& box, double start, double sweep, const QyChartFill* fill,
                   const QyChartStroke* stroke) = 0;
};

// Half away from zero, and the whole part (toward zero).
int QyChartRound(double x);
int QyChartWhole(double x);
// Red, green and blue of a colour reference times a factor (whole parts),
// the high byte kept.
std::uint32_t QyChartScaleColor(std::uint32_t color, double factor);
// 0xAARRGGBB of a colour reference, with the given alpha.
std::uint32_t QyChartArgb(std::uint32_t color, int alpha);
// The gradient of a shaded face: dark (channels x darkening) to light
// (channels x brightening, at most 255) over the rectangle at the angle.
QyChartFill QyChartGradientBrush(int red, int green, int blue, int alpha, const RECT& rect,
                                 float angle, double brightening, double darkening);
// The point of an ellipse box at a true angle (degrees clockwise from 3
// o'clock), and the points along its arc from `start` over `sweep`.
void QyChartEllipsePoint(const RECT& box, double angle, double* x, double* y);
void QyChartAppendArc(const RECT& box, double start, double sweep, std::vector<POINT>* points);

// The output device's side of the charts (y upwards): the point of the
// axis-parallel ellipse about (cx, cy) with semi-axes rx, ry at a true angle
// (degrees counter-clockwise from 3 o'clock), and the points of its arc from
// `start` over `sweep` (the ellipse's own arc points), appended.
_FPOINT QyChartDeviceEllipsePoint(double cx, double cy, double rx, double ry, double angle);
void QyChartAppendDeviceArc(double cx, double cy, double rx, double ry, double start, double sweep,
                            std::vector<_FPOINT>* points);
// A device polygon (closed on its first point) filled in the solid colour
// (its high byte ignored) and outlined with the device's current pen.
void QyChartFillDevicePolygon(OrvAuxDev& device, const std::vector<_FPOINT>& points, std::uint32_t color);

class QyBaseChart {
 public:
  QyBaseChart() = default;

  void SetItemCount(int n);
  int GetItemCount() const { return static_cast<int>(items.size()); }
  void SetValue(int index, double value);
  void SetColor(int index, std::uint32_t color);
  void SetPen(const QyLogPen& logPen) { pen = logPen; }
  void SetDevicePen(const OrvAuxPen& record) { devicePen = record; }
  void SetTransform(int mode, double offset) { transformMode = mode, transformOffset = offset; }
  void SetScale(double factor) { valueScale = factor; }
  void SetSortMode(int mode) { sortMode = mode; }
  const std::vector<QyChartItem>& Items() const { return items; }

  virtual int GetExtent(double* width, double* height) { (void)width, (void)height; return 0; }
  virtual int GetPixelExtent(int* width, int* height) { (void)width, (void)height; return 0; }
  // Draws with the device context, or with the drawing context when given.
  virtual int Draw(HDC dc, QyGdiGraphics* graphics, int x, int y, int flags) {
    (void)dc, (void)graphics, (void)x, (void)y, (void)flags;
    return 0;
  }
  // The same drawing onto any canvas.
  virtual int DrawTo(QyChartCanvas& canvas, int x, int y, int flags) {
    (void)canvas, (void)x, (void)y, (void)flags;
    return 0;
  }
  // The chart on an output device (y upwards) at the anchor, placed by the
  // same flags.
  virtual int DrawToDevice(OrvAuxDev* device, const _FPOINT& anchor, int flags) {
    (void)device, (void)anchor, (void)flags;
    return 0;
  }

 protected:
  ~QyBaseChart() = default;
  // The box origin of a box of (w, h) anchored at (x, y) by the flags.
  static void PlaceBox(int x, int y, int w, int h, int flags, int* x0, int* y0);
  static void PlaceBox(double x, double y, double w, double h, int flags, double* x0, double* y0);
  // The same for a y-up device: (x0, y0) is the box's lower left corner.
  static void PlaceDeviceBox(double x, double y, double w, double h, int flags, double* x0, double* y0);
  // The outline of the chart pen, or none for the null pen.
  bool ChartStroke(QyChartStroke* stroke) const;
  // Runs the drawing on the canvas of the device context or drawing context.
  int DrawWithContext(HDC dc, QyGdiGraphics* graphics, int x, int y, int flags);
  // The device pen of a new chart: no line, width and colour 0.
  static OrvAuxPen NoDevicePen();

  std::vector<QyChartItem> items;
  QyLogPen pen;
  OrvAuxPen devicePen = NoDevicePen();
  int transformMode = 0;
  double transformOffset = 0;
  double valueScale = 0;
  int sortMode = 0;
};

// The canvases over a device context and over a drawing context.
class QyChartDcCanvas : public QyChartCanvas {
 public:
  explicit QyChartDcCanvas(HDC dc) : dc_(dc) {}
  bool Smooth() const override { return false; }
  void Polygon(const std::vector<POINT>& points, const QyChartFill* fill,
               const QyChartStroke* stroke) override;
  void Ellipse(const RECT& box, const QyChartFill* fill, const QyChartStroke* stroke) override;
  void Pie(const RECT& box, double start, double sweep, const QyChartFill* fill,
           const QyChartStroke* stroke) override;

 private:
  HDC dc_;
};

class QyChartSmoothCanvas : public QyChartCanvas {
 public:
  explicit QyChartSmoothCanvas(QyGdiGraphics* graphics) : graphics_(graphics) {}
  bool Smooth() const override { return true; }
  void Polygon(const std::vector<POINT>& points, const QyChartFill* fill,
               const QyChartStroke* stroke) override;
  void Ellipse(const RECT& box, const QyChartFill* fill, const QyChartStroke* stroke) override;
  void Pie(const RECT& box, double start, double sweep, const QyChartFill* fill,
           const QyChartStroke* stroke) override;

 private:
  QyGdiGraphics* graphics_;
};
