// The device-context stand-in: pixels drawn by lines, shapes, brushes, mix
// modes and blits, against expectations computed here from GDI's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/plat_bitmap_info.h"
#include "platform/plat_dc_pixels.h"
#include "platform/plat_gdi.h"
#include "platform/plat_logfont.h"

namespace {

struct Page {
  HDC dc;
  int w, h;
  Page(int width, int height) : dc(PlatCreateSurfaceDC(width, height, 96)), w(width), h(height) {
    PlatStartDrawing();
  }
  // With VELUNOR_PNG_DIR set, every page is kept as <test>-<n>.png to look at.
  ~Page() {
    if (const char* dir = std::getenv("VELUNOR_PNG_DIR")) {
      static int n = 0;
      const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      PlatDcSavePng(dc, (std::string(dir) + "/" + name + "-" + std::to_string(++n) + ".png").c_str());
    }
    DeleteDC(dc);
  }
  std::vector<std::uint32_t> Pixels() const {
    std::vector<std::uint32_t> px;
    int ww = 0, hh = 0;
    PlatDcReadPixels(dc, &px, &ww, &hh);
    for (auto& p : px) p &= 0xFFFFFF;
    return px;
  }
  std::uint32_t At(int x, int y) const { return Pixels()[std::size_t(y) * w + x]; }
  // Count of pixels that differ from `expected(x, y)` (0xRRGGBB).
  int Mismatches(const std::function<std::uint32_t(int, int)>& expected) const {
    const auto px = Pixels();
    int bad = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (px[std::size_t(y) * w + x] != expected(x, y)) ++bad;
    return bad;
  }
  std::string Dump() const {
    std::string s;
    const auto px = Pixels();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) s += px[std::size_t(y) * w + x] == 0xFFFFFF ? '.' : '#';
      s += '\n';
    }
    return s;
  }
};

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0;

// A cosmetic line leaves out its last pixel; LineTo moves the position.
TEST(PlatGdi, CosmeticLinesLeaveOutTheirLastPixel) {
  Page page(16, 8);
  MoveToEx(page.dc, 1, 1, nullptr);
  LineTo(page.dc, 10, 1);
  LineTo(page.dc, 10, 6);
  EXPECT_EQ(page.Mismatches([](int x, int y) {
    const bool on = (y == 1 && x >= 1 && x <= 9) || (x == 10 && y >= 1 && y <= 5);
    return on ? kBlack : kWhite;
  }), 0) << page.Dump();
}

// Rectangles and ellipses cover their bounds without the right and bottom edges.
TEST(PlatGdi, ShapesCoverExclusiveBounds) {
  Page page(30, 20);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(page.dc, red);
  Rectangle(page.dc, 2, 3, 12, 9);
  EXPECT_EQ(page.Mismatches([](int x, int y) {
    if (x < 2 || x > 11 || y < 3 || y > 8) return kWhite;
    return (x == 2 || x == 11 || y == 3 || y == 8) ? kBlack : 0xFF0000u;
  }), 0) << page.Dump();
  Ellipse(page.dc, 14, 2, 28, 18);
  int minX = 99, maxX = -1, minY = 99, maxY = -1;
  const auto px = page.Pixels();
  for (int y = 0; y < 20; ++y)
    for (int x = 13; x < 30; ++x)
      if (px[std::size_t(y) * 30 + x] != kWhite) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  EXPECT_EQ(minX, 14);
  EXPECT_EQ(maxX, 27);
  EXPECT_EQ(minY, 2);
  EXPECT_EQ(maxY, 17);
  EXPECT_EQ(page.At(21, 10), 0xFF0000u);  // filled inside
  SelectObject(page.dc, old);
  DeleteObject(red);
}

// The six hatch styles repeat on 8 x 8 cells aligned to the device origin;
// gaps take the background colour in opaque mode and stay in transparent mode.
TEST(PlatGdi, HatchBrushesOnEightPixelCells) {
  struct Case { int hatch; bool (*on)(int, int); };
  const Case cases[] = {
      {HS_HORIZONTAL, [](int, int y) { return y % 8 == 7; }},
      {HS_VERTICAL, [](int x, int) { return x % 8 == 7; }},
      {HS_FDIAGONAL, [](int x, int y) { return x % 8 == y % 8; }},
      {HS_BDIAGONAL, [](int x, int y) { return (x % 8) + (y % 8) == 7; }},
      {HS_CROSS, [](int x, int y) { return x % 8 == 7 || y % 8 == 7; }},
      {HS_DIAGCROSS, [](int x, int y) { return x % 8 == y % 8 || (x % 8) + (y % 8) == 7; }},
  };
  for (const auto& c : cases) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
      Page page(32, 24);
      RECT all{0, 0, 32, 24};
      HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
      FillRect(page.dc, &all, grey);
      DeleteObject(grey);
      HBRUSH hatch = CreateHatchBrush(c.hatch, RGB(0, 0, 255));
      SetBkColor(page.dc, RGB(255, 255, 0));
      SetBkMode(page.dc, mode);
      RECT r{3, 2, 29, 21};
      FillRect(page.dc, &r, hatch);
      DeleteObject(hatch);
      EXPECT_EQ(page.Mismatches([&](int x, int y) -> std::uint32_t {
        if (x < 3 || x >= 29 || y < 2 || y >= 21) return 0x808080;
        if (c.on(x, y)) return 0x0000FF;
        return mode == OPAQUE ? 0xFFFF00u : 0x808080u;
      }), 0) << c.hatch << " mode " << mode;
    }
  }
}

