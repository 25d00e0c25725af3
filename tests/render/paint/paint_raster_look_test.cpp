// The colours raster images are drawn in: grey display, plane colours and
// masks of palette images, the ink of two-colour images through the colour
// filter, fading towards white, white left out of composed images, exact
// and tolerance keys and constant alpha; the caller's image is the same
// afterwards. Each case is drawn upright through the corner form and turned
// through the placed form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "../../support/dc_pixels.h"
#include "../../support/test_dib.h"
#include "crs/view_transform.h"
#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"
#include "picture_view.h"
#include "render/paint/orv_paint.h"

namespace {

constexpr uint32_t kBackground = 0x204060;  // 0xRRGGBB

std::vector<uint8_t> Bytes(const PackedDib* dib) {
  const auto* p = reinterpret_cast<const uint8_t*>(dib);
  return std::vector<uint8_t>(p, p + test_support::DibBytes(dib));
}

// The picture view on a surface of the background colour.
struct LookView : PictureView {
  LookView() {
    HBRUSH brush = CreateSolidBrush(RGB(kBackground >> 16, (kBackground >> 8) & 0xFF, kBackground & 0xFF));
    RECT all{0, 0, kPictureView, kPictureView};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
};

// The image drawn onto the square (20, 20)-(80, 80), upright through the
// corner form (turned 0) or a quarter turn through the placed form; the
// colour at the square's centre, after checking that the caller's image
// came back unchanged.
uint32_t DrawnCentre(const PackedDib* image, const RasterLook& look, bool turned, int x = 50, int y = 50,
                     int flags = 0) {
  LookView view;
  view.paint.colorFilterColor[0x0000FF] = 0x00FF00;          // red ink shows green
  view.paint.colorFilterColor[0x00FFFF] = 0x02000000;        // yellow ink is hidden
  const std::vector<uint8_t> before = Bytes(image);
  if (turned) {
    const QyRotRect placement{50, 50, 60, 60, 0};
    view.paint.DrawRotatedRasterImage(image, &placement, look.fgColor, look.planes, look.keyMode, look.keyColor,
                                      look.type, look.alpha, 0, M_PI / 2, flags);
  } else {
    const _FPOINT corners[4] = {{20, 20, 0}, {20, 80, 0}, {80, 80, 0}, {80, 20, 0}};
    view.paint.DrawRasterImage(image, corners, look.fgColor, look.planes, look.keyMode, look.keyColor, look.type,
                               look.alpha, flags);
  }
  EXPECT_EQ(before, Bytes(image)) << "the caller's image is unchanged";
  const _FPOINT at = view.Device(x, y);
  return test_support::PixelAt(view.dc, static_cast<int>(at.x), static_cast<int>(at.y));
}

int Blend(int target, int source, int alpha) { return (source * alpha + target * (255 - alpha) + 127) / 255; }

uint32_t BlendRgb(uint32_t over, int alpha) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16})
    out |= static_cast<uint32_t>(Blend((kBackground >> shift) & 0xFF, (over >> shift) & 0xFF, alpha)) << shift;
  return out;
}

void ExpectNear(uint32_t expected, uint32_t actual, int tolerance) {
  for (int shift : {0, 8, 16})
    EXPECT_NEAR(static_cast<int>((expected >> shift) & 0xFF), static_cast<int>((actual >> shift) & 0xFF), tolerance)
        << std::hex << expected << " / " << actual;
}

}  // namespace

