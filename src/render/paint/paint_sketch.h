// What the sketch stage reads of a project's sketches: each sketch answers
// its status and its live elements in one plain form, the points of its
// geodesic circles and the point patterns of its icons. The sketch module
// answers it over its own objects (through the project the renderer draws);
// tests give doubles. Also the small style helpers of the sketch stage.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"

struct ArcPen;
struct PntPat;

// One sketch element as it is drawn. Positions are longitude/latitude
// degrees; widths and marker radii are display pixels at 96 dpi; colours are
// colour references with the opacity in the top byte (0 transparent).
struct PaintSketchElement {
  enum Kind { kPoint = 1, kLine = 3, kPolygon = 4, kCircle = 5, kCircleMarker = 6, kMultiLine = 13 };
  int kind = 0;
  int hideState = 0;     // 1: not drawn
  int displayFlags = 0;  // bit 0: not drawn
  QyDRect bounds;
  // A line's points (one part), a multi-line's parts, a polygon's ring.
  std::vector<std::vector<_FPOINT>> parts;
  _FPOINT position;   // a point, the centre of a circle or marker
  double radius = 0;  // circle: metres; marker: pixels
  double width = 0, backWidth = 0;
  uint32_t color = 0, backColor = 0, fillColor = 0;
  int dash = 0;  // 0 solid, 1 dash, 2 dot
  // Points.
  std::u16string icon;  // empty: no icon
  double iconScale = 1.0;
  double textFactor = 1.0;
  uint32_t textColor = 0;
  std::u16string name;
  std::u16string html;  // non-empty: the point is an HTML label
};

class PaintSketch {
 public:
  virtual ~PaintSketch() = default;
  virtual int GetStatus() = 0;
  virtual int GetElementCount() = 0;
  // Element n (from 1) into *out when it is live; 0 otherwise.
  virtual int GetLiveElement(int n, PaintSketchElement* out) = 0;
  // count + 1 points of the geodesic circle of `metres` around the centre,
  // the last equal to the first; their number.
  virtual int MakeCirclePoints(const _FPOINT& centre, double metres, int count, std::vector<_FPOINT>* out) = 0;
  // The point pattern of an icon name in the sketch's icon store, or null.
  virtual const PntPat* GetIconPattern(const std::u16string& icon) = 0;
};

// The pen style of a sketch line style from its dash kind: the null pen when
// the width is not positive or the alpha is 0, else a geometric square-cap
// pen, solid for 0, dashed for 1, dotted for 2.
void LineStyleFromDash(ArcPen* style, int dash);
// The number of points of a sketch circle whose device bounds have this
// diagonal: a tenth of it, rounded, within 64 to 360.
int SketchCirclePointCount(double deviceDiagonal);
