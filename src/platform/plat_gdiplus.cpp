// The GDI+ stand-in over QPainter (see plat_gdiplus.h).
#include "platform/plat_gdiplus.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/plat_bitmap_info.h"
#include "platform/plat_gdi_impl.h"
#include "platform/plat_gdiplus_impl.h"
#include "platform/plat_image_over.h"
#include "platform/plat_logfont.h"

namespace {

using plat_gdi::Commit;
using plat_gdi::SelectedBitmap;
using plat_gdi::Surface;

// fromRgba keeps the alpha byte of the value, which the plain QColor constructor from a QRgb
// drops, so a half transparent ARGB stays half transparent.
QColor FromArgb(ARGB c) { return QColor::fromRgba(c); }

// A painter on a graphics' surface, set up with its modes, transform and clip.
class GraphicsPainter {
 public:
  // The device context is looked at first and the image only when there is none. The bitmap is
  // asked for anew by each painter, so the graphics draws on whatever the context has selected at
  // that moment. With no bitmap, no image or a failed begin the painter stays inactive, and
  // callers must test Active() before drawing.
  explicit GraphicsPainter(GpGraphics* g) : g_(g) {
    if (g->dc != nullptr) {
      bitmap_ = SelectedBitmap(g->dc);
      if (bitmap_ == nullptr) return;
      target_ = Surface(bitmap_);
    } else if (g->image != nullptr) {
      // An image over a caller's memory is read again first, as the caller may have changed the
      // bits since the last call. This must come before begin, since Refresh replaces the very
      // QImage that the painter is to work on.
      g->image->Refresh();
      target_ = &g->image->image;
    }
    if (target_ == nullptr || !painter_.begin(target_)) return;
    const bool smooth = g->smoothing == SmoothingModeAntiAlias || g->smoothing == SmoothingModeHighQuality;
    painter_.setRenderHint(QPainter::Antialiasing, smooth);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform,
                           g->interpolation != InterpolationModeNearestNeighbor);
    const bool aliasedText = g->textHint == TextRenderingHintSingleBitPerPixel ||
                             g->textHint == TextRenderingHintSingleBitPerPixelGridFit;
    painter_.setRenderHint(QPainter::TextAntialiasing, !aliasedText);
    // The clip is set while the painter still has no transform, because g->clip is kept in device
    // coordinates: the clip setters have mapped it through the world transform already. Set after
    // the transform it would be mapped twice.
    if (g->clip) painter_.setClipPath(*g->clip);
    painter_.setTransform(g->world);
  }
  // Painting has to end before the pixels are handed on, so that everything drawn is in the target
  // when Commit or WriteBack reads it. A painter that never became active has changed nothing and
  // hands nothing on.
  ~GraphicsPainter() {
    if (!painter_.isActive()) return;
    painter_.end();
    if (bitmap_ != nullptr) Commit(bitmap_);
    else if (g_->image != nullptr) g_->image->WriteBack();
  }
  bool Active() const { return painter_.isActive(); }
  QPainter* operator->() { return &painter_; }
  QPainter& P() { return painter_; }
  bool AliasedText() const {
    return g_->textHint == TextRenderingHintSingleBitPerPixel ||
           g_->textHint == TextRenderingHintSingleBitPerPixelGridFit;
  }

 private:
  GpGraphics* g_;
  PlatBitmap* bitmap_ = nullptr;
  QImage* target_ = nullptr;
  QPainter painter_;
};

// The common way of all outlines: the arguments are tested before a painter is opened, then the
// path is drawn with the pen and no brush, so that its inside stays as it was. The result reaches
// the bitmap when p goes out of scope on return.
GpStatus StrokePath(GpGraphics* g, GpPen* pen, const QPainterPath& path) {
  if (g == nullptr || pen == nullptr) return InvalidParameter;
  GraphicsPainter p(g);
  if (!p.Active()) return GenericError;
  p->setPen(plat_gdiplus::ToQPen(pen));
  p->setBrush(Qt::NoBrush);
  p->drawPath(path);
  return Ok;
}

GpStatus FillPathWith(GpGraphics* g, GpBrush* brush, const QPainterPath& path) {
  if (g == nullptr || brush == nullptr) return InvalidParameter;
  GraphicsPainter p(g);
  if (!p.Active()) return GenericError;
  // Without a pen the shape covers its inside and no more; QPainter's default pen would add an
  // outline around it.
  p->setPen(Qt::NoPen);
  p->setBrush(brush->fill);
  p->drawPath(path);
  return Ok;
}

// Joins the points in order by straight lines. A count below one gives an empty path and points is
// then not read. With close set, a last edge runs back to the first point, so three points make a
// triangle of three edges, and without it two.
QPainterPath PolyPath(const GpPointI* points, int count, bool close) {
  QPainterPath path;
  if (count < 1) return path;
  path.moveTo(points[0].X, points[0].Y);
  for (int i = 1; i < count; ++i) path.lineTo(points[i].X, points[i].Y);
  if (close) path.closeSubpath();
  return path;
}

QPainterPath PiePath(int x, int y, int w, int h, REAL start, REAL sweep) {
  QPainterPath path;
  const QRectF r(x, y, w, h);
  // Starting at the centre makes arcTo draw the first straight side to the start of the arc, and
  // closing the path draws the second one back. A start of 0 and a sweep of 90 reach Qt as 0 and
  // -90, the lower right quarter.
  path.moveTo(r.center());
  // Angles run clockwise from the x axis with y downward, as Qt's counter-
  // clockwise angles with y upward see them negated.
  path.arcTo(r, -start, -sweep);
  path.closeSubpath();
  return path;
}

// Gives the clip that results from joining the present one with next, both in device coordinates.
// nullopt stands for no clip, both coming in and going out, so it must be kept apart from an empty
// path, which clips everything away.
std::optional<QPainterPath> Combine(const std::optional<QPainterPath>& current, const QPainterPath& next,
                                    int mode) {
  // No clip is the infinite region: joined to anything it stays so, and
  // what is cut from it leaves the rest of the plane, here a square far
  // beyond any device.
  if (mode == CombineModeReplace || (!current && mode == CombineModeIntersect)) return next;
  if (!current && mode == CombineModeUnion) return std::nullopt;
  QPainterPath base;
  if (current) {
    base = *current;
  } else {
    // The square runs from -1e7 to 1e7 on both axes. Excluding a rectangle from no clip thus gives
    // this square with a hole in it, and a complement, which is next less the square, comes out
    // empty for any next within it.
    constexpr double kReach = 1e7;
    base.addRect(-kReach, -kReach, 2 * kReach, 2 * kReach);
  }
  switch (mode) {
    case CombineModeIntersect: return base.intersected(next);
    case CombineModeUnion: return base.united(next);
    // Exclusive or is built as all that either covers less what both cover: of two squares that
    // overlap by half, the two outer halves remain.
    case CombineModeXor: return base.united(next).subtracted(base.intersected(next));
    case CombineModeExclude: return base.subtracted(next);
    case CombineModeComplement: return next.subtracted(base);
    default: return next;
  }
}

