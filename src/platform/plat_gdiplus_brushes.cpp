// Pens with styles and brushes of every GDI+ kind (solid, hatch, linear and
// path gradients, textures) for the GDI+ stand-in, painted through QBrush.
#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "platform/plat_gdiplus_impl.h"

namespace plat_gdiplus {

// Builds a new QPen from the stored fields on each call and keeps nothing between calls, so the
// pen setters below only have to store a value and it takes effect at the next conversion.
QPen ToQPen(const GpPen* pen) {
  // A brush takes precedence over the colour. The 1.0 is only a filler, since the next line sets
  // the width in both cases.
  QPen q = pen->brush ? QPen(*pen->brush, 1.0) : QPen(pen->color);
  q.setWidthF(pen->width <= 0 ? 1.0 : pen->width);
  // A width of zero or less gives a cosmetic pen, one pixel wide under whatever transform. A width
  // of 2.5 stays 2.5 and is scaled with the drawing.
  q.setCosmetic(pen->width <= 0);
  // Qt has no triangle cap; the round cap is the nearest shape.
  const auto cap = [](int c) {
    return c == LineCapSquare ? Qt::SquareCap
           : (c == LineCapRound || c == LineCapTriangle) ? Qt::RoundCap
                                                         : Qt::FlatCap;
  };
  // A QPen has a single cap style for both ends, and the end cap decides it. Values the lambda
  // does not know come out flat.
  q.setCapStyle(cap(pen->endCap));
  q.setJoinStyle(pen->join == LineJoinBevel   ? Qt::BevelJoin
                 : pen->join == LineJoinRound ? Qt::RoundJoin
                 : pen->join == LineJoinMiterClipped ? Qt::SvgMiterJoin
                                                     : Qt::MiterJoin);
  // The preset dash styles in pen widths, as GDI+ lays them out.
  static const std::vector<qreal> kDash{3, 1}, kDot{1, 1}, kDashDot{3, 1, 1, 1},
      kDashDotDot{3, 1, 1, 1, 1, 1};
  // Null stands for a solid line. A custom style without stored dashes also ends up null, so an
  // empty pattern is not handed to Qt.
  const std::vector<qreal>* pattern = nullptr;
  switch (pen->dashStyle) {
    case DashStyleDash: pattern = &kDash; break;
    case DashStyleDot: pattern = &kDot; break;
    case DashStyleDashDot: pattern = &kDashDot; break;
    case DashStyleDashDotDot: pattern = &kDashDotDot; break;
    case DashStyleCustom: pattern = pen->dashes.empty() ? nullptr : &pen->dashes; break;
    default: break;
  }
  if (pattern != nullptr) {
    // GDI+ dash lengths include their caps, while Qt adds a cap of half the
    // width at each end of every dash: with a round or triangle dash cap the
    // dashes are drawn one width shorter and the gaps one width longer, with
    // a flat dash cap the dashes are flat.
    QVector<qreal> lengths(pattern->begin(), pattern->end());
    // QPen uses the same cap for dashes as for line ends, so once there is a pattern the dash cap
    // replaces the cap set above.
    if (pen->dashCap == DashCapFlat) {
      q.setCapStyle(Qt::FlatCap);
    } else {
      q.setCapStyle(Qt::RoundCap);
      // Entries go in pairs of dash and gap, in pen widths. With round caps {3, 1} becomes {2, 2}:
      // the two half-width caps bring the visible dash back to 3 and the gap to 1.
      for (int i = 0; i + 1 < lengths.size(); i += 2) {
        // At least 0.01 of a dash is left, so a dot does not vanish: {1, 1} becomes {0.01, 1.99},
        // which is drawn as little more than its two caps.
        const qreal cut = std::min<qreal>(1.0, lengths[i] - 0.01);
        lengths[i] -= cut;
        lengths[i + 1] += cut;
      }
    }
    // Qt also measures dash patterns in pen widths, so the lengths need no scaling by the pen's
    // width.
    q.setDashPattern(lengths);
  }
  return q;
}

}  // namespace plat_gdiplus

