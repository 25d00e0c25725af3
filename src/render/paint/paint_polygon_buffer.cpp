// OrvPaint's polygon point buffer: map points converted to device pixels as
// they arrive, thinned below screen resolution and collapsed where they run
// beyond one side of the view; and the flush that fills the buffer with the
// brush of the polygon context through GDI, GDI+ or an off-screen blend.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/qy_plane_geom.h"
#include "graphics/dib_surface.h"
#include "graphics/dib_draw.h"
#include "graphics/packed_dib.h"
#include "platform/plat_mfc_gdi.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_gdiplus.h"
#include "render/paint/orv_paint.h"
#include "graphics/qy_gdi_styles.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/symbol_gdi_styles.h"

namespace {

// Step in points by which the buffer grows, so long rings don't resize on each point. A full
// buffer of 2000 becomes 4000 when point 2001 arrives.
constexpr int kFillGrowth = 2000;
constexpr int kPatternSolid = 0, kPatternBitmap = 1, kPatternHollow = 8, kPatternSymbol = 9, kPatternAurora = 63;
constexpr int kModeNone = 0, kModeTransparent = 1;

// Covers 2 to 7 inclusive, between the bitmap (1) and hollow (8) patterns. FlushPolygon uses it to
// keep transparent hatches on the GDI brush path while other transparent patterns go to the masked
// fill.
bool IsHatch(int pattern) { return pattern >= 2 && pattern <= 7; }

// Shifts by subtracting (dx, dy): with an offset of (100, 40), point (130, 45) becomes (30, 5).
// The count must not be negative, since it is cast to an unsigned size.
std::vector<GpPointI> ToGpPoints(const POINT* points, int count, int dx, int dy) {
  std::vector<GpPointI> v(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) v[static_cast<size_t>(i)] = GpPointI{points[i].x - dx, points[i].y - dy};
  return v;
}

struct Box {
  int x1, y1, x2, y2;
};

// Returns false, leaving *box untouched, for an empty list or a box wholly outside the draw
// rectangle. Otherwise the box is cut to that rectangle, which bounds the size of the off-screen
// bitmap however far the polygon reaches.
bool ClampedBox(const POINT* points, int count, const QyDRect& draw, Box* box) {
  if (count <= 0) return false;
  Box b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < count; ++i) {
    b.x1 = std::min(b.x1, points[i].x);
    b.y1 = std::min(b.y1, points[i].y);
    b.x2 = std::max(b.x2, points[i].x);
    b.y2 = std::max(b.y2, points[i].y);
  }
  // A box that merely touches an edge passes this test and can end up with zero width or height,
  // so callers check the size again.
  if (b.x2 < draw.x1 || b.x1 > draw.x2 || b.y2 < draw.y1 || b.y1 > draw.y2) return false;
  // Rounding goes outwards so partly covered pixels stay in: a draw range of 10.4 to 99.2 clamps
  // to 10 to 100.
  b.x1 = std::max(b.x1, static_cast<int>(std::floor(draw.x1)));
  b.y1 = std::max(b.y1, static_cast<int>(std::floor(draw.y1)));
  b.x2 = std::min(b.x2, static_cast<int>(std::ceil(draw.x2)));
  b.y2 = std::min(b.y2, static_cast<int>(std::ceil(draw.y2)));
  *box = b;
  return true;
}

// A white 24-bit memory bitmap of the box, selected into its own context.
bool MakeWhiteSurface(DibSurface* surface, HDC target, int w, int h) {
  if (!surface->Fit(target, w, h, 24)) return false;
  PatBlt(surface->memory, 0, 0, w, h, WHITENESS);
  return true;
}

// Draws the off-screen bitmap at (x, y) with the alpha (0 counts as 255),
// white being transparent.
void BlendWhiteKeyed(HDC target, const DibSurface& off, int x, int y, int alpha) {
  PackedDib* dib = QyGdiBitmapToDib(off.section);
  if (dib == nullptr) return;
  CDC cdc(target);
  QyDibDrawScaled(&cdc, x, y, x + off.width - 1, y + off.height - 1, dib, 0, 0, off.width - 1, off.height - 1,
                  static_cast<uint32_t>(alpha == 0 ? 255 : alpha), 0x80FFFFFFu, 0, 0);
  QyDibFree(dib);
}

}  // namespace

