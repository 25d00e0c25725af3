// OrvPaint::DrawCircleAttribute: the circle a circle-display value (field
// type 17) holds for a record, centred on the record's map point: outline
// pen and fill brush from the value (the overrides of the point table
// replace their colours and the pen width), radius either fixed on paper
// (pixels of a 96-dpi screen) or a length on the ground in metres.
#include <cmath>

#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "render/paint/circle_value_styles.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/symbol_records.h"

namespace {

constexpr int kPaperMarker = 1;
constexpr double kMetresPerDegreeOfLatitude = 111319.49079327357;

}  // namespace

int OrvPaint::DrawCircleAttribute(int record, const _FPOINT& at, OrvDb* table, int field,
                                  const PaintCircleOverrides* overrides) {
  if (table == nullptr) return 0;
  CircleValueStyles styles;
  if (!ReadCircleValueStyles(static_cast<const uint8_t*>(table->GetCellString(field, record, 0, nullptr)), &styles))
    return 0;
  ArcPen& pen = styles.pen;
  PolBrush& brush = styles.brush;
  if (overrides != nullptr) {
    if (overrides->penColor != -1) pen.Color = static_cast<uint32_t>(overrides->penColor);
    if (overrides->penWidthMm != 0) pen.Width = static_cast<float>(overrides->penWidthMm);
    if (overrides->brushColor != -1) brush.Color = static_cast<uint32_t>(overrides->brushColor);
  }
  const double radius = styles.radius;
  if (!(radius > 0)) return 0;

  POINT centre{};
  MapToDevicePoint(at, centre);
  double pixels = 0;
  if (styles.marker == kPaperMarker) {
    pixels = radius * dpi / 96.0;
  } else {
    // Metres on the ground; a layer in degrees takes them as degrees of latitude.
    const bool degrees = currentLayer != nullptr && currentLayer->IsDegrees();
    const _FPOINT rim(at.x, at.y + (degrees ? radius / kMetresPerDegreeOfLatitude : radius), at.z);
    POINT edge{};
    MapToDevicePoint(rim, edge);
    pixels = std::hypot(static_cast<double>(edge.x - centre.x), static_cast<double>(edge.y - centre.y));
  }
  const int r = static_cast<int>(pixels + 0.5);
  if (r < 1) return 1;
  HPEN gdiPen = CreateArcPen(&pen, dpi);
  HBRUSH gdiBrush = CreatePolBrush(&brush, 0, 1.0);
  const HGDIOBJ previousPen = SelectObject(dc, gdiPen != nullptr ? gdiPen : GetStockObject(NULL_PEN));
  const HGDIOBJ previousBrush = SelectObject(dc, gdiBrush != nullptr ? gdiBrush : GetStockObject(NULL_BRUSH));
  Ellipse(dc, centre.x - r, centre.y - r, centre.x + r + 1, centre.y + r + 1);
  SelectObject(dc, previousPen);
  SelectObject(dc, previousBrush);
  if (gdiPen != nullptr) DeleteObject(gdiPen);
  if (gdiBrush != nullptr) DeleteObject(gdiBrush);
  return 1;
}