namespace {

// fromRgba keeps the alpha byte. Constructing a QColor directly from the number would drop it and
// make every colour opaque.
QColor FromArgb(ARGB c) { return QColor::fromRgba(c); }

// The pointer to member lets one null check and one store serve several setters. The value is not
// checked here, so a setter that has a valid range must test it first, as GdipSetPenDashStyle
// does.
GpStatus SetInt(GpPen* pen, int GpPen::*field, int value) {
  if (pen == nullptr) return InvalidParameter;
  pen->*field = value;
  return Ok;
}
// The output is written only when Ok is returned.
GpStatus GetInt(GpPen* pen, int GpPen::*field, int* out) {
  if (pen == nullptr || out == nullptr) return InvalidParameter;
  *out = pen->*field;
  return Ok;
}

// Triangle-fan interpolation of a path gradient over the outline's bounding
// box: inside the triangle (centre, p[i], p[i+1]) a pixel takes the centre
// colour by its barycentric weight of the centre, the surround colour by the
// rest; pixels outside the outline stay transparent.
QImage PathGradientImage(const std::vector<QPointF>& outline, QPointF centre, QColor inner,
                         QColor outer, QRect box) {
  // At least one pixel each way, because a QImage of zero size is a null image.
  QImage img(std::max(1, box.width()), std::max(1, box.height()), QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, and the loop writes only those inside a triangle, so the
  // rest must be cleared first.
  img.fill(0);
  const std::size_t n = outline.size();
  for (int y = 0; y < img.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      // Samples the middle of the pixel in the outline's own coordinates: with the box at (10,
      // 20), pixel (0, 0) is tested at (10.5, 20.5).
      const QPointF p(box.x() + x + 0.5, box.y() + y + 0.5);
      for (std::size_t i = 0; i < n; ++i) {
        // The modulo closes the outline: with four points the last edge runs from point 3 back to
        // point 0.
        const QPointF a = outline[i], b = outline[(i + 1) % n];
        // Twice the signed area of the triangle. The weights are divided by it, so its sign
        // cancels and the outline may run either way round. It is near zero when the centre lies
        // on the edge's line or the two points coincide; such a triangle has no area and is
        // skipped before the division.
        const double d = (a.y() - b.y()) * (centre.x() - b.x()) + (b.x() - a.x()) * (centre.y() - b.y());
        if (std::fabs(d) < 1e-12) continue;
        // For centre (5, 5) and the edge (0, 0) to (10, 0), d is 50. The point (5, 2.5) gets wc
        // 0.5, wa 0.25 and wb 0.25, so it is an even mix of the two colours.
        const double wc = ((a.y() - b.y()) * (p.x() - b.x()) + (b.x() - a.x()) * (p.y() - b.y())) / d;
        const double wa = ((b.y() - centre.y()) * (p.x() - b.x()) + (centre.x() - b.x()) * (p.y() - b.y())) / d;
        const double wb = 1 - wc - wa;
        // The small tolerance keeps a pixel on the border of two triangles from being refused by
        // both through rounding.
        if (wc < -1e-9 || wa < -1e-9 || wb < -1e-9) continue;
        // The tolerance lets the weight stray slightly outside 0..1; clamping keeps the mixed
        // channels within 0..255.
        const double t = std::clamp(wc, 0.0, 1.0);
        // Adding 0.5 before the cast rounds to nearest: 255 and 0 at t = 0.5 give 128.
        const auto mix = [t](int c, int o) { return static_cast<int>(c * t + o * (1 - t) + 0.5); };
        row[x] = qRgba(mix(inner.red(), outer.red()), mix(inner.green(), outer.green()),
                       mix(inner.blue(), outer.blue()), mix(inner.alpha(), outer.alpha()));
        // The first triangle that holds the pixel wins. Where triangles overlap, as they can with
        // a concave outline, the order of the points decides the colour.
        break;
      }
    }
  }
  return img;
}

// The brush has no gradient fill yet: the caller sets the outline or the ellipse, the rectangle
// and the centre, then calls RebuildPathGradient.
GpBrush* NewPathGradient() {
  auto* b = new GpBrush;
  b->type = BrushTypePathGradient;
  b->wrap = WrapModeClamp;
  return b;
}

}  // namespace

