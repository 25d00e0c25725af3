// OrvPaint::DrawCircleAttribute: the circle a circle-display value (field
// type 17) holds for a record, centred on the record's map point: outline
// pen and fill brush from the value (the overrides of the point table
// replace their colours and the pen width), radius either fixed on paper
// (pixels of a 96-dpi screen) or a length on the ground in metres.
#include <cmath>

#include "attrdb/orv_db.h"
#include "attrdb/orv_value_bytes.h"
#include "core/orv_le.h"
#include "layers/orv_layer.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/symbol_records.h"

namespace {

// Places inside the 1528-byte value: the outline pen record at 4, the fill
// brush record at 788, then the radius and the marker kind.
constexpr int kPenAt = 4, kBrushAt = 788, kRadiusAt = 1500, kMarkerAt = 1508;
constexpr int kPaperMarker = 1;
constexpr double kMetresPerDegreeOfLatitude = 111319.49079327357;

}  // namespace

int OrvPaint::DrawCircleAttribute(int record, const _FPOINT& at, OrvDb* table, int field,
                                  const PaintCircleOverrides* overrides) {
  if (table == nullptr) return 0;
  const auto* v = static_cast<const uint8_t*>(table->GetCellString(field, record, 0, nullptr));
  if (v == nullptr || orv_le::GetI32(v) != orv_value::kCircleSize) return 0;
  using orv_le::GetF32;
  using orv_le::GetU32;
  ArcPen pen{};
  pen.Style = GetU32(v + kPenAt + 532);
  pen.Pattern = static_cast<int32_t>(GetU32(v + kPenAt + 536));
  pen.Color = GetU32(v + kPenAt + 540);
  pen.Width = GetF32(v + kPenAt + 544);
  pen.Alpha = v[kPenAt + 551];
  PolBrush brush{};
  brush.Color = GetU32(v + kBrushAt + 532);
  brush.ColorTP = GetU32(v + kBrushAt + 536);
  brush.Pattern = v[kBrushAt + 540];
  brush.Alpha = v[kBrushAt + 561];
  if (overrides != nullptr) {
    if (overrides->penColor != -1) pen.Color = static_cast<uint32_t>(overrides->penColor);
    if (overrides->penWidthMm != 0) pen.Width = static_cast<float>(overrides->penWidthMm);
    if (overrides->brushColor != -1) brush.Color = static_cast<uint32_t>(overrides->brushColor);
  }
  const double radius = orv_le::GetF64(v + kRadiusAt);
  if (!(radius > 0)) return 0;

  POINT centre{};
  MapToDevicePoint(at, centre);
  double pixels = 0;
  if (orv_le::GetI32(v + kMarkerAt) == kPaperMarker) {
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