TEST(RasterLook, TrueColourImagesInGreyFadedKeyedAndBlended) {
  const uint32_t colour = 0x3C78B4;  // r 60, g 120, b 180: grey (11 x 180 + 59 x 120 + 30 x 60) / 100 = 108
  struct Case {
    const char* what;
    uint32_t pixel;
    int bits;
    RasterLook look;
    uint32_t expected;
    int tolerance;
  } cases[] = {
      {"opaque", colour, 24, {}, colour, 0},
      {"grey of 24 bits, lightened by 30", colour, 24, {0xFE000000u}, 0x8A8A8A, 0},
      {"grey of 32 bits, not lightened", colour, 32, {0xFE000000u}, 0x6C6C6C, 0},
      {"faded with alpha 0: white", colour, 24, {0xFFFFFF, nullptr, 0, 0, 3, 0}, 0xFFFFFF, 0},
      {"faded with alpha 255: unchanged", colour, 24, {0xFFFFFF, nullptr, 0, 0, 3, 255}, colour, 0},
      // (v x 128 - 128 x 255 + 65025) / 255 for 60, 120 and 180.
      {"faded half way", colour, 24, {0xFFFFFF, nullptr, 0, 0, 3, 128}, 0x9DBBD9, 0},
      {"the key colour is not faded and stays out", colour, 24,
       {0xFFFFFF, nullptr, 1, 0xB4783C, 3, 0}, kBackground, 0},
      {"exact key", colour, 24, {0xFFFFFF, nullptr, 1, 0xB4783C, 0, 255}, kBackground, 0},
      {"exact key one level off draws", colour, 24, {0xFFFFFF, nullptr, 1, 0xB4783D, 0, 255}, colour, 0},
      // Tolerance 3 x 10: 3 |dB| + 4 |dG| + 3 |dR| up to 30 is the key.
      {"tolerance key within 30", colour, 24, {0xFFFFFF, nullptr, 0x40 | 3, 0xB0783C, 0, 255}, kBackground, 0},
      {"tolerance key beyond 30", colour, 24, {0xFFFFFF, nullptr, 0x40 | 3, 0xB4703C, 0, 255}, colour, 0},
      {"constant alpha", colour, 24, {0xFFFFFF, nullptr, 0, 0, 1, 100}, BlendRgb(colour, 100), 1},
      {"composed: other colours blended", colour, 24, {0xFFFFFF, nullptr, 0, 0, 2, 100}, BlendRgb(colour, 100), 1},
      {"composed: white left out", 0xFFFFFF, 24, {0xFFFFFF, nullptr, 0, 0, 2, 200}, kBackground, 0},
      {"alpha 0 of type 0 is opaque", colour, 24, {0xFFFFFF, nullptr, 0, 0, 0, 0}, colour, 0},
  };
  for (const Case& c : cases) {
    for (bool turned : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (turned ? ", turned" : ""));
      PackedDib* image = test_support::MakeDib24(4, 4, [&](int, int) { return c.pixel; });
      if (c.bits == 32) {
        PackedDib* deep = QyDibAlloc(kDibHeaderSize + 4 * 4 * 4);
        std::memcpy(deep, image, kDibHeaderSize);
        deep->biBitCount = 32;
        uint8_t* out = QyDibBits(deep);
        for (int i = 0; i < 16; ++i)
          out[4 * i] = c.pixel & 0xFF, out[4 * i + 1] = (c.pixel >> 8) & 0xFF, out[4 * i + 2] = (c.pixel >> 16) & 0xFF,
                  out[4 * i + 3] = 255;
        QyDibFree(image);
        image = deep;
      }
      ExpectNear(c.expected, DrawnCentre(image, c.look, turned), c.tolerance);
      QyDibFree(image);
    }
  }
}

TEST(RasterLook, CmykImagesDrawOpaqueInTheirRgbColours) {
  struct Case {
    const char* what;
    uint8_t bytes[4];  // yellow, magenta, cyan, black
    RasterLook look;
    int flags;
    uint32_t expected;
  } cases[] = {
      {"no ink at all is white", {0, 0, 0, 0}, {}, OrvPaint::kRasterCmyk, 0xFFFFFF},
      {"full black", {10, 20, 30, 255}, {}, OrvPaint::kRasterCmyk, 0x000000},
      {"full cyan", {0, 0, 255, 0}, {}, OrvPaint::kRasterCmyk, 0x00FFFF},
      // K = 0.2: red 255 x 0.8 = 204, green 0.8 x 127 = 101.6, blue 0.8 x 191 = 152.8, rounded.
      {"mixed with some black", {64, 128, 0, 51}, {}, OrvPaint::kRasterCmyk, 0xCC6699},
      {"key and alpha do not apply", {64, 128, 0, 51}, {0xFFFFFF, nullptr, 1, 0x9966CC, 1, 60}, OrvPaint::kRasterCmyk,
       0xCC6699},
      {"without the flag the bytes are blue, green, red, alpha", {64, 128, 0, 255}, {}, 0, 0x008040},
  };
  for (const Case& c : cases) {
    for (bool turned : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (turned ? ", turned" : ""));
      PackedDib* image = test_support::NewTestDib(4, 4, 32, 0);
      uint8_t* bits = QyDibBits(image);
      for (int i = 0; i < 16; ++i) std::memcpy(bits + 4 * i, c.bytes, 4);
      EXPECT_EQ(c.expected, DrawnCentre(image, c.look, turned, 50, 50, c.flags));
      QyDibFree(image);
    }
  }
}

