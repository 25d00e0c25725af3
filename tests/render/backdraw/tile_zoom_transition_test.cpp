// The zoom transition of the web-tile drawing: the renderer copies the old
// picture from its target, the nine frames move it from the old rectangle to
// the new one (with a white surround in mode 2), each shown as it is drawn,
// and the context is released.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/plat_gdi.h"
#include "render/backdraw/tile_support.h"
#include "render/paint/orv_paint.h"

namespace {

std::string Frame(const RECT& a, const RECT& b, int i) {
  const double t = i / 10.0;
  const int x = static_cast<int>(a.left * (1 - t) + b.left * t);
  const int y = static_cast<int>(a.top * (1 - t) + b.top * t);
  const int w = static_cast<int>((1 - t) * (a.right - a.left) + t * (b.right - b.left));
  const int h = static_cast<int>((1 - t) * (a.bottom - a.top) + t * (b.bottom - b.top));
  return "StretchBlt " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
         std::to_string(h) + " 0 0 " + std::to_string(a.right - a.left) + " " + std::to_string(a.bottom - a.top) +
         " " + std::to_string(SRCCOPY);
}

uint32_t PixelAt(HDC dc, int x, int y) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &pixels, &w, &h);
  return pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
}

}  // namespace

TEST(TileZoomTransition, CapturesTheOldPictureAndPlaysNineFramesByMode) {
  const RECT a{0, 0, 200, 100}, b{-50, -25, 250, 125};
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    HDC dc = PlatCreateSurfaceDC(200, 100, 96);
    PatBlt(dc, 0, 0, 200, 100, BLACKNESS);
    OrvPaint p;
    p.dc = dc;
    p.SetZoomTransition(nullptr, nullptr, mode, a, b);
    ASSERT_EQ(dc, p.transitionDc);  // borrowed
    ASSERT_NE(nullptr, p.transitionBitmap);
    EXPECT_EQ(mode | OrvPaint::kTransitionBorrowed, p.transitionKind);
    // The picture was copied: painting the target white does not change it.
    PatBlt(dc, 0, 0, 200, 100, WHITENESS);
    PlatDcStartRecording(dc);
    TileZoomTransition(p);
    std::vector<std::string> expected;
    for (int i = 1; i <= 9; ++i) expected.push_back(Frame(a, b, i));
    EXPECT_EQ(expected, PlatDcRecordLines(dc, "StretchBlt"));
    EXPECT_EQ(mode == 2 ? 9u : 0u, PlatDcRecordLines(dc, "PatBlt").size());
    // The last frame covers the view with the old (black) picture.
    EXPECT_EQ(0u, PixelAt(dc, 100, 50));
    EXPECT_EQ(nullptr, p.transitionDc);
    EXPECT_EQ(nullptr, p.transitionBitmap);
    // It plays once; the borrowed target is still usable.
    PlatDcStartRecording(dc);
    TileZoomTransition(p);
    EXPECT_TRUE(PlatDcRecordLines(dc, "StretchBlt").empty());
    EXPECT_TRUE(PatBlt(dc, 0, 0, 10, 10, WHITENESS));
    p.dc = nullptr;
    DeleteDC(dc);
  }
}

// Records, at every frame the renderer has shown, how many frames were drawn
// and where the old picture's black-white edge lies on the surface's row 50.
class EdgeScreen : public PaintTransitionScreen {
 public:
  explicit EdgeScreen(HDC dc) : dc_(dc) {}
  void ShowTransitionFrame() override {
    drawn.push_back(PlatDcRecordLines(dc_, "StretchBlt").size());
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    PlatDcReadPixels(dc_, &pixels, &w, &h);
    int edge = 0;
    while (edge < w && (pixels[static_cast<size_t>(50) * w + edge] & 0xFFFFFF) == 0) ++edge;
    edges.push_back(edge);
  }
  std::vector<size_t> drawn;
  std::vector<int> edges;

 private:
  HDC dc_;
};

TEST(TileZoomTransition, EachFrameIsShownAsSoonAsItIsDrawn) {
  // The old picture: black left half, white right half; zoomed in towards
  // the centre, its edge stays at the middle of each frame's rectangle.
  const RECT a{0, 0, 200, 100}, b{-100, -50, 300, 150};
  HDC dc = PlatCreateSurfaceDC(200, 100, 96);
  PatBlt(dc, 0, 0, 100, 100, BLACKNESS);
  OrvPaint p;
  p.dc = dc;
  p.SetZoomTransition(nullptr, nullptr, 1, a, b);
  EdgeScreen screen(dc);
  p.transitionScreen = &screen;
  PatBlt(dc, 0, 0, 200, 100, WHITENESS);
  PlatDcStartRecording(dc);
  TileZoomTransition(p);
  const std::vector<size_t> drawn = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(drawn, screen.drawn);
  ASSERT_EQ(9u, screen.edges.size());
  for (int i = 1; i <= 9; ++i) {
    SCOPED_TRACE(i);
    const double t = i / 10.0;
    const int x = static_cast<int>(-100 * t), w = static_cast<int>((1 - t) * 200 + t * 400);
    EXPECT_NEAR(x + w / 2, screen.edges[i - 1], 1);
  }
  // Nothing more is shown once the transition has played.
  TileZoomTransition(p);
  EXPECT_EQ(9u, screen.drawn.size());
  p.dc = nullptr;
  DeleteDC(dc);
}

TEST(TileZoomTransition, ModeBelowOneOrNoTargetHoldsNothing) {
  const RECT a{0, 0, 20, 10};
  OrvPaint p;
  p.SetZoomTransition(nullptr, nullptr, 1, a, a);  // no target to copy from
  EXPECT_EQ(nullptr, p.transitionDc);
  HDC dc = PlatCreateSurfaceDC(20, 10, 96);
  p.dc = dc;
  p.SetZoomTransition(nullptr, nullptr, 1, a, a);
  ASSERT_NE(nullptr, p.transitionBitmap);
  p.SetZoomTransition(nullptr, nullptr, 0, a, a);  // released
  EXPECT_EQ(nullptr, p.transitionDc);
  EXPECT_EQ(nullptr, p.transitionBitmap);
  EXPECT_EQ(0, p.transitionKind);
  p.dc = nullptr;
  DeleteDC(dc);
}
