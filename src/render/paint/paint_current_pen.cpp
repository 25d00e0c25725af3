/*
 * The constructor saves the renderer's two line switches and its current pen before installing its
 * own, and the destructor puts them back, so objects nested on one renderer must end in the
 * reverse order of their creation.
 */
#include "render/paint/paint_current_pen.h"

#include "graphics/qy_gdi_graphics.h"
#include "platform/plat_gdiplus.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/symbol_gdi_styles.h"

// gdiplus_ records the branch really taken: a GDI+ request without graphics falls to GDI, here and
// in the destructor.
PaintCurrentPen::PaintCurrentPen(OrvPaint& paint, const ArcPen& style, bool gdiplus)
    : paint_(paint), gdiplus_(gdiplus && paint.graphics != nullptr) {
  savedGdiplus_ = paint.gdiplusLinesOn;
  savedSymbol_ = paint.symbolLineOn;
  paint.symbolLineOn = 0;
  if (gdiplus_) {
    gpPen_ = CreateArcPenGdiplus(style, paint.dpi, 1);
    savedGpPen_ = paint.graphics->SwapPen(gpPen_);
    paint.gdiplusLinesOn = 1;
  } else {
    paint.gdiplusLinesOn = 0;
    pen_ = CreateArcPen(&style, paint.dpi);
    savedPen_ = SelectObject(paint.dc, pen_);
    savedBkMode_ = SetBkMode(paint.dc, TRANSPARENT);
  }
}

PaintCurrentPen::~PaintCurrentPen() {
  if (gdiplus_) {
    paint_.graphics->SwapPen(savedGpPen_);
    if (gpPen_ != nullptr) GdipDeletePen(gpPen_);
  } else {
    // The device must let go of pen_ before DeleteObject, so BLACK_PEN steps in when no earlier
    // pen was returned.
    SelectObject(paint_.dc, savedPen_ != nullptr ? savedPen_ : GetStockObject(BLACK_PEN));
    SetBkMode(paint_.dc, savedBkMode_);
    if (pen_ != nullptr) DeleteObject(pen_);
  }
  paint_.gdiplusLinesOn = savedGdiplus_;
  paint_.symbolLineOn = savedSymbol_;
}
