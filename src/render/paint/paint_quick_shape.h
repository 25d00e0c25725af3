// What the quick-shape and web-map drawing passes of stage 8001 read of a
// project's drawings, in one plain form each: the quick shape's valid
// elements (positions in the current layer's coordinates, sizes in mm at
// the layer's reference scale unless fixed) with the point patterns they
// name, and the web-map drawings' live elements (positions in
// longitude/latitude degrees). The shapes module answers them over its own
// objects through the project the renderer draws; tests give doubles. Also
// the small style helpers of the two passes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"

class RenderParams;
struct PntPat;

struct PaintQuickElement {
  enum Kind { kLineArea = 1, kSymbol = 2, kText = 3, kPattern = 4 };
  // Line and area types, symbol types.
  enum Type {
    kPolyline = 1, kRectangle = 2, kCircle = 3, kPolygon = 4, kArrow = 5,
    kSquare = 11, kCircleSymbol = 12, kDiamond = 13, kTriangleUp = 14, kTriangleDown = 15,
  };
  int kind = 0;
  int type = 0;
  bool fixed = true;
  std::vector<_FPOINT> points;  // a line or area
  _FPOINT position;             // a symbol, text or pattern
  int lineType = 0;             // 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 no line, else solid
  double width = 1;             // mm
  uint32_t color = 0;           // colour reference
  double arrow = 0;             // mm
  uint32_t arrowFlag = 0;       // bit 0: an arrow head at the start too
  int fillType = -1;            // negative: no fill
  uint32_t fillColor = 0;
  double alpha = 1;             // 0..1
  double size = 0;              // symbol, pattern: mm
  int open = 0;                 // symbol: outline only
  double height = 0;            // text: mm
  uint32_t colorBk = 0xFFFFFFFFu;  // text: -1 none
  int bkMode = 0;               // text: bit 0 halo, bit 1 shadow
  int align = 0;                // text: bit 0 centre, 1 right, 2 middle, 3 bottom
  std::u16string text;
  int renderId = 0;             // pattern: class code of a point pattern
};

class PaintQuickShape {
 public:
  virtual ~PaintQuickShape() = default;
  virtual int GetElementCount() = 0;
  // Element n (from 1) into *out when it is valid and shown; 0 otherwise.
  virtual int GetShownElement(int n, PaintQuickElement* out) = 0;
  // The rendering parameters the pattern elements name: the quick shape's
  // own, else those titled like it in the project; null when none.
  virtual RenderParams* GetPatternSource() = 0;
};

struct PaintWebElement {
  enum Kind { kPoint = 1, kText = 2, kLine = 3, kPolygon = 4, kCircle = 5 };
  int kind = 0;
  QyDRect bounds;
  std::vector<_FPOINT> points;  // a line; a polygon's or circle's outline
  _FPOINT position;             // a point or text
  int lineType = 0;
  double width = 0;             // pixels at 96 dpi
  uint32_t color = 0;           // colour with the opacity in the top byte
  int fillType = 1;
  uint32_t fillColor = 0;
  std::u16string icon;          // a point's icon name
  double scale = 1;             // a point's icon scale, a text's size factor
  uint32_t bkColor = 0;         // a text's background
  int textFlags = 0;            // bit 0 bold
  std::u16string text;
};

class PaintWebDrawing {
 public:
  virtual ~PaintWebDrawing() = default;
  virtual int GetStatus() = 0;
  virtual int GetElementCount() = 0;
  // Element n (from 1) into *out when it is live; 0 otherwise.
  virtual int GetLiveElement(int n, PaintWebElement* out) = 0;
  // The picture pattern of an icon name, anchored at its centre, or null.
  virtual const PntPat* GetIconPattern(const std::u16string& icon) = 0;
};

// The quick shapes' filter flags: with bit 7 set, bit 6 lets polylines
// through, bit 5 areas, bit 4 symbols and patterns, bit 3 texts; without it
// everything.
bool QuickShapeFilterAllows(int flags, const PaintQuickElement& element);
// Moves the end point towards the other point by the distance (nothing when
// the distance or the segment's length is not positive).
void ShortenSegmentEnd(_FPOINT* end, const _FPOINT& other, double distance);
// The pen style of a web-map line type: 1 dot, 2 dash, 3 dash-dot,
// 4 dash-dot-dot, 5 null, else solid (geometric, square caps).
uint32_t CJLineTypeToPenStyle(int lineType);
// The fill pattern code of a web-map fill type.
int CJFillTypeToPattern(int fillType);
