// Internals of the GDI+ stand-in shared by its source files (only
// src/platform/ includes this).
#pragma once
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/plat_gdiplus.h"
#include "platform/plat_text_glyphs.h"

// An image: its pixels in `image` (ARGB32). A bitmap made over the rows of a
// device-independent bitmap keeps them in `external` (bottom-up, 1 to 32 bits
// with their colour table) and is refreshed from them before each use and
// written back after each drawing onto it.
struct GpImage {
  QImage image;
  int format = PixelFormat32bppARGB;
  int type = ImageTypeBitmap;
  std::uint8_t* external = nullptr;
  int externalBits = 0;
  int externalStride = 0;
  std::vector<QRgb> table;
  void Refresh();
  void WriteBack();
};

// A pen: colour or brush fill, width, dash style (the custom lengths in
// `dashes`, in widths), caps and join by their GDI+ numbers.
struct GpPen {
  QColor color;
  REAL width = 1;
  std::vector<qreal> dashes;
  int dashStyle = DashStyleSolid;
  int startCap = LineCapFlat, endCap = LineCapFlat, dashCap = DashCapFlat;
  int join = LineJoinMiter;
  std::optional<QBrush> brush;
  int brushType = -1;
};
// A brush: `fill` is what QPainter paints with, in device coordinates; the
// other members keep what the brush was made from, for the getters.
struct GpBrush {
  int type = BrushTypeSolidColor;
  QColor color;
  QBrush fill;
  int hatchStyle = 0;
  ARGB fore = 0, back = 0;
  QRect rect;
  float angle = 0;
  int gamma = 0;
  int wrap = WrapModeTile;
  std::vector<QPointF> outline;  // path gradient: the outline, or none for an ellipse
  QRectF ellipse;
  QPointF centre;
  ARGB centreColor = 0xFFFFFFFF, surroundColor = 0xFFFFFFFF;
  void RebuildPathGradient();
};
struct GpPath {
  QPainterPath path;
};
struct GpRegion {
  QPainterPath path;
};
struct GpMatrix {
  QTransform t;
};
struct GpImageAttributes {
  std::optional<ColorMatrix> matrix;
  std::vector<ColorMap> remap;
};
// A font, and its single glyphs and ascent once a text has been drawn in it.
struct GpFont {
  QFont font;
  mutable std::shared_ptr<PlatTextGlyphs> glyphs;
  mutable std::optional<qreal> ascent;
  PlatTextGlyphs& Glyphs() const;
  qreal Ascent() const;
};

struct GpGraphics {
  HDC dc = nullptr;
  GpImage* image = nullptr;
  QTransform world;
  std::optional<QPainterPath> clip;  // device coordinates
  int smoothing = SmoothingModeNone;
  int interpolation = InterpolationModeBilinear;
  int compositing = CompositingQualityDefault;
  int textHint = TextRenderingHintSystemDefault;
  int pageUnit = UnitPixel;
  // The states GdipSaveGraphics kept: the world transform and the clip.
  std::vector<std::pair<QTransform, std::optional<QPainterPath>>> saved;
};


namespace plat_gdiplus {
// The QPen that draws like the GDI+ pen.
QPen ToQPen(const GpPen* pen);
// The 8 x 8 bit pattern of a GDI+ hatch style (row 0 first, bit 7 leftmost).
const std::uint8_t* HatchBits(int style);
}  // namespace plat_gdiplus