// One channel of a colour through the matrix: column j of the matrix applied
// to the channels in [0, 1], rounded back to 0-255.
int MatrixChannel(const ColorMatrix& matrix, const double in[4], int j) {
  const auto& mm = matrix.m;
  // Row 4 holds the constant part, which is added whatever the colour is. With mm[0][0] = -1,
  // mm[4][0] = 1 and zeros elsewhere in the column, red 51 is 0.2 coming in, gives 1 - 0.2 = 0.8
  // and returns as 204. The clamp keeps a sum outside 0 to 1 from running past a byte.
  double s = mm[4][j];
  for (int i = 0; i < 4; ++i) s += in[i] * mm[i][j];
  return static_cast<int>(std::lround(std::clamp(s, 0.0, 1.0) * 255.0));
}

// The channel (0 red ... 3 alpha) that output channel j takes from the
// matrix, 0 when it takes none, -1 when it mixes two or more.
int MatrixSource(const ColorMatrix& matrix, int j) {
  int source = 0, sources = 0;
  // Row 4 is left out, as a constant needs no input channel. A column of zeros can name channel 0
  // for the same reason: its table holds one value throughout, whichever index is read. A grey
  // column such as 0.3, 0.59, 0.11 has three sources and gives -1.
  for (int i = 0; i < 4; ++i)
    if (matrix.m[i][j] != 0) source = i, ++sources;
  return sources <= 1 ? source : -1;
}

int Channel(QRgb c, int i) {
  switch (i) {
    case 0: return qRed(c);
    case 1: return qGreen(c);
    case 2: return qBlue(c);
    default: return qAlpha(c);
  }
}

// The matrix that gives every channel back as it was.
bool IsIdentity(const ColorMatrix& matrix) {
  // The fifth row must be zero as well, or a constant would be added to the channels. The fifth
  // column is not looked at, since MatrixChannel is called for columns 0 to 3 and never reads it.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j)
      if (matrix.m[i][j] != (i == j ? 1 : 0)) return false;
  return true;
}

// Applies a remap table, then a colour matrix, to the pixels of an image.
QImage ApplyAttributes(const QImage& source, const GpImageAttributes* attributes) {
  // With nothing to apply the source itself is returned in its own format, sharing its pixels. In
  // the other cases the work is done on an ARGB32 image, and writing to its rows detaches it, so
  // the source keeps its pixels.
  if (attributes == nullptr || (!attributes->matrix && attributes->remap.empty())) return source;
  // An identity matrix is passed over.
  const bool matrix = attributes->matrix && !IsIdentity(*attributes->matrix);
  QImage out = source.convertToFormat(QImage::Format_ARGB32);
  if (!matrix && attributes->remap.empty()) return out;
  // When every output channel follows one input channel at most, the matrix
  // is four tables of 256 values each, worked out by the same sum (the other
  // channels meet zeros in it and add nothing).
  int sources[4] = {-1, -1, -1, -1};
  std::uint8_t tables[4][256];
  // (A small image is quicker without.)
  bool tabled = matrix && static_cast<qint64>(out.width()) * out.height() > 4096;
  // The loop stops at the first channel that mixes several inputs, and the whole image then takes
  // the sum for each pixel. The entries of sources not reached stay -1, which does no harm as they
  // are read only while tabled is true. An image of 64 by 64 has 4096 pixels and is not tabled,
  // one of 65 by 64 is.
  for (int j = 0; j < 4 && tabled; ++j) tabled = (sources[j] = MatrixSource(*attributes->matrix, j)) >= 0;
  if (tabled) {
    for (int k = 0; k < 256; ++k) {
      // All four inputs get the same level k, because each column has at most one factor that is
      // not zero: the sum for column j then depends on its own source alone, and one pass over k
      // fills all four tables.
      const double in[4] = {k / 255.0, k / 255.0, k / 255.0, k / 255.0};
      for (int j = 0; j < 4; ++j) tables[j][k] = static_cast<std::uint8_t>(MatrixChannel(*attributes->matrix, in, j));
    }
  }
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      QRgb c = row[x];
      // The whole value is compared, alpha included, and the first entry that matches ends the
      // search. Entries are therefore not chained: with A to B and B to C in the table, a pixel A
      // becomes B. The matrix below works on the colour that the remap gave.
      for (const ColorMap& m : attributes->remap)
        if (c == m.oldColor) {
          c = m.newColor;
          break;
        }
      if (tabled) {
        c = qRgba(tables[0][Channel(c, sources[0])], tables[1][Channel(c, sources[1])],
                  tables[2][Channel(c, sources[2])], tables[3][Channel(c, sources[3])]);
      } else if (matrix) {
        const double in[4] = {qRed(c) / 255.0, qGreen(c) / 255.0, qBlue(c) / 255.0, qAlpha(c) / 255.0};
        c = qRgba(MatrixChannel(*attributes->matrix, in, 0), MatrixChannel(*attributes->matrix, in, 1),
                  MatrixChannel(*attributes->matrix, in, 2), MatrixChannel(*attributes->matrix, in, 3));
      }
      row[x] = c;
    }
  }
  return out;
}

// Unpacks the rows of a device independent bitmap into ARGB32. The result is opaque for the direct
// depths, as qRgb sets alpha to 255 and the fourth byte of a 32 bit pixel is not read. The lower
// depths go through the colour table.
QImage FromDibRows(const std::uint8_t* rows, int width, int height, int bits, int stride,
                   const std::vector<QRgb>& table) {
  QImage out(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    // The rows lie bottom up in memory, so image row 0 is the last of them: with a height of 10 it
    // starts 9 strides in. WriteBack counts the same way, and the two must agree or the picture
    // would turn over at each round trip.
    const std::uint8_t* row = rows + std::size_t(stride) * (height - 1 - y);
    auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < width; ++x) {
      switch (bits) {
        case 32: o[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
        case 24: o[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
        case 16: {
          // The two bytes are little endian, with five bits for each channel and red at the top.
          // Scaling by 255 / 31 spreads 0 to 31 over the full range, so 0x7C00 has red 31 and
          // becomes 255, 0, 0.
          const int v = row[2 * x] | (row[2 * x + 1] << 8);
          o[x] = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
          break;
        }
        default: {
          const int bit = x * bits;
          // Pixels are packed from the high bit of each byte. At 4 bits, x = 0 shifts by 8 - 4 - 0
          // = 4 and takes the high half, x = 1 shifts by 0 and takes the low half. At 8 bits the
          // shift is 0 and the mask 255. An index past the end of the table gives black.
          const unsigned index = (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
          o[x] = index < table.size() ? table[index] : qRgb(0, 0, 0);
        }
      }
    }
  }
  return out;
}

}  // namespace

// Reads the caller's memory into image again, at the size that image already has, so image must
// have been created at the right size before the first call. An image with pixels of its own is
// left alone, which lets callers call this without asking first.
void GpImage::Refresh() {
  if (external == nullptr) return;
  image = FromDibRows(external, image.width(), image.height(), externalBits, externalStride, table);
}

// The counterpart of Refresh: puts the pixels back into the caller's memory after a change, in the
// order blue, green, red. Only the 24 and 32 bit depths are written; for the others and for an
// image without outside memory nothing happens.
void GpImage::WriteBack() {
  if (external == nullptr || (externalBits != 24 && externalBits != 32)) return;
  for (int y = 0; y < image.height(); ++y) {
    std::uint8_t* row = external + std::size_t(externalStride) * (image.height() - 1 - y);
    const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      std::uint8_t* p = row + (externalBits / 8) * x;
      p[0] = static_cast<std::uint8_t>(qBlue(in[x]));
      p[1] = static_cast<std::uint8_t>(qGreen(in[x]));
      p[2] = static_cast<std::uint8_t>(qRed(in[x]));
      if (externalBits == 32) p[3] = static_cast<std::uint8_t>(qAlpha(in[x]));
    }
  }
}

