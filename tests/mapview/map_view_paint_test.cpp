// Painting the road project through the view: directly into the window's
// device context, or through the cached bitmap of the client size (kept
// while the size stays, rendered again on a redraw request or a new size);
// update rectangles, the cancel button around the render and an abort
// through it, the pending zoom step (its transition's picture and frames on
// the window) and the snapshot image.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "graphics/packed_dib.h"
#include "map_view_test_host.h"
#include "transition_stages.h"
#include "raster/orv_image.h"
#include "render/paint/orv_paint.h"

namespace {

// Counts the renders (the button is started around each) and, when asked,
// aborts the paint from the button as the user's click would.
class CountingCancelButton : public MapPaintCancelHook {
 public:
  CountingCancelButton() { previous = SetMapPaintCancelHook(this); }
  ~CountingCancelButton() override { SetMapPaintCancelHook(previous); }
  void StartCancelButton(MapCtrlView* view) override {
    ++starts;
    sawRunningPaint = view->runningPaint != nullptr;
    if (abort) view->AbortPaint();
  }
  void StopCancelButton(MapCtrlView*) override { ++stops; }
  int starts = 0, stops = 0;
  bool abort = false, sawRunningPaint = false;

 private:
  MapPaintCancelHook* previous = nullptr;
};

// The road project at 2 pixels a metre over a client of 801 x 601 pixels:
// device x = (mx - cx) * 2 + 400, y = 300 - (my - cy) * 2.
struct RoadView : AttachedView {
  RoadView() : AttachedView(801, 601) {
    view.ZoomToRect(QyDRect(kRoadCx - 200, kRoadCy - 150, kRoadCx + 200, kRoadCy + 150), 0);
    view.cancelButton = 1;
    host.Paint();
  }
  void ExpectRoads() {
    EXPECT_EQ(RgbOf(kRoadClasses[0].color), host.Pixel(700, 300));
    EXPECT_EQ(RgbOf(kRoadClasses[0].color), host.Pixel(0, 300));
    EXPECT_EQ(RgbOf(kRoadClasses[1].color), host.Pixel(200, 150));
    EXPECT_EQ(RgbOf(kRoadClasses[2].color), host.Pixel(600, 400));
    EXPECT_EQ(0xFFFFFFu, host.Pixel(790, 10));
  }
  void Blacken() {
    RECT all{0, 0, host.width, host.height};
    FillRect(host.Surface(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
};

TEST(MapViewPaint, TheProjectIsDrawnStraightIntoTheWindow) {
  RoadView v;
  CountingCancelButton button;
  v.host.Paint();
  v.ExpectRoads();
  EXPECT_EQ(1, button.starts);
  EXPECT_EQ(1, button.stops);
  EXPECT_TRUE(button.sawRunningPaint);
  EXPECT_EQ(nullptr, v.view.runningPaint);
  EXPECT_EQ(nullptr, v.view.cache);
}

TEST(MapViewPaint, ThroughTheCacheAPlainRepaintCopiesItARedrawRendersAgain) {
  RoadView v;
  CountingCancelButton button;
  v.view.DisplaySwitches().IndirectDraw = 1;
  v.host.Paint();
  ASSERT_NE(nullptr, v.view.cache);
  EXPECT_EQ(801, v.view.cacheWidth);
  EXPECT_EQ(1, button.starts);
  v.ExpectRoads();

  // Another window moved over the map: the cache is copied, not rendered.
  v.Blacken();
  v.host.Paint();
  EXPECT_EQ(1, button.starts);
  v.ExpectRoads();

  // A redraw request releases the cache; the next paint renders it anew.
  v.view.Redraw(kRedrawNow);
  EXPECT_EQ(2, button.starts);
  v.ExpectRoads();

  // The redraw flag of the paint renders into the kept bitmap.
  v.view.PaintMap(v.host.Surface(), nullptr, 1);
  EXPECT_EQ(3, button.starts);
}

TEST(MapViewPaint, ANewWidthOnlyRendersABitmapOfTheNewSize) {
  RoadView v;
  CountingCancelButton button;
  v.view.DisplaySwitches().IndirectDraw = 1;
  v.host.Paint();
  ASSERT_EQ(1, button.starts);
  v.view.paintPending = 0;
  v.host.width = 1001;
  v.view.LayoutClient(1001, 601);
  v.host.Paint();
  EXPECT_EQ(2, button.starts);
  EXPECT_EQ(1001, v.view.cacheWidth);
  EXPECT_EQ(601, v.view.cacheHeight);
  // The new columns show the map, not a stale or empty bitmap: the class-1
  // road runs on across them.
  EXPECT_EQ(RgbOf(kRoadClasses[0].color), v.host.Pixel(990, 300));
}

TEST(MapViewPaint, AnUpdateRectangleEmptyBothWaysIsSkipped) {
  RoadView v;
  CountingCancelButton button;
  const RECT line{100, 0, 100, 600};  // no width, a height
  v.host.Paint(&line);
  EXPECT_EQ(1, button.starts);
  const RECT none{100, 100, 100, 100};
  v.host.Paint(&none);
  EXPECT_EQ(1, button.starts);
  const RECT flat{0, 100, 800, 100};
  v.host.Paint(&flat);
  EXPECT_EQ(2, button.starts);
}

TEST(MapViewPaint, TheButtonAbortsTheRunningPaint) {
  RoadView v;
  CountingCancelButton button;
  button.abort = true;
  RECT all{0, 0, 801, 601};
  FillRect(v.host.Surface(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  v.host.Paint();
  EXPECT_EQ(1, button.stops);
  EXPECT_EQ(0xFFFFFFu, v.host.Pixel(700, 300));
  EXPECT_EQ(nullptr, v.view.runningPaint);
}

TEST(MapViewPaint, WithoutTheOptionNoButtonIsShown) {
  RoadView v;
  CountingCancelButton button;
  v.view.cancelButton = 0;
  v.host.Paint();
  EXPECT_EQ(0, button.starts);
  v.ExpectRoads();
}

TEST(MapViewPaint, NothingIsDrawnBeforeTheViewIsSetOrWithoutTheWindow) {
  RoadView v;
  CountingCancelButton button;
  v.host.exists = 0;
  v.host.Paint();
  v.view.viewSet = 0;
  v.host.exists = 1;
  v.host.Paint();
  EXPECT_EQ(0, button.starts);
}

TEST(MapViewPaint, ThePendingZoomStepGoesToTheRendererOnlyWithABackground) {
  for (int kind : {0, 20}) {
    AttachedView v;
    v.view.DisplaySwitches().BackgroundKind = kind;
    v.view.transition.kind = 1;
    v.view.transition.newRect = RECT{10, 20, 30, 40};
    v.view.transition.oldRect = RECT{0, 0, 799, 599};
    OrvPaint paint;
    v.view.ApplyPendingZoomStep(&paint);
    EXPECT_EQ(kind != 0 ? 1 : 0, paint.transitionKind);
    EXPECT_EQ(kind != 0 ? 20 : 0, paint.transitionFrom.top);
    EXPECT_EQ(kind != 0 ? 599 : 0, paint.transitionTo.bottom);
    EXPECT_EQ(0, v.view.transition.kind);
  }
  // The display mode's web-tile selection counts as a background too.
  class WebTileMode : public PaintDisplayMode {
   public:
    PaintDispModeSwitches GetSwitches() override {
      PaintDispModeSwitches s;
      s.WebTileKind = 30;
      return s;
    }
    const uint8_t* GetSideRecord(int) override { return side; }
    void CopyDrawOrder(std::vector<_OrvPaintDrawOrder>&) override {}
    void TakeLayersFrom(PaintProject*, int) override {}
    int GetLayerDispModeCount() override { return 0; }
    int GetLayerDispMode(int, std::u16string*, int*) override { return 0; }
    uint8_t side[kSideRecordSize] = {};
  } webTiles;
  AttachedView v;
  v.view.transition.kind = 2;
  v.view.transition.newRect = RECT{10, 20, 30, 40};
  OrvPaint paint;
  paint.dispMode = &webTiles;
  v.view.ApplyPendingZoomStep(&paint);
  EXPECT_EQ(2, paint.transitionKind);
  EXPECT_EQ(20, paint.transitionFrom.top);
}

TEST(MapViewPaint, AWheelStepOverWebTilesPlaysThePreviousViewOnTheWindow) {
  struct Case {
    int indirect;
    int background;
  };
  for (const Case c : {Case{1, 20}, Case{0, 20}, Case{1, 0}}) {
    SCOPED_TRACE(testing::Message() << "indirect " << c.indirect << " background " << c.background);
    RoadView v;
    v.view.DisplaySwitches().IndirectDraw = c.indirect;
    v.view.DisplaySwitches().BackgroundKind = c.background;
    v.host.Paint();
    v.ExpectRoads();
    const std::vector<uint32_t> previous = test_support::PixelsOf(v.host.Surface());
    TransitionStages stages(v.host.width, v.host.height);
    std::vector<std::vector<uint32_t>> shown;
    v.host.onShow = [&](HDC dc) { shown.push_back(test_support::PixelsOf(dc)); };
    // One wheel notch away from the user, the cursor at the centre.
    v.view.wheelAccum = 120;
    ASSERT_EQ(1, v.view.ApplyWheelZoom(0, 400, 300));
    const int paints = v.host.paints;
    v.host.UpdateNow();
    ASSERT_EQ(paints + 1, v.host.paints);
    if (c.background == 0) {
      // Without web tiles nothing plays and nothing is shown before the
      // paint ends.
      EXPECT_TRUE(stages.handed.empty());
      EXPECT_EQ(0, v.host.shows);
      continue;
    }
    // The picture the transition zooms is the view as it was shown (at
    // least the old rectangle's part of it, from the top-left corner).
    ASSERT_GE(stages.handedWidth, 800);
    const size_t handedHeight = stages.handed.size() / stages.handedWidth;
    ASSERT_GE(handedHeight, 600u);
    int differing = 0;
    for (size_t y = 0; y < handedHeight; ++y)
      for (int x = 0; x < stages.handedWidth; ++x)
        differing += stages.handed[y * stages.handedWidth + x] != previous[y * v.host.width + x];
    EXPECT_EQ(0, differing);
    // The first frame before the stages, then each of the nine, reach the
    // window as they are drawn.
    ASSERT_EQ(10, v.host.shows);
    ASSERT_EQ(10u, shown.size());
    ASSERT_EQ(9u, stages.frames.size());
    EXPECT_TRUE(stages.frames[0] == shown[0]);
    for (int i = 0; i < 9; ++i) {
      SCOPED_TRACE(i + 1);
      EXPECT_TRUE(stages.frames[i] == shown[i + 1]);
    }
    // The frames zoom: the last one differs from the first, and neither is
    // a white picture.
    EXPECT_FALSE(shown[1] == shown[9]);
    for (const auto& frame : {shown[1], shown[9]})
      EXPECT_NE(std::count(frame.begin(), frame.end(), 0xFFFFFFu), static_cast<long>(frame.size()));
    // After the paint the window shows the new view, drawn over the last frame.
    EXPECT_FALSE(test_support::PixelsOf(v.host.Surface()) == shown[9]);
  }
}

// The colour (0xRRGGBB) of a pixel of a bottom-up 24- or 32-bit image.
uint32_t DibPixel(const PackedDib* dib, int x, int y) {
  const int bytes = dib->biBitCount / 8;
  const uint32_t stride = QyDibStride(static_cast<uint64_t>(dib->biWidth) * dib->biBitCount);
  const int row = dib->biHeight > 0 ? dib->biHeight - 1 - y : y;
  const uint8_t* p = QyDibBits(dib) + static_cast<size_t>(row) * stride + static_cast<size_t>(x) * bytes;
  return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

TEST(MapViewPaint, TheSnapshotHoldsTheViewAtTheClientSize) {
  RoadView v;
  std::unique_ptr<OrvImage> image(v.view.SnapshotImage());
  ASSERT_NE(nullptr, image);
  ASSERT_NE(nullptr, image->GetDib());
  EXPECT_EQ(801, image->GetWidth());
  EXPECT_EQ(601, image->GetHeight());
  ASSERT_GE(image->GetBitCount(), 24);
  EXPECT_EQ(RgbOf(kRoadClasses[0].color), DibPixel(image->GetDib(), 700, 300));
  EXPECT_EQ(RgbOf(kRoadClasses[1].color), DibPixel(image->GetDib(), 200, 150));
  EXPECT_EQ(0xFFFFFFu, DibPixel(image->GetDib(), 790, 10));
}

}  // namespace
