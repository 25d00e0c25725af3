// OrvPaint::DrawCircleAttribute: the circle a circle-display value (field
// type 17) holds for a record, centred on the record's map point: outline
// pen and fill brush from the value (the overrides of the point table
// replace their colours and the pen width), radius either fixed on paper
// (pixels of the screen) or a length on the ground in metres, drawn with
// the styled ellipse drawer.
#include <algorithm>
#include <cmath>

#include "attrdb/orv_db.h"
#include "foundation/qy_screen_dpi.h"
#include "geometry/qy_plane_geom.h"
#include "layers/orv_layer.h"
#include "render/paint/circle_value_styles.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/symbol_records.h"

namespace {

constexpr int kPaperMarker = 1;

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
    if (overrides->penWidthMm > 0) pen.Width = static_cast<float>(overrides->penWidthMm);
    if (overrides->brushColor != -1) brush.Color = static_cast<uint32_t>(overrides->brushColor);
  }
  const double radius = styles.radius;
  POINT centre{};
  MapToDevicePoint(at, centre);
  if (styles.marker == kPaperMarker) {
    // Pixels of the screen, as many on the device as its resolution gives.
    int screen = QyGetScreenDpi();
    if (screen <= 0) screen = GetDeviceCaps(dc, LOGPIXELSX);
    if (screen <= 0) return 0;
    const int r = static_cast<int>(dpi * radius / screen);
    return DrawStyledEllipse(centre.x - r, centre.y - r, centre.x + r, centre.y + r, &brush, &pen);
  }
  // Metres on the ground as coordinate spans at the point.
  double dx = 0, dy = 0;
  if (currentLayer == nullptr || !currentLayer->MetresToDegreeSpan(radius, &dx, &dy, &at)) return 0;
  const _FPOINT upperLeft(at.x - dx, at.y + dy, at.z), lowerRight(at.x + dx, at.y - dy, at.z);
  if ((QyOutcodePoint(upperLeft, viewWindow) & QyOutcodePoint(lowerRight, viewWindow)) != 0) return 1;
  POINT a{}, b{};
  MapToDevicePoint(upperLeft, a);
  MapToDevicePoint(lowerRight, b);
  if (rotation != 0) {
    const int r = static_cast<int>(std::hypot(static_cast<double>(b.x - centre.x), static_cast<double>(b.y - centre.y)) /
                                   std::sqrt(2.0));
    return DrawStyledEllipse(centre.x - r, centre.y - r, centre.x + r, centre.y + r, &brush, &pen);
  }
  return DrawStyledEllipse(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), &brush,
                           &pen);
}
