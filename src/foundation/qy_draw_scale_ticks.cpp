#include "foundation/qy_draw_scale_ticks.h"

namespace {

void VerticalLine(HDC dc, int x, int top, int bottom) {
  MoveToEx(dc, x, top, nullptr);
  LineTo(dc, x, bottom);
}

void HorizontalLine(HDC dc, int x1, int x2, int y) {
  MoveToEx(dc, x1, y, nullptr);
  LineTo(dc, x2, y);
}

}  // namespace

void QyDrawScaleTicks(int style, int startX, int middleY, HDC dc, int count, double length, double unitsPerPixel,
                      int h, int labelsFit) {
  if (dc == nullptr || count < 1 || !(unitsPerPixel > 0)) return;
  const int shape = style % 10;
  const bool tenths = (style / 10) % 10 == 1;
  const int top = middleY - h, bottom = middleY + h;
  auto x = [&](int i) { return static_cast<int>(startX + i * length / unitsPerPixel + 0.5); };
  const HGDIOBJ callerBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));

  if (shape == 2 || shape == 3) {
    for (int i = 0; i <= count; ++i)
      if (shape == 2 || i == 0 || i == count) VerticalLine(dc, x(i), top, bottom);
    HorizontalLine(dc, startX, x(count) + 1, middleY);
  } else {
    if (shape == 0) {
      for (int i = 0; i <= count; ++i)
        if (!(tenths && count == 10 && i >= 6 && i <= 9)) VerticalLine(dc, x(i), top, bottom);
    } else {
      VerticalLine(dc, x(0), top, bottom);
      for (int i = 1; i <= count; ++i) {
        SelectObject(dc, i % 2 ? callerBrush : GetStockObject(WHITE_BRUSH));
        Rectangle(dc, x(i - 1), middleY, x(i), bottom);
        if (i == count || (labelsFit && (count != 10 || i == 5))) VerticalLine(dc, x(i), top, bottom);
      }
    }
    if (tenths && (count == 1 || count == 2)) {
      const int shortTop = middleY - static_cast<int>(0.75 * h + 0.5);
      for (int m = 1; m <= 5; ++m) {
        const int tx = static_cast<int>(startX + m * length / unitsPerPixel * 0.1 + 0.5);
        VerticalLine(dc, tx, bottom, m == 5 ? top : shortTop);
      }
    }
    if (shape == 0) {
      HorizontalLine(dc, startX, x(count) + 1, middleY);
      HorizontalLine(dc, startX, x(count) + 1, bottom);
    }
  }
  SelectObject(dc, callerBrush);
}
