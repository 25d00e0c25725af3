// The bodies of the renderer's scale bar: the bar itself, its backing box and
// its labels, drawn with the pen, font and text colour the layout selected.
#include <cstdio>
#include <string>

#include "foundation/qy_draw_scale_ticks.h"
#include "graphics/qy_gdi_graphics.h"
#include "platform/plat_gdiplus.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_scale_bar.h"

using namespace scale_bar;

namespace {

constexpr int kOpaqueBoxMinimumDpi = 300;
// Alpha 0x80 in the top byte leaves the map about half visible through the box.
constexpr uint32_t kHalfWhite = 0x80FFFFFFu;

// Copies byte by byte without decoding, which holds for ASCII only; the digits, point and sign
// that snprintf writes for the labels stay within that.
std::u16string Widen(const char* text) {
  std::u16string out;
  for (; *text != 0; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
  return out;
}

// Measures with the font selected in the DC, so the layout must select the label font before it
// calls a body. The size stays 0 by 0 if the call fails.
SIZE Extent(HDC dc, const std::u16string& text) {
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

// The alignment set here stays in the DC, so both bodies save it before their first label and
// restore it after the last.
void Text(HDC dc, int x, int y, UINT align, const std::u16string& text) {
  SetTextAlign(dc, align | TA_TOP);
  TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

// PatBlt paints with the brush alone, so the selected bar pen leaves no frame around the box.
void FillOpaqueWhite(HDC dc, int left, int top, int right, int bottom) {
  const HGDIOBJ previous = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  PatBlt(dc, left, top, right - left, bottom - top, PATCOPY);
  SelectObject(dc, previous);
}

}  // namespace

namespace scale_bar {

// The product is in metres, or in nautical miles when that flag is set. Four segments of 500 m in
// unit 2 give 2000 / 1000, hence "2". For nautical miles the factor undoes the unit's scaling:
// five segments of 0.1 in unit 0 become 500, then 0.5 again, and the factor below 1 selects the
// decimal form "0.5".
std::u16string LengthLabel(int segments, double segmentLength, int unit, bool nauticalMiles) {
  double value = segments * segmentLength;
  if (unit == 2) value /= 1000;
  if (unit == 0) value *= 1000;
  if (unit == -1) value *= 1000000;
  // In nautical miles the units below and above one only pick the digits.
  const double factor = !nauticalMiles ? 1 : unit == 0 ? 0.001 : unit == 2 ? 1000 : unit == -1 ? 0.000001 : 1;
  value *= factor;
  char text[400];
  if (factor < 1)
    std::snprintf(text, sizeof text, "%.1f", value);
  else
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value + 0.5));
  return Widen(text);
}

std::u16string UnitText(int unit, bool nauticalMiles) {
  if (nauticalMiles) return u"NM";
  switch (unit) {
    case -1: return u"μm";
    case 0: return u" mm";
    case 1: return u" m";
    default: return u" km";
  }
}

}  // namespace scale_bar

// Runs once for the bar and, with background mode 0, once before that for the halo, shifted by dx
// and dy. The body picks only its own fill brush; pen, font and text colour must already be
// selected.
void OrvPaint::DrawHorizontalScaleBarBody(int code, const RECT& box, int unit, double segmentLength, int count,
                                          double metresPerPixel, int dpi, int dx, int dy, int backgroundMode) {
  if (dc == nullptr || count < 1 || !(metresPerPixel > 0)) return;
  const int style = StyleOf(code);
  const bool nm = InNauticalMiles(code);
  const int h = dpi * 5 / 96;
  // Pixels per segment, kept fractional: each position is rounded from k * s, so rounding errors
  // do not add up along the bar.
  const double s = segmentLength / metresPerPixel;
  const std::u16string total = LengthLabel(count, segmentLength, unit, nm);
  const SIZE totalSize = Extent(dc, total);
  const int cx = totalSize.cx, cy = totalSize.cy;
  const int xs = box.left + h;
  const int xe = static_cast<int>(xs + count * s + 0.5);
  const int ym = (box.bottom + box.top + cy) / 2;

  const SIZE zero = Extent(dc, u"0");
  if (IsCompact(style)) {
    // The compact box reaches further down because its labels sit below the bar, and style 2 gets
    // two more digit widths for the unit text right of the total.
    const int left = xs - zero.cx, top = ym - h - zero.cy / 2;
    const int right = xe + dx + zero.cx + 4 + (style == kStyleCompact ? 2 * zero.cx : 0);
    const int bottom = ym + h + zero.cy * 6 / 5;
    // GDI's PatBlt cannot blend, so without a GDI+ context the box has to be opaque.
    if ((printer && GetDeviceCaps(dc, LOGPIXELSX) >= kOpaqueBoxMinimumDpi) || graphics == nullptr) {
      FillOpaqueWhite(dc, left, top, right, bottom);
    } else {
      GpSolidFill* brush = nullptr;
      GdipCreateSolidFill(kHalfWhite, &brush);
      graphics->FillRectangle(brush, left, top, right - left, bottom - top);
      GdipDeleteBrush(brush);
    }
  } else if (backgroundMode != 0) {
    FillOpaqueWhite(dc, xs - zero.cx, ym - cy - h - zero.cy / 2, xe + dx + 3 * zero.cx + 4, ym + h + zero.cy / 2);
  }

  HBRUSH fill = CreateSolidBrush(ScaleBarColors(2));
  const HGDIOBJ previousBrush = SelectObject(dc, fill);
  QyDrawScaleTicks(style, xs + dx, ym + dy, dc, count, segmentLength, metresPerPixel, h, s > cx ? 1 : 0);
  SelectObject(dc, previousBrush);
  // The brush must be out of the DC before it is deleted, hence the restore first.
  DeleteObject(fill);

  const int previousBkMode = SetBkMode(dc, TRANSPARENT);
  const UINT previousAlign = GetTextAlign(dc);
  const int y = IsCompact(style) ? ym + dy + h + cy / 5 : ym + dy - cy - h;
  const std::u16string unitText = UnitText(unit, nm);
  if (style == kStyleCompactOne) {
    const std::u16string whole = total + unitText;
    Text(dc, (xs + xe - Extent(dc, whole).cx) / 2, y, TA_LEFT, whole);
  } else {
    // Both texts share one x: the number ends there and the unit starts there, so the number stays
    // at the bar's end whatever the unit's width.
    Text(dc, xe + dx + 2, y, TA_RIGHT, total);
    Text(dc, xe + dx + 2, y, TA_LEFT, unitText);
    const int width = box.right - box.left;
    const bool shortBar =
        width < GetDeviceCaps(dc, LOGPIXELSX) * 128 / 96 || width < (count + 2) * Extent(dc, unitText).cx;
    Text(dc, xs + dx - 2, y, TA_LEFT, u"0");
    // Inner labels need a segment wider than the total's text, or neighbours would run into each
    // other.
    if (s > cx && !shortBar) {
      for (int k = 1; k < count; ++k) {
        // Ten segments get a middle label only: ten of 100 m read 0, 500 and 1000 m.
        if (count == 10 && k != 5) continue;
        const std::u16string label = LengthLabel(k, segmentLength, unit, nm);
        const int x = static_cast<int>(xs + k * s + 0.5) + dx;
        Text(dc, x, y, TA_CENTER, label);
      }
    }
  }
  SetTextAlign(dc, previousAlign);
  SetBkMode(dc, previousBkMode);
}

void OrvPaint::DrawVerticalScaleBarBody(int code, const RECT& box, int unit, double segmentLength, int count,
                                        double metresPerPixel, int dpi) {
  if (dc == nullptr || count < 1 || !(metresPerPixel > 0)) return;
  const bool nm = InNauticalMiles(code);
  const int h = dpi * 5 / 96;
  const double s = segmentLength / metresPerPixel;
  const std::u16string value = LengthLabel(count, segmentLength, unit, nm);
  const SIZE size = Extent(dc, value);
  const int yb = box.bottom - h;
  const int xb = box.left + size.cy + h;
  const int barWidth = h * 3 / 2;
  // Block edges count upward from the bottom, y(0) being yb. With yb 500 and s 33.4, y(1) is 467
  // and y(2) is 433.
  auto y = [&](int k) { return static_cast<int>(yb - k * s + 0.5); };
  for (int k = 1; k <= count; ++k) {
    SelectObject(dc, GetStockObject(k % 2 ? BLACK_BRUSH : WHITE_BRUSH));
    // Rectangle leaves out its bottom row, so starting one pixel above y(k) makes neighbouring
    // blocks share a border row.
    Rectangle(dc, xb, y(k) - 1, xb + barWidth, y(k - 1));
  }
  // White is a DC's default brush; an odd count would otherwise leave black selected.
  SelectObject(dc, GetStockObject(WHITE_BRUSH));

  const int previousBkMode = SetBkMode(dc, TRANSPARENT);
  const UINT previousAlign = GetTextAlign(dc);
  // UnitText gives "NM" without a leading space, so it is added here.
  const std::u16string label = value + (nm ? std::u16string(u" NM") : UnitText(unit, false));
  Text(dc, xb - size.cx / 2, y(count) - size.cy - 2, TA_LEFT, label);
  SetTextAlign(dc, previousAlign);
  SetBkMode(dc, previousBkMode);
}