// Styled cosmetic pens: 18-on 6-off dashes, 3-on 3-off dots, user dashes;
// opaque mode paints the gaps in the background colour.
TEST(PlatGdi, DashedPens) {
  struct Case { HPEN pen; int mode; std::vector<int> pattern; };
  const DWORD user[2] = {5, 2};
  LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
  std::vector<Case> cases = {
      {CreatePen(PS_DASH, 1, 0), TRANSPARENT, {18, 6}},
      {CreatePen(PS_DOT, 1, 0), TRANSPARENT, {3, 3}},
      {CreatePen(PS_DASHDOT, 1, 0), OPAQUE, {9, 6, 3, 6}},
      {ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &lb, 2, user), TRANSPARENT, {5, 2}},
  };
  for (auto& c : cases) {
    Page page(64, 3);
    SelectObject(page.dc, c.pen);
    SetBkMode(page.dc, c.mode);
    SetBkColor(page.dc, RGB(0, 255, 0));
    MoveToEx(page.dc, 0, 1, nullptr);
    LineTo(page.dc, 61, 1);
    SelectObject(page.dc, GetStockObject(BLACK_PEN));
    DeleteObject(c.pen);
    int period = 0;
    for (int v : c.pattern) period += v;
    EXPECT_EQ(page.Mismatches([&](int x, int y) -> std::uint32_t {
      if (y != 1 || x >= 61) return kWhite;
      int u = x % period;
      for (std::size_t i = 0; i < c.pattern.size(); ++i) {
        if (u < c.pattern[i]) return i % 2 == 0 ? kBlack : (c.mode == OPAQUE ? 0x00FF00u : kWhite);
        u -= c.pattern[i];
      }
      return kWhite;
    }), 0) << page.Dump();
  }
}