// Derives the fill from the colours, the centre and the shape, so it must run after a change to
// any of them. An empty outline selects the ellipse. With an outline the whole image is computed
// again, at a cost of box area times number of edges for each setter call.
void GpBrush::RebuildPathGradient() {
  const QColor inner = FromArgb(centreColor), outer = FromArgb(surroundColor);
  if (outline.empty()) {
    // An ellipse: a radial gradient scaled to the ellipse's axes.
    const double rx = std::max(ellipse.width() / 2, 0.5), ry = std::max(ellipse.height() / 2, 0.5);
    const QPointF mid = ellipse.center();
    // The gradient is defined on a unit circle, so the centre point is converted to that space as
    // the focal point. For an ellipse of 100 x 50 at the origin, a centre of (75, 25) becomes
    // (0.5, 0). The lower limit of 0.5 on the half axes prevents a division by zero for a flat
    // ellipse.
    QRadialGradient g(QPointF(0, 0), 1.0, QPointF((centre.x() - mid.x()) / rx, (centre.y() - mid.y()) / ry));
    g.setColorAt(0, inner);
    g.setColorAt(1, outer);
    fill = QBrush(g);
    // Takes the unit circle back to the ellipse: in the same example (1, 0) lands on (100, 25),
    // the right end of the axis.
    fill.setTransform(QTransform(rx, 0, 0, ry, mid.x(), mid.y()));
    return;
  }
  const QRect box = rect;
  fill = QBrush(PathGradientImage(outline, centre, inner, outer, box));
  // A textured brush starts at the origin, so the image is moved to the box it was computed for.
  fill.setTransform(QTransform::fromTranslate(box.x(), box.y()));
}

// The pen takes a copy of the brush's fill, so changing or deleting the brush later does not alter
// the pen.
GpStatus GdipCreatePen2(GpBrush* brush, REAL width, int, GpPen** pen) {
  if (brush == nullptr || pen == nullptr) return InvalidParameter;
  *pen = new GpPen;
  (*pen)->width = width;
  (*pen)->brush = brush->fill;
  (*pen)->brushType = brush->type;
  (*pen)->color = brush->color;
  return Ok;
}
// Turns a brush pen back into a colour pen. The brush has to go, because ToQPen would prefer it to
// the new colour, and the type returns to -1 for GdipGetPenFillType.
GpStatus GdipSetPenColor(GpPen* pen, ARGB color) {
  if (pen == nullptr) return InvalidParameter;
  pen->color = FromArgb(color);
  pen->brush.reset();
  pen->brushType = -1;
  return Ok;
}
// For a pen made from a brush this is the brush's representative colour: the foreground of a
// hatch, or the first colour of a linear gradient.
GpStatus GdipGetPenColor(GpPen* pen, ARGB* color) {
  if (pen == nullptr || color == nullptr) return InvalidParameter;
  *color = pen->color.rgba();
  return Ok;
}
GpStatus GdipGetPenWidth(GpPen* pen, REAL* width) {
  if (pen == nullptr || width == nullptr) return InvalidParameter;
  *width = pen->width;
  return Ok;
}
GpStatus GdipGetPenFillType(GpPen* pen, int* type) { return GetInt(pen, &GpPen::brushType, type); }
GpStatus GdipSetPenDashStyle(GpPen* pen, int style) {
  if (style < DashStyleSolid || style > DashStyleCustom) return InvalidParameter;
  return SetInt(pen, &GpPen::dashStyle, style);
}
GpStatus GdipGetPenDashStyle(GpPen* pen, int* style) { return GetInt(pen, &GpPen::dashStyle, style); }
// Counts the stored dash array, not the preset patterns in ToQPen, so a preset style on a pen
// without an array gives 0.
GpStatus GdipGetPenDashCount(GpPen* pen, int* count) {
  if (pen == nullptr || count == nullptr) return InvalidParameter;
  *count = static_cast<int>(pen->dashes.size());
  return Ok;
}
// A count below the stored number copies just the first entries; a larger one is refused before
// anything is written.
GpStatus GdipGetPenDashArray(GpPen* pen, REAL* dashes, int count) {
  if (pen == nullptr || dashes == nullptr || count > static_cast<int>(pen->dashes.size()))
    return InvalidParameter;
  for (int i = 0; i < count; ++i) dashes[i] = static_cast<REAL>(pen->dashes[i]);
  return Ok;
}
GpStatus GdipSetPenStartCap(GpPen* pen, int cap) { return SetInt(pen, &GpPen::startCap, cap); }
GpStatus GdipSetPenEndCap(GpPen* pen, int cap) { return SetInt(pen, &GpPen::endCap, cap); }
// ToQPen distinguishes only flat from everything else, and reads this value only when the line is
// dashed.
GpStatus GdipSetPenDashCap(GpPen* pen, int cap) { return SetInt(pen, &GpPen::dashCap, cap); }
GpStatus GdipGetPenStartCap(GpPen* pen, int* cap) { return GetInt(pen, &GpPen::startCap, cap); }
GpStatus GdipGetPenEndCap(GpPen* pen, int* cap) { return GetInt(pen, &GpPen::endCap, cap); }
GpStatus GdipGetPenDashCap(GpPen* pen, int* cap) { return GetInt(pen, &GpPen::dashCap, cap); }
GpStatus GdipSetPenLineJoin(GpPen* pen, int join) { return SetInt(pen, &GpPen::join, join); }
GpStatus GdipGetPenLineJoin(GpPen* pen, int* join) { return GetInt(pen, &GpPen::join, join); }

