// The device boxes of symbol points and texts, which their inside picks
// test: a symbol's box from its pattern's extent and origin, a text's from
// the string measured in its font, turned with the text and the view.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "crs/view_transform.h"
#include "core/orv_le.h"
#include "graphics/packed_dib.h"
#include "platform/plat_draw_text.h"
#include "platform/plat_logfont.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"
#include "shapes/orv_eshape.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The first two kinds are compared whole while the third is tested as a bit, so a pattern that is
// neither exactly 1 nor exactly 2 gets no box.
constexpr int kPictureKind = 1, kVectorKind = 2, kLineSymbolKind = 0x20;
constexpr int kSmallestSymbolPixels = 2;
constexpr long kSmallestFontHeight = 6;

// The four corners (x1, y2), (x1, y1), (x2, y1), (x2, y2) and the first again.
void BoxCorners(double x1, double y1, double x2, double y2, _FPOINT corners[5]) {
  corners[0] = _FPOINT(x1, y2);
  corners[1] = _FPOINT(x1, y1);
  corners[2] = _FPOINT(x2, y1);
  corners[3] = _FPOINT(x2, y2);
  corners[4] = corners[0];
}

}  // namespace

// Returns 1 with the five corners filled, or 0 with them untouched when there is no view, no
// pattern, a line symbol or a symbol too small to pick.
int OrvEShapePoint::GetSymbolBox(const EShapeHitTest& c, _FPOINT corners[5]) const {
  if (!c.view || !c.renderParams) return 0;
  const EShapeLayer* layer = c.object ? c.object->FindLayerById(Layer) : nullptr;
  // The layer's pack replaces the point's own as a whole, symbol, size and fix together. A point
  // marked bylayer whose layer is not found falls back to its own pack.
  const _EShapePointPack& pack = PointPack.bylayer && layer ? layer->point : PointPack;
  const PntPat* pattern = c.renderParams->FindPntPat(pack.symbol, 1, nullptr);
  const int kind = pattern ? GetPntPatKind(pattern) : 0;
  if (!pattern || (kind & kLineSymbolKind) != 0) return 0;
  double size = pack.size;
  // A size that is not fixed holds at the layer's reference scale: with refscale 1000 and a view
  // scale of 500 it doubles. The zero test guards the division.
  if (pack.fix == 0 && layer && c.scale != 0) size *= layer->refscale / c.scale;
  // The size is in millimetres, 25.4 to the inch, and the pixel count is truncated. At 96 dpi a
  // size of 0.7 gives 2.65, so 2, and is refused, while 0.8 gives 3 and passes.
  if (static_cast<int>(c.dpi * size / 25.4) <= kSmallestSymbolPixels) return 0;
  _FPOINT p;
  c.view->DataToView(Position, p);
  const double ox = pattern->Spot.x, oy = pattern->Spot.y;
  if (kind == kVectorKind) {
    const uint8_t* block = pattern->PatternData;
    const double x1 = orv_le::GetF64(block + 8), y1 = orv_le::GetF64(block + 16);
    const double x2 = orv_le::GetF64(block + 24), y2 = orv_le::GetF64(block + 32);
    // The width is the divisor of the scale below, so a pattern with no width has no box.
    if (x2 == x1) return 0;
    // Pixels per pattern unit, chosen so that the pattern's width spans the size. At 254 dpi a
    // size of 10 is 100 pixels, and a pattern 50 units wide gets k = 2.
    const double k = c.dpi / 25.4 * size / (x2 - x1);
    // The pattern's origin lands on p, and y is flipped because the pattern's y grows upward and
    // the device's downward. With x from 0 to 50, ox = 25 and k = 2, the box runs from p.x - 50 to
    // p.x + 50.
    BoxCorners(p.x - (ox - x1) * k, p.y - (y2 - oy) * k, p.x + (x2 - ox) * k, p.y + (oy - y1) * k, corners);
    return 1;
  }
  if (kind == kPictureKind) {
    const auto* picture = reinterpret_cast<const PackedDib*>(pattern->PatternData);
    // A DIB stored top row first has a negative height, hence the absolute value.
    const double w = picture->biWidth, h = std::abs(picture->biHeight);
    if (w <= 0) return 0;
    const double width = c.dpi * size / 25.4, height = h * width / w;
    BoxCorners(p.x - ox, p.y - height - oy, p.x + width - ox, p.y + oy, corners);
    return 1;
  }
  return 0;
}

int OrvEShapeText::GetTextBox(const EShapeHitTest& c, _FPOINT corners[5]) const {
  if (String.empty() || !c.view || !c.dc) return 0;
  const EShapeLayer* layer = c.object ? c.object->FindLayerById(Layer) : nullptr;
  const _EShapeTextPack& pack = TextPack.bylayer && layer ? layer->text : TextPack;
  double pixels = pack.size[0] / 25.4 * c.dpi;
  if (!pack.fix && layer && c.scale != 0) pixels *= layer->refscale / c.scale;
  LOGFONTW font = pack.font;
  // A negative height asks GDI for the character height instead of the cell height.
  font.lfHeight = -static_cast<long>(std::fabs(pixels));
  if (std::labs(font.lfHeight) <= kSmallestFontHeight - 1) font.lfHeight = -kSmallestFontHeight;
  HFONT handle = CreateFontIndirectW(&font);
  HGDIOBJ previous = SelectObject(c.dc, handle);
  RECT measured{0, 0, 0, 0};
  // DT_CALCRECT only sizes the rectangle and draws nothing.
  DrawTextW(c.dc, String.c_str(), static_cast<int>(String.size()), &measured, DT_LEFT | DT_CALCRECT);
  // The old font goes back first, since a font must not be deleted while a device context has it
  // selected.
  SelectObject(c.dc, previous);
  DeleteObject(handle);
  const double w = measured.right - measured.left, h = measured.bottom - measured.top;
  _FPOINT p;
  c.view->DataToView(Position, p);
  const double a = Angle2 * kPi / 180 + c.view->RotationAngle();
  // Position is the text's top left corner. With device y growing downward, a positive angle turns
  // counterclockwise: at 90 degrees the text runs up by w and its height extends to the right by
  // h.
  const _FPOINT down(h * std::sin(a), h * std::cos(a)), along(w * std::cos(a), -w * std::sin(a));
  corners[0] = _FPOINT(p.x + down.x, p.y + down.y);
  corners[1] = p;
  corners[2] = _FPOINT(p.x + along.x, p.y + along.y);
  corners[3] = _FPOINT(p.x + down.x + along.x, p.y + down.y + along.y);
  corners[4] = corners[0];
  return 1;
}