void OrvPaint::BeginPolygonPoints() {
  // The next point takes this flag and skips the thinning test, so lastPoint of the previous
  // polygon can't swallow the first point of the new one. The vectors keep their capacity, and the
  // outcodes are overwritten as the first two points arrive.
  fillWork.pendingFlag = 2;
  fillPointCount = 0;
}

// Takes pixels as given: no thinning, no duplicate test, and no update of the outcodes or
// lastPoint. AddPolygonPoint does that work itself before it calls here.
int OrvPaint::AddFilledDevicePoint(const POINT& p, uint8_t flag) {
  if (fillPointCount >= fillPointCapacity) {
    fillPointCapacity += kFillGrowth;
    fillPoints.resize(static_cast<size_t>(fillPointCapacity));
    fillPointFlags.resize(static_cast<size_t>(fillPointCapacity));
  }
  fillPoints[static_cast<size_t>(fillPointCount)] = p;
  fillPointFlags[static_cast<size_t>(fillPointCount)] = flag;
  ++fillPointCount;
  return 1;
}

// Returns 1 when the point is appended or replaces the last one in a collapsed run, 0 when it is
// thinned out or lands on the last pixel. A nonzero force skips thinning and collapsing, but not
// the same-pixel test.
int OrvPaint::AddPolygonPoint(double x, double y, double z, int force) {
  const _FPOINT p(x, y, z);
  uint8_t flag = 0;
  if (fillWork.pendingFlag != 0) {
    flag = static_cast<uint8_t>(fillWork.pendingFlag);
    fillWork.pendingFlag = 0;
  } else if (force == 0) {
    // Tolerances are in map units. With thinX at 10, the fast setting drops x steps below 5 and
    // the normal one steps below 2; a point goes only if both axes are under their limit.
    const double tx = settings.fastPolFill ? thinX / 2 : thinX / 5;
    const double ty = settings.fastPolFill ? thinY / 2 : thinX / 5;
    const _FPOINT& last = fillWork.lastPoint;
    if (std::fabs(last.x - p.x) < tx && std::fabs(last.y - p.y) < ty) {
      if (fillPointCount >= 2) {
        const POINT& a = fillPoints[static_cast<size_t>(fillPointCount - 2)];
        const POINT& b = fillPoints[static_cast<size_t>(fillPointCount - 1)];
        // Even a thinned point may move the buffer's tail if the last segment is under 5 pixels
        // long, as from (100, 50) to (102, 51), which gives 3. lastPoint stays as it was, so small
        // steps add up until one exceeds the tolerance.
        if (std::abs(b.x - a.x) + std::abs(b.y - a.y) < 5) {
          POINT d{};
          MapToDevicePoint(p, d);
          fillPoints[static_cast<size_t>(fillPointCount - 1)] = d;
        }
      }
      return 0;
    }
  }
  if (fillPointCount >= fillPointCapacity) {
    fillPointCapacity += kFillGrowth;
    fillPoints.resize(static_cast<size_t>(fillPointCapacity));
    fillPointFlags.resize(static_cast<size_t>(fillPointCapacity));
  }
  const int c = QyOutcodePoint(p, viewWindow);
  // Kept for the same-pixel exit below: the outcodes must describe the last two stored points, so
  // a dropped point has to undo its update.
  const int savedPrevious = previousOutcode, savedLast = lastOutcode;
  if (fillPointCount == 0) {
    previousOutcode = c;
  } else if (fillPointCount == 1) {
    lastOutcode = c;
  } else {
    const uint8_t f1 = fillPointFlags[static_cast<size_t>(fillPointCount - 1)];
    const uint8_t f2 = fillPointFlags[static_cast<size_t>(fillPointCount - 2)];
    // A shared outcode bit puts the last two stored points and the new one beyond the same side of
    // the view, so the middle one can be overwritten. Codes 1, 5, 1 share bit 1 and collapse; 1,
    // 4, 1 share none and stay. Equal flags are required so that a specially flagged point isn't
    // merged away.
    if (force == 0 && (previousOutcode & lastOutcode & c) != 0 && f1 == flag && f2 == flag) {
      POINT d{};
      MapToDevicePoint(p, d);
      fillPoints[static_cast<size_t>(fillPointCount - 1)] = d;
      fillPointFlags[static_cast<size_t>(fillPointCount - 1)] = flag;
      // previousOutcode stays, because the second-last point is still the same; only the tail was
      // replaced.
      lastOutcode = c;
      fillWork.lastPoint = p;
      return 1;
    }
    previousOutcode = lastOutcode;
    lastOutcode = c;
  }
  POINT d{};
  MapToDevicePoint(p, d);
  if (fillPointCount > 0) {
    const POINT& last = fillPoints[static_cast<size_t>(fillPointCount - 1)];
    if (last.x == d.x && last.y == d.y) {
      previousOutcode = savedPrevious;
      lastOutcode = savedLast;
      return 0;
    }
  }
  AddFilledDevicePoint(d, flag);
  fillWork.lastPoint = p;
  return 1;
}

