// Lines, shapes and text of the device-context stand-in, drawn with QPainter
// (no anti-aliasing) under the context's pen, brush, mix mode, fill mode,
// clip region and world transform.
//
// Pixel rules kept from GDI: a cosmetic line leaves out its last pixel;
// rectangles and ellipses cover their bounds without the right and bottom
// edges; polygons fill the pixels whose centres lie inside.
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

#include "platform/plat_char_type.h"
#include "platform/plat_gdi_impl.h"
#include "platform/plat_logfont.h"

using namespace plat_gdi;

namespace plat_gdi {

QImage HatchCell(int hatch, QRgb ink, QRgb gap) {
  QImage cell(8, 8, QImage::Format_ARGB32);
  for (int y = 0; y < 8; ++y) {
    auto* row = reinterpret_cast<QRgb*>(cell.scanLine(y));
    for (int x = 0; x < 8; ++x) {
      bool on = false;
      switch (hatch) {
        case HS_HORIZONTAL: on = y == 7; break;
        case HS_VERTICAL: on = x == 7; break;
        case HS_FDIAGONAL: on = x == y; break;       // "\" from the top left
        case HS_BDIAGONAL: on = x + y == 7; break;   // "/"
        case HS_CROSS: on = x == 7 || y == 7; break;
        case HS_DIAGCROSS: on = x == y || x + y == 7; break;
        default: break;
      }
      row[x] = on ? ink : gap;
    }
  }
  return cell;
}

}  // namespace plat_gdi

