// Drawing packed images with opacity, keys, ink and multiply mode: pixels
// computed here from the blend rules, and the path taken read from the calls
// the recording device context logs.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "dib_test_image.h"
#include "graphics/dib_draw.h"
#include "platform/plat_gdi.h"
#include "platform/plat_mfc_gdi.h"

namespace {

using namespace dibtest;

struct Page {
  HDC dc;
  CDC cdc;
  int w;
  Page(int width, int height, COLORREF fill) : dc(PlatCreateSurfaceDC(width, height, 96)), cdc(dc), w(width) {
    HBRUSH b = CreateSolidBrush(fill);
    RECT r{0, 0, width, height};
    FillRect(dc, &r, b);
    DeleteObject(b);
    PlatDcStartRecording(dc);
  }
  ~Page() { DeleteDC(dc); }
  std::uint32_t At(int x, int y) const {  // 0xRRGGBB
    std::vector<std::uint32_t> px;
    int ww = 0, hh = 0;
    PlatDcReadPixels(dc, &px, &ww, &hh);
    return px[std::size_t(y) * ww + x] & 0xFFFFFF;
  }
  std::vector<std::string> Calls(const char* name) const { return PlatDcRecordLines(dc, name); }
};

// A one-row 24-bit image of the given (blue, green, red) pixels.
DibPtr Row24(const std::vector<std::array<int, 3>>& pixels) {
  DibPtr d = Make(static_cast<int>(pixels.size()), 1, 24);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    SetBgr(d.get(), static_cast<int>(i), 0, pixels[i][0], pixels[i][1], pixels[i][2]);
  return d;
}

TEST(DibDrawKeys, ExactAndToleranceKeys) {
  const std::vector<std::array<int, 3>> px = {{255, 255, 255}, {254, 255, 255}, {250, 255, 255}, {255, 247, 255}};
  DibPtr image = Row24(px);
  struct Case { std::uint32_t key; bool transparent[4]; };
  const Case cases[] = {
      {0x80FFFFFFu, {true, false, false, false}},
      {0xC3FFFFFFu, {true, true, true, false}},   // tolerance 30: 3 and 15 pass, 32 does not
      {0x83FFFFFFu, {true, false, false, false}},  // bit 30 clear: exact only
  };
  for (const auto& c : cases) {
    // The blend loop steps by (sx2 - sx1) / width, the scaled drawing takes
    // inclusive source corners: both cover the four pixels once.
    for (bool blend : {true, false}) {
      Page page(4, 1, RGB(0, 0, 128));
      if (blend) EXPECT_EQ(QyDibDrawBlend(&page.cdc, 0, 0, 3, 0, image.get(), 0, 0, 4, 1, 255, c.key, 0, 0), 1);
      else EXPECT_EQ(QyDibDrawScaled(&page.cdc, 0, 0, 3, 0, image.get(), 0, 0, 3, 0, 255, c.key, 0, 0), 1);
      for (int x = 0; x < 4; ++x) {
        const std::uint32_t drawn = std::uint32_t(px[x][2]) << 16 | px[x][1] << 8 | px[x][0];
        EXPECT_EQ(page.At(x, 0), c.transparent[x] ? 0x000080u : drawn) << std::hex << c.key << " " << x << " " << blend;
      }
    }
  }
}

TEST(DibDrawPaths, DirectKeyedAndComposing) {
  DibPtr image = Row24({{0, 0, 0}, {100, 100, 100}});
  {
    Page page(2, 1, RGB(255, 255, 255));
    QyDibDrawScaled(&page.cdc, 0, 0, 1, 0, image.get(), 0, 0, 1, 0, 255, 0, 0, 0);
    EXPECT_EQ(page.Calls("StretchDIBits").size(), 1u);  // drawn straight onto the target
    EXPECT_TRUE(page.Calls("AlphaBlend").empty());
  }
  {
    Page page(2, 1, RGB(255, 255, 255));
    QyDibDrawScaled(&page.cdc, 0, 0, 1, 0, image.get(), 0, 0, 1, 0, 128, 0, 0, 0);
    EXPECT_EQ(page.Calls("AlphaBlend"), std::vector<std::string>{"AlphaBlend 0 0 2 1 0 0 2 1 128 0"});
    EXPECT_EQ(page.At(0, 0), 0x7F7F7Fu);  // (0 x 128 + 255 x 127) / 255
  }
  {
    Page page(2, 1, RGB(200, 200, 200));
    QyDibDrawScaled(&page.cdc, 0, 0, 1, 0, image.get(), 0, 0, 1, 0, 255, 0, 0, kQyDrawMultiply);
    EXPECT_TRUE(page.Calls("StretchDIBits").empty());
    EXPECT_EQ(page.Calls("BitBlt").size(), 1u);  // the composed area copied back
    EXPECT_EQ(page.At(0, 0), 0u);                // black multiplies to black
    const int v = 200 * (65025 - 255 * 155) / 65025;
    EXPECT_EQ(page.At(1, 0), std::uint32_t(v) * 0x010101u);
  }
}

TEST(DibDrawInk, TwoColourImageTakesTheForeground) {
  DibPtr mono = Make(4, 1, 1, {0x000000, 0xFFFFFF});  // entry 0 black (darker), 1 white
  SetIndex(mono.get(), 1, 0, 1);
  SetIndex(mono.get(), 3, 0, 1);
  std::vector<std::uint8_t> before(reinterpret_cast<std::uint8_t*>(mono.get()) + 40,
                                   reinterpret_cast<std::uint8_t*>(mono.get()) + 48);
  Page page(4, 1, RGB(0, 255, 0));
  EXPECT_EQ(QyDibDrawScaled(&page.cdc, 0, 0, 3, 0, mono.get(), 0, 0, 3, 0, 255, 0, RGB(255, 0, 0), 0), 1);
  EXPECT_EQ(page.At(0, 0), 0xFF0000u);
  EXPECT_EQ(page.At(1, 0), 0xFFFFFFu);
  EXPECT_EQ(std::vector<std::uint8_t>(reinterpret_cast<std::uint8_t*>(mono.get()) + 40,
                                      reinterpret_cast<std::uint8_t*>(mono.get()) + 48),
            before);
  // With white as key the ink alone is drawn.
  Page keyed(4, 1, RGB(0, 255, 0));
  QyDibDrawScaled(&keyed.cdc, 0, 0, 3, 0, mono.get(), 0, 0, 3, 0, 255, 0x80FFFFFFu, RGB(0, 0, 255), 0);
  EXPECT_EQ(keyed.At(0, 0), 0x0000FFu);
  EXPECT_EQ(keyed.At(1, 0), 0x00FF00u);
}

TEST(DibBlendOnto, MultiplyAndAlphaOnto32Bits) {
  DibPtr target = Make(2, 1, 24);
  SetBgr(target.get(), 0, 0, 10, 100, 200);
  SetBgr(target.get(), 1, 0, 10, 100, 200);
  DibPtr image = Row24({{255, 255, 255}, {0, 0, 0}});
  EXPECT_EQ(QyDibBlendOnto(target.get(), nullptr, 0, 0, 2, 1, image.get(), nullptr, 0, 0, 0, 255, kQyDrawMultiply), 1);
  EXPECT_EQ(Px(target.get(), 0, 0)[2], 200);  // white leaves the target
  EXPECT_EQ(Px(target.get(), 1, 0)[2], 0);    // black at full weight makes it black
  // Both 32 bits: the target's alpha becomes J + (255 - J) x I / 255.
  DibPtr t32 = Make(1, 1, 32);
  SetBgr(t32.get(), 0, 0, 0, 0, 0, 0);  // transparent target
  DibPtr s32 = Make(1, 1, 32);
  SetBgr(s32.get(), 0, 0, 200, 100, 50, 128);
  QyDibBlendOnto(t32.get(), nullptr, 0, 0, 1, 1, s32.get(), nullptr, 0, 0, 0, 255, 0);
  EXPECT_EQ(Px(t32.get(), 0, 0)[3], 128);
  EXPECT_EQ(Px(t32.get(), 0, 0)[0], 200 * 128 / 255);
  EXPECT_EQ(QyDibBlendOnto(t32.get(), nullptr, 0, 0, 0, 1, s32.get(), nullptr, 0, 0, 0, 255, 0), 0);
}

TEST(DibDrawBlend, PixelAlphaTimesOpacity) {
  DibPtr image = Make(1, 1, 32);
  SetBgr(image.get(), 0, 0, 0, 0, 0, 128);
  for (auto [opacity, weight] : {std::pair{255, 128}, std::pair{128, 64}}) {
    Page page(1, 1, RGB(255, 255, 255));
    QyDibDrawBlend(&page.cdc, 0, 0, 0, 0, image.get(), 0, 0, 1, 1, static_cast<std::uint32_t>(opacity), 0, 0, 0);
    const std::uint32_t v = static_cast<std::uint32_t>((255 - weight) * 255 / 255);
    EXPECT_EQ(page.At(0, 0), v * 0x010101u) << opacity;
  }
}

TEST(DibCmyk, ConversionAndDrawing) {
  struct Case { int c, m, y, k, r, g, b; };
  const Case cases[] = {{0, 0, 0, 0, 255, 255, 255}, {0, 0, 0, 255, 0, 0, 0}, {255, 0, 0, 0, 0, 255, 255},
                        {0, 128, 0, 51, 204, 102, 204}};
  for (const auto& c : cases) {
    int r = -1, g = -1, b = -1;
    QyCmykToRgb(c.c, c.m, c.y, c.k, &r, &g, &b);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
  }
  DibPtr cmyk = Make(1, 1, 32);
  SetBgr(cmyk.get(), 0, 0, 0, 0, 255, 0);  // bytes yellow 0, magenta 0, cyan 255, black 0
  Page page(1, 1, RGB(0, 0, 0));
  EXPECT_EQ(QyDibDrawCmyk(&page.cdc, 0, 0, 0, 0, cmyk.get(), 0, 0, 1, 1, 0), 1);
  EXPECT_EQ(page.At(0, 0), 0x00FFFFu);
}

TEST(DibAlphaBlend, LargeFailedBlendsRetryInTilesOnlyAboveAThousand) {
  HDC source = PlatCreateSurfaceDC(10, 10, 96);  // too small: every system blend fails
  for (auto [w, h, calls] : {std::tuple{1500, 800, 1u}, std::tuple{1500, 1500, 2u}}) {
    Page page(1, 1, 0);
    EXPECT_EQ(QyAlphaBlend(page.dc, 0, 0, w, h, source, 0, 0, 128, 0), 0);
    EXPECT_EQ(page.Calls("AlphaBlend").size(), calls) << w << "x" << h;
  }
  DeleteDC(source);
}

}  // namespace