// Tries the cases in order: degenerate rings, the label pass, GDI+, special patterns, masked
// fills, then a plain GDI brush. The order matters, as each case returns before the more general
// ones below it.
int OrvPaint::FlushPolygon() {
  PolygonDrawContext& w = fillWork;
  const int count = fillPointCount;
  if (count == 0) return 0;
  const PolBrush* brush = w.brush;
  if (count <= 2) {
    if (w.labelPoint) {
      const POINT& a = fillPoints[0];
      const POINT& b = fillPoints[static_cast<size_t>(count - 1)];
      // Two points label their midpoint: (10, 20) and (14, 30) give (12, 25).
      w.labelX = count == 1 ? a.x : (a.x + b.x) / 2;
      w.labelY = count == 1 ? a.y : (a.y + b.y) / 2;
      w.labelWeight = 1;
    }
    if (brush != nullptr) {
      for (int i = 0; i < count; ++i) SetPixel(dc, fillPoints[static_cast<size_t>(i)].x,
                                                fillPoints[static_cast<size_t>(i)].y, brush->Color & 0xFFFFFFu);
    }
    return 0;
  }
  QyGdiLib* lib = QyGdiLib::Instance();
  const bool gdiplusFillOn = graphics != nullptr && lib != nullptr && lib->PolygonFillEnabled();
  // GDI+ needs the fill request, a brush, the library switch and a supported style; bit 1 of the
  // brush's GdiplusFlag opts out.
  const bool useGdiplus = w.fill && brush != nullptr && gdiplusFillOn && (brush->GdiplusFlag & 1) == 0 &&
                          QyGdiFillStyleSupported(FillStyleOf(*brush));
  w.gdiplusUsed = useGdiplus ? 1 : 0;
  // Cleared before the label pass, while the local useGdiplus still drives the final fill. It
  // isn't restored here, so it must be set again before another polygon can take the GDI+ route.
  if (useGdiplus) w.fill = 0;
  if (w.labelPoint && brush != nullptr) {
    if (brush->Pattern == kPatternSymbol) {
      const int r = FillSymbolPattern();
      if (!useGdiplus) return r;
    } else if (brush->Pattern == kPatternAurora) {
      const PolBrush* saved = w.brush;
      // The masked pass runs without a brush here. The pointer must be put back afterwards,
      // because FlushPolygonGdiplus reads it from fillWork.
      w.brush = nullptr;
      const int r = FillPolygonMasked();
      w.brush = saved;
      if (!w.fill && !useGdiplus) return r;
    } else {
      const int r = FillPolygonMasked();
      if (!useGdiplus) return r;
    }
  } else if (w.labelPoint) {
    FillPolygonMasked();
  }
  if (useGdiplus) return FlushPolygonGdiplus();
  if (brush == nullptr) return 0;
  if (brush->Pattern == kPatternSymbol) return FillSymbolPattern();
  if (brush->Pattern == kPatternAurora) return FillAurora();
  if (brush->Mode == kModeTransparent && !IsHatch(brush->Pattern)) return FillPolygonMasked();
  // Only partial alpha is diverted; 0 and 255 both go on as opaque.
  if (brush->Alpha >= 1 && brush->Alpha <= 254 && !gdiplusFillOn) return FillPolygonMasked();
  if (brush->Pattern == kPatternHollow || !IsInScaleRange(brush->ScaleDispControl) || count < 2) return 0;
  int flags = 0;
  // A hatchMag of 1 gives flags 2, and 2 or more gives 6.
  if (settings.hatchMag != 0) flags |= 2;
  if (settings.hatchMag >= 2) flags |= 4;
  HBRUSH gdiBrush = CreatePolBrush(brush, flags, printDpiRate * settings.hatchRate);
  if (gdiBrush == nullptr) return 0;
  // Set before either branch, since the blended fill copies this mode from dc to its own bitmap.
  const int previousMode = SetPolyFillMode(dc, brush->Winding ? WINDING : ALTERNATE);
  const uint8_t blendSwitch = brush->BitmapFill;
  if (blendSwitch == 1) {
    FillPolygonBlended(gdiBrush, fillPoints.data(), count, brush->Alpha);
  } else {
    HGDIOBJ old = SelectObject(dc, gdiBrush);
    Polygon(dc, fillPoints.data(), count);
    // The brush must be deselected before DeleteObject, which fails on an object still selected in
    // a device context.
    SelectObject(dc, old);
  }
  SetPolyFillMode(dc, previousMode);
  DeleteObject(gdiBrush);
  return 1;
}

