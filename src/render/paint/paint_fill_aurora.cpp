// OrvPaint::FillAurora: pattern AURORA brushes, a glow band along the inside
// and/or the outside of the polygon's edge, each drawn inside a clip that
// keeps it on its side of the outline.
#include <algorithm>

#include "foundation/qy_tidy_round.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_gdiplus.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_fills.h"
#include "render/symbology/arc_pen_aurora.h"

namespace {

constexpr int kPatternAurora = 63;

}  // namespace

int OrvPaint::FillAurora() {
  PolygonDrawContext& w = fillWork;
  // The brush record's AuroraFlag names the band's side while a band is drawn
  // and is restored afterwards.
  auto* brush = const_cast<PolBrush*>(w.brush);
  QyGdiLib* lib = QyGdiLib::Instance();
  const bool useGdi = w.noGdiplus || brush == nullptr || (brush->GdiplusFlag & 1) || graphics == nullptr ||
                      lib == nullptr || !lib->PolygonFillEnabled();
  if (!w.labelPoint && (!w.fill || brush == nullptr || brush->Pattern != kPatternAurora)) return 1;
  if (brush == nullptr) return 1;
  const double k = (brush->SizeFix == 0 && scaleDenominator > 0) ? layerScaleDenominator / scaleDenominator : 1.0;
  int width = QyRoundToLong(brush->AuroraWidth / 25.4 * dpi * k);
  if (width == 0) width = 1;

  const RECT saved = clipBox;
  const bool hadClip = saved.right > saved.left && saved.bottom > saved.top;
  POINT* points = fillPoints.data();
  const int count = fillPointCount;
  NormalizeRingOrientation(points, count);
  const int sides = brush->AuroraFlag & 3;
  const uint8_t savedFlag = brush->AuroraFlag;
  const int fillMode = brush->Winding ? WINDING : ALTERNATE;
  QyGdiGraphics* g = useGdi ? nullptr : graphics;

  // Clips the device (or the GDI+ context) to the region, within the clip box in force.
  auto clipTo = [&](HRGN region) {
    if (hadClip) {
      HRGN box = CreateRectRgn(saved.left, saved.top, saved.right, saved.bottom);
      CombineRgn(region, region, box, RGN_AND);
      DeleteObject(box);
    }
    if (g != nullptr) {
      g->SetClipRegion(region, CombineModeReplace);
    } else {
      SelectClipRgn(dc, region);
    }
  };
  auto drawBand = [&](int side) {
    brush->AuroraFlag = static_cast<uint8_t>((savedFlag & ~3) | side);
    DrawAuroraPolBrushLine(g, dc, brush, points, count, width);
  };

  if (sides == 0 || sides >= 2) {
    HRGN inside = CreatePolygonRgn(points, count, fillMode);
    if (inside != nullptr) {
      clipTo(inside);
      DeleteObject(inside);
      drawBand(0);
    }
  }
  if (sides >= 1) {
    const int left = static_cast<int>(std::max(clientRect.x1, drawRect.x1));
    const int top = static_cast<int>(std::max(clientRect.y1, drawRect.y1));
    const int right = static_cast<int>(std::min(clientRect.x2, drawRect.x2));
    const int bottom = static_cast<int>(std::min(clientRect.y2, drawRect.y2));
    HRGN outside = CreateRectRgn(left, top, std::max(left, right), std::max(top, bottom));
    HRGN polygon = CreatePolygonRgn(points, count, fillMode);
    if (outside != nullptr && polygon != nullptr) {
      CombineRgn(outside, outside, polygon, RGN_XOR);
      clipTo(outside);
      drawBand(1);
    }
    if (outside != nullptr) DeleteObject(outside);
    if (polygon != nullptr) DeleteObject(polygon);
  }

  brush->AuroraFlag = savedFlag;
  if (hadClip) {
    SetDeviceClip(saved);
  } else {
    ResetClip();
  }
  return 1;
}
