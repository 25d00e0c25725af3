// A colour bitmap keeps its painter open between drawing calls: whatever
// reads or draws the pixels afterwards (pixel reads, blits, another
// context, GDI+, a DIB section's memory) sees the finished drawing, and a
// change of clip, mix mode, transform or brush origin between calls, or a
// text's rotation, never leaks into the next call.
#include <gtest/gtest.h>

#include <vector>

#include "platform/plat_bitmap_info.h"
#include "platform/plat_gdi.h"
#include "platform/plat_gdiplus.h"
#include "platform/plat_logfont.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

class OpenPainter : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatStartDrawing();
    screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 40, 30);
    oldBitmap = SelectObject(dc, bitmap);
    red = CreateSolidBrush(kRed);
    blue = CreateSolidBrush(kBlue);
    oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    RECT all{0, 0, 40, 30};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  void TearDown() override {
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBitmap);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
  }
  void Square(HBRUSH brush, int x, int y, int size) {
    SelectObject(dc, brush);
    const POINT pts[4] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    ASSERT_TRUE(Polygon(dc, pts, 4));
  }

  HDC screen = nullptr, dc = nullptr;
  HBITMAP bitmap = nullptr;
  HBRUSH red = nullptr, blue = nullptr;
  HGDIOBJ oldBitmap = nullptr, oldBrush = nullptr, oldPen = nullptr;
};

}  // namespace

TEST_F(OpenPainter, ReadsAndBlitsSeeTheDrawing) {
  Square(red, 2, 2, 10);
  EXPECT_EQ(kRed, GetPixel(dc, 5, 5));
  Square(blue, 20, 2, 10);  // drawing again after a read
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
  EXPECT_EQ(0xFF0000FFu, px[5 * 40 + 25]);
  HDC other = PlatCreateSurfaceDC(40, 30, 96);
  Square(red, 20, 15, 10);
  ASSERT_TRUE(BitBlt(other, 0, 0, 40, 30, dc, 0, 0, SRCCOPY));
  EXPECT_EQ(kRed, GetPixel(other, 25, 20));
  EXPECT_EQ(kBlue, GetPixel(other, 25, 5));
  DeleteDC(other);
}

TEST_F(OpenPainter, ADeselectedBitmapOrADeletedContextLeavesTheDrawingInTheBitmap) {
  Square(red, 2, 2, 10);
  SelectObject(dc, oldBitmap);
  HDC second = CreateCompatibleDC(screen);
  HGDIOBJ saved = SelectObject(second, bitmap);
  EXPECT_EQ(kRed, GetPixel(second, 5, 5));
  // The second context draws on it too; then it goes away.
  SelectObject(second, GetStockObject(NULL_PEN));
  SelectObject(second, blue);
  const POINT pts[4] = {{20, 2}, {30, 2}, {30, 12}, {20, 12}};
  ASSERT_TRUE(Polygon(second, pts, 4));
  SelectObject(second, saved);
  DeleteDC(second);
  SelectObject(dc, bitmap);
  EXPECT_EQ(kBlue, GetPixel(dc, 25, 5));
  EXPECT_EQ(kRed, GetPixel(dc, 5, 5));
}

TEST_F(OpenPainter, GdiplusDrawsOnTopOfWhatTheContextDrew) {
  Square(red, 2, 2, 20);
  GpGraphics* g = nullptr;
  ASSERT_EQ(Ok, GdipCreateFromHDC(dc, &g));
  GpSolidFill* fill = nullptr;
  ASSERT_EQ(Ok, GdipCreateSolidFill(0xFF0000FFu, &fill));
  ASSERT_EQ(Ok, GdipFillRectangleI(g, fill, 10, 10, 5, 5));
  GdipDeleteBrush(fill);
  GdipDeleteGraphics(g);
  EXPECT_EQ(kRed, GetPixel(dc, 5, 5));
  EXPECT_EQ(kBlue, GetPixel(dc, 12, 12));
  Square(red, 11, 11, 2);  // and the context draws over GDI+
  EXPECT_EQ(kRed, GetPixel(dc, 11, 11));
}

TEST_F(OpenPainter, StateChangedBetweenCallsTakesEffect) {
  Square(red, 0, 0, 40);
  // A clip set after a call limits the next one.
  IntersectClipRect(dc, 0, 0, 10, 30);
  Square(blue, 0, 0, 40);
  EXPECT_EQ(kBlue, GetPixel(dc, 5, 5));
  EXPECT_EQ(kRed, GetPixel(dc, 15, 5));
  SelectClipRgn(dc, nullptr);
  // An exclusive-or mix after a copy: blue over red turns magenta.
  SetROP2(dc, R2_XORPEN);
  Square(blue, 20, 0, 10);
  EXPECT_EQ(RGB(255, 0, 255), GetPixel(dc, 25, 5));
  SetROP2(dc, R2_COPYPEN);
  // A world transform moves the next call only.
  SetGraphicsMode(dc, GM_ADVANCED);
  const XFORM shift{1, 0, 0, 1, 0, 20};
  SetWorldTransform(dc, &shift);
  Square(blue, 30, 0, 5);
  ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  EXPECT_EQ(kBlue, GetPixel(dc, 32, 22));
  EXPECT_EQ(kRed, GetPixel(dc, 32, 2));
  // Rotated text leaves no rotation behind.
  LOGFONTW lf{};
  lf.lfHeight = -10;
  lf.lfEscapement = 900;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 20, 28, u"A", 1);
  Square(blue, 12, 12, 4);
  EXPECT_EQ(kBlue, GetPixel(dc, 13, 13));
  EXPECT_EQ(kBlue, GetPixel(dc, 15, 15));
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

TEST_F(OpenPainter, ADibSectionsMemoryHoldsEachCallsDrawing) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 16;
  info.bmiHeader.biHeight = 8;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(nullptr, section);
  SelectObject(dc, section);
  Square(red, 0, 0, 4);
  // Top-left pixel is in the last memory row; BGRA order.
  const auto* p = static_cast<const uint8_t*>(bits) + 7 * 64;
  EXPECT_EQ(0, p[0]);
  EXPECT_EQ(255, p[2]);
  SelectObject(dc, bitmap);
  DeleteObject(section);
}
