// Strip, tile and pre-scaling decisions of the image blits, read from the
// calls the recording device context logs, and the keyed drawing's pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dib_test_image.h"
#include "foundation/qy_array.h"
#include "foundation/qy_scoped_hook.h"
#include "graphics/dib_blit.h"
#include "graphics/packed_dib_gdi.h"
#include "graphics/qy_offset_polyline_hook.h"
#include "platform/plat_gdi.h"
#include "platform/plat_mfc_gdi.h"

namespace {

using namespace dibtest;

struct Surface {
  HDC dc;
  Surface(int w, int h, int dpi) : dc(PlatCreateSurfaceDC(w, h, dpi)) { PlatDcStartRecording(dc); }
  ~Surface() { DeleteDC(dc); }
  std::vector<std::string> Calls(const char* name) const { return PlatDcRecordLines(dc, name); }
  std::uint32_t At(int x, int y) const {
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    PlatDcReadPixels(dc, &px, &w, &h);
    return px[std::size_t(y) * w + x] & 0xFFFFFF;
  }
};

TEST(DibStrips, WideRowsAndScreenLimits) {
  DibPtr image = Make(3000, 2, 24);
  // 3000 x 24 = 72,000 bits: two strips on a printer page.
  {
    Surface page(3000, 4, 300);
    EXPECT_GT(QyStretchDibStrips(page.dc, 0, 0, 3000, 2, 0, 0, 3000, 2, QyDibBits(image.get()),
                                 reinterpret_cast<BITMAPINFO*>(image.get()), DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(page.Calls("StretchDIBits"),
              (std::vector<std::string>{"StretchDIBits 0 0 1500 2 0 0 1500 2",
                                        "StretchDIBits 1500 0 1500 2 1500 0 1500 2"}));
  }
  // On a screen the 1200-pixel limit gives three; the last strip takes the rest.
  {
    Surface screen(3000, 4, 96);
    QyStretchDibStrips(screen.dc, 0, 0, 3001, 2, 0, 0, 3000, 2, QyDibBits(image.get()),
                       reinterpret_cast<BITMAPINFO*>(image.get()), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(screen.Calls("StretchDIBits"),
              (std::vector<std::string>{"StretchDIBits 0 0 1000 2 0 0 1000 2",
                                        "StretchDIBits 1000 0 1000 2 1000 0 1000 2",
                                        "StretchDIBits 2000 0 1001 2 2000 0 1000 2"}));
  }
  // A target at negative x and y uses the 1000-pixel limit.
  struct Case { int x, y, w, dpi, strips; };
  const Case cases[] = {{0, 0, 1100, 96, 1},   {-5, -5, 1100, 96, 2}, {-5, 0, 1100, 96, 1},
                        {0, 0, 1200, 96, 2},   {0, 0, 1200, 200, 1},  {0, 0, 2666, 600, 1},
                        {0, 0, 2667, 600, 2}};
  for (const auto& c : cases) {
    HDC dc = PlatCreateSurfaceDC(1, 1, c.dpi);
    EXPECT_EQ(QyDibStripCount(dc, c.x, c.y, c.w, 10, 10, 24), c.strips) << c.x << " " << c.w << " " << c.dpi;
    DeleteDC(dc);
  }
}

TEST(DibRegion, PrescalesReductionsAndFractionalEnlargements) {
  DibPtr image = Make(300, 300, 24);
  auto* info = image.get();
  Surface page(200, 200, 96);
  // A reduction goes through the capped sub-image, stretched whole.
  QyDibDrawRegion(page.dc, 0, 0, 50, 50, 0, 0, 200, 200, QyDibBits(info), info);
  // An enlargement on a screen stretches directly.
  QyDibDrawRegion(page.dc, 0, 0, 100, 100, 10, 10, 20, 20, QyDibBits(info), info);
  // A fractional source of 10.4 into 100 keeps its fraction through the sub-image.
  QyDibDrawRegionF(page.dc, 0, 0, 100, 100, 0.5, 0.5, 10.4, 10.4, QyDibBits(info), info);
  // A source of 150 into 100 (less than halving) stretches directly.
  QyDibDrawRegionF(page.dc, 0, 0, 100, 100, 0, 0, 150, 150, QyDibBits(info), info);
  EXPECT_EQ(page.Calls("StretchDIBits"),
            (std::vector<std::string>{"StretchDIBits 0 0 50 50 0 0 50 50",
                                      "StretchDIBits 0 0 100 100 10 10 20 20",
                                      "StretchDIBits 0 0 100 100 0 0 100 100",
                                      "StretchDIBits 0 0 100 100 0 0 150 150"}));
  EXPECT_EQ(QyDibDrawRegion(page.dc, 0, 0, 0, 10, 0, 0, 10, 10, QyDibBits(info), info), 0);
}

// Keyed drawing: with bit 31 exactly the key colour stays transparent;
// without it every pixel is copied.
TEST(DibKeyedBlit, MagentaKeyThroughTheMask) {
  for (std::uint32_t key : {0x80FF00FFu, 0x00FF00FFu}) {
    Surface page(6, 1, 96);
    HDC mem = CreateCompatibleDC(page.dc);
    HBITMAP bitmap = CreateCompatibleBitmap(page.dc, 6, 1);
    SelectObject(mem, bitmap);
    const COLORREF colours[6] = {RGB(255, 0, 255), RGB(254, 0, 255), RGB(0, 0, 0),
                                 RGB(255, 0, 255), RGB(10, 20, 30), RGB(255, 1, 255)};
    for (int x = 0; x < 6; ++x) SetPixel(mem, x, 0, colours[x]);
    DeleteDC(mem);
    EXPECT_EQ(QyDrawBitmapKeyed(page.dc, bitmap, 0, 0, 0, 0, key), 1);
    for (int x = 0; x < 6; ++x) {
      const COLORREF c = colours[x];
      const std::uint32_t drawn = std::uint32_t(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
      const bool transparent = (key & 0x80000000u) && c == RGB(255, 0, 255);
      EXPECT_EQ(page.At(x, 0), transparent ? 0xFFFFFFu : drawn) << std::hex << key << " " << x;
    }
    DeleteObject(bitmap);
  }
}

TEST(DibKeyedBlit, TilesOfAtMost2048) {
  Surface page(5000, 100, 96);
  HBITMAP bitmap = CreateCompatibleBitmap(page.dc, 5000, 100);
  QyDrawBitmapKeyedTiled(page.dc, bitmap, 0, 0, 5000, 100, 0x80FF00FFu);
  EXPECT_EQ(page.Calls("MaskBlt"),
            (std::vector<std::string>{"MaskBlt 0 0 1666 100 0 0 0 0 2865496096",
                                      "MaskBlt 1666 0 1666 100 0 0 0 0 2865496096",
                                      "MaskBlt 3332 0 1668 100 0 0 0 0 2865496096"}));
  DeleteObject(bitmap);
}

TEST(DibKeyedBlit, StretchedTilesCutTargetAndSource) {
  Surface page(4100, 10, 96);
  HDC source = PlatCreateSurfaceDC(2050, 5, 96);
  PlatDcStartRecording(source);
  QyStretchBitmapKeyedTiled(page.dc, 0, 0, 4100, 10, source, 0, 0, 2050, 5, 0);
  // 4100 is above 2 x 2048: three tiles, the last taking the rest of target and source.
  EXPECT_EQ(page.Calls("BitBlt"), (std::vector<std::string>{"BitBlt 0 0 1366 10 0 0 13369376",
                                                            "BitBlt 1366 0 1366 10 0 0 13369376",
                                                            "BitBlt 2732 0 1368 10 0 0 13369376"}));
  DeleteDC(source);
}

TEST(DibDraw, WholePartStretchCentredAndGrey) {
  DibPtr image = Make(2, 2, 24);
  SetBgr(image.get(), 0, 0, 255, 0, 0);   // top-left blue
  SetBgr(image.get(), 1, 1, 0, 0, 255);   // bottom-right red
  Surface page(10, 10, 96);
  EXPECT_EQ(QyDibStretchDraw(page.dc, RECT{0, 0, 3, 3}, image.get()), 1);  // inclusive: 4 x 4
  EXPECT_EQ(page.At(1, 1), 0x0000FFu);
  EXPECT_EQ(page.At(3, 3), 0xFF0000u);
  EXPECT_EQ(page.At(4, 4), 0xFFFFFFu);
  EXPECT_EQ(QyDibStretchDraw(page.dc, RECT{3, 0, 3, 3}, image.get()), 0);
  QyDibDrawCentered(page.dc, RECT{0, 0, 8, 8}, image.get());  // at (3, 3)
  EXPECT_EQ(page.At(3, 3), 0x0000FFu);
  EXPECT_EQ(page.At(4, 4), 0xFF0000u);
  QyFillLightGreyRect(page.dc, 6, 6, 2, 2);
  EXPECT_EQ(page.At(7, 7), 0xF0F0F0u);
  EXPECT_EQ(page.At(8, 8), 0xFFFFFFu);
  // Keyed whole drawing: the black pixels are the key.
  Surface keyed(4, 4, 96);
  EXPECT_EQ(QyDibDrawWhole(keyed.dc, 0, 0, 3, 3, image.get(), 0x80000000u), 1);
  EXPECT_EQ(keyed.At(0, 0), 0x0000FFu);
  EXPECT_EQ(keyed.At(3, 0), 0xFFFFFFu);  // black, transparent
  EXPECT_EQ(QyDibDrawPart(keyed.dc, 0, 0, 2, 2, nullptr, 0, 0, 1, 1, 0), 0);
}

// Offset lines: a fake offset function that moves open lines down by the
// distance and turns closed rings over.
int FakeOffset(const tagPOINT* points, int count, double a, double, QyArray<tagPOINT>* out, int flags) {
  EXPECT_EQ(flags & 2, 2);
  out->RemoveAll();
  const bool closed = points[0].x == points[count - 1].x && points[0].y == points[count - 1].y;
  for (int i = 0; i < count; ++i) {
    const tagPOINT p = closed ? points[count - 1 - i] : points[i];
    out->Add(tagPOINT{p.x, p.y + static_cast<int>(a)});
  }
  return count;
}

TEST(DibOffsetLines, OffsetOrGivenLine) {
  QyScopedHook offset(&QySetOffsetPolylineHook, FakeOffset);
  Surface page(40, 40, 96);
  const tagPOINT line[2] = {{1, 10}, {30, 10}};
  QyDrawOffsetPolyline(page.dc, line, 2, 3);  // offset -3: the offset line only
  QyDrawOffsetPolylines(page.dc, line, 2, 5, 3);
  const tagPOINT ring[5] = {{5, 5}, {20, 5}, {20, 20}, {5, 20}, {5, 5}};
  QyDrawOffsetPolyline(page.dc, ring, 5, 2);  // turned over: the ring itself
  QyDrawOffsetPolylines(page.dc, line, 2, 0, 3);
  EXPECT_EQ(page.Calls("Polyline"), (std::vector<std::string>{
                                        "Polyline 2 1 7 30 7", "Polyline 2 1 15 30 15",
                                        "Polyline 2 1 5 30 5", "Polyline 5 5 5 5 5",
                                        "Polyline 2 1 10 30 10"}));
  QySetOffsetPolylineHook(nullptr);  // no offset function: the given line
  QyDrawOffsetPolyline(page.dc, line, 2, 3);
  EXPECT_EQ(page.Calls("Polyline").back(), "Polyline 2 1 10 30 10");
}

TEST(DibSection, DepthRules) {
  struct Case { int asked, made; };
  const Case cases[] = {{1, 1}, {8, 24}, {16, 24}, {24, 24}, {25, 32}, {32, 32}};
  for (const auto& c : cases) {
    BITMAPINFO info{};
    void* bits = nullptr;
    HBITMAP section = QyCreateDibSection(GetDC(nullptr), 5, 3, c.asked, &info, &bits);
    ASSERT_NE(section, nullptr) << c.asked;
    EXPECT_NE(bits, nullptr);
    EXPECT_EQ(info.bmiHeader.biBitCount, c.made);
    EXPECT_EQ(info.bmiHeader.biHeight, 3);
    EXPECT_EQ(info.bmiHeader.biSizeImage, RowBytes(5, c.made) * 3);
    BITMAP bm{};
    GetObjectW(section, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, c.made);
    DeleteObject(section);
  }
  DibPtr pal = Make(1, 1, 8, std::vector<std::uint32_t>(256, 0x102030));
  CPalette* palette = QyDibCreatePalette(pal.get());
  ASSERT_NE(palette, nullptr);
  delete palette;
  DibPtr rgb = Make(1, 1, 24);
  EXPECT_EQ(QyDibCreatePalette(rgb.get()), nullptr);
}

}  // namespace
