// OrvPaint::FillPolygonMasked: the fill of the brushes a plain GDI polygon
// cannot draw (a transparent colour on a non-hatch pattern, an alpha without
// GDI+ filling) through a 1-bit mask of the polygon's box, and the label point
// inside the polygon that the mask yields.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/qy_tidy_round.h"
#include "graphics/packed_dib.h"
#include "graphics/packed_dib_scale.h"
#include "layers/orv_layer_records.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_fills.h"
#include "render/symbology/gdi_pens.h"

namespace {

constexpr int kPatternBitmap = 1, kPatternHollow = 8;
constexpr int kModeNone = 0, kModeTransparent = 1;
constexpr int kDibHeaderSize = 40;

// Flag values of the fill.
constexpr int kKeyColour = 1, kBitmap = 2, kFastPathFailed = 4, kHatch = 8, kTranslucent = 16;

bool IsHatch(int pattern) { return pattern >= 2 && pattern <= 7; }

bool HasDibPattern(const PolBrush& b) {
  return b.PatternData != nullptr && b.PatternData[0] == kDibHeaderSize && b.PatternData[1] == 0 &&
         b.PatternData[2] == 0 && b.PatternData[3] == 0;
}

// The steps of one masked fill, over the polygon in the point buffer and
// the context's brush: the brush's kind, the plain polygon call when it
// does, the mask and its label point, then the fill as span polygons, as a
// plain polygon, or as a bitmap put through the polygon and colour masks.
class MaskedFill {
 public:
  explicit MaskedFill(OrvPaint& renderer)
      : paint(renderer),
        w(renderer.fillWork),
        count(renderer.fillPointCount),
        points(renderer.fillPoints.data()),
        brush(w.brush),
        fill(w.fill) {}

  int Run();

 private:
  // The fill flags and key colour of the brush; false when the polygon is
  // skipped (a bitmap brush without its bitmap, drawn for no label).
  bool ClassifyBrush();
  // The GDI brush of the record with the "HatchMag" flags and hatch scale.
  HBRUSH MakeBrush(const PolBrush* record, double rate) const;
  // The polygon with the brush (or the off-screen blend); true when drawn.
  bool DrawPolygonWith(HBRUSH gdiBrush) const;
  // Brush and polygon made and drawn, the brush deleted; true when drawn.
  bool DrawWithNewBrush(const PolBrush* record, double rate) const;
  // The label point from a mask that could not be rasterised; the result.
  int LabelPointWithoutMask(const PolygonFillMask& mask);
  void LabelPointFromMask(const PolygonFillMask& mask);
  // After a failed fast path: the polygon as span polygons, bounded by the
  // client rectangle.
  void FillSpans();
  // A plain polygon, with a printed bitmap pattern resampled to the print
  // resolution for this brush only; true when drawn.
  bool FillPlain();
  // The fill bitmap clipped by the polygon and colour masks; the result.
  int FillThroughMasks(const PolygonFillMask& mask);
  // The brush's pattern tiled (bitmap) or painted into the image.
  bool PaintPattern(FillColorBitmap& image, const PolygonFillMask& mask) const;

