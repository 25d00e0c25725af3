#include "mapview/orv_track_zoom.h"

#include <gtest/gtest.h>

#include <string>

#include "map_view_test_host.h"
#include "mapview/map_ctrl_view.h"
#include "platform/plat_utf8.h"
#include "ui/qy_track.h"

namespace {

uint32_t g_now = 100000;
uint32_t TestClock() { return g_now; }

class ViewTool : public ::testing::Test {
 protected:
  void SetUp() override {
    QyTrackResetChain();
    saved = OrvTrackZoom::clock;
    OrvTrackZoom::clock = TestClock;
    ASSERT_TRUE(v.view.viewSet);
  }
  void TearDown() override {
    QyTrackKillAll();
    QyTrackDeleteFinished();
    OrvTrackZoom::clock = saved;
  }
  _FPOINT At(int x, int y) {
    _FPOINT p;
    EXPECT_TRUE(v.view.ClientToData(x, y, &p));
    return p;
  }
  POINT ClientOf(const _FPOINT& p) {
    POINT c{};
    EXPECT_TRUE(v.view.DataToClient(p, &c));
    return c;
  }
  OrvTrackZoom* Tool() { return dynamic_cast<OrvTrackZoom*>(OrvTrackGetCurrent()); }
  // The row of the red road through the middle of the view.
  int RoadRow(int x) {
    for (int y = 290; y <= 310; ++y)
      if (v.host.Pixel(x, y) == RgbOf(kRoadClasses[0].color)) return y;
    return -1;
  }

