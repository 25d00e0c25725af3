// A turned screen overlay drawn on the device context (no graphics context):
// the picture is laid turned about its placed rectangle's centre whichever
// way the plain drawing goes: copied, keyed, composed with a tolerance or
// blended.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/orv_screen_overlay.h"
#include "foundation/qy_rect.h"
#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"
#include "platform/plat_mfc_gdi.h"
#include "../support/dc_pixels.h"

namespace {

// A 40 x 20 picture, 24 bits, all red.
PackedDib* RedPicture() {
  constexpr int w = 40, h = 20;
  const size_t stride = static_cast<size_t>(QyDibStride(24ull * w));
  auto* dib = static_cast<PackedDib*>(std::calloc(1, kDibHeaderSize + stride * h));
  dib->biSize = kDibHeaderSize;
  dib->biWidth = w;
  dib->biHeight = h;
  dib->biPlanes = 1;
  dib->biBitCount = 24;
  auto* bits = reinterpret_cast<std::uint8_t*>(dib) + kDibHeaderSize;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bits[y * stride + 3 * x + 2] = 255;
  return dib;
}

TEST(OrvScreenOverlayDraw, ATurnedOverlayIsLaidTurnedAboutItsCentre) {
  PlatStartDrawing();
  struct Case {
    const char* what;
    uint32_t transparent;
    int32_t opacity;
  };
  const Case cases[] = {
      {"copied", 0, 0},
      {"keyed by green", kColorWordGiven | RGB(0, 255, 0), 0},
      {"keyed by green with a tolerance", kColorWordHasTolerance | (1u << 24) | RGB(0, 255, 0), 0},
      {"half opaque", 0, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrvScreenOverlay overlay;
    overlay.SetShown(1);
    overlay.SetImage(RedPicture(), c.transparent, c.opacity);
    overlay.SetScreenAnchor(0.5, 0.5);
    overlay.SetImageAnchor(0.5, 0.5);
    overlay.SetSize(1, 1, 0, 0);
    overlay.SetRotation(90);
    HDC hdc = PlatCreateSurfaceDC(200, 100, 96);
    PatBlt(hdc, 0, 0, 200, 100, WHITENESS);
    CDC dc(hdc);
    // Placed at (80, 40)-(120, 60); a quarter turn about (100, 50).
    overlay.Draw(&dc, nullptr, QyDRect(0, 0, 200, 100), 1.0);
    const RECT drawn = test_support::DarkBox(hdc);
    EXPECT_EQ(90, drawn.left);
    EXPECT_EQ(30, drawn.top);
    EXPECT_EQ(109, drawn.right);
    EXPECT_EQ(69, drawn.bottom);
    // All of it in the picture's colour (red, or half red over white).
    const std::uint32_t colour = c.opacity == 0 ? 0xFF0000 : test_support::PixelAt(hdc, 100, 50);
    EXPECT_NE(0xFFFFFFu, colour);
    const RECT coloured = test_support::ColourBox(hdc, colour);
    EXPECT_EQ(drawn.left, coloured.left);
    EXPECT_EQ(drawn.top, coloured.top);
    EXPECT_EQ(drawn.right, coloured.right);
    EXPECT_EQ(drawn.bottom, coloured.bottom);
    int count = 0;
    for (std::uint32_t p : test_support::PixelsOf(hdc)) count += p == colour ? 1 : 0;
    EXPECT_EQ(20 * 40, count);
    DeleteDC(hdc);
  }
}

}  // namespace
