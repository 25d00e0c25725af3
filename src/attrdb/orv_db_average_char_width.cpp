#include "attrdb/orv_db_average_char_width.h"

#include "attrdb/orv_db.h"
#include "platform/plat_gdi.h"

namespace {

constexpr int kUnmeasuredWidth = 8;

}  // namespace

int OrvDbAverageCharWidth(OrvDb* table) {
  HDC dc = GetDC(nullptr);
  if (!dc) return kUnmeasuredWidth;
  HFONT font = CreateFontIndirectW(table->font.get());
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW metrics{};
  const int width =
      GetTextMetricsW(dc, &metrics) && metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : kUnmeasuredWidth;
  if (old) SelectObject(dc, old);
  if (font) DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return width;
}
