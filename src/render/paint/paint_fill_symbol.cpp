// OrvPaint::FillSymbolPattern: pattern SYMBOL brushes, a vector symbol tiled
// over the polygon on a grid anchored at the view's corner, through a masked
// copy of the target area or, with "PolSymMode" 1, inside a clip region.
#include <algorithm>
#include <cmath>

#include "foundation/qy_tidy_round.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_gdiplus.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_fills.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/symbol_record_copy.h"

namespace {

constexpr int kPatternSymbol = 9;
constexpr int kModeTransparent = 1;

}  // namespace

// Returns 1 when the fill is done or the brush is not one for this method, and 0 when nothing can
// be drawn or a GDI object cannot be made. A label request shares the polygon mask with the fill,
// so it goes on past the first test even without a symbol brush.
int OrvPaint::FillSymbolPattern() {
  PolygonDrawContext& w = fillWork;
  const PolBrush* brush = w.brush;
  const int count = fillPointCount;
  const POINT* points = fillPoints.data();
  const bool isSymbol = brush != nullptr && brush->Pattern == kPatternSymbol;
  if (!w.labelPoint && (!w.fill || !isSymbol)) return 1;
  if (brush == nullptr || (GetBrushKind(brush) & 0x1F) != 2) return 1;
  // Alpha 0 and 255 both take the opaque path; only 1 to 254 blend.
  const bool translucent = brush->Alpha >= 1 && brush->Alpha <= 254;

  // The weight tells where the label came from: -1 for none, 0 for the mean of the points, 1 for
  // the rasteriser.
  w.labelWeight = -1;
  if (!polyMaskOp) polyMaskOp = std::make_unique<PolyMaskOp>();
  PolygonFillMask mask;
  if (!BuildPolygonFillMask(*polyMaskOp, points, fillPointFlags.data(), count, drawRect, w.cutHoles, w.labelPoint,
                            &mask))
    return 0;
  const int x1 = mask.x1, y1 = mask.y1, x2 = mask.x2, y2 = mask.y2;
  if (!mask.rasterised) {
    const auto* record = static_cast<const OrvPolygonRecord*>(w.polygonRecord);
    if (w.labelPoint && record != nullptr && record->ChildCount == 0 && !settings.polCenterPointMode && count > 0) {
      MeanOfPoints(points, count, &w.labelX, &w.labelY);
      w.labelWeight = 0;
    }
    return 0;
  }
  // The rasteriser answers in mask pixels, so the label goes back to device pixels: with x 40,
  // divisor 4 and x1 100 it becomes 260.
  if (w.labelPoint && mask.label.z > 0) {
    w.labelX = mask.label.x * mask.divisor + x1;
    w.labelY = mask.label.y * mask.divisor + y1;
    w.labelWeight = 1;
  }
  if (!w.fill || !isSymbol) return 1;

  // Symbol size in pixels, following the layer scale unless SizeFix is on.
  double sizes[3] = {0, 0, 0};
  GetBrushPatternSize(brush, dpi, nullptr, nullptr, sizes);
  const double factor = brush->Factor != 0 ? brush->Factor : 1.0;
  double sx = sizes[0] * factor, sy = sizes[1] * factor;
  // The sizes are the steps of the tiling loops and divisors further down, so tiny or zero ones
  // must stop here.
  if (sx <= 0.1 || sy <= 0.1) return 0;
  double scaleFactor = 1.0;
  if (brush->SizeFix == 0 && scaleDenominator > 0) {
    // A layer scale of 10000 viewed at 5000 gives 2, doubling the symbol. Zooming out shrinks it,
    // hence the second size test.
    scaleFactor = layerScaleDenominator / scaleDenominator;
    sx *= scaleFactor;
    sy *= scaleFactor;
    if (sx <= 0.1 || sy <= 0.1) return 0;
  }
  PntPat cell{};
  cell.PatternData = brush->PatternData;
  cell.PatternSize = brush->PatternSize;
  cell.Factor = static_cast<float>(brush->Factor * scaleFactor);
  cell.ExPat = brush->ExBrush;
  // Pixels to millimetres through 25.4 mm per inch: 48 pixels at 96 dpi make 12.7 mm.
  const double widthMm = sx * 25.4 / dpi, heightMm = sy * 25.4 / dpi;
  const bool useGraphics = graphics != nullptr && (brush->GdiplusFlag & 1) == 0;
  auto drawAt = [&](QyGdiGraphics* g, HDC target, double x, double y) {
    DrawVectorSymbol(g, target, &cell, x, y, widthMm, 0, nullptr, nullptr, dpi, heightMm, 0, 1.0);
  };

  if (settings.polSymMode == 1) {
    // The rounded sizes only snap the start of the grid; the loops step by the exact ones. Below 1
    // they would make the division by ix or iy fail.
    const int ix = QyRoundToLong(sx), iy = QyRoundToLong(sy);
    if (ix < 1 || iy < 1) return 0;
    HRGN region = CreatePolygonRgn(points, count, ALTERNATE);
    if (region == nullptr) return 0;
    const RECT saved = clipBox;
    const bool hadClip = saved.right > saved.left && saved.bottom > saved.top;
    // The new region replaces the clip in force, so it is first cut to the old box to keep symbols
    // from spilling outside it.
    if (hadClip) {
      HRGN box = CreateRectRgn(saved.left, saved.top, saved.right, saved.bottom);
      CombineRgn(region, region, box, RGN_AND);
      DeleteObject(box);
    }
    if (useGraphics) {
      graphics->SetClipRegion(region, CombineModeReplace);
    } else {
      SelectClipRgn(dc, region);
    }
    // SelectClipRgn works with a copy of the region, so the handle is not needed during the
    // drawing.
    DeleteObject(region);
    QyGdiGraphics* g = useGraphics ? graphics : nullptr;
    for (double y = static_cast<double>(y1 / iy * iy);; y += sy) {
      for (double x = static_cast<double>(x1 / ix * ix);; x += sx) {
        drawAt(g, dc, x, y);
        // The test follows the drawing so that the tile reaching the right edge is included: x1
        // 105, x2 150 and step 20 draw at 100, 120, 140 and 160.
        if (x >= x2) break;
      }
      if (y >= y2) break;
    }
    // The layer's clip in force before comes back.
    if (hadClip) {
      SetDeviceClip(saved);
    } else {
      ResetClip();
    }
    return 1;
  }

  const int width = mask.width, height = mask.height;
  // The 1.5 spare tiles make up for a start left of the box: width 64 and step 20 give 4.65, so nx
  // is 5 and six columns are drawn.
  const int nx = static_cast<int>(std::ceil((width - 1) / sx + 1.5));
  const int ny = static_cast<int>(std::ceil((height - 1) / sy + 1.5));
  const int ox = TileGridOffset(static_cast<int>(clientRect.x1), x1, sx);
  const int oy = TileGridOffset(static_cast<int>(clientRect.y1), y1, sy);
  FillMaskBitmaps masks(dc);
  if (!masks.MakePolygonMask(mask)) return 0;
  FillColorBitmap image;
  if (!image.Make(dc, width, height)) return 0;
  // The bitmap starts as a copy of the target, so the gaps between symbols keep what was already
  // painted.
  BitBlt(image.dc, 0, 0, width, height, dc, x1, y1, SRCCOPY);
  QyGdiGraphics* over = nullptr;
  if (useGraphics && QyGdiLib::Instance() != nullptr) over = QyGdiLib::Instance()->CreateGraphics(image.dc);
  for (int j = 0; j <= ny; ++j) {
    for (int i = 0; i <= nx; ++i) drawAt(over, image.dc, ox + i * sx, oy + j * sy);
  }
  // The GDI+ context has to end before GDI reads image.dc, as its drawing may still be pending.
  delete over;
  if (brush->Mode == kModeTransparent && !masks.MakeColorMask(image.dc, width, height, brush->ColorTP)) return 0;
  if (!masks.Combine(width, height)) return 0;
  // No print-preview device exists here, so the target never is one.
  const bool maskBlt = !translucent && settings.noMaskBlt == 0;
  masks.PutMasked(image.dc, x1, y1, width, height, maskBlt, [&] {
    if (!translucent) {
      StretchBlt(dc, x1, y1, width, height, image.dc, 0, 0, width, height, SRCCOPY);
    } else {
      // Outside the mask the bitmap then holds the target's own pixels, so blending the whole
      // rectangle leaves them as they were.
      BlendDeviceBitmap(graphics, dc, x1, y1, width, height, image.dc, 0, 0, brush->Alpha);
    }
  });
  return 1;
}