  AttachedView v;
  uint32_t (*saved)() = nullptr;
};

TEST_F(ViewTool, CentreWithAPointCentresAtOnceAndEnds) {
  const _FPOINT p = At(600, 100);
  EXPECT_EQ(4, OrvTrackZoomStart(&v.view, p, kOrvTrackZoomCentre));
  EXPECT_EQ(nullptr, OrvTrackGetCurrent());
  QyRotRect area;
  v.view.GetViewRect(&area);
  EXPECT_NEAR(area.cx, p.x, 1e-3);
  EXPECT_NEAR(area.cy, p.y, 1e-3);
}

// The two point texts are read in the current layer's own notation: a plane
// layer's northing first, a paper layer's sheet millimetres; the view's own
// texts of a point read back to it.
TEST_F(ViewTool, CentreReadsThePointInTheLayersOwnNotation) {
  CoordBlock& block = v.view.GetCurrentLayer()->Block();
  const _FPOINT p = At(600, 100);
  const CoordBlock saved = block;
  QyRotRect start;
  v.view.GetViewRect(&start);
  // A plane layer: X (northing) then Y (easting).
  const std::u16string north = u"  " + plat::FromUtf8(std::to_string(p.y)), east = plat::FromUtf8(std::to_string(p.x));
  const _FPOINT paperMm((p.x - 100) / 500 * 1000, (p.y - 200) / 500 * 1000);
  const struct {
    const char* name;
    int type;
    std::u16string x, y;
  } cases[] = {
      {"plane", kCoordPlane, north, east},
      {"paper", kCoordPaper, plat::FromUtf8(std::to_string(paperMm.x)), plat::FromUtf8(std::to_string(paperMm.y))},
  };
  for (const auto& c : cases) {
    block = saved;
    block.Type = c.type;
    block.PaperOrigin = _FPOINT(100, 200);
    block.PaperScaleDenomi = 500;
    v.view.SetViewRect(start, 0);
    EXPECT_EQ(4, v.view.StartTrack([] { return static_cast<OrvTrack*>(new OrvTrackZoom); }, {c.x, c.y},
                                   kOrvTrackZoomCentre))
        << c.name;
    QyRotRect area;
    v.view.GetViewRect(&area);
    EXPECT_NEAR(area.cx, p.x, 1e-3) << c.name;
    EXPECT_NEAR(area.cy, p.y, 1e-3) << c.name;
    // The view's own texts of the point.
    std::u16string x, y;
    ASSERT_EQ(1, v.view.FormatPointText(p, &x, &y));
    v.view.SetViewRect(start, 0);
    EXPECT_EQ(4, v.view.StartTrack([] { return static_cast<OrvTrack*>(new OrvTrackZoom); }, {x, y},
                                   kOrvTrackZoomCentre));
    v.view.GetViewRect(&area);
    EXPECT_NEAR(area.cx, p.x, 1e-3) << c.name;
    EXPECT_NEAR(area.cy, p.y, 1e-3) << c.name;
  }
  block = saved;
}

TEST_F(ViewTool, RepeatingCentreStaysForTheNextClickUntilTheRightButton) {
  EXPECT_EQ(4, v.view.StartTrack([] { return static_cast<OrvTrack*>(new OrvTrackZoom); }, {u"Repeat"},
                                 kOrvTrackZoomCentre));
  ASSERT_NE(nullptr, Tool());
  const _FPOINT p = At(100, 500);
  Tool()->OnLButtonDown(&v.view, kMapKeyLeft, p);
  ASSERT_NE(nullptr, Tool());
  QyRotRect area;
  v.view.GetViewRect(&area);
  EXPECT_NEAR(area.cx, p.x, 1e-3);
  Tool()->OnRButtonUp(&v.view, 0, p);
  EXPECT_EQ(nullptr, OrvTrackGetCurrent());
}

// The centring mode shows the confirmation panel "ZOOM" while it runs; a
// panel button ends the tool and the panel goes with it. A drag shows none.
TEST_F(ViewTool, CentringShowsTheZoomPanelWhoseButtonsEndIt) {
  for (int button : {1, 2}) {
    v.host.panels.clear();
    EXPECT_EQ(4, v.view.StartTrack([] { return static_cast<OrvTrack*>(new OrvTrackZoom); }, {u"repeat"},
                                   kOrvTrackZoomCentre));
    ASSERT_NE(nullptr, Tool());
    ASSERT_EQ(v.host.panels.size(), 1u);
    EXPECT_EQ(v.host.panels[0].show, 1);
    EXPECT_EQ(v.host.panels[0].kind, 1);
    EXPECT_EQ(v.host.panels[0].caption, u"ZOOM");
    Tool()->OnFixPanel(button);
    EXPECT_EQ(nullptr, OrvTrackGetCurrent()) << button;
    ASSERT_EQ(v.host.panels.size(), 2u);
    EXPECT_EQ(v.host.panels[1].show, 0);
  }
  v.host.panels.clear();
  const _FPOINT p = At(400, 300);
  EXPECT_EQ(4, OrvTrackZoomStart(&v.view, p, kOrvTrackZoomDragSnapshot));
  ASSERT_NE(nullptr, Tool());
  Tool()->OnLButtonUp(&v.view, 0, At(300, 300));
  EXPECT_EQ(nullptr, OrvTrackGetCurrent());
  EXPECT_TRUE(v.host.panels.empty());
}

TEST_F(ViewTool, DragWithinThreePixelsMovesNothing) {
  QyRotRect before;
  v.view.GetViewRect(&before);
  ASSERT_EQ(4, OrvTrackZoomStart(&v.view, At(400, 300), kOrvTrackZoomDragSnapshot));
  Tool()->OnLButtonUp(&v.view, 0, At(403, 297));
  EXPECT_EQ(nullptr, OrvTrackGetCurrent());
  QyRotRect after;
  v.view.GetViewRect(&after);
  EXPECT_EQ(after.cx, before.cx);
  EXPECT_EQ(after.cy, before.cy);
}

TEST_F(ViewTool, SnapshotDragShiftsThePictureAndMovesTheViewAtTheRelease) {
  v.host.Paint();
  const int row = RoadRow(50);
  ASSERT_GE(row, 0);
  const _FPOINT grabbed = At(400, 300);
  ASSERT_EQ(4, OrvTrackZoomStart(&v.view, grabbed, kOrvTrackZoomDragSnapshot));
  const int paints = v.host.paints;
  Tool()->MouseMoveSnapped(&v.view, kMapKeyLeft, At(500, 301));
  // The picture moved 100 pixels right; the strip it uncovered is white.
  EXPECT_EQ(v.host.Pixel(50, row), 0xFFFFFFu);
  EXPECT_EQ(v.host.Pixel(150, row + 1), RgbOf(kRoadClasses[0].color));
  EXPECT_EQ(v.host.paints, paints);  // no repaint while dragging
  POINT still = ClientOf(grabbed);
  EXPECT_EQ(still.x, 400);
  Tool()->OnLButtonUp(&v.view, kMapKeyLeft, At(500, 301));
  EXPECT_EQ(nullptr, OrvTrackGetCurrent());
  const POINT now = ClientOf(grabbed);
  EXPECT_NEAR(now.x, 500, 1);
  EXPECT_NEAR(now.y, 301, 1);
}

TEST_F(ViewTool, RestingDuringASnapshotDragShowsTheRealMapAtTheNewPlace) {
  const _FPOINT grabbed = At(400, 300);
  ASSERT_EQ(4, OrvTrackZoomStart(&v.view, grabbed, kOrvTrackZoomDragSnapshot));
  Tool()->MouseMoveSnapped(&v.view, kMapKeyLeft, At(300, 250));
  const int paints = v.host.paints;
  Tool()->OnMouseHover(&v.view, kMapKeyLeft, At(300, 250));
  EXPECT_EQ(v.host.paints, paints + 1);
  POINT now = ClientOf(grabbed);
  EXPECT_NEAR(now.x, 300, 1);
  EXPECT_NEAR(now.y, 250, 1);
  // Released where it rested: the view is where it should be already.
  Tool()->OnLButtonUp(&v.view, kMapKeyLeft, At(300, 250));
  now = ClientOf(grabbed);
  EXPECT_NEAR(now.x, 300, 1);
  EXPECT_NEAR(now.y, 250, 1);
}

TEST_F(ViewTool, LiveDragRepaintsAtEveryMoveAndRestoresIndirectDraw) {
  for (int before : {0, 1}) {
    v.view.DisplaySwitches().IndirectDraw = before;
    const _FPOINT grabbed = At(400, 300);
    ASSERT_EQ(4, OrvTrackZoomStart(&v.view, grabbed, kOrvTrackZoomDragLive));
    EXPECT_EQ(1, v.view.DisplaySwitches().IndirectDraw);
    const int paints = v.host.paints;
    Tool()->MouseMoveSnapped(&v.view, kMapKeyLeft, At(450, 320));
    EXPECT_EQ(v.host.paints, paints + 1);
    POINT now = ClientOf(grabbed);
    EXPECT_NEAR(now.x, 450, 1);
    EXPECT_NEAR(now.y, 320, 1);
    Tool()->OnRButtonUp(&v.view, 0, At(450, 320));
    EXPECT_EQ(nullptr, OrvTrackGetCurrent());
    EXPECT_EQ(before, v.view.DisplaySwitches().IndirectDraw);
  }
}

TEST_F(ViewTool, DragsNameThemselvesInThePromptUntilTheyEnd) {
  for (int mode : {kOrvTrackZoomDragSnapshot, kOrvTrackZoomDragLive}) {
    ASSERT_EQ(4, OrvTrackZoomStart(&v.view, At(400, 300), mode));
    ASSERT_NE(nullptr, Tool());
    EXPECT_EQ(u"ドラッグによる表示領域移動処理中", Tool()->Prompt()) << mode;
    OrvTrackZoom* tool = Tool();
    tool->OnRButtonUp(&v.view, 0, At(400, 300));
    EXPECT_EQ(u"", tool->Prompt()) << mode;
    QyTrackDeleteFinished();
  }
}

TEST_F(ViewTool, IdleAfterMoreThanHalfASecond) {
  ASSERT_EQ(4, OrvTrackZoomStart(&v.view, At(400, 300), kOrvTrackZoomDragSnapshot));
  g_now += 500;
  EXPECT_EQ(0, Tool()->IsIdle());
  g_now += 1;
  EXPECT_EQ(1, Tool()->IsIdle());
}

TEST_F(ViewTool, WithoutProjectNoToolStarts) {
  MapCtrlView bare(&v.host);
  EXPECT_EQ(-2, OrvTrackZoomStart(&bare, _FPOINT(0, 0), kOrvTrackZoomDragSnapshot));
  EXPECT_EQ(nullptr, OrvTrackGetCurrent());
}

}  // namespace