namespace {
GpStatus NotificationHookStub(std::uintptr_t* token) {
  if (token != nullptr) *token = 1;
  return Ok;
}
void NotificationUnhookStub(std::uintptr_t) {}
}  // namespace

GpStatus GdiplusStartup(std::uintptr_t* token, const GdiplusStartupInput* input,
                        GdiplusStartupOutput* output) {
  // Version 1 is the one that is accepted. The token is always 1, since there is no state per
  // start to tell apart, and GdiplusShutdown accordingly ignores it.
  if (token == nullptr || input == nullptr || input->GdiplusVersion != 1) return InvalidParameter;
  PlatStartDrawing();
  *token = 1;
  if (output != nullptr) {
    // The hooks are filled in whenever the caller passes an output, so that calling them through
    // the pointers works; they do no more than hand out a token and take it back.
    output->NotificationHook = NotificationHookStub;
    output->NotificationUnhook = NotificationUnhookStub;
  }
  return Ok;
}

void GdiplusShutdown(std::uintptr_t) {}

// Only the handle is kept here. The bitmap behind it is looked up at each drawing call, so the
// context has to stay valid as long as the graphics is drawn with.
GpStatus GdipCreateFromHDC(HDC dc, GpGraphics** graphics) {
  if (dc == nullptr || graphics == nullptr) return InvalidParameter;
  *graphics = new GpGraphics;
  (*graphics)->dc = dc;
  return Ok;
}

// The graphics points to the image and does not copy it: drawing changes the image itself, and the
// image must outlive the drawing done through this graphics.
GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics) {
  if (image == nullptr || graphics == nullptr) return InvalidParameter;
  *graphics = new GpGraphics;
  (*graphics)->image = image;
  return Ok;
}

GpStatus GdipDeleteGraphics(GpGraphics* graphics) {
  if (graphics == nullptr) return InvalidParameter;
  delete graphics;
  return Ok;
}

GpStatus GdipSetPageUnit(GpGraphics* g, int unit) {
  // Pixels are the one unit supported. A null graphics is a wrong parameter, while another unit on
  // a valid graphics is reported as not implemented.
  if (g == nullptr || unit != UnitPixel) return g == nullptr ? InvalidParameter : NotImplemented;
  g->pageUnit = unit;
  return Ok;
}

// Makes a setter and a getter for one mode of a graphics. The setter refuses values outside low to
// high, both included, and leaves the old value in place. Setting a mode draws nothing;
// GraphicsPainter reads the smoothing, interpolation and text modes when the next painter is set
// up.
#define PLAT_GP_MODE(Name, field, low, high)                              \
  GpStatus GdipSet##Name(GpGraphics* g, int v) {                         \
    if (g == nullptr || v < (low) || v > (high)) return InvalidParameter; \
    g->field = v;                                                         \
    return Ok;                                                            \
  }                                                                       \
  GpStatus GdipGet##Name(GpGraphics* g, int* v) {                        \
    if (g == nullptr || v == nullptr) return InvalidParameter;            \
    *v = g->field;                                                        \
    return Ok;                                                            \
  }
PLAT_GP_MODE(SmoothingMode, smoothing, 0, 5)
PLAT_GP_MODE(InterpolationMode, interpolation, 0, 7)
PLAT_GP_MODE(CompositingQuality, compositing, 0, 4)
PLAT_GP_MODE(TextRenderingHint, textHint, 0, 5)
#undef PLAT_GP_MODE

GpStatus GdipFlush(GpGraphics* g, int) { return g == nullptr ? InvalidParameter : Ok; }

GpStatus GdipCreateMatrix(GpMatrix** m) {
  if (m == nullptr) return InvalidParameter;
  *m = new GpMatrix;
  return Ok;
}
GpStatus GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy, GpMatrix** m) {
  if (m == nullptr) return InvalidParameter;
  *m = new GpMatrix{QTransform(m11, m12, m21, m22, dx, dy)};
  return Ok;
}
// Deleting null does nothing in C++, so the pointer needs no test before it; the status alone
// tells the caller that there was no object. The other delete calls of this kind work the same
// way.
GpStatus GdipDeleteMatrix(GpMatrix* m) {
  delete m;
  return m == nullptr ? InvalidParameter : Ok;
}
GpStatus GdipSetMatrixElements(GpMatrix* m, REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) {
  if (m == nullptr) return InvalidParameter;
  m->t = QTransform(m11, m12, m21, m22, dx, dy);
  return Ok;
}
// The six values go out in the order in which GdipSetMatrixElements takes them, narrowed to REAL,
// so e must have room for six.
GpStatus GdipGetMatrixElements(const GpMatrix* m, REAL* e) {
  if (m == nullptr || e == nullptr) return InvalidParameter;
  const REAL v[6] = {REAL(m->t.m11()), REAL(m->t.m12()), REAL(m->t.m21()),
                     REAL(m->t.m22()), REAL(m->t.dx()),  REAL(m->t.dy())};
  std::memcpy(e, v, sizeof v);
  return Ok;
}

namespace {
// Prepend: the new operation applies first; append: after the matrix.
GpStatus Compose(GpMatrix* m, const QTransform& op, int order) {
  if (m == nullptr) return InvalidParameter;
  // QTransform multiplies row vectors, so the left factor works first. With m scaling by 2 and op
  // moving by 10 in x, prepending takes x = 1 to 11 and then 22, while appending takes it to 2 and
  // then 12.
  m->t = order == MatrixOrderAppend ? m->t * op : op * m->t;
  return Ok;
}
}  // namespace

GpStatus GdipTranslateMatrix(GpMatrix* m, REAL dx, REAL dy, int order) {
  return Compose(m, QTransform::fromTranslate(dx, dy), order);
}
GpStatus GdipRotateMatrix(GpMatrix* m, REAL degrees, int order) {
  QTransform r;
  r.rotate(degrees);
  return Compose(m, r, order);
}
GpStatus GdipScaleMatrix(GpMatrix* m, REAL sx, REAL sy, int order) {
  return Compose(m, QTransform::fromScale(sx, sy), order);
}
GpStatus GdipTransformMatrixPointsI(GpMatrix* m, GpPointI* points, int count) {
  if (m == nullptr || points == nullptr || count <= 0) return InvalidParameter;
  for (int i = 0; i < count; ++i) {
    // The points are changed in place. Both coordinates are rounded to the nearest whole number,
    // halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
    const QPointF p = m->t.map(QPointF(points[i].X, points[i].Y));
    points[i] = GpPointI{static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))};
  }
  return Ok;
}
// The transform is copied, so later changes to the matrix, or its deletion, do not reach the
// graphics. GdipGetWorldTransform copies in the other direction.
GpStatus GdipSetWorldTransform(GpGraphics* g, GpMatrix* m) {
  if (g == nullptr || m == nullptr) return InvalidParameter;
  g->world = m->t;
  return Ok;
}
GpStatus GdipGetWorldTransform(GpGraphics* g, GpMatrix* m) {
  if (g == nullptr || m == nullptr) return InvalidParameter;
  m->t = g->world;
  return Ok;
}
GpStatus GdipResetWorldTransform(GpGraphics* g) {
  if (g == nullptr) return InvalidParameter;
  g->world = QTransform();
  return Ok;
}
GpStatus GdipResetClip(GpGraphics* g) {
  if (g == nullptr) return InvalidParameter;
  g->clip.reset();
  return Ok;
}
GpStatus GdipSetClipRectI(GpGraphics* g, int x, int y, int w, int h, int mode) {
  if (g == nullptr) return InvalidParameter;
  QPainterPath p;
  p.addRect(x, y, w, h);
  // The rectangle is mapped through the world transform of this moment and stored in device
  // coordinates. A transform set afterwards moves what is drawn but not the clip. Mapping a path,
  // not a rectangle, keeps the shape right under rotation.
  g->clip = Combine(g->clip, g->world.map(p), mode);
  return Ok;
}
GpStatus GdipSetClipRegion(GpGraphics* g, GpRegion* r, int mode) {
  if (g == nullptr || r == nullptr) return InvalidParameter;
  g->clip = Combine(g->clip, g->world.map(r->path), mode);
  return Ok;
}
GpStatus GdipSetClipHrgn(GpGraphics* g, HRGN region, int mode) {
  if (g == nullptr || region == nullptr || region->kind != PlatGdiObject::Kind::Region) return InvalidParameter;
  QPainterPath p;
  p.addRegion(static_cast<PlatRegion*>(region)->region);
  // The region of a GDI handle is taken as device coordinates already, so unlike the rectangle and
  // the path region above it is not mapped through the world transform.
  g->clip = Combine(g->clip, p, mode);
  return Ok;
}

