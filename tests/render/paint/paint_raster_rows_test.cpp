// Raster images drawn onto the device row by row, upright ones with each
// source column found once and repeated rows taken again, give pixel for
// pixel the picture of the per-pixel rule: every device pixel of the block
// mapped back into the image through the inverse of its corners, in the
// colours of the look, into a 32-bit section that is then alpha blended onto
// the device. Enlarged, reduced, mirrored, cut by the view, turned, in every
// look, onto a striped page with and without a clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../../support/test_dib.h"
#include "graphics/packed_dib.h"
#include "picture_view.h"
#include "platform/plat_gdi.h"
#include "render/paint/orv_paint.h"
#include "render/paint/raster_look.h"

namespace {

// The page under the image: bands of ten pixels in their own colours.
void Stripe(HDC dc) {
  for (int band = 0; band < kPictureView / 10; ++band) {
    HBRUSH brush = CreateSolidBrush(RGB(band * 10, 255 - band * 7, (band * 53) % 256));
    const RECT r{band * 10, 0, band * 10 + 10, kPictureView};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
}

// The per-pixel rule, one device pixel at a time, drawn into a section and
// blended: what the renderer's image drawing is held to.
void DrawByPixels(HDC dc, const QyDRect& client, const PackedDib* image, const _FPOINT device[4],
                  const RasterLook& look) {
  const RasterPixelLook pixels(look, image->biBitCount);
  PackedDib* converted = nullptr;
  if (image->biBitCount != 24 && image->biBitCount != 32) {
    converted = RasterPaletteImageInLook(image, look);
    ASSERT_NE(converted, nullptr);
    image = converted;
  }
  const int width = image->biWidth, height = std::abs(image->biHeight);
  const _FPOINT& origin = device[1];
  const double ax = device[2].x - origin.x, ay = device[2].y - origin.y;
  const double bx = device[0].x - origin.x, by = device[0].y - origin.y;
  const double determinant = ax * by - ay * bx;
  double left = device[0].x, right = device[0].x, top = device[0].y, bottom = device[0].y;
  for (int i = 1; i < 4; ++i) {
    left = std::min(left, device[i].x), right = std::max(right, device[i].x);
    top = std::min(top, device[i].y), bottom = std::max(bottom, device[i].y);
  }
  const int x0 = static_cast<int>(std::floor(std::max(left, client.x1)));
  const int y0 = static_cast<int>(std::floor(std::max(top, client.y1)));
  const int x1 = static_cast<int>(std::ceil(std::min(right, client.x2)));
  const int y1 = static_cast<int>(std::ceil(std::min(bottom, client.y2)));
  const int w = x1 - x0, h = y1 - y0;
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{40, w, h, 1, 32, 0, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, section);
  const int bytes = image->biBitCount / 8;
  const uint32_t stride = QyDibStride(static_cast<uint64_t>(width) * image->biBitCount);
  const uint8_t* source = QyDibBits(image);
  for (int row = 0; row < h; ++row) {
    uint8_t* out = static_cast<uint8_t*>(bits) + static_cast<size_t>(h - 1 - row) * static_cast<size_t>(w) * 4;
    const double py = y0 + row + 0.5 - origin.y;
    for (int column = 0; column < w; ++column, out += 4) {
      const double px = x0 + column + 0.5 - origin.x;
      const double u = (px * by - py * bx) / determinant;
      const double v = (ax * py - ay * px) / determinant;
      if (!(u >= 0 && u < 1 && v >= 0 && v < 1)) {
        std::memset(out, 0, 4);
        continue;
      }
      const int sx = std::min(static_cast<int>(u * width), width - 1);
      const int sy = std::min(static_cast<int>(v * height), height - 1);
      const int sourceRow = image->biHeight > 0 ? height - 1 - sy : sy;
      uint8_t colour[3];
      const int a = pixels.Apply(source + static_cast<size_t>(sourceRow) * stride + static_cast<size_t>(sx) * bytes,
                                 colour);
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(colour[c] * a / 255);
      out[3] = static_cast<uint8_t>(a);
    }
  }
  GdiAlphaBlend(dc, x0, y0, w, h, memory, 0, 0, w, h,
                BLENDFUNCTION{AC_SRC_OVER, 0, static_cast<BYTE>(pixels.Opacity()), AC_SRC_ALPHA});
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(section);
  QyDibFree(converted);
}

// A 32-bit image with its own alpha bytes, premultiplied as the renderer
// takes it: clear at the left, opaque at the right.
PackedDib* MakeAlphaImage(int w, int h) {
  PackedDib* dib = test_support::NewTestDib(w, h, 32, 0);
  uint8_t* p = QyDibBits(dib);
  for (int i = 0; i < w * h; ++i) {
    const int x = i % w;
    const uint8_t a = static_cast<uint8_t>(255 * x / (w - 1));
    p[4 * i] = static_cast<uint8_t>(a / 3), p[4 * i + 1] = static_cast<uint8_t>(a / 2), p[4 * i + 2] = a;
    p[4 * i + 3] = a;
  }
  return dib;
}

uint32_t Ramp(int x, int top) { return static_cast<uint32_t>((x * 37) % 256) << 16 | ((top * 59) % 256) << 8 | 0x33; }

struct Placement {
  const char* what;
  _FPOINT device[4];  // lower left, upper left, upper right, lower right
};

// Device corners about a centre, turned by `degrees`.
Placement Turned(const char* what, double cx, double cy, double halfW, double halfH, double degrees) {
  const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
  Placement p{what, {}};
  const double corners[4][2] = {{-halfW, halfH}, {-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}};
  for (int i = 0; i < 4; ++i)
    p.device[i] = _FPOINT(cx + corners[i][0] * c - corners[i][1] * s, cy + corners[i][0] * s + corners[i][1] * c, 0);
  return p;
}

TEST(RasterRows, ImagesDrawTheSamePixelsAsThePerPixelRule) {
  PackedDib* small = test_support::MakeDib24(23, 17, Ramp);
  PackedDib* large = test_support::MakeDib24(401, 333, Ramp);
  PackedDib* alpha = MakeAlphaImage(40, 30);
  PackedDib* palette = test_support::MakeIndexed(8, {0x102030, 0xF0E0D0, 0x00FF00, 0xFFFFFF}, 31, 19,
                                                 [](int x, int top) { return (x + 2 * top) % 4; });
  const struct {
    const char* what;
    const PackedDib* image;
  } images[] = {{"enlarged 23 x 17", small}, {"reduced 401 x 333", large}, {"alpha bytes", alpha},
                {"palette", palette}};
  const Placement placements[] = {
      {"upright", {{20.25, 200.5, 0}, {20.25, 30.75, 0}, {210.5, 30.75, 0}, {210.5, 200.5, 0}}},
      {"mirrored", {{210.5, 30.75, 0}, {210.5, 200.5, 0}, {20.25, 200.5, 0}, {20.25, 30.75, 0}}},
      {"cut by the view", {{-35.5, 300.25, 0}, {-35.5, -12.5, 0}, {150.75, -12.5, 0}, {150.75, 300.25, 0}}},
      {"thin", {{100, 101.5, 0}, {100, 100.25, 0}, {230, 100.25, 0}, {230, 101.5, 0}}},
      Turned("turned 30 degrees", 120, 120, 90, 60, 30),
      Turned("turned a quarter", 110, 130, 70, 50, 90),
  };
  RasterLook faded;
  faded.type = kRasterTypeFaded, faded.alpha = 120, faded.keyMode = 1, faded.keyColor = 0x33 << 16;
  RasterLook blended;
  blended.type = kRasterTypeAlpha, blended.alpha = 192;
  RasterLook grey;
  grey.fgColor = kRasterGreyWord << 24 | 0xFFFFFF;
  RasterLook composed;
  composed.type = kRasterTypeComposed, composed.alpha = 200, composed.keyMode = kRasterKeyTolerance | 3;
  composed.keyColor = 0x336699;
  const struct {
    const char* what;
    RasterLook look;
  } looks[] = {{"plain", RasterLook{}}, {"faded and keyed", faded}, {"constant alpha", blended}, {"grey", grey},
               {"composed with a tolerance key", composed}};
  for (const bool clip : {false, true})
    for (const auto& image : images)
      for (const Placement& placement : placements)
        for (const auto& look : looks) {
          PictureView drawn, expected;
          for (HDC dc : {drawn.dc, expected.dc}) {
            Stripe(dc);
            if (!clip) continue;
            HRGN region = CreateEllipticRgn(30, 40, 200, 190), box = CreateRectRgn(150, 0, 240, 60);
            CombineRgn(region, region, box, RGN_OR);
            SelectClipRgn(dc, region);
            DeleteObject(region);
            DeleteObject(box);
          }
          EXPECT_EQ(1, drawn.paint.DrawImageOnDevice(image.image, placement.device, look.look));
          DrawByPixels(expected.dc, expected.paint.clientRect, image.image, placement.device, look.look);
          const std::vector<uint32_t> a = drawn.Pixels(), b = expected.Pixels();
          size_t differ = 0;
          for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
          EXPECT_EQ(differ, 0u) << image.what << ", " << placement.what << ", " << look.what
                                << (clip ? ", clipped" : "");
        }
  for (PackedDib* dib : {small, large, alpha, palette}) QyDibFree(dib);
}

// Wholly outside the view or of no area, an image draws nothing and says so.
TEST(RasterRows, ImagesOutsideTheViewDrawNothing) {
  PackedDib* image = test_support::MakeDib24(8, 8, Ramp);
  const Placement placements[] = {
      {"left of the view", {{-50, 100, 0}, {-50, 10, 0}, {-5, 10, 0}, {-5, 100, 0}}},
      {"no area", {{10, 10, 0}, {10, 10, 0}, {90, 10, 0}, {90, 10, 0}}},
  };
  for (const Placement& placement : placements) {
    PictureView view;
    Stripe(view.dc);
    const std::vector<uint32_t> before = view.Pixels();
    EXPECT_EQ(0, view.paint.DrawImageOnDevice(image, placement.device, RasterLook{})) << placement.what;
    EXPECT_EQ(before, view.Pixels()) << placement.what;
  }
  QyDibFree(image);
}

// Only an image of the 40-byte information header is drawn, and nothing
// else, not even the corner frame.
TEST(RasterRows, AnImageOfAnotherHeaderDrawsNothing) {
  PackedDib* image = test_support::MakeDib24(8, 8, Ramp);
  const _FPOINT corners[4] = {{20, 20, 0}, {20, 200, 0}, {200, 200, 0}, {200, 20, 0}};
  for (uint32_t header : {40u, 108u, 12u}) {
    PictureView view;
    Stripe(view.dc);
    const std::vector<uint32_t> before = view.Pixels();
    image->biSize = header;
    const int drawn = view.paint.DrawRasterImage(image, corners, 0, nullptr, 0, 0, 0, 0, 0);
    EXPECT_EQ(header == 40 ? 1 : 0, drawn) << header;
    EXPECT_EQ(header != 40, before == view.Pixels()) << header;
  }
  image->biSize = 40;
  QyDibFree(image);
}

}  // namespace
