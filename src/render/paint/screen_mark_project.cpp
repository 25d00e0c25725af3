/*
 * Draws one layer of a small project as plain lines over the map. Draw picks the layer by size,
 * has it loaded and passes it on to be aligned, which turns the alignment code into a centre point
 * for the arc drawing. The layer's extent times PrintScale gives its pixel size at each of these
 * steps, so all of them must be given the same dpi and scale. Lines go through GDI+ when it is
 * available and the mix mode allows, otherwise through GDI.
 */
#include "render/paint/screen_mark_project.h"

#include <cmath>
#include <vector>

#include "foundation/qy_color.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_gdi_styles.h"
#include "layers/orv_layer.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"

namespace {

constexpr uint32_t kSolidFlatMitred = 0x2200;

bool ExtentOf(OrvLayer* layer, QyDRect* extent) { return layer->GetBoundingRect(extent) != 0; }

}  // namespace

double ScreenMarkProject::PrintScale(int dpi, double scaleDenominator) {
  // At 96 dpi and 1:1000 this is 96000 / 25400 = 3.78 pixels.
  return dpi * 1000.0 / (25.4 * scaleDenominator);
}

int ScreenMarkProject::Draw(HDC dc, const QyDRect* target, int dpi, int alignment, double scaleDenominator) {
  if (target == nullptr) return 0;
  OrvLayer* layer = ChooseLayer(*target, dpi, scaleDenominator);
  if (layer == nullptr) return 0;
  // Only the chosen layer is loaded, and before its arcs are read.
  layer->LoadDeferred(0, nullptr);
  DrawAligned(dc, layer, *target, dpi, alignment, scaleDenominator);
  return 1;
}

OrvLayer* ScreenMarkProject::ChooseLayer(const QyDRect& target, int dpi, double scaleDenominator) {
  if (project == nullptr) return nullptr;
  const double a = target.Width() / 3, b = target.Height() / 3;
  const double s = PrintScale(dpi, scaleDenominator);
  OrvLayer* kept = nullptr;
  double best = 0;
  for (int i = project->GetLayerCount() - 1; i >= 0; --i) {
    OrvLayer* layer = project->GetLayerAt(i);
    if (layer == nullptr || !layer->IsShownAtScale(scaleDenominator)) continue;
    QyDRect extent;
    if (!ExtentOf(layer, &extent)) continue;
    // The distance between the two sizes: for a 900 x 600 target the ideal is 300 x 200, and a
    // layer of 310 x 240 scores hypot(10, 40) = 41.2.
    const double d = std::hypot(extent.Width() * s - a, extent.Height() * s - b);
    // From the last layer down: the first met wins ties.
    if (kept == nullptr || d < best) kept = layer, best = d;
  }
  return kept;
}

void ScreenMarkProject::AlignedCorner(const QyDRect& target, double w, double h, int alignment, int* left,
                                      int* top) {
  const double centreX = target.x1 + (target.Width() - w) / 2, right = target.x2 - w;
  const double middleY = target.y1 + (target.Height() - h) / 2, bottom = target.y2 - h;
  double x = 0, y = 0;
  // Code 6 is row 1, column 2: right edge, middle height. Codes not listed, such as 3 and 7, leave
  // the corner at 0, 0.
  switch (alignment) {
    case 0: x = target.x1, y = target.y1; break;
    case 1: x = centreX, y = target.y1; break;
    case 2: x = right, y = target.y1; break;
    case 4: x = target.x1, y = middleY; break;
    case 5: x = centreX, y = middleY; break;
    case 6: x = right, y = middleY; break;
    case 8: x = target.x1, y = bottom; break;
    case 9: x = centreX, y = bottom; break;
    case 10: x = right, y = bottom; break;
    default: break;
  }
  *left = static_cast<int>(x), *top = static_cast<int>(y);
}