// The type is tested because other brushes fill in the colour field too, a hatch with its
// foreground for instance.
GpStatus GdipGetSolidFillColor(GpBrush* brush, ARGB* color) {
  if (brush == nullptr || color == nullptr || brush->type != BrushTypeSolidColor) return InvalidParameter;
  *color = brush->color.rgba();
  return Ok;
}
GpStatus GdipGetBrushType(GpBrush* brush, int* type) {
  if (brush == nullptr || type == nullptr) return InvalidParameter;
  *type = brush->type;
  return Ok;
}

// The style must be within 0..52 before it is used to fetch the pattern.
GpStatus GdipCreateHatchBrush(int style, ARGB fore, ARGB back, GpBrush** brush) {
  if (brush == nullptr || style < 0 || style > HatchStyleMax) return InvalidParameter;
  const std::uint8_t* bits = plat_gdiplus::HatchBits(style);
  QImage cell(8, 8, QImage::Format_ARGB32);
  // Each byte is one row with its highest bit at the left: a row of 0x80 puts the foreground at x
  // = 0 and the background in the other seven pixels.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) cell.setPixel(x, y, (bits[y] >> (7 - x)) & 1 ? fore : back);
  auto* b = new GpBrush;
  b->type = BrushTypeHatchFill;
  b->hatchStyle = style;
  b->fore = fore;
  b->back = back;
  // Gives code that needs one plain colour something to use, such as a pen made from this brush.
  b->color = FromArgb(fore);
  b->fill = QBrush(cell);
  *brush = b;
  return Ok;
}
GpStatus GdipGetHatchStyle(GpBrush* brush, int* style) {
  if (brush == nullptr || style == nullptr || brush->type != BrushTypeHatchFill) return InvalidParameter;
  *style = brush->hatchStyle;
  return Ok;
}
GpStatus GdipGetHatchForegroundColor(GpBrush* brush, ARGB* color) {
  if (brush == nullptr || color == nullptr || brush->type != BrushTypeHatchFill) return InvalidParameter;
  *color = brush->fore;
  return Ok;
}
GpStatus GdipGetHatchBackgroundColor(GpBrush* brush, ARGB* color) {
  if (brush == nullptr || color == nullptr || brush->type != BrushTypeHatchFill) return InvalidParameter;
  *color = brush->back;
  return Ok;
}

