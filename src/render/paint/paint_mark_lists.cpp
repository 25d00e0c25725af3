// Marks that the renderer puts on the map besides the features: the
// selection marks of the mark-list stages 701 to 704 (system point pattern
// 301, or 302) at the device points the feature stages gathered, and the
// frame of a layer's coordinate extent at stages 1 and 1001 (system pen 141
// for the current layer, 142 for the others).
#include "crs/coord_info.h"
#include "graphics/qy_gdi_lib.h"
#include "layers/orv_layer.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_current_pen.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"

namespace {

constexpr int kMarkPattern = 301, kSecondMarkPattern = 302;
constexpr int kFramePenCurrent = 141, kFramePenOther = 142;
constexpr int kKindBitmap = 1, kKindVector = 2;
constexpr int kAbortEvery = 256;

// The four corners of the layer's extent in its own coordinates.
void ExtentCorners(const CoordInfo& crs, _FPOINT corners[4]) {
  const CoordBlock& block = crs.GetBlock();
  const CoordPoint* points = crs.IsDegrees() ? block.DegQP : block.RectQP;
  for (int i = 0; i < 4; ++i) corners[i] = points[i];
}

}  // namespace

int OrvPaint::DrawMarkSymbol(int x, int y, int white, int second) {
  const PntPat* pattern =
      systemPalette != nullptr ? systemPalette->FindPntPat(second ? kSecondMarkPattern : kMarkPattern, 1, nullptr)
                               : nullptr;
  const int kind = GetPntPatKind(pattern);
  if (kind != kKindBitmap && kind != kKindVector) return 0;
  const double scale = kind == kKindBitmap ? dpi / 96.0 : 1.0;
  DrawPntPat(graphics, dc, pattern, x, y, scale, dpi, white, 1.0, -1, 0);
  return 1;
}

void OrvPaint::DrawMarkList(const std::vector<POINT>& points, int white, int second) {
  for (size_t i = 0; i < points.size(); ++i) {
    if (i % kAbortEvery == 1 && CheckAbort()) return;
    if (!DrawMarkSymbol(points[i].x, points[i].y, white, second)) return;
  }
}

void OrvPaint::DrawLayerMarks(const uint8_t* flags, int side) {
  if (reducedDrawing || flags == nullptr || flags[0] == 0 || currentLayer == nullptr || systemPalette == nullptr)
    return;
  const ArcPen* pen = systemPalette->FindArcPen(side == 0 ? kFramePenCurrent : kFramePenOther, 1, nullptr);
  if (pen == nullptr) return;
  _FPOINT corners[4];
  ExtentCorners(*currentLayer, corners);
  QyGdiLib* lib = QyGdiLib::Instance();
  const bool gdiplus = lib != nullptr && lib->LineDrawEnabled() && (pen->GdiplusFlag & 1) == 0;
  PaintCurrentPen current(*this, *pen, gdiplus);
  ClearPolyline();
  ResetCurrentPoint();
  MoveTo(corners[0]);
  for (int i = 1; i <= 4; ++i) LineTo(corners[i % 4]);
  FlushPolyline();
}
