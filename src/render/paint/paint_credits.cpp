// The credit texts over the finished map: the credit the user sets in the
// project's system environment, placed in a corner or at the middle of an
// edge, on a box or with a halo; and the attribution of the web tiles drawn
// in this paint, which the tile providers' terms ask to stand on the map.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/qy_ui_font.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_styles.h"
#include "platform/plat_draw_text.h"
#include "platform/plat_logfont.h"
#include "render/paint/orv_paint.h"

namespace {

constexpr double kBaseDpi = 96.0;

// Credit flags and place codes of the system environment.
constexpr int kCreditShow = 0x01;
// The box is tested before the halo, so a credit with both flags gets the box alone.
constexpr int kCreditBox = 0x02;
constexpr int kCreditPrintOnly = 0x04;
constexpr int kCreditHalo = 0x20;
constexpr int kPlaceBottomLeft = 0, kPlaceBottomRight = 2, kPlaceTopLeft = 3, kPlaceTopCentre = 4,
              kPlaceTopRight = 5;
constexpr int kLinesRight = 1, kLinesCentred = 2;

// The scale-bar mode that puts the tile attribution at the lower right.
constexpr int kNauticalScaleBar = 2;
constexpr int kCompositeTiles = 2;  // "CJBKGP" value that halves the attribution's offsets
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr ARGB kHalfWhite = 0x80FFFFFFu;

PaintFrameTextExpander g_expander = nullptr;

// Cuts towards zero, so negative values move up: -2.7 gives -2.
int Trunc(double value) { return static_cast<int>(value); }
int RoundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

// Restores the text state of a device context when it goes out of scope.
class TextStateGuard {
 public:
  // Takes over the font passed in and selects it at once. The old font and the text settings are
  // kept for the destructor.
  TextStateGuard(HDC dc, HFONT font)
      : dc_(dc),
        font_(font),
        oldFont_(SelectObject(dc, font)),
        align_(GetTextAlign(dc)),
        colour_(GetTextColor(dc)),
        mode_(GetBkMode(dc)) {}
  // The old font goes back before the deletion, because GDI does not delete a font that is still
  // selected.
  ~TextStateGuard() {
    SetBkMode(dc_, mode_);
    SetTextColor(dc_, colour_);
    SetTextAlign(dc_, align_);
    SelectObject(dc_, oldFont_);
    DeleteObject(font_);
  }
  // A copy would delete the same font twice.
  TextStateGuard(const TextStateGuard&) = delete;
  TextStateGuard& operator=(const TextStateGuard&) = delete;

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ oldFont_;
  UINT align_;
  COLORREF colour_;
  int mode_;
};

}  // namespace

PaintFrameTextExpander SetPaintFrameTextExpander(PaintFrameTextExpander expander) {
  PaintFrameTextExpander previous = g_expander;
  g_expander = expander;
  return previous;
}

// Later texts lie over earlier ones, so the tile attribution ends up on top of the user's credit
// and the overlays.
void OrvPaint::DrawCredits(const QyDRect* rect) {
  if (noCredits) return;
  DrawScreenOverlays(rect);
  DrawEnvCredit(rect);
  DrawTileCredit();
}

