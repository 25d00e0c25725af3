// Compass pictures: the north arrow of the system palette (the vector
// symbol of point class code 321), turned with the map, the picture and, as
// the settings ask, the meridian convergence; fitted into the picture's
// rectangle at the map scale, or, with "AutoSnap", of a fixed size in a
// corner of the view, the picture following that corner on the map.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/orv_le.h"
#include "crs/coord_info.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "raster/orv_picture.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_picture_geometry.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"

namespace {

constexpr int kCompassSymbolCode = 321;
constexpr int kVectorSymbolKind = 2;
constexpr size_t kBoundsAt = 8, kRotationAt = 40;
constexpr double kPi = 3.14159265358979323846;

enum SnapCorner { kTopLeft = 2, kBottomLeft = 3, kBottomRight = 4 };

// Moves the picture's extent so that its centre is at the point of the
// view's system; its size and turn stay.
void MovePictureCentre(OrvPaint& paint, OrvPicture& picture, const _FPOINT& inView) {
  QyRotRect extent;
  if (!picture.GetExtent(&extent)) return;
  CoordInfo own;
  own.SetBlock(picture.GetBlock());
  own.Recompute();
  _FPOINT target = inView;
  if (paint.viewCrs) CoordInfo::ConvertPoints(*paint.viewCrs, &inView, own, &target, 1);
  if (!std::isfinite(target.x) || !std::isfinite(target.y)) return;
  CoordBlock block = picture.GetBlock();
  const double dx = target.x - extent.cx, dy = target.y - extent.cy;
  CoordPoint* corners = block.Type == kCoordDegrees ? block.DegQP : block.RectQP;
  for (int i = 0; i < 4; ++i) corners[i].x += dx, corners[i].y += dy;
  picture.SetBlock(block);
  picture.Recompute();
}

}  // namespace