// Puts the transform and the clip on a stack and returns its new depth as the state, so states
// count from 1 and 0 is never a valid one. The drawing modes are not part of what is saved.
GpStatus GdipSaveGraphics(GpGraphics* g, unsigned* state) {
  if (g == nullptr || state == nullptr) return InvalidParameter;
  g->saved.emplace_back(g->world, g->clip);
  *state = static_cast<unsigned>(g->saved.size());
  return Ok;
}
GpStatus GdipRestoreGraphics(GpGraphics* g, unsigned state) {
  if (g == nullptr || state == 0 || state > g->saved.size()) return InvalidParameter;
  g->world = g->saved[state - 1].first;
  g->clip = g->saved[state - 1].second;
  // Restoring drops the state itself and all saved after it. After three saves with states 1, 2
  // and 3, restoring 2 brings back the second and leaves one entry, so 2 and 3 are refused from
  // then on until new saves reach that depth.
  g->saved.resize(state - 1);
  return Ok;
}

GpStatus GdipCreatePath(int fillMode, GpPath** path) {
  if (path == nullptr) return InvalidParameter;
  *path = new GpPath;
  (*path)->path.setFillRule(fillMode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
  return Ok;
}
GpStatus GdipDeletePath(GpPath* path) {
  delete path;
  return path == nullptr ? InvalidParameter : Ok;
}
GpStatus GdipAddPathPolygonI(GpPath* path, const GpPointI* points, int count) {
  // Fewer than three points enclose no area and are refused. The polygon is closed and joins the
  // path as a figure of its own, not linked to what is there already, whereas GdipAddPathLine2I
  // leaves its figure open.
  if (path == nullptr || points == nullptr || count < 3) return InvalidParameter;
  path->path.addPath(PolyPath(points, count, true));
  return Ok;
}
GpStatus GdipAddPathLine2I(GpPath* path, const GpPointI* points, int count) {
  if (path == nullptr || points == nullptr || count < 2) return InvalidParameter;
  path->path.addPath(PolyPath(points, count, false));
  return Ok;
}
GpStatus GdipAddPathRectangleI(GpPath* path, int x, int y, int w, int h) {
  if (path == nullptr) return InvalidParameter;
  path->path.addRect(x, y, w, h);
  return Ok;
}
GpStatus GdipAddPathEllipseI(GpPath* path, int x, int y, int w, int h) {
  if (path == nullptr) return InvalidParameter;
  path->path.addEllipse(x, y, w, h);
  return Ok;
}
GpStatus GdipAddPathArcI(GpPath* path, int x, int y, int w, int h, REAL start, REAL sweep) {
  if (path == nullptr) return InvalidParameter;
  // Angles run clockwise from the x axis with y downward (Qt's negated).
  const QRectF r(x, y, w, h);
  QPainterPath arc;
  // Moving to the start of the arc first matters, as arcTo on its own would draw a line there from
  // the path's current point, the origin in a new path. When figures exist already, connectPath
  // adds the straight line from the current end to this start.
  arc.arcMoveTo(r, -start);
  arc.arcTo(r, -start, -sweep);
  if (path->path.elementCount() == 0) path->path = arc;
  else path->path.connectPath(arc);
  return Ok;
}
GpStatus GdipClosePathFigure(GpPath* path) {
  if (path == nullptr) return InvalidParameter;
  path->path.closeSubpath();
  return Ok;
}
GpStatus GdipCreateRegionPath(GpPath* path, GpRegion** region) {
  if (path == nullptr || region == nullptr) return InvalidParameter;
  *region = new GpRegion{path->path};
  return Ok;
}
GpStatus GdipDeleteRegion(GpRegion* region) {
  delete region;
  return region == nullptr ? InvalidParameter : Ok;
}

GpStatus GdipCreatePen1(ARGB color, REAL width, int, GpPen** pen) {
  if (pen == nullptr) return InvalidParameter;
  *pen = new GpPen;
  (*pen)->color = FromArgb(color);
  (*pen)->width = width;
  return Ok;
}
GpStatus GdipDeletePen(GpPen* pen) {
  delete pen;
  return pen == nullptr ? InvalidParameter : Ok;
}
// Copies the lengths and switches the pen to the custom style so that they are used.
GpStatus GdipSetPenDashArray(GpPen* pen, const REAL* dashes, int count) {
  if (pen == nullptr || dashes == nullptr || count <= 0) return InvalidParameter;
  pen->dashes.assign(dashes, dashes + count);
  pen->dashStyle = DashStyleCustom;
  // Dashes and gaps come in pairs and Qt expects an even number of entries, so an odd list repeats
  // its last one: 3, 1, 2 becomes 3, 1, 2, 2.
  if (pen->dashes.size() % 2 == 1) pen->dashes.push_back(pen->dashes.back());
  return Ok;
}
// The colour is kept twice: the shapes are painted with the QBrush in fill, while text takes color
// for its pen. Code that changes one must change the other.
GpStatus GdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
  if (brush == nullptr) return InvalidParameter;
  *brush = new GpBrush;
  (*brush)->color = FromArgb(color);
  (*brush)->fill = QBrush((*brush)->color);
  return Ok;
}
GpStatus GdipDeleteBrush(GpBrush* brush) {
  delete brush;
  return brush == nullptr ? InvalidParameter : Ok;
}

