// OrvPaint's scale bar (stage 8101): a device-space bar near the bottom of
// the view (or upright in its lower-left corner) showing a round ground
// distance at the view's scale. Lengths are given for 96 dpi and scaled to the
// drawing resolution, so that a printed bar has the size it has on screen.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/qy_profile_values.h"
#include "platform/plat_default_font.h"
#include "platform/plat_gdi_print.h"
#include "platform/plat_logfont.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_scale_bar.h"

using namespace scale_bar;

namespace {

constexpr int kHaloMinimumDpi = 300;

// A length given for 96 dpi in device pixels (truncated).
int Px(int length, int dpi) { return length * dpi / 96; }

// The ground distance of one device pixel at the view's scale, in metres (or
// nautical miles).
double GroundPerPixel(double scaleDenominator, int dpi, bool nauticalMiles) {
  const double metres = 25.4 / dpi * scaleDenominator / 1000;
  return nauticalMiles ? metres / kMetresPerNauticalMile : metres;
}

// The bar's pen: 0.15 mm wide at the resolution.
HPEN ScaleBarPen(int dpi, COLORREF colour, bool geometric) {
  const int width = static_cast<int>(dpi * 0.15 / 25.4 + 0.5);
  if (!geometric) return CreatePen(PS_SOLID, width, colour);
  const LOGBRUSH brush{BS_SOLID, colour, 0};
  return ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_SOLID, static_cast<DWORD>(width), &brush, 0, nullptr);
}

// The screen's logical resolution; 96 when it gives none.
int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// The system's default GUI font in bold (unless keepWeight), its height
// scaled from referenceDpi to dpi as a character height of at least 1.
HFONT ScaleBarFont(int dpi, int referenceDpi, bool keepWeight) {
  plat::LOGFONTW font{};
  plat::GetDefaultGuiFont(&font);
  if (!keepWeight) font.lfWeight = 900;
  int height = -static_cast<int>(std::fabs(static_cast<double>(font.lfHeight) * dpi / referenceDpi));
  if (height == 0) height = 1;
  font.lfHeight = height;
  return CreateFontIndirectW(&font);
}

}  // namespace

uint32_t ScaleBarColors(int kind) {
  switch (kind) {
    case 0: return QyGetProfileColor(u"ScaleBar2", u"LineColor", 0);
    case 1: return QyGetProfileColor(u"ScaleBar2", u"TextColor", RGB(0, 0, 128));
    default: return QyGetProfileColor(u"ScaleBar2", u"FillColor", 0);
  }
}

int ScaleBarBackgroundMode() {
  return QyGetProfileInt(u"SystemEnvMgr", u"ScaleBarBk", 0) | QyGetProfileInt(u"ScaleBar", u"FillBk", 0);
}

int OrvPaint::ChooseScaleBarLength(int style, double ground, int* unit, double* segmentLength, int* count) {
  if (!(ground >= 0.000001)) return 0;
  const int u = ground < 0.001 ? -1 : ground < 1 ? 0 : ground < 1000 ? 1 : 2;
  const double shown = u == -1 ? ground * 1000000 : u == 0 ? ground * 1000 : ground;
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", shown);
  const int first = text[0] >= '1' && text[0] <= '9' ? text[0] - '0' : 1;
  const int digits = static_cast<int>(std::strlen(text));
  double length = u == -1 ? 0.000001 : u == 0 ? 0.001 : 1;
  for (int i = 1; i < digits; ++i) length *= 10;
  const bool whole = u == 1 || u == 2;
  // Segment counts by the first digit 0-9 (0 does not occur).
  static constexpr int kCompactCounts[10] = {1, 1, 2, 4, 4, 5, 5, 6, 6, 6};
  static constexpr int kCounts[10] = {1, 1, 2, 3, 4, 5, 5, 10, 10, 10};
  int c = (whole && IsCompact(style) ? kCompactCounts : kCounts)[first];
  int chosenUnit = u;
  if (whole && !IsCompact(style) && c == 1 && length >= 10) {
    // One long segment reads better as ten; a kilometre of them in metres.
    c = 10;
    if (length == 1000) chosenUnit = 1;
    length /= 10;
  }
  *unit = chosenUnit;
  *segmentLength = length;
  *count = c;
  return 1;
}

