// The hit tests of the attribute tips: which sketch elements and which
// quick-shape element lie under the cursor, with tolerances measured on the
// screen. Sketch elements are in longitude and latitude, so their test works
// in degree spans; quick shapes are in the data coordinates of the view.
// The arithmetic is here, without the view; MapCtrlView turns the aperture
// into these spans (map_view_tips.cpp).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"
#include "mapview/tip_template.h"

class ZQShape;

// The sketch tolerance in millimetres: the aperture clamped to 1 .. 3.
double SketchApertureMm(double apertureSize);
// The half-axes a, b (degrees) of the tolerance ellipse around the cursor.
struct SketchTolerance {
  double a = 0;
  double b = 0;
};

// The rectangle an element covers on the screen, in longitude/latitude; 0
// when there is no live element of that number.
using SketchBoundsFn = std::function<int(int element, QyDRect* bounds)>;

// Adds the sketch's hits near the point to the list (kind 255, owner the
// sketch's index, number the element number); the list is shared by all the
// sketches of one hover. Answers 0.
int HitTestSketchElements(const _FPOINT& point, const SketchTolerance& tolerance, const ZQShape& sketch,
                          int sketchIndex, const SketchBoundsFn& bounds, std::vector<TipHitItem>* hits);

// ---- Quick shapes ----
// Element families by type code.
enum class QuickShapeFamily { kLineArea, kSymbol, kPattern, kText };
QuickShapeFamily QuickShapeFamilyOf(int type);
// Line and area kinds.
constexpr int kQuickShapeRectangle = 2;
constexpr int kQuickShapeCircle = 3;
constexpr int kQuickShapePolygon = 4;
// Kind filter bits of HitTestQuickShape: bit set = skip.
constexpr int kQuickSkipLineArea = 1;
constexpr int kQuickSkipSymbols = 2;
constexpr int kQuickSkipPatterns = 4;
constexpr int kQuickSkipTexts = 8;
constexpr int kQuickSkipRectangles = 16;
constexpr int kQuickSkipCircles = 32;
constexpr int kQuickSkipPolygons = 64;
constexpr int kQuickSkipPolylines = 128;

// One quick-shape element as the hit test sees it.
struct QuickShapeHitElement {
  bool valid = true;
  int type = 0;
  _FPOINT position;             // symbols, patterns, texts
  std::vector<_FPOINT> points;  // lines and areas
  double size = 0;              // symbol and pattern size; text height in mm
  bool fixedSize = true;
  std::u16string text;
};

// The text size limits of the system environment (millimetres).
struct QuickTextLimits {
  double minSize = 0, maxSize = 0;
  int minFix = 0, maxFix = 0;
};

// The character height in pixels (negative, a font height) of a text of
// `sizeMm`; `drawn` is set when the text is drawn at all.
int QuickTextHeight(double sizeMm, bool fixedSize, double scaleRatio, int dpi, int enlarge,
                    const QuickTextLimits& limits, bool* drawn);

// What the quick-shape test needs of the view.
struct QuickShapeHitContext {
  double apertureMm = 0;
  int dpi = 96;
  int elliptic = 0;
  double scaleRatio = 1;  // current layer's scale over the view's
  // Data length of one pixel along x and y (the view has no rotation here).
  double unitsX = 1, unitsY = 1;
  QuickTextLimits textLimits;
  // Width and height in pixels of a text at a font height (null: 0.6 of the
  // height per character, one line).
  std::function<void(const std::u16string& text, int height, int* width, int* lines)> measure;
};

// The number (from 1) of the element nearest the point, or -1; `nearest`
// gets the nearest point found.
int HitTestQuickShapeElements(const std::vector<QuickShapeHitElement>& elements, const _FPOINT& point,
                              const QuickShapeHitContext& context, int filter, _FPOINT* nearest);