GpStatus GdipDrawLineI(GpGraphics* g, GpPen* pen, int x1, int y1, int x2, int y2) {
  if (g != nullptr) plat_gdi::Record(g->dc, "GdipDrawLineI", {x1, y1, x2, y2});
  const GpPointI pts[2] = {{x1, y1}, {x2, y2}};
  return StrokePath(g, pen, PolyPath(pts, 2, false));
}
GpStatus GdipDrawLinesI(GpGraphics* g, GpPen* pen, const GpPointI* points, int count) {
  // The points are tested here and not left to StrokePath, because the record below reads the
  // first and the last of them before the path is built.
  if (points == nullptr || count < 2) return InvalidParameter;
  if (g != nullptr)
    plat_gdi::Record(g->dc, "GdipDrawLinesI",
                     {count, points[0].X, points[0].Y, points[count - 1].X, points[count - 1].Y});
  return StrokePath(g, pen, PolyPath(points, count, false));
}
GpStatus GdipDrawRectangleI(GpGraphics* g, GpPen* pen, int x, int y, int w, int h) {
  QPainterPath p;
  p.addRect(x, y, w, h);
  return StrokePath(g, pen, p);
}
GpStatus GdipDrawEllipseI(GpGraphics* g, GpPen* pen, int x, int y, int w, int h) {
  QPainterPath p;
  p.addEllipse(x, y, w, h);
  return StrokePath(g, pen, p);
}
GpStatus GdipDrawPieI(GpGraphics* g, GpPen* pen, int x, int y, int w, int h, REAL start, REAL sweep) {
  return StrokePath(g, pen, PiePath(x, y, w, h, start, sweep));
}
GpStatus GdipDrawPath(GpGraphics* g, GpPen* pen, GpPath* path) {
  if (path == nullptr) return InvalidParameter;
  return StrokePath(g, pen, path->path);
}
GpStatus GdipFillRectangleI(GpGraphics* g, GpBrush* brush, int x, int y, int w, int h) {
  QPainterPath p;
  p.addRect(x, y, w, h);
  return FillPathWith(g, brush, p);
}
GpStatus GdipFillEllipseI(GpGraphics* g, GpBrush* brush, int x, int y, int w, int h) {
  QPainterPath p;
  p.addEllipse(x, y, w, h);
  return FillPathWith(g, brush, p);
}
GpStatus GdipFillPolygonI(GpGraphics* g, GpBrush* brush, const GpPointI* points, int count, int fillMode) {
  if (points == nullptr || count < 3) return InvalidParameter;
  QPainterPath p = PolyPath(points, count, true);
  // The rule decides about areas the outline goes round more than once: in a five pointed star
  // drawn in one stroke, winding fills the middle and the odd-even rule leaves it open.
  p.setFillRule(fillMode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
  return FillPathWith(g, brush, p);
}
GpStatus GdipFillPieI(GpGraphics* g, GpBrush* brush, int x, int y, int w, int h, REAL start, REAL sweep) {
  return FillPathWith(g, brush, PiePath(x, y, w, h, start, sweep));
}
GpStatus GdipFillPath(GpGraphics* g, GpBrush* brush, GpPath* path) {
  if (path == nullptr) return InvalidParameter;
  return FillPathWith(g, brush, path->path);
}

GpStatus GdipCreateFontFromLogfontW(HDC, const LOGFONTW* lf, GpFont** out) {
  if (lf == nullptr || out == nullptr) return InvalidParameter;
  PlatStartDrawing();
  QString face = QString::fromUtf16(lf->lfFaceName);
  // Windows marks the vertical variant of a font by a leading @, which is not part of the family
  // name and would keep the font from being found.
  if (face.startsWith(u'@')) face.remove(0, 1);
  QFont f(face.isEmpty() ? QStringLiteral("sans-serif") : face);
  // A negative height asks for the character height and a positive one for the cell height; both
  // are used here as the pixel size, so -16 and 16 give the same font. Zero gives the default of
  // 12, and the size is at least 1 because QFont refuses a pixel size of 0.
  f.setPixelSize(std::max(1, lf->lfHeight < 0 ? -lf->lfHeight : (lf->lfHeight == 0 ? 12 : lf->lfHeight)));
  // A weight of 0 means that the caller does not care and becomes the normal 400. The clamp keeps
  // other values in the range of 1 to 1000 that QFont takes.
  f.setWeight(static_cast<QFont::Weight>(std::clamp(lf->lfWeight == 0 ? 400 : int(lf->lfWeight), 1, 1000)));
  f.setItalic(lf->lfItalic != 0);
  if (lf->lfQuality == 3) f.setStyleStrategy(QFont::NoAntialias);  // NONANTIALIASED_QUALITY
  *out = new GpFont{f, nullptr, std::nullopt};
  return Ok;
}
GpStatus GdipCreateFontFromDC(HDC dc, GpFont** out) {
  if (dc == nullptr || out == nullptr) return InvalidParameter;
  LOGFONTW lf{};
  // Without a font in the context the zeroed LOGFONTW is used with a height of -12, which the
  // function below turns into 12 pixels of the sans-serif family at weight 400.
  if (dc->font != nullptr) lf = dc->font->log;
  else lf.lfHeight = -12;
  return GdipCreateFontFromLogfontW(dc, &lf, out);
}
GpStatus GdipCreateFontByName(const char16_t* family, REAL pixels, int style, GpFont** out) {
  // Written as a negation so that a size that is not a number is refused too, as every comparison
  // with it is false. A small size such as 0.3 passes, rounds to 0 and is then lifted to 1.
  if (family == nullptr || out == nullptr || !(pixels > 0)) return InvalidParameter;
  PlatStartDrawing();
  QFont f(QString::fromUtf16(family));
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  f.setBold((style & FontStyleBold) != 0);
  f.setItalic((style & FontStyleItalic) != 0);
  *out = new GpFont{f, nullptr, std::nullopt};
  return Ok;
}
GpStatus GdipDeleteFont(GpFont* font) {
  delete font;
  return font == nullptr ? InvalidParameter : Ok;
}

// The glyphs are fetched at the first use and kept in the font, as is the ascent below. Both
// depend on the QFont, which must not change once either has been asked for.
PlatTextGlyphs& GpFont::Glyphs() const {
  if (!glyphs) glyphs = PlatTextGlyphs::Shared(font);
  return *glyphs;
}

qreal GpFont::Ascent() const {
  if (!ascent) ascent = QFontMetricsF(font).ascent();
  return *ascent;
}

GpStatus GdipDrawString(GpGraphics* g, const char16_t* text, int length, const GpFont* font,
                        const GpRectF* layout, const void*, const GpBrush* brush) {
  if (g == nullptr || text == nullptr || font == nullptr || layout == nullptr || brush == nullptr)
    return InvalidParameter;
  // A negative length means that the text ends at its null character; any other length is taken as
  // the number of UTF-16 units.
  const QString s = length < 0 ? QString::fromUtf16(text) : QString::fromUtf16(text, length);
  GraphicsPainter p(g);
  if (!p.Active()) return GenericError;
  QFont f = font->font;
  if (p.AliasedText()) f.setStyleStrategy(QFont::NoAntialias);
  p->setPen(brush->color);
  // Only a layout with both a width and a height wraps the text inside its rectangle. Otherwise
  // its X and Y are a point, the top left of a single line.
  if (layout->Width > 0 && layout->Height > 0) {
    p->setFont(f);
    p->drawText(QRectF(layout->X, layout->Y, layout->Width, layout->Height), Qt::TextWordWrap, s);
    return Ok;
  }
  // A text of the font's single glyphs is drawn from them, unshaped; the
  // font's glyphs are those of its own face, not of an aliased copy.
  const bool ownFace = f.styleStrategy() == font->font.styleStrategy();
  // Text is placed by its top here but drawn by its baseline, so the ascent is added: a layout Y
  // of 20 and an ascent of 12 put the baseline at 32. The kept ascent holds for the font's own
  // face; an aliased copy is measured afresh.
  const QPointF origin(layout->X, layout->Y + (ownFace ? font->Ascent() : QFontMetricsF(f).ascent()));
  // Draw returns false for a text it cannot make from single glyphs, and drawText then does the
  // shaping. The glyph way must stay tied to ownFace, as the kept glyphs would come out
  // antialiased where the graphics asks for aliased text.
  if (ownFace && font->Glyphs().Draw(p.P(), origin, s)) return Ok;
  p->setFont(f);
  p->drawText(origin, s);
  return Ok;
}

GpStatus GdipGraphicsClear(GpGraphics* g, ARGB colour) {
  if (g == nullptr) return InvalidParameter;
  // The world transform need not be looked at, since clearing covers the whole bitmap in any case.
  // With a clip the pixels outside it have to survive, so that case goes through the painter
  // below.
  if (g->image != nullptr && !g->clip && g->image->image.format() == QImage::Format_ARGB32) {
    // A whole bitmap of the plain format: its pixels are the colour's value.
    g->image->Refresh();
    g->image->image.fill(colour);
    g->image->WriteBack();
    return Ok;
  }
  GraphicsPainter p(g);
  if (!p.Active()) return GenericError;
  p->resetTransform();
  // Source mode puts the colour in place of what was there, alpha included; the default mode would
  // blend it, and clearing to a transparent colour would change nothing. The transform is reset so
  // that the rectangle covers the device, while the clip stays in force.
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->fillRect(QRect(0, 0, p->device()->width(), p->device()->height()), FromArgb(colour));
  return Ok;
}

// Draws one text at several places, each in its own colour. The text is shaped once and its glyph
// runs are drawn again for each copy, in the order given, so a later copy lies over an earlier
// one, as an outline or a shadow needs.
GpStatus GdipDrawStringCopies(GpGraphics* g, const char16_t* text, int length, const GpFont* font,
                              const GpStringCopy* copies, int count) {
  if (g == nullptr || text == nullptr || font == nullptr || (copies == nullptr && count > 0) || count < 0)
    return InvalidParameter;
  const QString s = length < 0 ? QString::fromUtf16(text) : QString::fromUtf16(text, length);
  if (s.isEmpty() || count == 0) return Ok;
  GraphicsPainter p(g);
  if (!p.Active()) return GenericError;
  QFont f = font->font;
  if (p.AliasedText()) f.setStyleStrategy(QFont::NoAntialias);
  // One line laid out as a point's text is: its glyph runs stand on the
  // baseline of the line, which a copy puts at its y plus the ascent.
  QTextLayout layout(s, f);
  QTextOption option;
  option.setTextDirection(p->layoutDirection());
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (!line.isValid()) {
    layout.endLayout();
    return Ok;
  }
  line.setPosition(QPointF(0, 0));
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  // The glyph runs lie line.ascent() below the top of the layout, and that can differ from the
  // font's ascent when another font supplies some glyphs. With 14 for the line and 12 for the font
  // the shift is -2, and the baseline comes to y - 2 + 14 = y + 12, where GdipDrawString puts it
  // too.
  const qreal shift = QFontMetricsF(f).ascent() - line.ascent();
  for (int i = 0; i < count; ++i) {
    const GpStringCopy& c = copies[i];
    p->setPen(FromArgb(c.colour));
    const QPointF at(c.x, c.y + shift);
    for (const QGlyphRun& run : runs) p->drawGlyphRun(at, run);
  }
  return Ok;
}

GpStatus GdipCreateBitmapFromScan0(int width, int height, int stride, PixelFormat format,
                                   std::uint8_t* scan0, GpBitmap** bitmap) {
  if (bitmap == nullptr || width <= 0 || height <= 0) return InvalidParameter;
  if (format != PixelFormat32bppARGB && format != PixelFormat32bppRGB && format != PixelFormat24bppRGB)
    return NotImplemented;
  auto* b = new GpImage;
  b->format = format;
  b->image = QImage(width, height, QImage::Format_ARGB32);
  if (b->image.isNull()) {
    delete b;
    return OutOfMemory;
  }
  // A new QImage holds undefined pixels, so they are cleared to transparent black for a caller
  // that passes no scan0.
  b->image.fill(0);
  if (scan0 != nullptr) {
    for (int y = 0; y < height; ++y) {
      // The pixels are copied with the first row at scan0. The offset is worked out signed, so a
      // negative stride walks upwards through memory, with scan0 then pointing to the top row at
      // the end of the block.
      const std::uint8_t* row = scan0 + std::ptrdiff_t(stride) * y;
      auto* o = reinterpret_cast<QRgb*>(b->image.scanLine(y));
      for (int x = 0; x < width; ++x) {
        if (format == PixelFormat24bppRGB) o[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        else if (format == PixelFormat32bppRGB) o[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
        else o[x] = qRgba(row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]);
      }
    }
  }
  *bitmap = b;
  return Ok;
}

// Makes an image that stays tied to the caller's bits: the pointer is kept, read again by Refresh
// and written by WriteBack, so the memory must stay valid as long as the image is in use. Heights
// of zero or below are refused, which leaves the bottom up layout that FromDibRows expects.
GpStatus GdipCreateBitmapFromGdiDib(const BITMAPINFO* info, void* bits, GpBitmap** bitmap) {
  if (info == nullptr || bits == nullptr || bitmap == nullptr) return InvalidParameter;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int depth = h.biBitCount;
  if (h.biWidth <= 0 || h.biHeight <= 0) return InvalidParameter;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
    return InvalidParameter;
  auto* b = new GpImage;
  b->external = static_cast<std::uint8_t*>(bits);
  b->externalBits = depth;
  // Each row is filled up to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31)
  // >> 5 gives 4 words and so 16 bytes for 15 used. The 64 bit product keeps a great width from
  // overflowing.
  b->externalStride = static_cast<int>(((std::int64_t(h.biWidth) * depth + 31) >> 5) * 4);
  // A count of 0 in the header means the full table for the depth, 16 entries at 4 bits, and none
  // above 8 bits. The entries are stored as blue, green, red and an unused byte.
  const std::uint32_t colors = h.biClrUsed != 0 ? h.biClrUsed : (depth <= 8 ? 1u << depth : 0u);
  const auto* table = reinterpret_cast<const std::uint8_t*>(info->bmiColors);
  for (std::uint32_t i = 0; i < colors; ++i)
    b->table.push_back(qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]));
  b->format = depth == 1 ? PixelFormat1bppIndexed
              : depth == 4 ? PixelFormat4bppIndexed
              : depth == 8 ? PixelFormat8bppIndexed
              : depth == 32 ? PixelFormat32bppRGB
                            : PixelFormat24bppRGB;
  b->image = QImage(h.biWidth, h.biHeight, QImage::Format_ARGB32);
  if (b->image.isNull()) {
    delete b;
    return OutOfMemory;
  }
  // The table, the depth, the stride and an image of the right size must all be in place by now,
  // as Refresh builds the pixels from them.
  b->Refresh();
  *bitmap = b;
  return Ok;
}

GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP bitmap, HPALETTE, GpBitmap** out) {
  if (bitmap == nullptr || out == nullptr || bitmap->kind != PlatGdiObject::Kind::Bitmap)
    return InvalidParameter;
  auto* b = new GpImage;
  b->format = PixelFormat32bppRGB;
  // The step through RGB32 drops whatever the alpha bytes of the surface hold, so the result is
  // opaque throughout. It is a copy, and drawing on the bitmap later does not show in it.
  b->image = Surface(static_cast<PlatBitmap*>(bitmap))->convertToFormat(QImage::Format_RGB32)
                 .convertToFormat(QImage::Format_ARGB32);
  *out = b;
  return Ok;
}

GpStatus GdipLoadImageFromFile(const char16_t* path, GpImage** image) {
  if (path == nullptr || image == nullptr) return InvalidParameter;
  *image = nullptr;
  QImageReader reader(QString::fromUtf16(path));
  QImage loaded = reader.read();
  // The result was set to null above, so a caller that ignores the status has no stale pointer. A
  // missing file has a status of its own and every other failure to read counts as an unknown
  // format.
  if (loaded.isNull()) return reader.error() == QImageReader::FileNotFoundError ? FileNotFound : UnknownImageFormat;
  auto* b = new GpImage;
  // The format tells callers what the file held, while the pixels are turned into ARGB32 in every
  // case. An indexed image of up to 16 colours is reported as 4 bits, as Qt has no such format and
  // loads it with 8.
  switch (loaded.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      b->format = PixelFormat1bppIndexed;
      break;
    case QImage::Format_Indexed8:
      b->format = loaded.colorCount() <= 16 ? PixelFormat4bppIndexed : PixelFormat8bppIndexed;
      break;
    case QImage::Format_ARGB32: b->format = PixelFormat32bppARGB; break;
    case QImage::Format_ARGB32_Premultiplied: b->format = PixelFormat32bppPARGB; break;
    case QImage::Format_RGB32: b->format = PixelFormat32bppRGB; break;
    default: b->format = PixelFormat24bppRGB; break;
  }
  b->image = loaded.convertToFormat(QImage::Format_ARGB32);
  *image = b;
  return Ok;
}