// Reads the brush without a null test, so it may be called only after FlushPolygon has established
// useGdiplus.
int OrvPaint::FlushPolygonGdiplus() {
  const PolBrush* brush = fillWork.brush;
  const PolygonDrawContext& w = fillWork;
  const int mode = brush->Mode;
  const bool isGradient = (mode >= 2 && mode <= 5) || (mode >= 10 && mode <= 17);
  // The gradient's shape: the buffered ring for the surface gradients, else
  // the device rectangle of the polygon's map bounding box.
  std::vector<POINT> shape;
  POINT centre{};
  const POINT* centreArg = nullptr;
  if (isGradient) {
    if (mode == 4 || mode == 5) {
      shape.assign(fillPoints.begin(), fillPoints.begin() + fillPointCount);
    } else {
      const _FPOINT corners[4] = {_FPOINT(w.bounds.x1, w.bounds.y1), _FPOINT(w.bounds.x2, w.bounds.y1),
                                  _FPOINT(w.bounds.x2, w.bounds.y2), _FPOINT(w.bounds.x1, w.bounds.y2)};
      POINT d[4];
      // All four corners are mapped and their extremes taken, because the mapping may flip or turn
      // the box; two opposite corners would not be enough.
      for (int i = 0; i < 4; ++i) MapToDevicePoint(corners[i], d[i]);
      const int x1 = std::min({d[0].x, d[1].x, d[2].x, d[3].x}), x2 = std::max({d[0].x, d[1].x, d[2].x, d[3].x});
      const int y1 = std::min({d[0].y, d[1].y, d[2].y, d[3].y}), y2 = std::max({d[0].y, d[1].y, d[2].y, d[3].y});
      shape = {POINT{x1, y1}, POINT{x2, y1}, POINT{x2, y2}, POINT{x1, y2}};
    }
    // Only modes 3 and 5 take a centre. A nonzero z marks the context's own centre as usable;
    // failing that, a label point of weight 1 serves, and otherwise the brush gets no centre.
    if (mode == 3 || mode == 5) {
      if (w.centre.z != 0) {
        MapToDevicePoint(w.centre, centre);
        centreArg = &centre;
      } else if (w.labelWeight == 1) {
        centre = POINT{static_cast<int32_t>(w.labelX), static_cast<int32_t>(w.labelY)};
        centreArg = &centre;
      }
    }
  }
  const double scale = settings.hatchMag != 0 ? printDpiRate * settings.hatchRate : 0;
  GpBrush* fill = QyGdiCreateBrushFromFillStyle(FillStyleOf(*brush), nullptr, shape.empty() ? nullptr : shape.data(),
                                                static_cast<int>(shape.size()), centreArg, scale);
  if (fill == nullptr) return 0;
  // The -1 means the smoothing mode was not changed, so nothing is restored after the fill.
  int savedSmoothing = -1;
  if (brush->GdiplusFlag & 2) {
    savedSmoothing = graphics->GetSmoothingMode();
    graphics->SetSmoothingMode(SmoothingModeNone);
  }
  // Gradients are drawn directly even when BitmapFill is 1; only other styles go through the
  // off-screen bitmap.
  if (isGradient || brush->BitmapFill != 1) {
    graphics->FillPolygonMode(fill, fillPoints.data(), fillPointCount,
                              brush->Winding ? FillModeWinding : FillModeAlternate);
  } else {
    FillPolygonBlendedGdiplus(fill, fillPoints.data(), fillPointCount, brush->Winding, 255);
  }
  if (savedSmoothing >= 0) graphics->SetSmoothingMode(savedSmoothing);
  QyGdiDeleteBrush(fill);
  return 1;
}