GpStatus GdipCreateLineBrushFromRectWithAngleI(const GpRect* rect, ARGB first, ARGB second, REAL angle,
                                               int, int wrap, GpBrush** brush) {
  if (rect == nullptr || brush == nullptr || rect->Width <= 0 || rect->Height <= 0) return InvalidParameter;
  auto* b = new GpBrush;
  b->type = BrushTypeLinearGradient;
  b->rect = QRect(rect->X, rect->Y, rect->Width, rect->Height);
  b->fore = first;
  b->back = second;
  b->angle = angle;
  b->wrap = wrap;
  b->color = FromArgb(first);
  // The gradient runs along the angle's direction; its ends are the lines
  // through the rectangle's outermost corners perpendicular to it.
  const double a = angle * M_PI / 180.0, dx = std::cos(a), dy = std::sin(a);
  // Half the rectangle's extent along the gradient's direction. A 100 x 50 rectangle gives 50 at 0
  // degrees, 25 at 90 and about 53 at 45. The absolute values keep it positive when the cosine or
  // sine is negative.
  const double half = (std::fabs(rect->Width * dx) + std::fabs(rect->Height * dy)) / 2;
  const QPointF mid(rect->X + rect->Width / 2.0, rect->Y + rect->Height / 2.0);
  QLinearGradient g(mid - QPointF(dx, dy) * half, mid + QPointF(dx, dy) * half);
  g.setColorAt(0, FromArgb(first));
  g.setColorAt(1, FromArgb(second));
  // The three flip modes all become a reflected spread, since a linear gradient varies along one
  // direction only.
  g.setSpread(wrap == WrapModeClamp ? QGradient::PadSpread
              : wrap == WrapModeTile ? QGradient::RepeatSpread
                                     : QGradient::ReflectSpread);
  b->fill = QBrush(g);
  *brush = b;
  return Ok;
}
GpStatus GdipGetLineRectI(GpBrush* brush, GpRect* rect) {
  if (brush == nullptr || rect == nullptr || brush->type != BrushTypeLinearGradient) return InvalidParameter;
  *rect = {brush->rect.x(), brush->rect.y(), brush->rect.width(), brush->rect.height()};
  return Ok;
}
// These are the colours given at creation; GdipSetLinePresetBlend changes the fill and leaves them
// as they were.
GpStatus GdipGetLineColors(GpBrush* brush, ARGB* colors) {
  if (brush == nullptr || colors == nullptr || brush->type != BrushTypeLinearGradient) return InvalidParameter;
  colors[0] = brush->fore;
  colors[1] = brush->back;
  return Ok;
}
GpStatus GdipSetLineGammaCorrection(GpBrush* brush, int gamma) {
  if (brush == nullptr || brush->type != BrushTypeLinearGradient) return InvalidParameter;
  brush->gamma = gamma != 0;
  return Ok;
}
GpStatus GdipGetLineGammaCorrection(GpBrush* brush, int* gamma) {
  if (brush == nullptr || gamma == nullptr || brush->type != BrushTypeLinearGradient) return InvalidParameter;
  *gamma = brush->gamma;
  return Ok;
}
GpStatus GdipSetLinePresetBlend(GpBrush* brush, const ARGB* colors, const REAL* positions, int count) {
  if (brush == nullptr || colors == nullptr || positions == nullptr || count < 2 ||
      brush->type != BrushTypeLinearGradient || brush->fill.gradient() == nullptr)
    return InvalidParameter;
  // Works on a copy that keeps the end points and the spread, then replaces only the stops. The
  // brush is built anew because QBrush gives out its gradient as const.
  QLinearGradient g = *static_cast<const QLinearGradient*>(brush->fill.gradient());
  QGradientStops stops;
  // QGradient accepts stops only within 0..1, so positions beyond that are moved to the nearest
  // end.
  for (int i = 0; i < count; ++i) stops.append({std::clamp<qreal>(positions[i], 0, 1), FromArgb(colors[i])});
  g.setStops(stops);
  brush->fill = QBrush(g);
  return Ok;
}

