// The scale-bar body: the blocks take the caller's brush and the white one
// in turn, and the caller's brush is selected again afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/qy_draw_scale_ticks.h"
#include "platform/plat_gdi.h"

namespace {

uint32_t Pixel(HDC dc, int x, int y) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &px, &w, &h);
  return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
}

TEST(QyDrawScaleTicks, BlocksAlternateTheCallersBrushWithWhite) {
  PlatStartDrawing();
  HDC dc = PlatCreateSurfaceDC(200, 40, 96);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(dc, red);
  // Three segments of 10 units at 0.25 units a pixel: 40 pixels each from x = 10.
  QyDrawScaleTicks(1, 10, 20, dc, 3, 10, 0.25, 6, 1);
  EXPECT_EQ(0xFF0000u, Pixel(dc, 30, 23));
  EXPECT_EQ(0xFFFFFFu, Pixel(dc, 70, 23));
  EXPECT_EQ(0xFF0000u, Pixel(dc, 110, 23));
  EXPECT_EQ(0xFFFFFFu, Pixel(dc, 30, 17));  // nothing in the upper half
  EXPECT_EQ(0x000000u, Pixel(dc, 50, 17));  // a division line: labels fit
  EXPECT_EQ(red, GetCurrentObject(dc, OBJ_BRUSH));
  DeleteDC(dc);
  DeleteObject(red);
}

}  // namespace