void OrvPaint::DrawScaleBar(int style, int force) {
  if (dc == nullptr) return;
  const int switchValue = dispMode != nullptr ? dispMode->GetSwitches().ScaleBar2 : 0;
  if (!force && (CheckAbort() || dispMode == nullptr || reducedDrawing || switchValue == 0)) return;
  const int code = style + 256 * switchValue;
  if (QyGetProfileInt(u"SystemEnvMgr", u"ScaleBarV", 0) != 0)
    DrawVerticalScaleBar(code, clientRect);
  else
    DrawHorizontalScaleBar(code, clientRect);
}

void OrvPaint::DrawHorizontalScaleBar(int code, const QyDRect& view) {
  const int style = StyleOf(code);
  const bool nm = InNauticalMiles(code);
  const int W = static_cast<int>(view.x2 - view.x1);
  RECT box{};
  if (IsCompact(style)) {
    box.left = static_cast<int>(view.x1 + Px(60, dpi));
    box.right = static_cast<int>(view.x1 + Px(style == kStyleCompact ? 180 : 120, dpi));
    box.top = static_cast<int>(view.y2 - Px(56, dpi));
    box.bottom = box.top + Px(36, dpi);
  } else {
    box.left = static_cast<int>(view.x1 + W / 4);
    box.right = static_cast<int>(view.x2 - W / 4);
    box.bottom = static_cast<int>(view.y2 - Px(14, dpi));
    box.top = box.bottom - Px(38, dpi);
  }
  const int width = box.right - box.left;
  if (width <= 0) return;
  const double metresPerPixel = GroundPerPixel(scaleDenominator, dpi, nm);
  int unit = 1, count = 0;
  double length = 0;
  if (!ChooseScaleBarLength(style, width * metresPerPixel, &unit, &length, &count)) return;

  int backgroundMode = ScaleBarBackgroundMode();
  if (IsCompact(style)) {
    // The compact bars show one or two segments.
    if (count >= 10 || (count % 2 == 1 && count >= 3)) {
      length *= count;
      count = 1;
    } else if (count >= 4) {
      length *= count / 2;
      count = 2;
    }
    box.left = static_cast<int>(view.x1 + Px(style == kStyleCompact ? 64 : 12, dpi));
    box.right = box.left + width;
    backgroundMode = 1;
  }

  HFONT font = ScaleBarFont(dpi, ScreenDpi(), style == kStyleCompact);
  const HGDIOBJ previousFont = SelectObject(dc, font);
  HPEN pen = ScaleBarPen(dpi, ScaleBarColors(0), true);
  if (backgroundMode == 2 && !printer && GetDeviceCaps(dc, LOGPIXELSX) >= kHaloMinimumDpi) backgroundMode = 0;
  if (backgroundMode == 0) {
    // A white copy one pixel up and left keeps the bar readable on a dark map.
    HPEN white = ScaleBarPen(dpi, RGB(255, 255, 255), true);
    SelectObject(dc, white);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawHorizontalScaleBarBody(code, box, unit, length, count, metresPerPixel, dpi, -1, -1, 0);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(white);
  }
  SetTextColor(dc, style == kStyleCompact ? RGB(0, 0, 0) : ScaleBarColors(1));
  SelectObject(dc, pen);
  DrawHorizontalScaleBarBody(code, box, unit, length, count, metresPerPixel, dpi, 0, 0, backgroundMode);
  SelectObject(dc, previousFont);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SetTextColor(dc, 0);
  DeleteObject(pen);
  DeleteObject(font);
}

void OrvPaint::DrawVerticalScaleBar(int code, const QyDRect& view) {
  const int style = StyleOf(code);
  const RECT box{static_cast<int>(view.x1 + Px(4, dpi)), static_cast<int>(view.y1), static_cast<int>(view.x2),
                 static_cast<int>(view.y2 - Px(24, dpi))};
  const int halfHeight = static_cast<int>(view.y2 - view.y1) / 2;
  const double metresPerPixel = GroundPerPixel(scaleDenominator, dpi, InNauticalMiles(code));
  int unit = 1, count = 0;
  double length = 0;
  if (!ChooseScaleBarLength(style, halfHeight * metresPerPixel, &unit, &length, &count)) return;
  HFONT font = ScaleBarFont(dpi, 96, false);
  const HGDIOBJ previousFont = SelectObject(dc, font);
  HPEN pen = ScaleBarPen(dpi, ScaleBarColors(0), false);
  SelectObject(dc, pen);
  SetTextColor(dc, ScaleBarColors(1));
  DrawVerticalScaleBarBody(code, box, unit, length, count, metresPerPixel, dpi);
  SelectObject(dc, previousFont);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SetTextColor(dc, 0);
  DeleteObject(pen);
  DeleteObject(font);
}