GpStatus GdipCreatePathGradientFromPath(const GpPath* path, GpBrush** brush) {
  if (path == nullptr || brush == nullptr || path->path.isEmpty()) return InvalidParameter;
  GpBrush* b = NewPathGradient();
  const QRectF bounds = path->path.boundingRect();
  b->ellipse = bounds;
  // Rounds outwards, so the image also covers pixels that the outline touches only in part.
  b->rect = bounds.toAlignedRect();
  b->centre = bounds.center();
  // A path of one ellipse is the radial case; any other path is traced as
  // its polygon.
  const QPolygonF polygon = path->path.toFillPolygon();
  QPainterPath ellipse;
  ellipse.addEllipse(bounds);
  // An outline left empty selects the radial fill. A closed polygon repeats its first point at the
  // end; the repeat is dropped because PathGradientImage closes the outline itself.
  if (path->path.elementCount() != ellipse.elementCount())
    b->outline.assign(polygon.begin(), polygon.end() - (polygon.isClosed() ? 1 : 0));
  b->RebuildPathGradient();
  *brush = b;
  return Ok;
}
GpStatus GdipCreatePathGradientI(const GpPointI* points, int count, int wrap, GpBrush** brush) {
  if (points == nullptr || brush == nullptr || count < 2) return InvalidParameter;
  GpBrush* b = NewPathGradient();
  b->wrap = wrap;
  // Summing in double avoids integer overflow with large coordinates.
  double sx = 0, sy = 0;
  int minX = points[0].X, maxX = points[0].X, minY = points[0].Y, maxY = points[0].Y;
  for (int i = 0; i < count; ++i) {
    b->outline.emplace_back(points[i].X, points[i].Y);
    sx += points[i].X;
    sy += points[i].Y;
    minX = std::min(minX, points[i].X);
    maxX = std::max(maxX, points[i].X);
    minY = std::min(minY, points[i].Y);
    maxY = std::max(maxY, points[i].Y);
  }
  // The extremes are both included, hence the + 1: x from 10 to 20 gives a width of 11.
  b->rect = QRect(minX, minY, maxX - minX + 1, maxY - minY + 1);
  b->ellipse = QRectF(b->rect);
  // The default centre is the mean of the points, not the middle of the box: (0, 0), (30, 0) and
  // (0, 30) give (10, 10).
  b->centre = QPointF(sx / count, sy / count);
  b->RebuildPathGradient();
  *brush = b;
  return Ok;
}
GpStatus GdipSetPathGradientCenterColor(GpBrush* brush, ARGB color) {
  if (brush == nullptr || brush->type != BrushTypePathGradient) return InvalidParameter;
  brush->centreColor = color;
  brush->RebuildPathGradient();
  return Ok;
}
GpStatus GdipGetPathGradientCenterColor(GpBrush* brush, ARGB* color) {
  if (brush == nullptr || color == nullptr || brush->type != BrushTypePathGradient) return InvalidParameter;
  *color = brush->centreColor;
  return Ok;
}
GpStatus GdipSetPathGradientSurroundColorsWithCount(GpBrush* brush, const ARGB* colors, int* count) {
  // The count is input and output: it must be at least 1 on entry and is set to 1 on success. Its
  // null test has to precede the read.
  if (brush == nullptr || colors == nullptr || count == nullptr || *count < 1 ||
      brush->type != BrushTypePathGradient)
    return InvalidParameter;
  // One surround colour for the whole outline (what the program uses).
  brush->surroundColor = colors[0];
  brush->RebuildPathGradient();
  *count = 1;
  return Ok;
}
GpStatus GdipSetPathGradientCenterPointI(GpBrush* brush, const GpPointI* point) {
  if (brush == nullptr || point == nullptr || brush->type != BrushTypePathGradient) return InvalidParameter;
  brush->centre = QPointF(point->X, point->Y);
  brush->RebuildPathGradient();
  return Ok;
}
// The centre may be fractional when it is a mean or the middle of a box, so it is rounded to
// nearest, with halves away from zero: 4.5 reads back as 5.
GpStatus GdipGetPathGradientCenterPointI(GpBrush* brush, GpPointI* point) {
  if (brush == nullptr || point == nullptr || brush->type != BrushTypePathGradient) return InvalidParameter;
  *point = {static_cast<int>(std::lround(brush->centre.x())), static_cast<int>(std::lround(brush->centre.y()))};
  return Ok;
}
// An ellipse reports its bounds rounded to whole pixels, while an outline reports the box its
// image was computed for.
GpStatus GdipGetPathGradientRectI(GpBrush* brush, GpRect* rect) {
  if (brush == nullptr || rect == nullptr || brush->type != BrushTypePathGradient) return InvalidParameter;
  const QRect r = brush->outline.empty() ? brush->ellipse.toRect() : brush->rect;
  *rect = {r.x(), r.y(), r.width(), r.height()};
  return Ok;
}
GpStatus GdipSetPathGradientGammaCorrection(GpBrush* brush, int gamma) {
  if (brush == nullptr || brush->type != BrushTypePathGradient) return InvalidParameter;
  brush->gamma = gamma != 0;
  return Ok;
}
GpStatus GdipGetPathGradientGammaCorrection(GpBrush* brush, int* gamma) {
  if (brush == nullptr || gamma == nullptr || brush->type != BrushTypePathGradient) return InvalidParameter;
  *gamma = brush->gamma;
  return Ok;
}

GpStatus GdipCreateTexture(GpImage* image, int wrap, GpBrush** brush) {
  if (image == nullptr || brush == nullptr) return InvalidParameter;
  // Must come before the null test and the copy, so that both see the image as it stands after the
  // refresh.
  image->Refresh();
  if (image->image.isNull()) return InvalidParameter;
  auto* b = new GpBrush;
  b->type = BrushTypeTextureFill;
  b->wrap = wrap;
  // Kept so that GdipGetTextureSize can answer from the brush alone, without the source image.
  b->rect = image->image.rect();
  b->fill = QBrush(image->image);
  *brush = b;
  return Ok;
}
GpStatus GdipGetTextureSize(GpBrush* brush, int* width, int* height) {
  if (brush == nullptr || width == nullptr || height == nullptr || brush->type != BrushTypeTextureFill)
    return InvalidParameter;
  *width = brush->rect.width();
  *height = brush->rect.height();
  return Ok;
}