// A geometric pen of width 5 with flat caps covers a 5-pixel band.
TEST(PlatGdi, GeometricPenWidthAndCaps) {
  Page page(30, 15);
  LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 5, &lb, 0, nullptr);
  ASSERT_NE(pen, nullptr);
  SelectObject(page.dc, pen);
  MoveToEx(page.dc, 5, 7, nullptr);
  LineTo(page.dc, 25, 7);
  EXPECT_EQ(page.Mismatches([](int x, int y) {
    return (x >= 5 && x < 25 && y >= 5 && y <= 9) ? kBlack : kWhite;
  }), 0) << page.Dump();
  SelectObject(page.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

// XOR drawing twice restores the page (rubber bands).
TEST(PlatGdi, XorPenUndoesItself) {
  Page page(20, 20);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  SelectObject(page.dc, pen);
  SetROP2(page.dc, R2_XORPEN);
  SelectObject(page.dc, GetStockObject(NULL_BRUSH));
  Rectangle(page.dc, 2, 2, 15, 12);
  EXPECT_EQ(page.At(2, 2), kBlack);  // white XOR white
  EXPECT_EQ(page.At(5, 5), kWhite);
  Rectangle(page.dc, 2, 2, 15, 12);
  EXPECT_EQ(page.Mismatches([](int, int) { return kWhite; }), 0);
  SelectObject(page.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

// Alternate filling leaves the inner square of two nested ones empty; winding fills it.
TEST(PlatGdi, PolygonFillModes) {
  const POINT pts[8] = {{2, 2}, {18, 2}, {18, 18}, {2, 18}, {6, 6}, {14, 6}, {14, 14}, {6, 14}};
  const int counts[2] = {4, 4};
  for (int mode : {ALTERNATE, WINDING}) {
    Page page(20, 20);
    SelectObject(page.dc, GetStockObject(NULL_PEN));
    SelectObject(page.dc, GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(page.dc, mode);
    PolyPolygon(page.dc, pts, counts, 2);
    EXPECT_EQ(page.Mismatches([&](int x, int y) {
      const bool outer = x >= 2 && x < 18 && y >= 2 && y < 18;
      const bool inner = x >= 6 && x < 14 && y >= 6 && y < 14;
      return outer && !(inner && mode == ALTERNATE) ? kBlack : kWhite;
    }), 0) << mode << "\n" << page.Dump();
  }
}

// A clip region limits shapes and blits.
TEST(PlatGdi, ClipRegionLimitsDrawing) {
  Page page(20, 20);
  HRGN clip = CreateRectRgn(5, 5, 10, 10);
  SelectClipRgn(page.dc, clip);
  DeleteObject(clip);
  SelectObject(page.dc, GetStockObject(BLACK_BRUSH));
  Rectangle(page.dc, 0, 0, 20, 20);
  PatBlt(page.dc, 0, 15, 20, 5, BLACKNESS);
  EXPECT_EQ(page.Mismatches([](int x, int y) {
    return x >= 5 && x < 10 && y >= 5 && y < 10 ? kBlack : kWhite;
  }), 0);
  SelectClipRgn(page.dc, nullptr);
  PatBlt(page.dc, 0, 15, 20, 5, BLACKNESS);
  EXPECT_EQ(page.At(0, 19), kBlack);
}

// Pattern blits of a solid brush, those that read the target and those that
// do not, within a clip region of two rectangles, on a colour and on a
// monochrome bitmap.
TEST(PlatGdi, SolidPatternBlitsFollowTheirOperationInsideTheClip) {
  struct Case {
    DWORD rop;
    std::uint32_t (*expected)(std::uint32_t brush, std::uint32_t target);
  };
  const Case cases[] = {
      {PATCOPY, [](std::uint32_t p, std::uint32_t) { return p; }},
      {BLACKNESS, [](std::uint32_t, std::uint32_t) { return 0u; }},
      {WHITENESS, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFu; }},
      {PATINVERT, [](std::uint32_t p, std::uint32_t d) { return (p ^ d) & 0xFFFFFF; }},
      {DSTINVERT, [](std::uint32_t, std::uint32_t d) { return ~d & 0xFFFFFF; }},
      {0x000F0001, [](std::uint32_t p, std::uint32_t) { return ~p & 0xFFFFFF; }},  // NOTPATCOPY
  };
  const std::uint32_t target = 0x336699, brushColour = 0xC08040;
  for (const Case& c : cases) {
    Page page(12, 8);
    HBRUSH ground = CreateSolidBrush(RGB(0x33, 0x66, 0x99));
    SelectObject(page.dc, ground);
    PatBlt(page.dc, 0, 0, 12, 8, PATCOPY);
    HRGN clip = CreateRectRgn(1, 1, 4, 7);
    HRGN second = CreateRectRgn(6, 2, 11, 5);
    CombineRgn(clip, clip, second, RGN_OR);
    SelectClipRgn(page.dc, clip);
    HBRUSH brush = CreateSolidBrush(RGB(0xC0, 0x80, 0x40));
    SelectObject(page.dc, brush);
    PatBlt(page.dc, 0, 0, 12, 8, c.rop);
    const auto inside = [](int x, int y) { return (x >= 1 && x < 4 && y >= 1 && y < 7) || (x >= 6 && x < 11 && y >= 2 && y < 5); };
    EXPECT_EQ(page.Mismatches([&](int x, int y) { return inside(x, y) ? c.expected(brushColour, target) : target; }), 0)
        << std::hex << c.rop << "\n" << page.Dump();
    SelectObject(page.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
    DeleteObject(ground);
    DeleteObject(clip);
    DeleteObject(second);
  }
  // A monochrome bitmap takes black or white by the brush's brightness.
  Page page(4, 1);
  HDC monoDc = CreateCompatibleDC(page.dc);
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, nullptr);
  SelectObject(monoDc, mono);
  HBRUSH light = CreateSolidBrush(RGB(200, 200, 200));
  SelectObject(monoDc, light);
  PatBlt(monoDc, 0, 0, 4, 1, PATCOPY);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(monoDc, x, 0), RGB(255, 255, 255)) << x;
  HBRUSH dark = CreateSolidBrush(RGB(40, 40, 40));
  SelectObject(monoDc, dark);
  PatBlt(monoDc, 1, 0, 2, 1, PATCOPY);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(monoDc, x, 0), x == 1 || x == 2 ? 0u : RGB(255, 255, 255)) << x;
  DeleteDC(monoDc);
  DeleteObject(mono);
  DeleteObject(light);
  DeleteObject(dark);
}

// A straight copy of a bitmap into wider rows gives the words PlatDcReadPixels
// reads, alpha included, and leaves the rows' padding alone.
TEST(PlatGdi, PixelsCopiedIntoRowsAreThePixelsRead) {
  Page page(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) SetPixel(page.dc, x, y, RGB(x * 50, y * 80, 7));
  std::vector<std::uint32_t> read;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(page.dc, &read, &w, &h));
  int sw = 0, sh = 0;
  ASSERT_TRUE(PlatDcPixelSize(page.dc, &sw, &sh));
  EXPECT_EQ(5, sw);
  EXPECT_EQ(3, sh);
  const std::size_t stride = 7;
  std::vector<std::uint32_t> rows(stride * 3, 0x12345678u);
  ASSERT_TRUE(PlatDcCopyPixels(page.dc, rows.data(), stride, 5, 3));
  for (int y = 0; y < 3; ++y)
    for (std::size_t x = 0; x < stride; ++x)
      EXPECT_EQ(x < 5 ? read[std::size_t(y) * 5 + x] : 0x12345678u, rows[std::size_t(y) * stride + x]) << x << "," << y;
  // Another size, or rows narrower than the bitmap, are refused.
  EXPECT_FALSE(PlatDcCopyPixels(page.dc, rows.data(), stride, 4, 3));
  EXPECT_FALSE(PlatDcCopyPixels(page.dc, rows.data(), 4, 5, 3));
  EXPECT_FALSE(PlatDcPixelSize(nullptr, &sw, &sh));
}

