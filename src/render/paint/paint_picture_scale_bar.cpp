// Scale-bar pictures: the scale-bar control draws a bar of the current map
// scale fitted into the picture's rectangle on the device. On a rotated map
// the box keeps the rectangle's size and stays upright about its centre.
#include <algorithm>
#include <cmath>

#include "raster/orv_picture.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_picture_geometry.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/render_params.h"

namespace {

// Process-wide, so one drawer serves all paints; while it is null, scale-bar pictures draw
// nothing.
PaintScaleBarDrawer g_scaleBarDrawer = nullptr;

}  // namespace

// Hands back the drawer it replaces, so that a caller can reinstate it later.
PaintScaleBarDrawer SetPaintScaleBarDrawer(PaintScaleBarDrawer drawer) {
  const PaintScaleBarDrawer previous = g_scaleBarDrawer;
  g_scaleBarDrawer = drawer;
  return previous;
}

void OrvPaint::DrawScaleBarPicture(OrvPicture* picture) {
  if (IsAborted() || dc == nullptr || picture == nullptr || g_scaleBarDrawer == nullptr) return;
  QyRotRect extent;
  if (!picture->GetExtent(&extent)) return;
  _FPOINT device[4];
  if (!paint_picture::DeviceCornersOf(*this, *picture, device)) return;
  const QyDRect bounds = paint_picture::DeviceBox(device);
  if (bounds.x2 < clientRect.x1 || bounds.x1 > clientRect.x2 || bounds.y2 < clientRect.y1 || bounds.y1 > clientRect.y2)
    return;
  RECT box;
  // Turned 45 degrees, a 100 by 20 picture has a bounding box of about 85 by 85, so the turned
  // case measures the edges instead.
  if (rotationDeg == 0) {
    box = RECT{static_cast<int>(bounds.x1), static_cast<int>(bounds.y1), static_cast<int>(bounds.x2),
               static_cast<int>(bounds.y2)};
  } else {
    // Corners 0 and 3 span the width, 0 and 1 the height; 0 and 2 are opposite, so their midpoint
    // is the centre.
    const double w = std::hypot(device[3].x - device[0].x, device[3].y - device[0].y);
    const double h = std::hypot(device[1].x - device[0].x, device[1].y - device[0].y);
    const double cx = (device[0].x + device[2].x) / 2, cy = (device[0].y + device[2].y) / 2;
    box = RECT{static_cast<int>(cx - w / 2), static_cast<int>(cy - h / 2), static_cast<int>(cx + w / 2),
               static_cast<int>(cy + h / 2)};
  }
  // Stays null, and reaches the drawer so, without ClearBackground or when the system brush is not
  // found.
  HBRUSH brush = nullptr;
  if (picture->ClearBackground) {
    if (const PolBrush* record = FindSystemPolBrush(200)) brush = CreatePolBrush(record, 0, 1.0);
  }
  // Ground metres per paper millimetre over pixels per millimetre: 1:10000 at 254 dpi gives 10 /
  // 10 = 1.
  const double metresPerPixel = scaleDenominator / 1000 / (dpi / 25.4);
  g_scaleBarDrawer(dc, &box, metresPerPixel, dpi, brush);
  if (brush != nullptr) {
    // GDI does not delete a brush still selected into a device context, so a stock one displaces
    // it first.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    DeleteObject(brush);
  }
}