namespace {

QPainter::CompositionMode ModeOf(int rop2) {
  switch (rop2) {
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// The colour a mix mode paints with a given pen or brush colour.
QColor MixColour(int rop2, COLORREF c) {
  if (rop2 == R2_BLACK) return QColor(0, 0, 0);
  if (rop2 == R2_WHITE) return QColor(255, 255, 255);
  return QColor(ToQRgb(c));
}

// Dash pattern of a styled pen, in pen widths as Qt takes it.
QVector<qreal> Dashes(const PlatPen& pen, qreal width) {
  const bool geometric = pen.Geometric() || pen.width > 1;
  QVector<qreal> d;
  switch (pen.Style()) {
    case PS_DASH: d = geometric ? QVector<qreal>{3, 1} : QVector<qreal>{18, 6}; break;
    case PS_DOT: d = geometric ? QVector<qreal>{1, 1} : QVector<qreal>{3, 3}; break;
    case PS_DASHDOT: d = geometric ? QVector<qreal>{3, 1, 1, 1} : QVector<qreal>{9, 6, 3, 6}; break;
    case PS_DASHDOTDOT:
      d = geometric ? QVector<qreal>{3, 1, 1, 1, 1, 1} : QVector<qreal>{9, 3, 3, 3, 3, 3};
      break;
    case PS_ALTERNATE: d = {1, 1}; break;
    case PS_USERSTYLE:
      // User dashes are in logical units (pixels for cosmetic pens).
      for (DWORD v : pen.dashes) d.push_back(std::max<qreal>(v, 0.0) / (geometric ? width : 1.0));
      if (d.size() % 2 == 1) d.push_back(d.back());
      break;
    default: break;
  }
  return d;
}

// A painter on the context's bitmap, set up with its clip, transform and mix
// mode. Colour bitmaps that are no DIB sections keep it open after the call
// (see PlatBitmap) and the next call on the same context with the same state
// takes it up again; monochrome bitmaps and sections end it after every call,
// to turn the pixels black and white or write them back to the section.
class DcPainter {
 public:
  explicit DcPainter(HDC dc) : dc_(dc), bitmap_(SelectedBitmap(dc)) {
    if (bitmap_ == nullptr || dc->rop2 == R2_NOP) return;
    keep_ = !bitmap_->IsSection() && !bitmap_->IsMono();
    if (!keep_) {
      image_ = Surface(bitmap_);
      painter_ = &own_;
      if (!own_.begin(image_)) return;
      SetUp();
      return;
    }
    PlatBitmap& b = *bitmap_;
    image_ = &b.image;
    BlendPending(&b);  // the painter draws over the texts drawn before it
    if (b.painterDc == dc->id && b.painter->isActive() && b.painterClip == dc->clipSerial &&
        b.painterRop == dc->rop2 && b.painterOrigin.x == dc->brushOrigin.x && b.painterOrigin.y == dc->brushOrigin.y &&
        b.painterWorld == dc->world) {
      painter_ = b.painter.get();
      return;
    }
    EndPainting(&b);
    if (!b.painter) b.painter = std::make_unique<QPainter>();
    painter_ = b.painter.get();
    if (!painter_->begin(image_)) return;
    SetUp();
    b.painterDc = dc->id;
    b.painterClip = dc->clipSerial;
    b.painterRop = dc->rop2;
    b.painterOrigin = dc->brushOrigin;
    b.painterWorld = dc->world;
  }
  ~DcPainter() {
    if (painter_ == nullptr || keep_ || !painter_->isActive()) return;
    painter_->end();
    if (bitmap_->IsMono()) Binarise();
    Commit(bitmap_);
  }
  DcPainter(const DcPainter&) = delete;
  DcPainter& operator=(const DcPainter&) = delete;
  bool Active() const { return painter_ != nullptr && painter_->isActive(); }
  QPainter& P() { return *painter_; }

  bool HasPen() const { return dc_->pen != nullptr && dc_->pen->Style() != PS_NULL; }
  bool HasBrush() const { return dc_->brush != nullptr && dc_->brush->style != BS_NULL; }

  QBrush Brush() const {
    const PlatBrush& b = *dc_->brush;
    return BrushOf(b.style, b.color, b.hatch, b.pattern, b.monoPattern);
  }

  // A brush of a solid colour, a hatch (gaps in the background colour in
  // opaque mode) or a pattern (a monochrome one in the text and background
  // colours).
  QBrush BrushOf(UINT style, COLORREF color, int hatch, const QImage& pattern, bool mono) const {
    if (style == BS_SOLID) return QBrush(MixColour(dc_->rop2, color));
    QImage cell;
    if (style == BS_HATCHED) {
      const QRgb gap = dc_->bkMode == OPAQUE ? ToQRgb(dc_->bkColor) : 0u;
      cell = HatchCell(hatch, MixColour(dc_->rop2, color).rgb(), gap);
    } else {
      cell = pattern.convertToFormat(QImage::Format_ARGB32);
      if (mono)
        for (int y = 0; y < cell.height(); ++y) {
          auto* row = reinterpret_cast<QRgb*>(cell.scanLine(y));
          for (int x = 0; x < cell.width(); ++x)
            row[x] = (row[x] & 0xFF) >= 128 ? ToQRgb(dc_->bkColor) : ToQRgb(dc_->textColor);
        }
    }
    return QBrush(cell);
  }

  // Strokes a path with the context's pen: cosmetic pens one pixel wide,
  // geometric pens with their width, caps and joins; styled pens fill their
  // gaps with the background colour in opaque mode.
  void Stroke(const QPainterPath& path) {
    if (!HasPen()) return;
    const PlatPen& pen = *dc_->pen;
    const bool geometric = pen.Geometric() || pen.width > 1;
    const qreal width = geometric ? std::max(1, pen.width) : 1;
    QPen q(MixColour(dc_->rop2, pen.color));
    if (pen.brushStyle != BS_SOLID) q.setBrush(BrushOf(pen.brushStyle, pen.color, pen.hatch, pen.pattern, pen.monoPattern));
    q.setWidthF(width);
    q.setCosmetic(!geometric);
    if (geometric) {
      const int cap = pen.style & PS_ENDCAP_MASK, join = pen.style & PS_JOIN_MASK;
      q.setCapStyle(cap == PS_ENDCAP_FLAT ? Qt::FlatCap : cap == PS_ENDCAP_SQUARE ? Qt::SquareCap : Qt::RoundCap);
      q.setJoinStyle(join == PS_JOIN_BEVEL ? Qt::BevelJoin : join == PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin);
    } else {
      q.setCapStyle(Qt::FlatCap);
      q.setJoinStyle(Qt::MiterJoin);
    }
    const QVector<qreal> dashes = Dashes(pen, width);
    painter_->setBrush(Qt::NoBrush);
    if (!dashes.isEmpty()) {
      if (dc_->bkMode == OPAQUE && !geometric) {
        QPen gap = q;
        gap.setColor(MixColour(dc_->rop2, dc_->bkColor));
        painter_->setPen(gap);
        painter_->drawPath(path);
      }
      q.setDashPattern(dashes);
    }
    painter_->setPen(q);
    painter_->drawPath(path);
  }

  void Fill(const QPainterPath& path) {
    if (!HasBrush()) return;
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(Brush());
    painter_->drawPath(path);
  }

  // One ring filled as a polygon: the raster engine closes it and scans the
  // same outline a closed path of its points gives, without a path being
  // built and converted for every small polygon. False, with nothing drawn,
  // for a ring the engine may take for an upright rectangle and fill by its
  // own rounding: the caller fills that one as a path.
  bool FillRing(const POINT* points, int count, int fillMode) {
    if (UprightRectangle(points, count)) return false;
    if (!HasBrush() || count < 2) return true;
    thread_local QPolygonF ring;
    ring.clear();
    for (int k = 0; k < count; ++k) ring << QPointF(points[k].x, points[k].y);
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(Brush());
    painter_->drawPolygon(ring.constData(), count, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return true;
  }

 private:
  // Four corners joined by upright and level sides, closed again or not:
  // the raster engine draws some of these as rectangles when handed as a
  // polygon (all of them go the path's way here).
  static bool UprightRectangle(const POINT* p, int count) {
    if (count == 5 && (p[4].x != p[0].x || p[4].y != p[0].y)) return false;
    if (count != 4 && count != 5) return false;
    for (int i = 0; i < 4; ++i) {
      const POINT& a = p[i];
      const POINT& b = p[(i + 1) % 4];
      if (a.x != b.x && a.y != b.y) return false;
    }
    return true;
  }

  void Binarise() {
    for (int y = 0; y < image_->height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image_->scanLine(y));
      for (int x = 0; x < image_->width(); ++x) row[x] = qGray(row[x]) >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
    }
  }

  void SetUp() {
    painter_->setRenderHint(QPainter::Antialiasing, false);
    if (dc_->clip) painter_->setClipRegion(*dc_->clip);
    painter_->setTransform(dc_->world);
    painter_->setCompositionMode(ModeOf(dc_->rop2));
    painter_->setBrushOrigin(dc_->brushOrigin.x, dc_->brushOrigin.y);
  }

  HDC dc_;
  PlatBitmap* bitmap_;
  QImage* image_ = nullptr;
  bool keep_ = false;
  QPainter* painter_ = nullptr;
  QPainter own_;
};

// An open polyline through the points. Qt's aliased strokes put integer
// points where GDI puts them: a cosmetic flat-capped line lights the pixels
// of its points but the last, as GDI does.
QPainterPath LinePath(const POINT* points, int count) {
  QPainterPath path;
  if (count < 2) return path;
  path.moveTo(points[0].x, points[0].y);
  for (int i = 1; i < count; ++i) path.lineTo(points[i].x, points[i].y);
  return path;
}

bool Cosmetic(HDC dc) { return dc->pen == nullptr || !(dc->pen->Geometric() || dc->pen->width > 1); }

// The rings as one path under the fill rule. The path and the ring are kept
// between calls (cleared, they hold the same elements a new path would) so
// that filling many small polygons allocates nothing.
const QPainterPath& RingsPath(const POINT* points, const int* counts, int polygons, int fillMode) {
  thread_local QPainterPath path;
  thread_local QPolygonF ring;
  path.clear();
  path.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  int offset = 0;
  for (int i = 0; i < polygons; ++i) {
    ring.clear();
    for (int k = 0; k < counts[i]; ++k) ring << QPointF(points[offset + k].x, points[offset + k].y);
    offset += counts[i];
    if (ring.size() >= 2) {
      ring << ring.front();
      path.addPolygon(ring);
    }
  }
  return path;
}

// The outline of a ring through pixel centres (closed, every pixel lit).
QPainterPath RingOutline(const POINT* points, int count) {
  QPainterPath path;
  if (count < 2) return path;
  path.moveTo(points[0].x + 0.5, points[0].y + 0.5);
  for (int i = 1; i < count; ++i) path.lineTo(points[i].x + 0.5, points[i].y + 0.5);
  path.closeSubpath();
  return path;
}

}  // namespace

void plat_gdi::PaintImageOnDc(HDC dc, const QImage& image, int x, int y, const char* name) {
  if (dc == nullptr) return;
  Record(dc, name, {x, y, image.width(), image.height()});
  DcPainter p(dc);
  if (!p.Active()) return;
  p.P().drawImage(QPoint(x, y), image);
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  if (dc == nullptr) return 0;
  if (previous != nullptr) *previous = dc->position;
  dc->position = POINT{x, y};
  return 1;
}

BOOL LineTo(HDC dc, int x, int y) {
  if (dc == nullptr) return 0;
  Record(dc, "LineTo", {dc->position.x, dc->position.y, x, y});
  const POINT pts[2] = {dc->position, POINT{x, y}};
  dc->position = pts[1];
  const DWORD two = 2;
  if (DirectLines(dc, pts, &two, 1)) return 1;
  DcPainter p(dc);
  if (p.Active()) p.Stroke(LinePath(pts, 2));
  return 1;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  if (dc == nullptr || points == nullptr || count < 2) return 0;
  Record(dc, "Polyline", {count, points[0].x, points[0].y, points[count - 1].x, points[count - 1].y});
  const DWORD n = static_cast<DWORD>(count);
  if (DirectLines(dc, points, &n, 1)) return 1;
  DcPainter p(dc);
  if (p.Active()) p.Stroke(LinePath(points, count));
  return 1;
}

BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD lines) {
  if (dc == nullptr || points == nullptr || counts == nullptr) return 0;
  Record(dc, "PolyPolyline", {static_cast<long long>(lines)});
  if (DirectLines(dc, points, counts, lines)) return 1;
  DcPainter p(dc);
  std::size_t offset = 0;
  for (DWORD i = 0; i < lines; ++i) {
    if (p.Active() && counts[i] >= 2)
      p.Stroke(LinePath(points + offset, static_cast<int>(counts[i])));
    offset += counts[i];
  }
  return 1;
}

BOOL PolyPolygon(HDC dc, const POINT* points, const int* counts, int polygons) {
  if (dc == nullptr || points == nullptr || counts == nullptr || polygons <= 0) return 0;
  Record(dc, "PolyPolygon", {polygons, counts[0], points[0].x, points[0].y});
  DcPainter p(dc);
  if (!p.Active()) return 1;
  if (polygons != 1 || !p.FillRing(points, counts[0], dc->fillMode))
    p.Fill(RingsPath(points, counts, polygons, dc->fillMode));
  if (!p.HasPen()) return 1;
  int offset = 0;
  for (int i = 0; i < polygons; ++i) {
    p.Stroke(RingOutline(points + offset, counts[i]));
    offset += counts[i];
  }
  return 1;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  if (count < 2) return 0;
  return PolyPolygon(dc, points, &count, 1);
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  if (dc == nullptr) return 0;
  Record(dc, "Rectangle", {left, top, right, bottom});
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  DcPainter p(dc);
  if (!p.Active() || right - left < 1 || bottom - top < 1) return 1;
  QPainterPath area;
  area.addRect(left, top, right - left, bottom - top);
  p.Fill(area);
  const POINT corners[4] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
  if (Cosmetic(dc)) {
    p.Stroke(RingOutline(corners, 4));
  } else {
    QPainterPath frame;
    frame.addRect(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
    p.Stroke(frame);
  }
  return 1;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  if (dc == nullptr) return 0;
  Record(dc, "Ellipse", {left, top, right, bottom});
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  DcPainter p(dc);
  if (!p.Active() || right - left < 1 || bottom - top < 1) return 1;
  // Fill and outline share one ellipse through the centres of the edge
  // pixels, so the fill never shows outside the outline.
  QPainterPath outline;
  outline.addEllipse(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
  p.Fill(outline);
  p.Stroke(outline);
  return 1;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (dc == nullptr || rect == nullptr || brush == nullptr || brush->kind != PlatGdiObject::Kind::Brush)
    return 0;
  Record(dc, "FillRect", {rect->left, rect->top, rect->right, rect->bottom});
  PlatBrush* saved = dc->brush;
  const int savedRop = dc->rop2;
  dc->brush = static_cast<PlatBrush*>(brush);
  dc->rop2 = R2_COPYPEN;
  {
    DcPainter p(dc);
    if (p.Active() && rect->right > rect->left && rect->bottom > rect->top) {
      QPainterPath area;
      area.addRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
      p.Fill(area);
    }
  }
  dc->brush = saved;
  dc->rop2 = savedRop;
  return 1;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  PlatBitmap* b = SelectedBitmap(dc);
  if (b == nullptr) return CLR_INVALID;
  QImage* img = Surface(b);
  if (!DrawableRegion(dc).contains(QPoint(x, y))) return CLR_INVALID;
  QRgb v = ToQRgb(color);
  if (b->IsMono()) v = qGray(v) >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
  reinterpret_cast<QRgb*>(img->scanLine(y))[x] = v;
  Commit(b);
  return ToColorRef(v);
}

COLORREF GetPixel(HDC dc, int x, int y) {
  PlatBitmap* b = SelectedBitmap(dc);
  if (b == nullptr) return CLR_INVALID;
  const QImage* img = Surface(b);
  if (x < 0 || y < 0 || x >= img->width() || y >= img->height()) return CLR_INVALID;
  return ToColorRef(reinterpret_cast<const QRgb*>(img->constScanLine(y))[x]);
}

BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count) {
  if (dc == nullptr || text == nullptr || count < 0) return 0;
  // Logged with the selected font's escapement and the text colour.
  Record(dc, "TextOutW", {x, y, count, dc->font != nullptr ? dc->font->log.lfEscapement : 0,
                          static_cast<long long>(dc->textColor)});
  if (count == 0) return 1;
  PlatQtFont& qtFont = QtFontOf(*dc->font);
  const bool vertical = qtFont.vertical;
  const QFont& font = qtFont.font;
  const LOGFONTW& lf = dc->font->log;
  if (DirectText(dc, qtFont, x, y, std::u16string_view(text, static_cast<size_t>(count)))) return 1;
  const QString s = QString::fromUtf16(text, count);
  DcPainter p(dc);
  if (!p.Active()) return 1;
  QPainter& q = p.P();
  // The painter may stay open for later calls: the text's own translation
  // and rotation are undone afterwards.
  struct Restore {
    QPainter& q;
    ~Restore() { q.restore(); }
  } restore{q};
  q.save();
  q.setFont(font);
  const QFontMetrics& m = qtFont.metrics;
  q.translate(x, y);
  // Escapement in tenths of a degree counter-clockwise, for every face.
  q.rotate(-lf.lfEscapement / 10.0);
  // The text alignment places the reference point on the (unturned) text box.
  const int width = qtFont.Advance(s);
  const QPoint origin = TextBoxOrigin(dc->textAlign, width, qtFont.ascent, qtFont.height);
  const QRect box(origin.x(), origin.y(), width, qtFont.height);
  if (dc->bkMode == OPAQUE) q.fillRect(box, QColor(ToQRgb(dc->bkColor)));
  q.setPen(QColor(ToQRgb(dc->textColor)));
  if (vertical) {
    // A vertical ("@") face lays its full-width characters a quarter turn
    // counter-clockwise against the baseline and half-width ones along it,
    // so that at escapement 2700 the text runs downward with its full-width
    // characters upright.
    int pen = origin.x();
    for (int i = 0; i < s.size(); ++i) {
      const int units = (s[i].isHighSurrogate() && i + 1 < s.size()) ? 2 : 1;
      const QString unit = s.mid(i, units);
      i += units - 1;
      const int advance = m.horizontalAdvance(unit);
      if (units == 2 || plat::CharTypeWidth(unit[0].unicode()) == plat::kC3FullWidth) {
        q.save();
        q.translate(pen + advance / 2.0, origin.y() + m.height() / 2.0);
        q.rotate(-90);
        q.drawText(QPointF(-advance / 2.0, -m.height() / 2.0 + m.ascent()), unit);
        q.restore();
      } else {
        q.drawText(QPoint(pen, origin.y() + m.ascent()), unit);
      }
      pen += advance;
    }
  } else {
    const QPoint baseline(origin.x(), origin.y() + qtFont.ascent);
    if (!qtFont.glyphs->Draw(q, baseline, s)) q.drawText(baseline, s);
  }
  return 1;
}
