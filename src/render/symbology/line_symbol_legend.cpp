// Legend samples: the library bound to a device context, the sample area in
// symbol millimetres mapped onto a device rectangle, and the arc, polygon
// and point samples laid out in it.
#include <cmath>
#include <vector>

#include "render/symbology/line_symbol.h"

namespace {
long Nearest(double v) { return std::lround(v); }
}  // namespace

// Binds the library to the device context and sets the mapping that SymbolToDevice and
// DeviceToSymbol read, so it has to run before them. The scales are pixels per millimetre: 96 dpi
// gives 96 / 25.4, about 3.78. Without a target, or when a resolution is not positive, 96 dpi is
// taken.
int CLineSymbol::DrawLegendSample(HDC target, const RECT& rect, double factor, const double* area) {
  mode = kLineSymbolOnDc;
  dc = target;
  layer = nullptr;
  const int dpiX = target != nullptr ? GetDeviceCaps(target, LOGPIXELSX) : 96;
  const int dpiY = target != nullptr ? GetDeviceCaps(target, LOGPIXELSY) : 96;
  scaleX = (dpiX > 0 ? dpiX : 96) / 25.4;
  scaleY = (dpiY > 0 ? dpiY : 96) / 25.4;
  unitFactor = factor;
  deviceRect[0] = rect.left, deviceRect[1] = rect.top, deviceRect[2] = rect.right, deviceRect[3] = rect.bottom;
  // The frame holds the centre, then the width and height. The centre is the origin in both cases;
  // of a given area only the size is kept.
  frame[0] = frame[1] = 0;
  if (area != nullptr) {
    frame[2] = area[2] - area[0];
    frame[3] = area[3] - area[1];
  } else {
    frame[2] = (rect.right - rect.left) / (scaleX * unitFactor);
    frame[3] = (rect.bottom - rect.top) / (scaleY * unitFactor);
  }
  frameValues[0] = frameValues[1] = 0;
  clip = QyDRect(0, 0, 0, 0);
  return 1;
}

QyDRect CLineSymbol::SampleArea() const {
  return QyDRect(frame[0] - frame[2] / 2, frame[1] - frame[3] / 2, frame[0] + frame[2] / 2, frame[1] + frame[3] / 2);
}

// Puts the lower left corner of the frame on that of the rectangle and turns y over, since device
// y grows downward. With a frame 25.4 wide, 96 dpi, factor 1 and a left edge of 0, x = 0 becomes
// 12.7 * 3.78 = 48.
POINT CLineSymbol::SymbolToDevice(const _FPOINT& p, const _FPOINT* offset) const {
  const double ox = offset != nullptr ? offset->x : 0, oy = offset != nullptr ? offset->y : 0;
  POINT d;
  d.x = static_cast<long>(deviceRect[0] + Nearest((p.x + ox - (frame[0] - frame[2] / 2)) * scaleX * unitFactor));
  d.y = static_cast<long>(deviceRect[3] - Nearest((p.y + oy - (frame[1] - frame[3] / 2)) * scaleY * unitFactor));
  return d;
}

// The offset is added in device units, before the division, while SymbolToDevice adds its own in
// symbol units.
_FPOINT CLineSymbol::DeviceToSymbol(const _FPOINT& p, const _FPOINT* offset) const {
  const double ox = offset != nullptr ? offset->x : 0, oy = offset != nullptr ? offset->y : 0;
  return _FPOINT((p.x + ox - deviceRect[0]) / (scaleX * unitFactor) + frame[0] - frame[2] / 2,
                 -(p.y + oy - deviceRect[3]) / (scaleY * unitFactor) + frame[1] - frame[3] / 2, p.z);
}

int CLineSymbol::DrawLegendArc(uint32_t code, int count, const POINT* points, int colour) {
  if (points == nullptr || count < 2) return 0;
  std::vector<_FPOINT> line(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const _FPOINT device(points[i].x, points[i].y, 0);
    line[static_cast<size_t>(i)] = mode == kLineSymbolOnDc ? DeviceToSymbol(device, nullptr) : device;
  }
  return DrawPolyline(code, count, line.data(), colour);
}

void CLineSymbol::DrawLegendPolygon(uint32_t code, int colour) {
  PrepareEngine(*patternEngine);
  std::vector<_FPOINT> placements;
  const _SYMDEF* def = patternEngine->LayOutAreaSample(this, code, frame[0], frame[1], frame[2], frame[3], placements);
  if (def == nullptr) return;
  // A negative colour selects the definition's own.
  const int c = colour >= 0 ? colour : static_cast<int>(def->drawColor);
  for (const _FPOINT& at : placements)
    if (!DrawBuffer(kSymElemNormal, c, &at)) return;
}

// Lays the symbol out at the origin to learn its box, then draws it moved by the difference of the
// centres: a box from (0, 0) to (4, 2) gives the offset (-2, -1) when the frame is centred on the
// origin.
int CLineSymbol::DrawLegendPoint(uint32_t code, int colour) {
  PrepareEngine(*pointEngine);
  double box[4];
  const _SYMDEF* def = pointEngine->LayOutSymbolAt(this, code & 0x7FFFFFFFu, _FPOINT(0, 0), 0, nullptr, box);
  if (def == nullptr) return 0;
  // Centred in the sample area.
  const _FPOINT offset(frame[0] - (box[0] + box[2]) / 2, frame[1] - (box[1] + box[3]) / 2);
  const int c = colour >= 0 ? colour : static_cast<int>(def->drawColor);
  return DrawBuffer(kSymElemNormal, c, &offset);
}