GpStatus GdipDisposeImage(GpImage* image) {
  delete image;
  return image == nullptr ? InvalidParameter : Ok;
}
GpStatus GdipGetImageType(GpImage* image, int* type) {
  if (image == nullptr || type == nullptr) return InvalidParameter;
  *type = image->type;
  return Ok;
}
GpStatus GdipGetImageWidth(GpImage* image, unsigned* width) {
  if (image == nullptr || width == nullptr) return InvalidParameter;
  *width = static_cast<unsigned>(image->image.width());
  return Ok;
}
GpStatus GdipGetImageHeight(GpImage* image, unsigned* height) {
  if (image == nullptr || height == nullptr) return InvalidParameter;
  *height = static_cast<unsigned>(image->image.height());
  return Ok;
}
GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format) {
  if (image == nullptr || format == nullptr) return InvalidParameter;
  *format = image->format;
  return Ok;
}
GpStatus GdipImageRotateFlip(GpImage* image, int type) {
  if (image == nullptr) return InvalidParameter;
  if (type != RotateNoneFlipY) return NotImplemented;
  // The order matters: the caller's bits are read, turned upside down and written back. Without
  // the first step, changes made in that memory since the last call would be lost by the last one.
  image->Refresh();
  image->image = image->image.mirrored(false, true);
  image->WriteBack();
  return Ok;
}
GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, int x, int y, ARGB* color) {
  if (bitmap == nullptr || color == nullptr) return InvalidParameter;
  // With outside memory this reads the whole bitmap again for one pixel, so a loop over many
  // pixels pays for the full image each time. GdipBitmapSetPixel also writes it back in whole.
  bitmap->Refresh();
  if (x < 0 || y < 0 || x >= bitmap->image.width() || y >= bitmap->image.height()) return InvalidParameter;
  *color = bitmap->image.pixel(x, y);
  return Ok;
}

GpStatus GdipBitmapSetPixel(GpBitmap* bitmap, int x, int y, ARGB color) {
  if (bitmap == nullptr) return InvalidParameter;
  bitmap->Refresh();
  if (x < 0 || y < 0 || x >= bitmap->image.width() || y >= bitmap->image.height()) return InvalidParameter;
  bitmap->image.setPixel(x, y, color);
  bitmap->WriteBack();
  return Ok;
}
GpStatus GdipCloneBitmapAreaI(int x, int y, int width, int height, PixelFormat format, GpBitmap* source,
                              GpBitmap** clone) {
  if (source == nullptr || clone == nullptr || width <= 0 || height <= 0) return InvalidParameter;
  source->Refresh();
  // The area has to lie wholly inside the source; it is not cut to fit. The clone owns its pixels
  // and has no tie to outside memory, even when the source has one. The format asked for is noted,
  // but the pixels stay ARGB32.
  if (!source->image.rect().contains(QRect(x, y, width, height))) return InvalidParameter;
  auto* b = new GpImage;
  b->format = format;
  b->image = source->image.copy(x, y, width, height).convertToFormat(QImage::Format_ARGB32);
  *clone = b;
  return Ok;
}

GpStatus GdipCreateImageAttributes(GpImageAttributes** attributes) {
  if (attributes == nullptr) return InvalidParameter;
  *attributes = new GpImageAttributes;
  return Ok;
}
GpStatus GdipDisposeImageAttributes(GpImageAttributes* attributes) {
  delete attributes;
  return attributes == nullptr ? InvalidParameter : Ok;
}
GpStatus GdipSetImageAttributesColorMatrix(GpImageAttributes* a, int, int enable,
                                           const ColorMatrix* matrix, const ColorMatrix*, int) {
  // Enabling needs a matrix and disabling does not, so null passes when enable is 0. The matrix is
  // copied, and the caller's may go away afterwards. The remap table below follows the same rule.
  if (a == nullptr || (enable && matrix == nullptr)) return InvalidParameter;
  if (enable) a->matrix = *matrix;
  else a->matrix.reset();
  return Ok;
}
GpStatus GdipSetImageAttributesRemapTable(GpImageAttributes* a, int, int enable, unsigned count,
                                          const ColorMap* map) {
  if (a == nullptr || (enable && map == nullptr)) return InvalidParameter;
  if (enable) a->remap.assign(map, map + count);
  else a->remap.clear();
  return Ok;
}

namespace {

// An image drawn at its own size on whole pixels of a device, untransformed
// and unclipped, blended straight into the device's pixels as the painter
// would blend it; false when it is the painter's to draw.
bool BlendUnscaled(GpGraphics* g, const QRectF& target, const QImage& pixels) {
  if (g->dc == nullptr || g->clip || g->world.type() > QTransform::TxTranslate) return false;
  const QRectF at = target.translated(g->world.dx(), g->world.dy());
  const QPoint corner(static_cast<int>(at.x()), static_cast<int>(at.y()));
  // The corner cut to whole numbers must equal the exact one, and the size must match the pixels.
  // A target at 10 moved by 3 lands on 13 and passes; at 10.5 it is cut to 10, differs and is left
  // to the painter.
  if (at.topLeft() != QPointF(corner) || at.size() != QSizeF(pixels.size())) return false;
  PlatBitmap* bitmap = SelectedBitmap(g->dc);
  if (bitmap == nullptr || bitmap->IsSection() || bitmap->IsMono()) return false;
  return PlatImageOver(Surface(bitmap), corner, pixels);
}

}  // namespace