  OrvPaint& paint;
  PolygonDrawContext& w;
  const int count;
  const POINT* points;
  const PolBrush* brush;
  int fill;
  int flags = 0;
  COLORREF key = 0;
  bool dropped = false;
};

bool MaskedFill::ClassifyBrush() {
  if (brush == nullptr) return true;
  if (brush->Alpha >= 1 && brush->Alpha <= 254) flags |= kTranslucent;
  if (brush->Mode != kModeNone) {
    flags |= kKeyColour;
    key = brush->ColorTP;
  }
  if (brush->Pattern == kPatternBitmap) {
    flags |= kBitmap;
    if (HasDibPattern(*brush)) {
      if (!paint.IsInScaleRange(brush->ScaleDispControl)) fill = 0;
    } else {
      if (!fill) return false;
      flags &= ~(kKeyColour | kBitmap);
      brush = nullptr;
      dropped = true;
    }
    return true;
  }
  if (IsHatch(brush->Pattern)) {
    flags = (flags & ~kKeyColour) | kHatch;
    key = 0xFFFFFFu;
  }
  if (!paint.IsInScaleRange(brush->ScaleDispControl)) fill = 0;
  return true;
}

HBRUSH MaskedFill::MakeBrush(const PolBrush* record, double rate) const {
  const OrvPaintSettings& settings = paint.settings;
  int brushFlags = record->Mode == kModeTransparent ? 1 : 0;
  if (settings.hatchMag != 0) brushFlags |= 2;
  if (settings.hatchMag >= 2) brushFlags |= 4;
  return CreatePolBrush(record, brushFlags, rate * settings.hatchRate);
}

bool MaskedFill::DrawPolygonWith(HBRUSH gdiBrush) const {
  HDC dc = paint.dc;
  const int previousMode = SetPolyFillMode(dc, brush->Winding ? WINDING : ALTERNATE);
  bool drawn;
  if (brush->BitmapFill == 1) {
    drawn = paint.FillPolygonBlended(gdiBrush, points, count, brush->Alpha) != 0;
  } else {
    HGDIOBJ old = SelectObject(dc, gdiBrush);
    drawn = Polygon(dc, points, count) != 0;
    SelectObject(dc, old);
  }
  SetPolyFillMode(dc, previousMode);
  return drawn;
}

bool MaskedFill::DrawWithNewBrush(const PolBrush* record, double rate) const {
  HBRUSH gdiBrush = MakeBrush(record, rate);
  const bool drawn = gdiBrush != nullptr && DrawPolygonWith(gdiBrush);
  if (gdiBrush != nullptr) DeleteObject(gdiBrush);
  return drawn;
}

int MaskedFill::LabelPointWithoutMask(const PolygonFillMask& mask) {
  w.labelWeight = 0;
  const auto* record = static_cast<const OrvPolygonRecord*>(w.polygonRecord);
  const bool thin = mask.x2 - mask.x1 <= 1 || mask.y2 - mask.y1 <= 1;
  if ((record == nullptr || record->ChildCount > 0 || paint.settings.polCenterPointMode) && !thin) return 0;
  if (w.labelPoint && count > 0) {
    MeanOfPoints(points, count, &w.labelX, &w.labelY);
    w.labelWeight = 1;
  }
  return 0;
}

void MaskedFill::LabelPointFromMask(const PolygonFillMask& mask) {
  const int x1 = mask.x1, y1 = mask.y1, x2 = mask.x2, y2 = mask.y2;
  if (mask.label.z > 0 && x2 - x1 > 0 && y2 - y1 > 0) {
    w.labelX = mask.label.x * mask.divisor + x1;
    w.labelY = mask.label.y * mask.divisor + y1;
    w.labelWeight = 1;
  } else {
    w.labelX = (x1 + x2) / 2;
    w.labelY = (y1 + y2) / 2;
    w.labelWeight = 0;
  }
}

void MaskedFill::FillSpans() {
  PolyRingList& rings = paint.polyMaskRings;
  rings.pointCount = 0;
  rings.ringCount = 0;
  const QyDRect& client = paint.clientRect;
  const RECT clip{static_cast<int32_t>(client.x1), static_cast<int32_t>(client.y1), static_cast<int32_t>(client.x2),
                  static_cast<int32_t>(client.y2)};
  const RECT clamp{-30000, -30000, 30000, 30000};
  const int ringCount =
      paint.polyMaskOp->ToTrapezoids(points, paint.fillPointFlags.data(), count, &clip, &clamp, &rings);
  if (ringCount <= 0) return;
  HBRUSH gdiBrush = MakeBrush(brush, paint.printDpiRate);
  if (gdiBrush == nullptr) return;
  if (brush->BitmapFill == 1) {
    paint.FillPolyPolygonBlended(gdiBrush, rings.points, rings.ringSizes, ringCount, brush->Alpha);
  } else {
    HGDIOBJ old = SelectObject(paint.dc, gdiBrush);
    PolyPolygon(paint.dc, rings.points, rings.ringSizes, ringCount);
    SelectObject(paint.dc, old);
  }
  DeleteObject(gdiBrush);
}

bool MaskedFill::FillPlain() {
  const double rate = paint.printDpiRate;
  const bool resample =
      brush->Pattern == kPatternBitmap && HasDibPattern(*brush) && rate > 0 && std::fabs(rate - 1) > 0.1;
  if (!resample) return DrawWithNewBrush(brush, rate);
  const auto* dib = reinterpret_cast<const PackedDib*>(brush->PatternData);
  const int pw = dib->biWidth, ph = std::abs(dib->biHeight);
  PackedDib* scaled = QyDibScaledSubImage(QyRoundToLong(pw * rate), QyRoundToLong(ph * rate), 0, 0, pw, ph, dib);
  HBRUSH gdiBrush = nullptr;
  if (scaled != nullptr) {
    PolBrush copy = *brush;
    copy.PatternData = reinterpret_cast<uint8_t*>(scaled);
    gdiBrush = MakeBrush(&copy, 1.0);
    QyDibFree(scaled);
  }
  const bool drawn = gdiBrush != nullptr && DrawPolygonWith(gdiBrush);
  if (gdiBrush != nullptr) DeleteObject(gdiBrush);
  return drawn;
}

bool MaskedFill::PaintPattern(FillColorBitmap& image, const PolygonFillMask& mask) const {
  const int width = mask.width, height = mask.height;
  if (brush->Pattern != kPatternBitmap) {
    HBRUSH gdiBrush = MakeBrush(brush, paint.printDpiRate);
    if (gdiBrush != nullptr) {
      HGDIOBJ old = SelectObject(image.dc, gdiBrush);
      PatBlt(image.dc, 0, 0, width, height, PATCOPY);
      SelectObject(image.dc, old);
      DeleteObject(gdiBrush);
    }
    return true;
  }
  const auto* dib = reinterpret_cast<const PackedDib*>(brush->PatternData);
  const int pw = dib->biWidth, ph = std::abs(dib->biHeight);
  if (pw <= 0 || ph <= 0) return false;
  FillColorBitmap pattern;
  if (!pattern.Make(paint.dc, pw, ph)) return false;
  StretchDIBits(pattern.dc, 0, 0, pw, ph, 0, 0, pw, ph, QyDibBits(dib), reinterpret_cast<const BITMAPINFO*>(dib),
                DIB_RGB_COLORS, SRCCOPY);
  // Tiles start at device x = 0 (mod pw), y = 0 (mod ph).
  const int startX = ((mask.x1 % pw) + pw) % pw, startY = ((mask.y1 % ph) + ph) % ph;
  for (int ty = 0, sy = startY; ty < height; ty += ph - sy, sy = 0) {
    for (int tx = 0, sx = startX; tx < width; tx += pw - sx, sx = 0) {
      BitBlt(image.dc, tx, ty, std::min(pw - sx, width - tx), std::min(ph - sy, height - ty), pattern.dc, sx, sy,
             SRCCOPY);
    }
  }
  return true;
}

int MaskedFill::FillThroughMasks(const PolygonFillMask& mask) {
  HDC dc = paint.dc;
  const int x1 = mask.x1, y1 = mask.y1, width = mask.width, height = mask.height;
  FillMaskBitmaps masks(dc);
  if (!masks.MakePolygonMask(mask)) return 0;
  FillColorBitmap image;
  if (!image.Make(dc, width, height)) return 0;
  if (!PaintPattern(image, mask)) return 0;
  if ((flags & kKeyColour) && !masks.MakeColorMask(image.dc, width, height, key)) return 0;
  if (!masks.Combine(width, height)) return 0;
  SetStretchBltMode(dc, COLORONCOLOR);
  const bool translucent = (flags & kTranslucent) != 0;
  const bool maskBlt = !translucent && paint.settings.noMaskBlt == 0;
  masks.PutMasked(image.dc, x1, y1, width, height, maskBlt, [&] {
    if (translucent) {
      paint.BlendDeviceBitmap(paint.graphics, dc, x1, y1, width, height, image.dc, 0, 0, brush->Alpha);
    } else {
      BitBlt(dc, x1, y1, width, height, image.dc, 0, 0, SRCCOPY);
    }
  });
  return 1;
}

int MaskedFill::Run() {
  if (!w.labelPoint && (!fill || brush == nullptr || brush->Pattern == kPatternHollow)) return 1;
  if (!ClassifyBrush()) return 0;
  // Fast path: a plain polygon call does it.
  if (!w.labelPoint && fill && brush != nullptr && (flags == 0 || flags == kHatch)) {
    if (DrawWithNewBrush(brush, paint.printDpiRate)) return 1;
    flags |= kFastPathFailed;
  }
  w.labelWeight = -1;
  if (!paint.polyMaskOp) paint.polyMaskOp = std::make_unique<PolyMaskOp>();
  PolygonFillMask mask;
  if (!BuildPolygonFillMask(*paint.polyMaskOp, points, paint.fillPointFlags.data(), count, paint.drawRect, w.cutHoles,
                            w.labelPoint, &mask))
    return 0;
  if (!mask.rasterised) return LabelPointWithoutMask(mask);
  if (w.labelPoint) LabelPointFromMask(mask);
  if (!fill || dropped || brush == nullptr || brush->Pattern == kPatternHollow) return 1;
  if ((flags & (kKeyColour | kTranslucent)) == 0) {
    if (flags & kFastPathFailed) {
      FillSpans();
      return 1;
    }
    if (FillPlain()) return 1;
  }
  return FillThroughMasks(mask);
}

}  // namespace

int OrvPaint::FillPolygonMasked() { return MaskedFill(*this).Run(); }