void ScreenMarkProject::DrawAligned(HDC dc, OrvLayer* layer, const QyDRect& target, int dpi, int alignment,
                                    double scaleDenominator) {
  QyDRect extent;
  if (layer == nullptr || !ExtentOf(layer, &extent)) return;
  const double s = PrintScale(dpi, scaleDenominator);
  const double w = extent.Width() * s, h = extent.Height() * s;
  int left = 0, top = 0;
  AlignedCorner(target, w, h, alignment, &left, &top);
  // The corner becomes a centre because DrawLayerArcs places by centre and works its own corner
  // out again.
  DrawLayerArcs(dc, layer, static_cast<int>(left + w / 2), static_cast<int>(top + h / 2), dpi, scaleDenominator);
}

void ScreenMarkProject::DrawLayerArcs(HDC dc, OrvLayer* layer, int centreX, int centreY, int dpi,
                                      double scaleDenominator) {
  QyDRect extent;
  if (layer == nullptr || !ExtentOf(layer, &extent)) return;
  const double s = PrintScale(dpi, scaleDenominator);
  const double w = extent.Width() * s, h = extent.Height() * s;
  const double left = static_cast<int>(centreX - w / 2), top = static_cast<int>(centreY - h / 2);
  // Integer arithmetic: width 2 at 144 dpi gives 3, width 1 gives 1.
  const int lineWidth = width * dpi / 96;
  QyGdiLib* lib = QyGdiLib::Instance();
  const int mix = GetROP2(dc);
  QyGdiGraphics* graphics = nullptr;
  // GDI+ does not follow the device context's mix mode, so inverting and XOR drawing must stay
  // with GDI.
  if (mix != R2_NOT && mix != R2_XORPEN && lib != nullptr && lib->IsEnabled() && lib->LineDrawEnabled())
    graphics = lib->CreateGraphics(dc);
  GpPen* gpPen = nullptr;
  HPEN pen = nullptr;
  if (graphics != nullptr) {
    gpPen = QyGdiCreatePen(QyColorToArgb(static_cast<uint32_t>(colour), static_cast<uint8_t>(alpha)),
                           static_cast<float>(lineWidth), kSolidFlatMitred);
  } else {
    pen = CreatePen(PS_SOLID, lineWidth, static_cast<COLORREF>(colour));
    SelectObject(dc, pen);
  }
  std::vector<POINT> points;
  const int count = layer->GetCount(kOrvKindArc, 1);
  for (int n = 1; n <= count; ++n) {
    const OrvArcRecord* arc = layer->GetArc(n, 1);
    // AP holds three values per point, of which the first two, x and y, are used.
    if (arc == nullptr || arc->Valid != 1 || arc->PointCount <= 0 || arc->AP == nullptr) continue;
    points.clear();
    for (int i = 0; i < arc->PointCount; ++i) {
      const double x = arc->AP[3 * i], y = arc->AP[3 * i + 1];
      // Map y grows upwards and device y downwards: a point at extent.y1 lands h below the top,
      // one at the upper edge on the top itself.
      points.push_back(POINT{static_cast<int32_t>((x - extent.x1) * s + left),
                             static_cast<int32_t>(h - (y - extent.y1) * s + top)});
    }
    if (graphics != nullptr) graphics->DrawLines(gpPen, points.data(), static_cast<int>(points.size()));
    else Polyline(dc, points.data(), static_cast<int>(points.size()));
  }
  if (graphics != nullptr) {
    QyGdiDeletePen(gpPen);
    delete graphics;
  } else {
    // A pen still selected cannot be deleted, so a stock pen replaces it first; dc is left with
    // the black pen.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
  }
}

void OrvPaint::DrawScreenMarkProject(int) {
  if (markProject == nullptr || dc == nullptr) return;
  // Bit 0x10 says that the low four bits carry an alignment: 0x15 means code 5, the centre.
  // Without it the top-left place is used.
  const int alignment = (markProjectMode & 0x10) != 0 ? (markProjectMode & 0xF) : 0;
  markProject->Draw(dc, &clientRect, dpi, alignment, scaleDenominator);
}