// Colour to monochrome: pixels of the source's background colour become 1;
// monochrome to colour: 0 takes the text colour, 1 the background colour.
TEST(PlatGdi, MonochromeConversionsAndMaskBlt) {
  Page page(8, 1);
  HDC mem = CreateCompatibleDC(page.dc);
  HBITMAP colour = CreateCompatibleBitmap(page.dc, 8, 1);
  SelectObject(mem, colour);
  for (int x = 0; x < 8; ++x) SetPixel(mem, x, 0, x % 2 ? RGB(255, 0, 255) : RGB(0, 0, x * 30));
  HDC monoDc = CreateCompatibleDC(page.dc);
  HBITMAP mono = CreateBitmap(8, 1, 1, 1, nullptr);
  SelectObject(monoDc, mono);
  SetBkColor(mem, RGB(255, 0, 255));
  BitBlt(monoDc, 0, 0, 8, 1, mem, 0, 0, SRCCOPY);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(monoDc, x, 0), x % 2 ? RGB(255, 255, 255) : 0u) << x;
  SetTextColor(page.dc, RGB(0, 128, 0));
  SetBkColor(page.dc, RGB(200, 0, 0));
  BitBlt(page.dc, 0, 0, 8, 1, monoDc, 0, 0, SRCCOPY);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(page.At(x, 0), x % 2 ? 0xC80000u : 0x008000u) << x;
  // Masked copy: source where the mask is 1, the target kept where it is 0.
  PatBlt(page.dc, 0, 0, 8, 1, WHITENESS);
  BitBlt(monoDc, 0, 0, 8, 1, monoDc, 0, 0, DSTINVERT);  // key pixels 0, others 1
  MaskBlt(page.dc, 0, 0, 8, 1, mem, 0, 0, mono, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029));
  for (int x = 0; x < 8; ++x) EXPECT_EQ(page.At(x, 0), x % 2 ? kWhite : std::uint32_t(x * 30)) << x;
  DeleteDC(monoDc);
  DeleteDC(mem);
  DeleteObject(mono);
  DeleteObject(colour);
}

// StretchDIBits takes its source rectangle from the lower-left corner of a
// bottom-up DIB and stretches by the nearest pixel.
TEST(PlatGdi, StretchDibitsFromTheLowerLeft) {
  struct { BITMAPINFOHEADER h; RGBQUAD table[2]; } info{};
  info.h = BITMAPINFOHEADER{40, 4, 4, 1, 24, 0, 0, 0, 0, 0, 0};
  std::uint8_t bits[4 * 12] = {};
  for (int row = 0; row < 4; ++row)      // memory row 0 = bottom
    for (int x = 0; x < 4; ++x) bits[row * 12 + 3 * x] = static_cast<std::uint8_t>(row * 4 + x);  // blue
  Page page(8, 8);
  PlatDcStartRecording(page.dc);
  // Source: the lower-left 2 x 2 (memory rows 0-1, columns 0-1) onto 4 x 4.
  EXPECT_EQ(StretchDIBits(page.dc, 0, 0, 4, 4, 0, 0, 2, 2, bits, reinterpret_cast<BITMAPINFO*>(&info),
                          DIB_RGB_COLORS, SRCCOPY), 2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const int memoryRow = 1 - y / 2;
      EXPECT_EQ(page.At(x, y), std::uint32_t(memoryRow * 4 + x / 2)) << x << "," << y;
    }
  EXPECT_EQ(page.At(5, 5), kWhite);
  EXPECT_EQ(PlatDcRecordLines(page.dc), std::vector<std::string>{"StretchDIBits 0 0 4 4 0 0 2 2"});
}