// Stands for two calls, drawing text on a scratch bitmap and then that bitmap on a device, by
// placing the glyphs directly on the device. The scratch bitmap itself is not painted.
// NotImplemented means that a condition for this is not met and nothing has been drawn or
// recorded, so the caller can still make the two calls.
GpStatus GdipDrawStringThrough(GpGraphics* scratch, const char16_t* text, int length, const GpFont* font, int x, int y,
                               ARGB colour, GpGraphics* target, int atX, int atY) {
  if (scratch == nullptr || target == nullptr || text == nullptr || font == nullptr) return InvalidParameter;
  if ((colour >> 24) != 0xFF) return NotImplemented;
  // The scratch bitmap: plain pixels, drawn on untransformed and unclipped
  // with antialiased text in the font's own face.
  GpImage* image = scratch->image;
  if (scratch->dc != nullptr || image == nullptr || image->external != nullptr ||
      image->image.format() != QImage::Format_ARGB32 || scratch->clip || !scratch->world.isIdentity() ||
      scratch->textHint == TextRenderingHintSingleBitPerPixel ||
      scratch->textHint == TextRenderingHintSingleBitPerPixelGridFit)
    return NotImplemented;
  // The device: a plain bitmap it blends onto at whole pixels (BlendUnscaled).
  if (target->dc == nullptr || target->clip || target->world.type() > QTransform::TxTranslate) return NotImplemented;
  const qreal dx = target->world.dx(), dy = target->world.dy();
  // Only a move by whole pixels keeps the glyphs where the bitmap's pixels would land. The bound
  // of 1e9 keeps the casts to int below in range.
  if (dx != std::floor(dx) || dy != std::floor(dy) || std::fabs(dx) > 1e9 || std::fabs(dy) > 1e9) return NotImplemented;
  PlatBitmap* bitmap = SelectedBitmap(target->dc);
  if (bitmap == nullptr || bitmap->IsSection() || bitmap->IsMono() || !bitmap->image.isDetached())
    return NotImplemented;
  const QImage::Format format = bitmap->image.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return NotImplemented;
  // The glyphs stand where GdipDrawString puts them: the baseline an ascent
  // below the point, in whole 1/64 pixels as the library places glyphs.
  const qreal ascent64 = font->Ascent() * 64;
  // An ascent of 12.5 gives 800 and passes; one that is not a whole number of 1/64 pixels could
  // not be added exactly to the integer positions below and is refused.
  if (ascent64 != std::floor(ascent64)) return NotImplemented;
  const int w = image->image.width(), h = image->image.height();
  const QPoint corner(atX + static_cast<int>(dx), atY + static_cast<int>(dy));
  // Adds the place of the text in the scratch bitmap to the place of that bitmap on the device, in
  // 1/64 pixels. With atX 100, a shift of 2 and x 4 this is 106 * 64 = 6784. The sum is made in 64
  // bits, as the product would overflow an int for far positions.
  const std::int64_t x64 = (static_cast<std::int64_t>(corner.x()) + x) * 64;
  const std::int64_t y64 = (static_cast<std::int64_t>(corner.y()) + y) * 64 + static_cast<std::int64_t>(ascent64);
  const std::u16string_view units(text, length < 0 ? std::char_traits<char16_t>::length(text) : std::size_t(length));
  const PlatCoverageAt* glyphs = nullptr;
  std::size_t count = 0;
  const bool smooth = scratch->smoothing == SmoothingModeAntiAlias || scratch->smoothing == SmoothingModeHighQuality;
  // The last condition that can fail. It comes before the record and the queue, so that a refusal
  // leaves no trace of a drawing that the caller will then make in the ordinary way.
  if (!font->Glyphs().PlacePainted(x64, y64, colour, smooth, units, &glyphs, &count)) return NotImplemented;
  // The entry carries the name and the numbers that GdipDrawImageRectRectI would record for the
  // whole scratch bitmap at its own size, so the log reads alike whichever way was taken.
  if (target->dc->log) plat_gdi::Record(target->dc, "GdipDrawImageRectRectI", {atX, atY, w, h, 0, 0, w, h, w, h});
  // What the scratch bitmap keeps of the text, where it lands on the device.
  const QRect clip = QRect(corner, QSize(w, h)).intersected(bitmap->image.rect());
  // The glyphs are queued on the bitmap and not painted at once. The clip is the scratch bitmap's
  // rectangle on the device, cut to the device, so text that would have run over the edge of the
  // scratch bitmap is cut off in the same place.
  bitmap->pending.Add(&bitmap->image, clip, glyphs, count, 0, font->Glyphs().CoverageKeeper());
  return Ok;
}

GpStatus GdipDrawImageRectRectI(GpGraphics* g, GpImage* image, int dx, int dy, int dw, int dh, int sx,
                                int sy, int sw, int sh, int, const GpImageAttributes* attributes, void*,
                                void*) {
  if (g == nullptr || image == nullptr) return InvalidParameter;
  plat_gdi::Record(g->dc, "GdipDrawImageRectRectI",
                   {dx, dy, dw, dh, sx, sy, sw, sh, image->image.width(), image->image.height()});
  // An empty target or source draws nothing and counts as success. The call has been recorded by
  // then, so the log shows it all the same.
  if (dw == 0 || dh == 0 || sw <= 0 || sh <= 0) return Ok;
  image->Refresh();
  const QRect source = QRect(sx, sy, sw, sh).intersected(image->image.rect());
  if (source.isEmpty()) return Ok;
  // The part of the target that the visible part of the source covers.
  const double kx = double(dw) / sw, ky = double(dh) / sh;
  // When the source rectangle reaches past the image, the target shrinks in proportion. With sx =
  // -10, sw = 20 and dw = 40 on a wide image, the visible source is 0 to 10 and kx is 2, so the
  // target starts at dx + 20 and is 20 wide.
  const QRectF target(dx + (source.x() - sx) * kx, dy + (source.y() - sy) * ky, source.width() * kx,
                      source.height() * ky);
  // The whole image is drawn from its own pixels (the attributes work on a copy of their own).
  const QImage pixels =
      ApplyAttributes(source == image->image.rect() ? image->image : image->image.copy(source), attributes);
  // The direct blend is tried first, and no painter may be open on the device while it works on
  // the pixels. When it declines, the painter draws with the scaling, transform and clip of the
  // graphics.
  if (BlendUnscaled(g, target, pixels)) return Ok;
  GraphicsPainter p(g);
  if (!p.Active()) return GenericError;
  p->drawImage(target, pixels);
  return Ok;
}

GpStatus GdipDrawImageRectI(GpGraphics* g, GpImage* image, int x, int y, int width, int height) {
  if (image == nullptr) return InvalidParameter;
  // Reading the size before the image is refreshed is sound, as Refresh keeps the size. A null
  // graphics is caught by the function called.
  return GdipDrawImageRectRectI(g, image, x, y, width, height, 0, 0, image->image.width(),
                                image->image.height(), UnitPixel, nullptr, nullptr, nullptr);
}

// Takes fractions of a pixel and stretches the whole image over the rectangle through the painter,
// with no attributes, no record and no attempt at the direct blend.
GpStatus GdipDrawImageRect(GpGraphics* g, GpImage* image, REAL x, REAL y, REAL width, REAL height) {
  if (g == nullptr || image == nullptr) return InvalidParameter;
  image->Refresh();
  GraphicsPainter p(g);
  if (!p.Active()) return GenericError;
  p->drawImage(QRectF(x, y, width, height), image->image);
  return Ok;
}