int OrvPaint::FillPolygonBlended(HBRUSH brush, const POINT* points, int count, int alpha) {
  const int counts[1] = {count};
  return FillPolyPolygonBlended(brush, points, counts, 1, alpha);
}

// Expects the rings' points back to back, with counts giving each length. One box and one bitmap
// serve all rings, so holes are resolved by a single PolyPolygon call.
int OrvPaint::FillPolyPolygonBlended(HBRUSH brush, const POINT* points, const int* counts, int rings, int alpha) {
  int total = 0;
  for (int i = 0; i < rings; ++i) total += counts[i];
  Box box{};
  if (!ClampedBox(points, total, drawRect, &box)) return 0;
  const int w = box.x2 - box.x1, h = box.y2 - box.y1;
  if (w <= 0 || h <= 0) return 0;
  DibSurface off;
  if (!MakeWhiteSurface(&off, dc, w, h)) return 0;
  std::vector<POINT> moved(points, points + total);
  for (auto& p : moved) p.x -= box.x1, p.y -= box.y1;
  HGDIOBJ oldBrush = SelectObject(off.memory, brush);
  // Without the null pen, GDI would outline the shape with the bitmap context's default pen, and
  // the blend would copy that line too.
  HGDIOBJ oldPen = SelectObject(off.memory, GetStockObject(NULL_PEN));
  SetPolyFillMode(off.memory, GetPolyFillMode(dc));
  if (rings == 1) {
    Polygon(off.memory, moved.data(), total);
  } else {
    PolyPolygon(off.memory, moved.data(), counts, rings);
  }
  // Restoring the old objects releases the caller's brush, which FlushPolygon deletes right after
  // this returns.
  SelectObject(off.memory, oldPen);
  SelectObject(off.memory, oldBrush);
  BlendWhiteKeyed(dc, off, box.x1, box.y1, alpha);
  return 1;
}

int OrvPaint::FillPolygonBlendedGdiplus(GpBrush* brush, const POINT* points, int count, int winding, int alpha) {
  Box box{};
  if (!ClampedBox(points, count, drawRect, &box)) return 0;
  const int w = box.x2 - box.x1, h = box.y2 - box.y1;
  if (w <= 0 || h <= 0) return 0;
  DibSurface off;
  if (!MakeWhiteSurface(&off, dc, w, h)) return 0;
  GpGraphics* g = nullptr;
  if (GdipCreateFromHDC(off.memory, &g) != Ok || g == nullptr) return 0;
  std::vector<GpPointI> moved = ToGpPoints(points, count, box.x1, box.y1);
  GdipFillPolygonI(g, brush, moved.data(), count, winding ? FillModeWinding : FillModeAlternate);
  // The graphics object goes before the bitmap is read, so that GDI+ has finished its drawing into
  // it.
  GdipDeleteGraphics(g);
  BlendWhiteKeyed(dc, off, box.x1, box.y1, alpha);
  return 1;
}

// With a GDI+ context the target is ignored and the context decides where the pixels go; the
// target is used only when the context is null.
void OrvPaint::BlendDeviceBitmap(QyGdiGraphics* context, HDC target, int x, int y, int width, int height,
                                 HDC source, int sx, int sy, int alpha) {
  if (context != nullptr) {
    QyGdiDrawDcBitmap(context, x, y, width, height, source, sx, sy, static_cast<uint32_t>(alpha));
    return;
  }
  AlphaBlendDc(nullptr, target, x, y, width, height, source, sx, sy, alpha);
}
