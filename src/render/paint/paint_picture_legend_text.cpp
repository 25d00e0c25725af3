// One legend text in its cell: on one line, vertically centred, shrunk to
// the cell when it is asked to fit and does not.
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/plat_logfont.h"
#include "render/paint/paint_picture_legend.h"

namespace {

SIZE Measure(HDC dc, const char16_t* text, int length) {
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text, length, &size);
  return size;
}

void DrawAt(HDC dc, const char16_t* text, int length, const SIZE& size, int left, int top, int right, int bottom,
            int centre) {
  const int x = centre ? (left + right - size.cx) / 2 : left;
  const int y = (top + bottom - size.cy) / 2;
  TextOutW(dc, x, y, text, length);
}

}  // namespace

void DrawFittedText(HDC dc, const char16_t* text, int left, int top, int right, int bottom, int stretch,
                    const LOGFONTW& font, int centre) {
  if (text == nullptr || text[0] == 0) return;
  const int length = static_cast<int>(std::char_traits<char16_t>::length(text));
  if (dc == nullptr) return;
  const UINT savedAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
  SetBkMode(dc, TRANSPARENT);
  const SIZE size = Measure(dc, text, length);
  if (!stretch || (size.cx < right - left && size.cy < bottom - top - 2)) {
    DrawAt(dc, text, length, size, left, top, right, bottom, centre);
    SetTextAlign(dc, savedAlign);
    return;
  }
  // A font whose text fills about 85 % of the cell's width.
  LOGFONTW fitted = font;
  const double width = size.cx > 0 ? size.cx : 1;
  fitted.lfHeight = -static_cast<int32_t>(std::fabs(font.lfHeight * (right - left) / width * 0.85));
  fitted.lfWidth = 0;
  if (std::abs(fitted.lfHeight) < 2) {
    SetTextAlign(dc, savedAlign);
    return;
  }
  HFONT made = CreateFontIndirectW(&fitted);
  HGDIOBJ previous = SelectObject(dc, made);
  SIZE fittedSize = Measure(dc, text, length);
  if (fittedSize.cy >= bottom - top - 2 && fittedSize.cy > 0) {
    // Still too high: scaled down to the cell's height.
    fitted.lfHeight = static_cast<int32_t>(fitted.lfHeight * static_cast<double>(bottom - top - 2) / fittedSize.cy);
    HFONT lower = CreateFontIndirectW(&fitted);
    SelectObject(dc, lower);
    DeleteObject(made);
    made = lower;
    fittedSize = Measure(dc, text, length);
  }
  DrawAt(dc, text, length, fittedSize, left, top, right, bottom, centre);
  SelectObject(dc, previous);
  DeleteObject(made);
  SetTextAlign(dc, savedAlign);
}
