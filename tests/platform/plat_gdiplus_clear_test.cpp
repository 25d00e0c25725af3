// Clearing a drawing context sets every pixel of its bitmap to the colour,
// under any transform, and only the pixels within its clip; a saved state
// gives the clip and transform back.
#include <gtest/gtest.h>

#include "platform/plat_gdi.h"
#include "platform/plat_gdiplus.h"

namespace {

ARGB PixelAt(GpBitmap* bitmap, int x, int y) {
  ARGB p = 0;
  GdipBitmapGetPixel(bitmap, x, y, &p);
  return p;
}

TEST(GdiplusClear, SetsEveryPixelOrTheClippedOnes) {
  PlatStartDrawing();
  for (bool clipped : {false, true}) {
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(Ok, GdipCreateBitmapFromScan0(30, 20, 0, PixelFormat32bppARGB, nullptr, &bitmap));
    GpGraphics* g = nullptr;
    ASSERT_EQ(Ok, GdipGetImageGraphicsContext(bitmap, &g));
    GpSolidFill* ink = nullptr;
    // Half-transparent red covers the whole bitmap before the first clear, so a clear that did
    // nothing, or blended its colour over the old pixels, would not give the count expected below.
    GdipCreateSolidFill(0x80FF0000u, &ink);
    GdipFillRectangleI(g, ink, 0, 0, 30, 20);
    GdipDeleteBrush(ink);
    GpMatrix* shift = nullptr;
    GdipCreateMatrix2(1, 0, 0, 1, 7, 3, &shift);
    GdipSetWorldTransform(g, shift);
    GdipDeleteMatrix(shift);
    // Set after the transform, so the rectangle is shifted with it and covers x 7 to 11 and y 3 to
    // 7 on the bitmap.
    if (clipped) GdipSetClipRectI(g, 0, 0, 5, 5, CombineModeReplace);
    // Neither colour is opaque: the pixel must take the exact value, alpha included. Clearing to 0
    // has to erase the ink.
    for (ARGB colour : {0x00000000u, 0x4000FF80u}) {
      ASSERT_EQ(Ok, GdipGraphicsClear(g, colour));
      int cleared = 0;
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) cleared += PixelAt(bitmap, x, y) == colour;
      // The clip is set in world units: 5 x 5 pixels from (7, 3).
      EXPECT_EQ(clipped ? 25 : 600, cleared) << clipped << " " << colour;
      if (clipped) EXPECT_EQ(colour, PixelAt(bitmap, 7, 3));
    }
    GdipDeleteGraphics(g);
    GdipDisposeImage(bitmap);
  }
  EXPECT_EQ(InvalidParameter, GdipGraphicsClear(nullptr, 0));
}

TEST(GdiplusClear, CuttingFromNoClipLeavesTheRestOfTheSurface) {
  PlatStartDrawing();
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(Ok, GdipCreateBitmapFromScan0(30, 20, 0, PixelFormat32bppARGB, nullptr, &bitmap));
  GpGraphics* g = nullptr;
  ASSERT_EQ(Ok, GdipGetImageGraphicsContext(bitmap, &g));
  const struct {
    int mode, cleared;
  } rows[] = {{CombineModeExclude, 575}, {CombineModeXor, 575}, {CombineModeComplement, 0}, {CombineModeUnion, 600}};
  for (const auto& row : rows) {
    // Without this reset a row would combine with the clip left by the row before it.
    GdipResetClip(g);
    GdipSetClipRectI(g, 0, 0, 5, 5, row.mode);
    GdipGraphicsClear(g, 0xFF000000u);
    GdipGraphicsClear(g, 0xFF0000FFu);
    int n = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) n += PixelAt(bitmap, x, y) == 0xFF0000FFu;
    // Whitening the whole surface with the clip lifted removes this row's blue, which the next row
    // would otherwise count.
    GdipResetClip(g);
    GdipGraphicsClear(g, 0xFFFFFFFFu);
    EXPECT_EQ(row.cleared, n) << row.mode;
  }
  GdipDeleteGraphics(g);
  GdipDisposeImage(bitmap);
}

TEST(GdiplusClear, ASavedStateGivesBackTheClipAndTransform) {
  PlatStartDrawing();
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(Ok, GdipCreateBitmapFromScan0(30, 20, 0, PixelFormat32bppARGB, nullptr, &bitmap));
  GpGraphics* g = nullptr;
  ASSERT_EQ(Ok, GdipGetImageGraphicsContext(bitmap, &g));
  // Counts over the whole bitmap, not just the clip, so each call needs a colour that is not there
  // yet.
  auto cleared = [&](ARGB colour) {
    GdipGraphicsClear(g, colour);
    int n = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) n += PixelAt(bitmap, x, y) == colour;
    return n;
  };
  GdipSetClipRectI(g, 0, 0, 10, 10, CombineModeReplace);
  unsigned state = 0;
  ASSERT_EQ(Ok, GdipSaveGraphics(g, &state));
  GdipSetClipRectI(g, 0, 0, 5, 5, CombineModeExclude);
  GpMatrix* shift = nullptr;
  GdipCreateMatrix2(1, 0, 0, 1, 7, 3, &shift);
  GdipSetWorldTransform(g, shift);
  GdipDeleteMatrix(shift);
  // The saved 10 x 10 clip less its 5 x 5 corner: 100 - 25 = 75.
  EXPECT_EQ(75, cleared(0xFF0000FFu));
  ASSERT_EQ(Ok, GdipRestoreGraphics(g, state));
  EXPECT_EQ(100, cleared(0xFF00FF00u));
  // The first restore used the state up, so the same number is refused the second time.
  EXPECT_EQ(InvalidParameter, GdipRestoreGraphics(g, state)) << "a state gives back once";
  GdipDeleteGraphics(g);
  GdipDisposeImage(bitmap);
}

}  // namespace