void OrvPaint::DrawCompassPicture(OrvPicture* picture) {
  if (IsAborted() || dc == nullptr || picture == nullptr || systemPalette == nullptr) return;
  const PntPat* symbol = systemPalette->FindPntPat(kCompassSymbolCode, 1, nullptr);
  if (symbol == nullptr || GetPntPatKind(symbol) != kVectorSymbolKind || symbol->PatternSize < kRotationAt + 4) return;
  _FPOINT device[4], inView[4];
  if (!paint_picture::DeviceCornersOf(*this, *picture, device, inView)) return;
  double boxWidth = std::hypot(device[3].x - device[0].x, device[3].y - device[0].y);
  double boxHeight = std::hypot(device[1].x - device[0].x, device[1].y - device[0].y);
  const _FPOINT mapCentre((inView[0].x + inView[2].x) / 2, (inView[0].y + inView[2].y) / 2);
  double groundWidth = std::hypot(inView[3].x - inView[0].x, inView[3].y - inView[0].y);
  double groundHeight = std::hypot(inView[1].x - inView[0].x, inView[1].y - inView[0].y);
  if (currentLayer != nullptr && currentLayer->IsCoordType(kCoordDegrees)) {
    // Degree spans as metres east-west and north-south at the centre.
    double ew = 0, ns = 0;
    if (currentLayer->DegreeSpanToMetres(1.0, &ew, &ns, &mapCentre)) {
      groundWidth *= ew;
      groundHeight *= ns;
    }
  }
  double angle = rotationDeg;
  if (!picture->IsRotationSuspended()) angle += picture->GetRotation() * 180 / kPi;
  if (QyGetProfileInt(u"SystemEnvMgr", u"CompassGamma", 0) && currentLayer != nullptr)
    angle += currentLayer->GetConvergenceAt(mapCentre) * 180 / kPi;

  double bounds[4];
  for (int i = 0; i < 4; ++i) bounds[i] = orv_le::GetF64(symbol->PatternData + kBoundsAt + 8 * i);
  const double symbolWidth = bounds[2] - bounds[0], symbolHeight = bounds[3] - bounds[1];
  if (!(symbolWidth > 0) || !(symbolHeight > 0)) return;

  const int snap = picture->GetParamInt(u"AutoSnap", 0);
  const double size = picture->GetParamDouble(u"Size", 20);
  if (snap != 0) {
    boxWidth = boxHeight = size / 25.4 * dpi;
    if (picture->GetParamInt(u"点対象", 1) == 0) {
      // The box of the turned symbol.
      const double a = angle * kPi / 180, c = std::cos(a), s = std::sin(a);
      const double mx = (bounds[0] + bounds[2]) / 2, my = (bounds[1] + bounds[3]) / 2;
      double x1 = 1e300, x2 = -1e300, y1 = 1e300, y2 = -1e300;
      for (int i = 0; i < 4; ++i) {
        const double x = (i == 0 || i == 1 ? bounds[0] : bounds[2]) - mx;
        const double y = (i == 0 || i == 3 ? bounds[1] : bounds[3]) - my;
        const double tx = x * c - y * s, ty = x * s + y * c;
        x1 = std::min(x1, tx), x2 = std::max(x2, tx), y1 = std::min(y1, ty), y2 = std::max(y2, ty);
      }
      const double mmPerUnit = size / symbolWidth;
      boxWidth = (x2 - x1) * mmPerUnit / 25.4 * dpi;
      boxHeight = (y2 - y1) * mmPerUnit / 25.4 * dpi;
    }
    const QyDRect& view = clientRect;
    double left = view.x2 - boxWidth, top = view.y1;  // top-right
    if (snap == kTopLeft) left = view.x1, top = view.y1;
    else if (snap == kBottomLeft) left = view.x1, top = view.y2 - boxHeight;
    else if (snap == kBottomRight) left = view.x2 - boxWidth, top = view.y2 - boxHeight;
    device[0] = _FPOINT(left, top + boxHeight);
    device[1] = _FPOINT(left, top);
    device[2] = _FPOINT(left + boxWidth, top);
    device[3] = _FPOINT(left + boxWidth, top + boxHeight);
    _FPOINT centre;
    if (DeviceToMap(_FPOINT(left + boxWidth / 2, top + boxHeight / 2), centre)) MovePictureCentre(*this, *picture, centre);
  }
  if (picture->ClearBackground) {
    if (const PolBrush* record = FindSystemPolBrush(200)) {
      HBRUSH brush = CreatePolBrush(record, 0, 1.0);
      const HGDIOBJ previousPen = SelectObject(dc, GetStockObject(NULL_PEN));
      const HGDIOBJ previousBrush = SelectObject(dc, brush);
      POINT outline[5];
      for (int i = 0; i < 5; ++i)
        outline[i] = POINT{static_cast<int>(std::lround(device[i % 4].x)), static_cast<int>(std::lround(device[i % 4].y))};
      Polygon(dc, outline, 5);
      SelectObject(dc, previousPen);
      SelectObject(dc, previousBrush);
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      DeleteObject(brush);
    }
  }
  // Millimetres on the device per symbol unit: the symbol fits the
  // picture's extent at the map scale, or is "Size" wide when snapped.
  double scale = std::min(groundWidth / scaleDenominator * 1000 / symbolWidth,
                          groundHeight / scaleDenominator * 1000 / symbolHeight);
  if (snap != 0 && size > 0) scale = size / symbolWidth;
  // The symbol is drawn from a copy turned by the angle about the centre of
  // its bounds; the palette's own symbol is left as it is.
  std::vector<uint8_t> turned(symbol->PatternData, symbol->PatternData + symbol->PatternSize);
  orv_le::PutF32(turned.data() + kRotationAt, static_cast<float>(angle));
  PntPat copy = *symbol;
  copy.PatternData = turned.data();
  copy.Factor = 1;
  copy.HeightFactor = 0;
  copy.Spot.x = (bounds[0] + bounds[2]) / 2;
  copy.Spot.y = (bounds[1] + bounds[3]) / 2;
  const int x = static_cast<int>(std::lround((device[0].x + device[2].x) / 2));
  const int y = static_cast<int>(std::lround((device[0].y + device[2].y) / 2));
  DrawPntPat(graphics, dc, &copy, x, y, scale, dpi, 0, 1.0, -1, angle);
}