TEST(RasterLook, PaletteImagesTakeTheirPlaneColoursInkAndGrey) {
  // 16 entries: entry n is (16 n, 0, 0); the pixel shown is entry `index`.
  std::vector<uint32_t> table;
  for (int n = 0; n < 16; ++n) table.push_back(static_cast<uint32_t>(16 * n) << 16);
  PlaneColorRecord masked;
  masked.planeMask = 0x08;
  PlaneColorRecord coloured;
  coloured.planeColorBits = 0x04;       // entries 4 to 7
  coloured.colors[2] = RGB(0, 200, 0);  // 0x00BBGGRR
  PlaneColorRecord highBit;
  highBit.planeColorBits = 0x80;  // entries 128 to 255: none in 16
  highBit.colors[7] = RGB(0, 0, 255);
  struct Case {
    const char* what;
    int index;
    RasterLook look;
    uint32_t expected;
  } cases[] = {
      {"as stored", 9, {}, 0x900000},
      {"the plane mask takes the entry without the masked bit", 9, {0xFFFFFF, &masked}, 0x100000},
      {"an entry without the masked bit keeps its colour", 5, {0xFFFFFF, &masked}, 0x500000},
      {"plane colour 2 over entries 4 to 7", 6, {0xFFFFFF, &coloured}, 0x00C800},
      {"entry 8 is beyond plane colour 2", 8, {0xFFFFFF, &coloured}, 0x800000},
      {"plane colour 7 has no entries in 16", 9, {0xFFFFFF, &highBit}, 0x900000},
      // (30 x 160) / 100 = 48, not lightened.
      {"grey of the colour table", 10, {0xFE000000u}, 0x303030},
  };
  for (const Case& c : cases) {
    for (bool turned : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (turned ? ", turned" : ""));
      PackedDib* image = test_support::MakeIndexed(4, table, 4, 4, [&](int, int) { return c.index; });
      EXPECT_EQ(c.expected, DrawnCentre(image, c.look, turned));
      QyDibFree(image);
    }
  }
}

TEST(RasterLook, TwoColourImagesDrawTheirInkThroughTheColourFilter) {
  // Black ink on white: the left half ink, the right half paper.
  const std::vector<uint32_t> table = {0x000000, 0xFFFFFF};
  struct Case {
    const char* what;
    uint32_t fgColor;
    uint32_t ink, paper;
  } cases[] = {
      {"no ink given", 0xFFFFFF, 0x000000, 0xFFFFFF},
      {"blue ink", 0xFF0000, 0x0000FF, 0xFFFFFF},
      {"red ink shown green by the filter", 0x0000FF, 0x00FF00, 0xFFFFFF},
      {"yellow ink hidden by the filter", 0x00FFFF, kBackground, kBackground},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackedDib* image = test_support::MakeIndexed(1, table, 8, 8, [](int x, int) { return x < 4 ? 0 : 1; });
    RasterLook look;
    look.fgColor = c.fgColor;
    EXPECT_EQ(c.ink, DrawnCentre(image, look, false, 35, 50));
    EXPECT_EQ(c.paper, DrawnCentre(image, look, false, 65, 50));
    QyDibFree(image);
  }
}
