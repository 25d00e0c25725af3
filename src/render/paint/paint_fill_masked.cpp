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

}  // namespace

int OrvPaint::FillPolygonMasked() {
  PolygonDrawContext& w = fillWork;
  const int count = fillPointCount;
  const POINT* points = fillPoints.data();
  int flags = 0;
  const PolBrush* brush = w.brush;
  int fill = w.fill;
  COLORREF key = 0;
  if (!w.labelPoint && (!fill || brush == nullptr || brush->Pattern == kPatternHollow)) return 1;
  bool dropped = false;
  if (brush != nullptr) {
    if (brush->Alpha >= 1 && brush->Alpha <= 254) flags |= kTranslucent;
    if (brush->Mode != kModeNone) {
      flags |= kKeyColour;
      key = brush->ColorTP;
    }
    if (brush->Pattern == kPatternBitmap) {
      flags |= kBitmap;
      if (HasDibPattern(*brush)) {
        if (!IsInScaleRange(brush->ScaleDispControl)) fill = 0;
      } else {
        if (!fill) return 0;
        flags &= ~(kKeyColour | kBitmap);
        brush = nullptr;
        dropped = true;
      }
    } else {
      if (IsHatch(brush->Pattern)) {
        flags = (flags & ~kKeyColour) | kHatch;
        key = 0xFFFFFFu;
      }
      if (!IsInScaleRange(brush->ScaleDispControl)) fill = 0;
    }
  }

  // The GDI brush of the record with the "HatchMag" flags and hatch scale.
  auto makeBrush = [&](const PolBrush* record, double rate) {
    int brushFlags = record->Mode == kModeTransparent ? 1 : 0;
    if (settings.hatchMag != 0) brushFlags |= 2;
    if (settings.hatchMag >= 2) brushFlags |= 4;
    return CreatePolBrush(record, brushFlags, rate * settings.hatchRate);
  };
  // Polygon with the brush (or the off-screen blend); true when drawn.
  auto drawPolygon = [&](HBRUSH gdiBrush) {
    const int previousMode = SetPolyFillMode(dc, brush->Winding ? WINDING : ALTERNATE);
    bool drawn;
    if (brush->BitmapFill == 1) {
      drawn = FillPolygonBlended(gdiBrush, points, count, brush->Alpha) != 0;
    } else {
      HGDIOBJ old = SelectObject(dc, gdiBrush);
      drawn = Polygon(dc, points, count) != 0;
      SelectObject(dc, old);
    }
    SetPolyFillMode(dc, previousMode);
    return drawn;
  };

  // Fast path: a plain polygon call does it.
  if (!w.labelPoint && fill && brush != nullptr && (flags == 0 || flags == kHatch)) {
    HBRUSH gdiBrush = makeBrush(brush, printDpiRate);
    const bool drawn = gdiBrush != nullptr && drawPolygon(gdiBrush);
    if (gdiBrush != nullptr) DeleteObject(gdiBrush);
    if (drawn) return 1;
    flags |= kFastPathFailed;
  }

  w.labelWeight = -1;
  if (!polyMaskOp) polyMaskOp = std::make_unique<PolyMaskOp>();
  PolygonFillMask mask;
  if (!BuildPolygonFillMask(*polyMaskOp, points, fillPointFlags.data(), count, drawRect, w.cutHoles, w.labelPoint,
                            &mask))
    return 0;
  const int x1 = mask.x1, y1 = mask.y1, x2 = mask.x2, y2 = mask.y2;
  if (!mask.rasterised) {
    w.labelWeight = 0;
    const auto* record = static_cast<const OrvPolygonRecord*>(w.polygonRecord);
    const bool thin = x2 - x1 <= 1 || y2 - y1 <= 1;
    if ((record == nullptr || record->ChildCount > 0 || settings.polCenterPointMode) && !thin) return 0;
    if (w.labelPoint && count > 0) {
      double sx = 0, sy = 0;
      for (int i = 0; i < count; ++i) sx += points[i].x, sy += points[i].y;
      w.labelX = sx / count;
      w.labelY = sy / count;
      w.labelWeight = 1;
    }
    return 0;
  }
  if (w.labelPoint) {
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
  if (!fill || dropped || brush == nullptr || brush->Pattern == kPatternHollow) return 1;

  if ((flags & (kKeyColour | kTranslucent)) == 0) {
    if (flags & kFastPathFailed) {
      // The polygon as span polygons, bounded by the client rectangle.
      polyMaskRings.pointCount = 0;
      polyMaskRings.ringCount = 0;
      const RECT clip{static_cast<int32_t>(clientRect.x1), static_cast<int32_t>(clientRect.y1),
                      static_cast<int32_t>(clientRect.x2), static_cast<int32_t>(clientRect.y2)};
      const RECT clamp{-30000, -30000, 30000, 30000};
      const int rings = polyMaskOp->ToTrapezoids(points, fillPointFlags.data(), count, &clip, &clamp, &polyMaskRings);
      if (rings > 0) {
        HBRUSH gdiBrush = makeBrush(brush, printDpiRate);
        if (gdiBrush != nullptr) {
          if (brush->BitmapFill == 1) {
            FillPolyPolygonBlended(gdiBrush, polyMaskRings.points, polyMaskRings.ringSizes, rings, brush->Alpha);
          } else {
            HGDIOBJ old = SelectObject(dc, gdiBrush);
            PolyPolygon(dc, polyMaskRings.points, polyMaskRings.ringSizes, rings);
            SelectObject(dc, old);
          }
          DeleteObject(gdiBrush);
        }
      }
      return 1;
    }
    // A printed bitmap pattern is resampled to the print resolution for this
    // brush only.
    HBRUSH gdiBrush = nullptr;
    const bool resample = brush->Pattern == kPatternBitmap && HasDibPattern(*brush) && printDpiRate > 0 &&
                          std::fabs(printDpiRate - 1) > 0.1;
    if (resample) {
      const auto* dib = reinterpret_cast<const PackedDib*>(brush->PatternData);
      const int pw = dib->biWidth, ph = std::abs(dib->biHeight);
      PackedDib* scaled =
          QyDibScaledSubImage(QyRoundToLong(pw * printDpiRate), QyRoundToLong(ph * printDpiRate), 0, 0, pw, ph, dib);
      if (scaled != nullptr) {
        PolBrush copy = *brush;
        copy.PatternData = reinterpret_cast<uint8_t*>(scaled);
        gdiBrush = makeBrush(&copy, 1.0);
        QyDibFree(scaled);
      }
    } else {
      gdiBrush = makeBrush(brush, printDpiRate);
    }
    const bool drawn = gdiBrush != nullptr && drawPolygon(gdiBrush);
    if (gdiBrush != nullptr) DeleteObject(gdiBrush);
    if (drawn) return 1;
  }

  // Masked drawing: the fill bitmap clipped by the polygon and colour masks.
  const int width = mask.width, height = mask.height;
  FillMaskBitmaps masks(dc);
  if (!masks.MakePolygonMask(mask)) return 0;
  FillColorBitmap image;
  if (!image.Make(dc, width, height)) return 0;
  if (brush->Pattern == kPatternBitmap) {
    const auto* dib = reinterpret_cast<const PackedDib*>(brush->PatternData);
    const int pw = dib->biWidth, ph = std::abs(dib->biHeight);
    if (pw <= 0 || ph <= 0) return 0;
    FillColorBitmap pattern;
    if (!pattern.Make(dc, pw, ph)) return 0;
    StretchDIBits(pattern.dc, 0, 0, pw, ph, 0, 0, pw, ph, QyDibBits(dib), reinterpret_cast<const BITMAPINFO*>(dib),
                  DIB_RGB_COLORS, SRCCOPY);
    // Tiles start at device x = 0 (mod pw), y = 0 (mod ph).
    const int startX = ((x1 % pw) + pw) % pw, startY = ((y1 % ph) + ph) % ph;
    for (int ty = 0, sy = startY; ty < height; ty += ph - sy, sy = 0) {
      for (int tx = 0, sx = startX; tx < width; tx += pw - sx, sx = 0) {
        BitBlt(image.dc, tx, ty, std::min(pw - sx, width - tx), std::min(ph - sy, height - ty), pattern.dc, sx, sy,
               SRCCOPY);
      }
    }
  } else {
    HBRUSH gdiBrush = makeBrush(brush, printDpiRate);
    if (gdiBrush != nullptr) {
      HGDIOBJ old = SelectObject(image.dc, gdiBrush);
      PatBlt(image.dc, 0, 0, width, height, PATCOPY);
      SelectObject(image.dc, old);
      DeleteObject(gdiBrush);
    }
  }
  if ((flags & kKeyColour) && !masks.MakeColorMask(image.dc, width, height, key)) return 0;
  if (!masks.Combine(width, height)) return 0;
  SetStretchBltMode(dc, COLORONCOLOR);
  const bool translucent = (flags & kTranslucent) != 0;
  const bool maskBlt = !translucent && settings.noMaskBlt == 0;
  masks.PutMasked(image.dc, x1, y1, width, height, maskBlt, [&] {
    if (translucent) {
      BlendDeviceBitmap(graphics, dc, x1, y1, width, height, image.dc, 0, 0, brush->Alpha);
    } else {
      BitBlt(dc, x1, y1, width, height, image.dc, 0, 0, SRCCOPY);
    }
  });
  return 1;
}