void OrvPaint::DrawEnvCredit(const QyDRect* rect) {
  if (noCredits || dc == nullptr || sysEnv.creditText.empty()) return;
  // This path draws nothing for a credit marked for print only.
  if (!(sysEnv.creditFlags & kCreditShow) || (sysEnv.creditFlags & kCreditPrintOnly)) return;
  const QyDRect& area = rect != nullptr ? *rect : clientRect;
  const std::u16string text =
      g_expander != nullptr ? g_expander(sysEnv.creditText, project, scaleDenominator) : sysEnv.creditText;

  LOGFONTW font = sysEnv.creditFont;
  // The stored height is scaled from 96 dpi and negated: 12 gives -12 at 96 dpi and -24 at 192.
  // GDI reads a negative height as that of the characters, without the internal leading.
  font.lfHeight = Trunc(-static_cast<double>(font.lfHeight) * dpi / kBaseDpi);
  font.lfWidth = 0;
  // Skips text too small to read, and also a height of 0, which GDI would replace by a default
  // size.
  if (std::abs(font.lfHeight) <= 1) return;
  const int margin = Trunc(settings.creditMargin / 25.4 * dpi);

  TextStateGuard state(dc, CreateFontIndirectW(&font));
  SetTextAlign(dc, TA_LEFT);
  // The measuring rectangle has the width of the area, so long text wraps there and the height
  // below counts the wrapped lines.
  RECT measured{RoundHalfAway(area.x1), 0, RoundHalfAway(area.x2), 0};
  DrawTextW(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK);
  const int w = measured.right - measured.left;
  const int h = measured.bottom - measured.top;

  // The low four bits hold the place and the next four the alignment of the lines: 0x25 is the top
  // right corner with centred lines.
  const int position = sysEnv.creditPlace & 0x0F;
  const int lines = (sysEnv.creditPlace >> 4) & 0x0F;
  const bool atTop = position == kPlaceTopLeft || position == kPlaceTopCentre || position == kPlaceTopRight;
  // The bottom case leaves room for the extra pixel of the box: with y2 = 600, a height of 20 and
  // a margin of 10 the top is 569 and the box ends at 590.
  const int top = atTop ? Trunc(std::ceil(area.y1) + margin) : Trunc(std::floor(area.y2) - h - 1 - margin);
  // The middle is the default, which the corner places below replace. A place code that is not
  // named in the constants thus ends at the bottom centre.
  int left = Trunc((area.x1 + area.x2 - w) / 2);
  if (position == kPlaceBottomLeft || position == kPlaceTopLeft) left = Trunc(area.x1 + margin);
  if (position == kPlaceBottomRight || position == kPlaceTopRight) left = Trunc(area.x2 - w - 1 - margin);

  const RECT box{left, top, left + w + 1, top + h + 1};
  UINT format = DT_WORDBREAK;
  if (lines == kLinesRight) format |= DT_RIGHT;
  if (lines == kLinesCentred) format |= DT_CENTER;

  if (sysEnv.creditFlags & kCreditBox) {
    HBRUSH brush = CreateSolidBrush(sysEnv.creditBackColor);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    PatBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, PATCOPY);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
  } else if (sysEnv.creditFlags & kCreditHalo) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, sysEnv.creditBackColor);
    // The halo reaches at least one pixel. At 192 dpi t is 2, so the text is drawn 25 times over a
    // square of offsets before the real text covers the middle.
    const int t = Trunc(std::max(dpi / kBaseDpi, 1.0));
    for (int dy = -t; dy <= t; ++dy)
      for (int dx = -t; dx <= t; ++dx) {
        RECT shifted{box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
        DrawTextW(dc, text.c_str(), -1, &shifted, format);
      }
  }
  // Needed for the box too, as an opaque background mode would paint the device context's
  // background colour behind the letters.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, sysEnv.creditTextColor);
  RECT target = box;
  DrawTextW(dc, text.c_str(), -1, &target, format);
}

void OrvPaint::DrawTileCredit() {
  if (dc == nullptr || tileCreditText.empty()) return;
  // Up to 150 dpi the offsets stay at screen size; above that they grow with the resolution, so
  // 300 dpi gives 3.125.
  double factor = dpi > 150 ? dpi / kBaseDpi : 1.0;
  if (settings.cjBkGp == kCompositeTiles) factor /= 2;
  int x = Trunc(4 * factor + clientRect.x1) + 4;
  int y = Trunc(clientRect.y2 - 6 * factor);

  LOGFONTW font{};
  QyGetUiFont(&font);
  TextStateGuard state(dc, CreateFontIndirectW(&font));
  // The bottom alignment makes y the lower edge of the text, which is why the plate below starts
  // at y minus the text height.
  SetTextAlign(dc, TA_LEFT | TA_BOTTOM);
  SetBkMode(dc, TRANSPARENT);
  const char16_t* text = tileCreditText.c_str();
  const int count = static_cast<int>(tileCreditText.size());
  const int t = RoundHalfAway(dpi / kBaseDpi);

  const bool right = settings.scaleBarMode == kNauticalScaleBar;
  if (right) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, count, &extent);
    // The right position needs the measured width, so it is set after the font is selected. The
    // gap of 20 pixels does not grow with the resolution.
    x = Trunc(clientRect.x2 - extent.cx - 20);
    y -= extent.cy / 4;
    if (graphics != nullptr) {
      GpBrush* brush = QyGdiCreateSolidBrush(kHalfWhite);
      graphics->FillRectangle(brush, x - 3, y - extent.cy - 3, extent.cx + 6, extent.cy + 6);
      QyGdiDeleteBrush(brush);
      // The plate is drawn by GDI+ and the text by GDI, so the plate has to reach the surface
      // before the text is written over it.
      graphics->Flush();
    }
  }
  // Below 48 dpi t rounds to 0 and there is no halo.
  if (t > 0) {
    SetTextColor(dc, kWhite);
    // Four diagonal copies are written for each pair of offsets, so t = 1 takes 4 and t = 3 takes
    // 36. The text itself follows last, on top of them.
    for (int i = 1; i <= t; ++i)
      for (int j = 1; j <= t; ++j) {
        TextOutW(dc, x - j, y - i, text, count);
        TextOutW(dc, x + j, y - i, text, count);
        TextOutW(dc, x - j, y + i, text, count);
        TextOutW(dc, x + j, y + i, text, count);
      }
  }
  SetTextColor(dc, right ? kBlack : kNavy);
  TextOutW(dc, x, y, text, count);
}