// A plain copy of a 24- or 32-bit DIB (sampled straight from its rows) gives
// the same pixels as the same picture in an 8-bit palette DIB (which goes
// through the general path): stretched, shrunk, mirrored, top-down, from a
// source rectangle inside the DIB and under a clip rectangle.
TEST(PlatGdi, StretchDibitsCopiesTrueColourLikeAPalettePicture) {
  constexpr int kW = 7, kH = 5;
  struct Palette {
    BITMAPINFOHEADER h;
    RGBQUAD table[kW * kH];
  } palette{};
  std::uint8_t indices[8 * kH] = {};  // rows padded to 8 bytes
  std::uint8_t rgb[24 * kH] = {};     // rows of 21 bytes padded to 24
  std::uint8_t rgba[4 * kW * kH] = {};
  for (int row = 0; row < kH; ++row)
    for (int x = 0; x < kW; ++x) {
      const int i = row * kW + x;
      const std::uint8_t b = static_cast<std::uint8_t>(i * 7), g = static_cast<std::uint8_t>(255 - i * 5),
                         r = static_cast<std::uint8_t>(i * 13 % 256);
      palette.table[i] = RGBQUAD{b, g, r, 0};
      indices[row * 8 + x] = static_cast<std::uint8_t>(i);
      rgb[row * 24 + 3 * x] = b, rgb[row * 24 + 3 * x + 1] = g, rgb[row * 24 + 3 * x + 2] = r;
      rgba[4 * i] = b, rgba[4 * i + 1] = g, rgba[4 * i + 2] = r, rgba[4 * i + 3] = 255;
    }
  struct Case {
    const char* name;
    int x, y, w, h, sx, sy, sw, sh;
    bool topDown, clip;
  } cases[] = {
      {"whole, stretched", 1, 2, 20, 13, 0, 0, kW, kH, false, false},
      {"shrunk", 0, 0, 4, 3, 0, 0, kW, kH, false, false},
      {"mirrored both ways", 22, 15, -17, -11, 0, 0, kW, kH, false, false},
      {"inner rectangle", 3, 1, 15, 12, 2, 1, 4, 3, false, false},
      {"top-down, inner rectangle", 3, 1, 15, 12, 2, 1, 4, 3, true, false},
      {"clipped", -5, -3, 30, 20, 0, 0, kW, kH, false, true},
  };
  for (const Case& c : cases) {
    for (int depth : {24, 32}) {
      const int height = c.topDown ? -kH : kH;
      palette.h = BITMAPINFOHEADER{40, kW, height, 1, 8, 0, 0, 0, 0, kW * kH, 0};
      BITMAPINFO colour{};
      colour.bmiHeader = BITMAPINFOHEADER{40, kW, height, 1, static_cast<std::uint16_t>(depth), 0, 0, 0, 0, 0, 0};
      Page expected(24, 16), got(24, 16);
      for (Page* page : {&expected, &got}) {
        PatBlt(page->dc, 0, 0, 24, 16, WHITENESS);
        if (c.clip) IntersectClipRect(page->dc, 4, 3, 19, 12);
      }
      StretchDIBits(expected.dc, c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh, indices,
                    reinterpret_cast<BITMAPINFO*>(&palette), DIB_RGB_COLORS, SRCCOPY);
      StretchDIBits(got.dc, c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh, depth == 24 ? rgb : rgba, &colour,
                    DIB_RGB_COLORS, SRCCOPY);
      EXPECT_EQ(expected.Pixels(), got.Pixels()) << c.name << ", " << depth << " bits";
    }
  }
  // Into a DIB section: the copy reaches the section's own rows.
  BITMAPINFO sectionInfo{};
  sectionInfo.bmiHeader = BITMAPINFOHEADER{40, kW, kH, 1, 32, 0, 0, 0, 0, 0, 0};
  Page page(1, 1);
  void* sectionBits = nullptr;
  HBITMAP section = CreateDIBSection(page.dc, &sectionInfo, DIB_RGB_COLORS, &sectionBits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  HDC memory = CreateCompatibleDC(page.dc);
  HGDIOBJ previous = SelectObject(memory, section);
  BITMAPINFO colour{};
  colour.bmiHeader = BITMAPINFOHEADER{40, kW, kH, 1, 24, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(kH, StretchDIBits(memory, 0, 0, kW, kH, 0, 0, kW, kH, rgb, &colour, DIB_RGB_COLORS, SRCCOPY));
  const auto* rows = static_cast<const std::uint8_t*>(sectionBits);
  for (int row = 0; row < kH; ++row)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(rgb[row * 24 + 3 * x + c], rows[(row * kW + x) * 4 + c]) << x << "," << row;
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(section);
}

// Constant and per-pixel (premultiplied) alpha blends; a source rectangle
// beyond the source bitmap fails.
TEST(PlatGdi, AlphaBlend) {
  Page page(4, 1);
  HDC mem = CreateCompatibleDC(page.dc);
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{40, 4, 1, 1, 32, 0, 16, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(page.dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  auto* p = static_cast<std::uint8_t*>(bits);
  for (int x = 0; x < 4; ++x) {  // black at alpha 0, 85, 170, 255 (premultiplied: colour 0)
    p[4 * x] = p[4 * x + 1] = p[4 * x + 2] = 0;
    p[4 * x + 3] = static_cast<std::uint8_t>(85 * x);
  }
  SelectObject(mem, section);
  EXPECT_TRUE(GdiAlphaBlend(page.dc, 0, 0, 4, 1, mem, 0, 0, 4, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
  for (int x = 0; x < 4; ++x) {
    const std::uint32_t v = 255 * (255 - 85 * x) / 255;
    EXPECT_EQ(page.At(x, 0), v << 16 | v << 8 | v) << x;
  }
  PatBlt(page.dc, 0, 0, 4, 1, WHITENESS);
  EXPECT_TRUE(GdiAlphaBlend(page.dc, 0, 0, 4, 1, mem, 0, 0, 4, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0}));
  EXPECT_EQ(page.At(0, 0), 0x7F7F7Fu);  // (0 x 128 + 255 x 127) / 255
  EXPECT_FALSE(GdiAlphaBlend(page.dc, 0, 0, 4, 1, mem, 1, 0, 4, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0}));
  DeleteDC(mem);
  DeleteObject(section);
}

// A per-pixel blend of every source alpha (clear, partial and opaque
// pixels; a clear one with colour left in it too) and of a row of opaque
// pixels in every colour over a coloured page, at four constant alphas,
// stretched, at its own size, and as rows handed over one by one (the page
// cut by a clip of two boxes for the rows): each pixel as the blend's
// formula has it, inside the clip, and the page as it was outside.
TEST(PlatGdi, AlphaBlendEveryAlpha) {
  constexpr int kSource = 256;
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{40, kSource, 2, 1, 32, 0, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  auto* p = static_cast<std::uint8_t*>(bits);
  std::uint8_t source[2][kSource][4];  // blue, green, red, alpha
  std::vector<std::uint32_t> rows[2] = {std::vector<std::uint32_t>(kSource), std::vector<std::uint32_t>(kSource)};
  for (int x = 0; x < kSource; ++x) {
    const std::uint8_t a = static_cast<std::uint8_t>(x == 1 ? 0 : x);
    source[0][x][0] = static_cast<std::uint8_t>(a * 3 / 4);
    source[0][x][1] = static_cast<std::uint8_t>(x == 1 ? 9 : a / 2);  // x 1: clear, but not all zero
    source[0][x][2] = a;
    source[0][x][3] = a;
    source[1][x][0] = static_cast<std::uint8_t>(x);
    source[1][x][1] = static_cast<std::uint8_t>(255 - x);
    source[1][x][2] = static_cast<std::uint8_t>(x * 77 % 256);
    source[1][x][3] = 255;
    for (int y = 0; y < 2; ++y) {
      std::memcpy(p + 4 * ((1 - y) * kSource + x), source[y][x], 4);  // bottom row first
      std::memcpy(&rows[y][static_cast<size_t>(x)], source[y][x], 4);  // the same as 0xAARRGGBB words
    }
  }
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, section);
  enum class Way { kStretched, kOwnSize, kRows };
  const struct {
    Way way;
    int target;
    const char* what;
  } cases[] = {{Way::kStretched, 300, "stretched"}, {Way::kOwnSize, kSource, "at its own size"},
               {Way::kRows, kSource, "row by row"}};
  for (const auto& c : cases) {
    for (const int constant : {255, 200, 77, 0}) {
      Page page(c.target, 2);
      const auto under = [](int x, int y) {
        return static_cast<std::uint32_t>((x * 7 % 256) << 16 | (90 + 40 * y) << 8 | (255 - (x + 50 * y) % 256));
      };
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < c.target; ++x) {
          const std::uint32_t u = under(x, y);
          SetPixel(page.dc, x, y, RGB(u >> 16, (u >> 8) & 0xFF, u & 0xFF));
        }
      const auto clipped = [&](int x) { return c.way == Way::kRows && ((x >= 40 && x < 90) || x >= 200); };
      if (c.way == Way::kRows) {
        HRGN left = CreateRectRgn(0, 0, 40, 2), middle = CreateRectRgn(90, 0, 200, 2);
        CombineRgn(left, left, middle, RGN_OR);
        SelectClipRgn(page.dc, left);
        DeleteObject(left);
        DeleteObject(middle);
        PlatDcRowBlend blend(page.dc, 0, 0, kSource, 2, constant);
        ASSERT_TRUE(blend.Drawing());
        for (int y = 0; y < 2; ++y) {
          EXPECT_TRUE(blend.RowDrawn(y));
          blend.Blend(y, rows[y].data());
        }
      } else {
        ASSERT_TRUE(GdiAlphaBlend(page.dc, 0, 0, c.target, 2, mem, 0, 0, kSource, 2,
                                  BLENDFUNCTION{AC_SRC_OVER, 0, static_cast<BYTE>(constant), AC_SRC_ALPHA}));
      }
      EXPECT_EQ(page.Mismatches([&](int x, int y) {
        const std::uint32_t d = under(x, y);
        if (clipped(x)) return d;
        const std::uint8_t* s = source[y][static_cast<long long>(x) * kSource / c.target];
        const int sa = s[3] * constant / 255;
        const int dv[3] = {static_cast<int>(d & 0xFF), static_cast<int>((d >> 8) & 0xFF), static_cast<int>(d >> 16)};
        std::uint32_t out = 0;
        for (int k = 0; k < 3; ++k)
          out |= static_cast<std::uint32_t>(std::min(255, s[k] * constant / 255 + dv[k] * (255 - sa) / 255)) << (8 * k);
        return out;
      }), 0) << c.what << ", constant alpha " << constant;
    }
  }
  DeleteDC(mem);
  DeleteObject(section);
}

// Rows blended onto a 32-bit section keep the blend's alpha as the section's
// alpha bytes; rows outside the context's bitmap draw nothing.
TEST(PlatGdi, RowBlendOntoSectionsKeepsAlpha) {
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{40, 2, 2, 1, 32, 0, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  auto* p = static_cast<std::uint32_t*>(bits);
  for (int i = 0; i < 4; ++i) p[i] = 0x80402010u;  // premultiplied, alpha 0x80
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, section);
  {
    // The bottom-up section's first row in memory is the picture's lower row.
    PlatDcRowBlend blend(mem, 0, 1, 2, 1, 255);
    ASSERT_TRUE(blend.Drawing());
    const std::uint32_t pixels[2] = {0x40200000u, 0u};  // alpha 0x40, then clear
    blend.Blend(0, pixels);
  }
  const int a = 0x40 + 0x80 * (255 - 0x40) / 255, r = 0x20 + 0x40 * (255 - 0x40) / 255;
  const int g = 0x20 * (255 - 0x40) / 255, b = 0x10 * (255 - 0x40) / 255;
  EXPECT_EQ(p[0], static_cast<std::uint32_t>(a << 24 | r << 16 | g << 8 | b));
  EXPECT_EQ(p[1], 0x80402010u) << "a clear pixel leaves the section as it was";
  EXPECT_EQ(p[2], 0x80402010u) << "the upper row is not drawn";
  EXPECT_FALSE(PlatDcRowBlend(mem, 0, 5, 2, 1, 255).Drawing()) << "below the bitmap";
  DeleteDC(mem);
  DeleteObject(section);
}

// A 4 x 3 source whose every pixel has its own colour, RampColour(x, y).
std::uint32_t RampColour(int x, int y) { return static_cast<std::uint32_t>(40 * x + 1) << 16 | (60 * y + 2) << 8 | 7; }
void PaintRamp(HDC dc) {
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) SetPixel(dc, x, y, RGB(RampColour(x, y) >> 16, (RampColour(x, y) >> 8) & 0xFF, 7));
}

// A plain copy from a bitmap partly outside the source rectangle: target
// pixels without a source pixel keep what they had; the others take it.
TEST(PlatGdi, BitBltCopiesWhatTheSourceCovers) {
  Page source(4, 3);
  HDC mem = source.dc;
  PaintRamp(mem);
  const auto colour = RampColour;
  struct Case {
    int x, y, w, h, sx, sy;
  };
  for (const Case c : {Case{2, 1, 5, 3, 1, 0}, Case{0, 0, 3, 3, -1, 0}, Case{1, 0, 4, 4, 0, -1}}) {
    Page page(6, 4);
    PatBlt(page.dc, 0, 0, 6, 4, WHITENESS);
    ASSERT_TRUE(BitBlt(page.dc, c.x, c.y, c.w, c.h, mem, c.sx, c.sy, SRCCOPY));
    EXPECT_EQ(page.Mismatches([&](int x, int y) -> std::uint32_t {
      const int u = c.sx + x - c.x, v = c.sy + y - c.y;
      const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
      return inside && u >= 0 && u < 4 && v >= 0 && v < 3 ? colour(u, v) : 0xFFFFFFu;
    }), 0) << c.x << "," << c.y << " from " << c.sx << "," << c.sy;
  }
}

// A stretched copy takes each target pixel from the source pixel its offset
// maps to (mirrored for a negative extent), inside the clip region only, and
// leaves target pixels whose source lies outside the bitmap as they were.
TEST(PlatGdi, StretchBltCopiesTheMappedSourcePixels) {
  Page source(4, 3);
  HDC mem = source.dc;
  PaintRamp(mem);
  const auto colour = RampColour;
  struct Case {
    int x, y, w, h, sx, sy, sw, sh;
    bool clip;
  };
  for (const Case c : {Case{0, 0, 9, 7, 0, 0, 4, 3, false}, Case{1, 1, 3, 2, 0, 0, 4, 3, false},
                       Case{8, 6, -9, -7, 0, 0, 4, 3, false}, Case{0, 0, 9, 7, -1, 1, 4, 3, false},
                       Case{0, 0, 9, 7, 0, 0, 4, 3, true}}) {
    Page page(10, 8);
    PatBlt(page.dc, 0, 0, 10, 8, WHITENESS);
    if (c.clip) {
      HRGN region = CreateRectRgn(2, 1, 6, 5);
      SelectClipRgn(page.dc, region);
      DeleteObject(region);
    }
    ASSERT_TRUE(StretchBlt(page.dc, c.x, c.y, c.w, c.h, mem, c.sx, c.sy, c.sw, c.sh, SRCCOPY));
    int x0 = c.x, y0 = c.y, w = c.w, h = c.h;
    const bool flipX = w < 0, flipY = h < 0;
    if (flipX) x0 += w + 1, w = -w;
    if (flipY) y0 += h + 1, h = -h;
    EXPECT_EQ(page.Mismatches([&](int x, int y) -> std::uint32_t {
      const bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h &&
                          (!c.clip || (x >= 2 && x < 6 && y >= 1 && y < 5));
      if (!inside) return 0xFFFFFFu;
      const int du = (x - x0) * c.sw / w, dv = (y - y0) * c.sh / h;
      const int u = flipX ? c.sx + c.sw - 1 - du : c.sx + du, v = flipY ? c.sy + c.sh - 1 - dv : c.sy + dv;
      return u >= 0 && u < 4 && v >= 0 && v < 3 ? colour(u, v) : 0xFFFFFFu;
    }), 0) << c.x << "," << c.y << " " << c.w << "x" << c.h << " from " << c.sx << "," << c.sy;
  }
}

// Drawing into a DIB section lands in its bottom-up rows.
TEST(PlatGdi, DibSectionRowsFollowDrawing) {
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{40, 3, 2, 1, 24, 0, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, section);
  SetPixel(mem, 1, 0, RGB(10, 20, 30));  // top row = memory row 1
  const auto* p = static_cast<const std::uint8_t*>(bits);
  EXPECT_EQ(p[12 + 3], 30);
  EXPECT_EQ(p[12 + 4], 20);
  EXPECT_EQ(p[12 + 5], 10);
  static_cast<std::uint8_t*>(bits)[0] = 200;  // written by hand: bottom-left blue
  EXPECT_EQ(GetPixel(mem, 0, 1), RGB(0, 0, 200));
  DeleteDC(mem);
  DeleteObject(section);
}

// PlgBlt turns a source rectangle onto a parallelogram: a quarter turn here.
TEST(PlatGdi, PlgBltQuarterTurn) {
  Page page(6, 6);
  HDC mem = CreateCompatibleDC(page.dc);
  HBITMAP src = CreateCompatibleBitmap(page.dc, 3, 2);
  SelectObject(mem, src);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) SetPixel(mem, x, y, RGB(0, 0, 10 * (y * 3 + x)));
  // Upper-left at (4, 0), upper-right at (4, 3), lower-left at (2, 0): the top
  // row runs down the right column.
  const POINT corners[3] = {{4, 0}, {4, 3}, {2, 0}};
  EXPECT_TRUE(PlgBlt(page.dc, corners, mem, 0, 0, 3, 2, nullptr, 0, 0));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(page.At(3 - y, x), std::uint32_t(10 * (y * 3 + x))) << x << "," << y;
  EXPECT_EQ(page.At(1, 0), kWhite);
  DeleteDC(mem);
  DeleteObject(src);
}

// Shapes follow the world transform in the advanced graphics mode.
TEST(PlatGdi, WorldTransformMovesShapes) {
  Page page(20, 20);
  const XFORM shift{1, 0, 0, 1, 10, 5};
  EXPECT_FALSE(SetWorldTransform(page.dc, &shift));  // compatible mode refuses it
  SetGraphicsMode(page.dc, GM_ADVANCED);
  EXPECT_TRUE(SetWorldTransform(page.dc, &shift));
  SelectObject(page.dc, GetStockObject(NULL_PEN));
  SelectObject(page.dc, GetStockObject(BLACK_BRUSH));
  const POINT square[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  Polygon(page.dc, square, 4);
  EXPECT_EQ(page.Mismatches([](int x, int y) {
    return x >= 10 && x < 14 && y >= 5 && y < 9 ? kBlack : kWhite;
  }), 0) << page.Dump();
}

}  // namespace

TEST(PlatGdi, AnObjectDeletedWhileSelectedOnTheScreenLeavesNoSelectionBehind) {
  // The usual select, use, restore, delete, where the "previous" selection
  // of the shared screen context was none and so could not be restored.
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  LOGFONTW font{};
  font.lfHeight = 40;
  HFONT handle = CreateFontIndirectW(&font);
  HGDIOBJ old = SelectObject(screen, handle);
  SelectObject(screen, old);
  DeleteObject(handle);
  EXPECT_NE(GetCurrentObject(screen, OBJ_FONT), static_cast<HGDIOBJ>(handle));
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  SelectObject(screen, pen);
  DeleteObject(pen);
  EXPECT_EQ(GetCurrentObject(screen, OBJ_PEN), nullptr);
  ReleaseDC(nullptr, screen);
}
