// Japanese text through the device context: the Windows faces resolve to the
// IPA fonts, and a run drawn by TextOutW matches the same run drawn through
// the GDI+ layer in IPAGothic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/plat_gdi.h"
#include "platform/plat_gdiplus.h"
#include "platform/plat_logfont.h"

namespace {

TEST(TextDraw, WindowsJapaneseFacesResolveToIpaFonts) {
  struct Case { const char16_t* face; const char* family; };
  const Case cases[] = {{u"MS Gothic", "IPAGothic"},   {u"ＭＳ ゴシック", "IPAGothic"},
                        {u"MS Mincho", "IPAMincho"},   {u"ＭＳ 明朝", "IPAMincho"},
                        {u"MS UI Gothic", "IPAPGothic"}, {u"メイリオ", "IPAPGothic"},
                        {u"@MS Gothic", "IPAGothic"}};
  for (const auto& c : cases) EXPECT_EQ(PlatResolvedFontFamily(c.face), c.family);
}

std::vector<std::uint32_t> Pixels(HDC dc) {
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &px, &w, &h);
  for (auto& p : px) p &= 0xFFFFFF;
  return px;
}

TEST(TextDraw, JapaneseRunInIpaGothic) {
  const int W = 120, H = 40;
  const char16_t text[] = u"日本語";
  HDC gdi = PlatCreateSurfaceDC(W, H, 96);
  LOGFONTW lf{};
  lf.lfHeight = -24;
  lf.lfWeight = 400;
  lf.lfQuality = 3;  // no anti-aliasing, for a pixel comparison
  std::copy_n(u"ＭＳ ゴシック", 7, lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(gdi, font);
  SetBkMode(gdi, TRANSPARENT);
  EXPECT_TRUE(TextOutW(gdi, 4, 6, text, 3));
  SelectObject(gdi, old);
  DeleteObject(font);

  // The same run through the GDI+ layer, named IPAGothic directly.
  HDC plus = PlatCreateSurfaceDC(W, H, 96);
  GpGraphics* g = nullptr;
  ASSERT_EQ(GdipCreateFromHDC(plus, &g), Ok);
  GdipSetTextRenderingHint(g, TextRenderingHintSingleBitPerPixel);
  GpFont* gpFont = nullptr;
  ASSERT_EQ(GdipCreateFontByName(u"IPAGothic", 24, 0, &gpFont), Ok);
  GpBrush* black = nullptr;
  GdipCreateSolidFill(0xFF000000u, &black);
  const GpRectF at{4, 6, 0, 0};
  EXPECT_EQ(GdipDrawString(g, text, 3, gpFont, &at, nullptr, black), Ok);
  GdipDeleteBrush(black);
  GdipDeleteFont(gpFont);
  GdipDeleteGraphics(g);

  const auto a = Pixels(gdi), b = Pixels(plus);
  int ink = 0, differ = 0, minX = W, maxX = -1;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const std::size_t i = std::size_t(y) * W + x;
      if (a[i] != 0xFFFFFF) {
        ++ink;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
      if (a[i] != b[i]) ++differ;
    }
  EXPECT_GT(ink, 150);                 // three full-width characters of ink
  EXPECT_GE(minX, 4);
  EXPECT_LE(maxX, 4 + 3 * 24);         // each advances one em of 24 pixels
  EXPECT_GT(maxX - minX, 50);
  EXPECT_LE(differ, ink / 20) << differ << " of " << ink;
  if (const char* dir = std::getenv("VELUNOR_PNG_DIR")) {
    PlatDcSavePng(gdi, (std::filesystem::path(dir) / "text_gdi.png").c_str());
    PlatDcSavePng(plus, (std::filesystem::path(dir) / "text_gdiplus.png").c_str());
  }
  DeleteDC(gdi);
  DeleteDC(plus);
}

struct Box {
  int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
};

Box InkBox(HDC dc, int w, int h) {
  const auto px = Pixels(dc);
  Box b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[std::size_t(y) * w + x] != 0xFFFFFF) {
        b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
      }
  return b;
}

// A vertical "@" face stacks its characters downward; an escapement of 90
// degrees runs a horizontal face upward from the origin.
TEST(TextDraw, VerticalFacesAndEscapement) {
  const char16_t text[] = u"日本語";
  struct Case { const char16_t* face; int escapement; };
  for (const Case c : {Case{u"@ＭＳ ゴシック", 2700}, Case{u"ＭＳ ゴシック", 900}}) {
    HDC dc = PlatCreateSurfaceDC(100, 100, 96);
    LOGFONTW lf{};
    lf.lfHeight = -20;
    lf.lfEscapement = c.escapement;
    std::copy_n(c.face, std::char_traits<char16_t>::length(c.face), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const int originY = c.escapement == 900 ? 80 : 10;
    TextOutW(dc, 40, originY, text, 3);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(font);
    const Box b = InkBox(dc, 100, 100);
    EXPECT_GT(b.maxY - b.minY, 45) << c.escapement;  // three characters tall
    EXPECT_LT(b.maxX - b.minX, 26) << c.escapement;  // one character wide
    if (c.escapement == 900) EXPECT_LE(b.maxY, originY);  // above the origin
    else EXPECT_GE(b.minY, originY);                     // below it
    DeleteDC(dc);
  }
}

}  // namespace
