/*
 * Drives the common behaviour of map tools through a small subclass that records its band
 * drawings: prompts and their timer, idle time, cursor confinement, ending, and above all
 * snapping. Most tests push a tool with Start(), which makes it the current one, and then call its
 * handlers directly, reading the effects from the fixture's host, panes and clock. The snapping
 * tests first arrange layers, display switches or pictures and then call SnapPoint, which moves
 * the given point in place and returns 1, or leaves it as it was and returns 0. Layers, background
 * projects, vector line sets and scanned pictures are each tried as a source, with the flag bits
 * or switches that leave them out. Two tests check the segment and polyline crossing functions
 * without any view.
 */
#include "mapview/orv_track.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../support/test_dib.h"
#include "../support/test_scratch.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer_image.h"
#include "project/orv_layer_images.h"
#include "raster/orv_image.h"
#include "raster/orv_wai.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "render/paint/paint_project.h"
#include "track_fixture.h"

namespace {

// A tool that records its band drawings and stays current once pushed.
class BandTool : public OrvTrack {
 public:
  BandTool() : OrvTrack(kOrvTrackKindGeneral) {}
  // Drawing and erasing both arrive here and are told apart by the erase value, so the list keeps
  // their order. With a clock attached, each call also uses up time, which imitates a slow band.
  void DrawRubberBand(MapCtrlView*, const _FPOINT& p, int erase) override {
    drawn.push_back({p, erase});
    if (advance != nullptr) *advance += drawCost;
  }
  struct Drawing {
    _FPOINT point;
    int erase;
  };
  std::vector<Drawing> drawn;
  // Each drawing moves this clock on by the cost.
  uint32_t* advance = nullptr;
  uint32_t drawCost = 0;
};

class OrvTrackTest : public TrackFixture {
 protected:
  BandTool* Start() {
    auto* tool = new BandTool;
    EXPECT_EQ(view.StartTrack([tool] { return tool; }, {}, 0), 4);
    return tool;
  }
  // A second layer, "other", of the survey layer's block with one point 2 m
  // east of the first survey point; not yet in the project.
  OrvLayer* LayerBesideTheFirstPoint() {
    auto* other = new OrvLayer;
    other->SetTitle(u"other");
    // The block comes first and Recompute after it, so the layer shares the survey layer's
    // coordinates before a point given in them is added.
    other->Block() = survey->Block();
    other->Recompute();
    const _FPOINT near{kPoints[0].x + 2, kPoints[0].y};
    other->AddPoint(1, &near, -999);
    return other;
  }
};

TEST_F(OrvTrackTest, PromptWithSecondTextShowsTheFirstForTwoSecondsThenTheSecond) {
  BandTool* tool = Start();
  const std::u16string second = u"二番目";
  tool->SetPrompt(u"一番目", &second);
  EXPECT_EQ(panes.texts[0], u"一番目");
  // Prompt() already gives the second text while the pane still shows the first: the second is the
  // lasting prompt, the first only a passing notice.
  EXPECT_EQ(tool->Prompt(), second);
  ASSERT_EQ(host.timers.size(), 1u);
  EXPECT_EQ(host.timers[0], std::make_pair(kOrvTrackPromptTimer, 2000));
  tool->OnTimer(&view, 102);  // another timer changes nothing
  EXPECT_EQ(panes.texts[0], u"一番目");
  tool->OnTimer(&view, kOrvTrackPromptTimer);
  EXPECT_EQ(panes.texts[0], second);
  // The timer is stopped once it has fired, so the change of text happens a single time.
  EXPECT_EQ(host.stoppedTimers, std::vector<int>{kOrvTrackPromptTimer});
}

TEST_F(OrvTrackTest, ToolMessageBeepsRestartsTheTimerAndKeepsThePrompt) {
  BandTool* tool = Start();
  tool->SetPrompt(u"案内");
  // A prompt without a second text has nothing to change to later and starts no timer.
  EXPECT_TRUE(host.timers.empty());
  tool->ShowToolMessage(u"お知らせ");
  EXPECT_EQ(panes.texts[0], u"お知らせ");
  EXPECT_EQ(host.beeps, 1);
  ASSERT_EQ(host.timers.size(), 1u);
  // The message went to the pane only. The prompt kept beside it is what the timer puts back.
  tool->OnTimer(&view, kOrvTrackPromptTimer);
  EXPECT_EQ(panes.texts[0], u"案内");
}

TEST_F(OrvTrackTest, IdleOnlyAfterMoreThan500ms) {
  BandTool* tool = Start();
  // The limit itself does not count as idle: 500 ms gives 0 and 501 ms gives 1.
  now += 500;
  EXPECT_EQ(tool->IsIdle(), 0);
  now += 1;
  EXPECT_EQ(tool->IsIdle(), 1);
}

TEST_F(OrvTrackTest, MovesEraseTheOldBandAndDrawTheNewOneWithoutCountingAsIdle) {
  BandTool* tool = Start();
  tool->advance = &now;
  tool->drawCost = 400;
  const _FPOINT a = At(100, 100), b = At(120, 130);
  tool->MouseMoveSnapped(&view, 0, a);
  // The second move has to erase at the old point before it draws at the new one, so the record
  // reads draw a, erase a, draw b. Together the drawings take 1200 ms, well over the 500 ms limit,
  // so a tool that did not renew its mark would look idle at the end.
  tool->MouseMoveSnapped(&view, 0, b);
  ASSERT_EQ(tool->drawn.size(), 3u);
  EXPECT_EQ(tool->drawn[0].erase, 0);
  EXPECT_DOUBLE_EQ(tool->drawn[1].point.x, a.x);
  EXPECT_EQ(tool->drawn[1].erase, 1);
  EXPECT_DOUBLE_EQ(tool->drawn[2].point.x, b.x);
  EXPECT_EQ(tool->BandShown(), 1);
  // Three drawings of 400 ms each; the idle mark moved with them.
  EXPECT_EQ(tool->IsIdle(), 0);
}

TEST_F(OrvTrackTest, ConfinedCursorJumpsBackAndTheMoveIsNotPassedOn) {
  BandTool* tool = Start();
  tool->SetConfineCursor(1);
  // The picture is 800 pixels wide, so its columns run from 0 to 799. A cursor at 800 is put back
  // to 799, and no band is drawn until a move arrives from inside.
  tool->MouseMoveSnapped(&view, 0, At(800, 300));
  EXPECT_EQ(host.cursorX, 799);
  EXPECT_EQ(host.cursorY, 300);
  EXPECT_TRUE(tool->drawn.empty());
  tool->MouseMoveSnapped(&view, 0, At(799, 300));
  EXPECT_EQ(tool->drawn.size(), 1u);
}

TEST_F(OrvTrackTest, EndReleasesCaptureErasesTheBandClearsThePromptOnce) {
  BandTool* tool = Start();
  EXPECT_EQ(tool->SetMouseCapture(1), 1);
  EXPECT_EQ(host.capture, 1);
  tool->SetPrompt(u"案内");
  tool->MouseMoveSnapped(&view, 0, At(10, 10));
  tool->End();
  EXPECT_EQ(host.capture, 0);
  EXPECT_EQ(tool->captured, 0);
  EXPECT_EQ(tool->drawn.back().erase, 1);
  EXPECT_EQ(panes.texts[0], u"");
  EXPECT_FALSE(tool->IsUsable());
  const size_t drawings = tool->drawn.size();
  // Ending twice must not erase twice: for a band drawn by XOR, a second erasing would make it
  // visible again.
  tool->End();
  EXPECT_EQ(tool->drawn.size(), drawings);
}

TEST_F(OrvTrackTest, CancelPopsTheToolAndF2StaysWithIt) {
  BandTool* tool = Start();
  EXPECT_EQ(OrvTrackGetCurrent(), tool);
  EXPECT_TRUE(tool->IsUsable());
  EXPECT_EQ(tool->OnFunctionKey(kOrvTrackVkF2), 1);
  EXPECT_EQ(tool->OnFunctionKey(114), 0);
  EXPECT_EQ(tool->GetToolId(), 10000);
  tool->Cancel();
  EXPECT_EQ(OrvTrackGetCurrent(), nullptr);
}

TEST_F(OrvTrackTest, ToolWithoutViewHasNoProjectAndNoCapture) {
  // This tool is never pushed and so has no view. The calls below must get by without one,
  // returning null or 0.
  BandTool tool;
  EXPECT_EQ(tool.GetProject(), nullptr);
  EXPECT_EQ(tool.GetCurrentLayer(), nullptr);
  EXPECT_FALSE(tool.IsUsable());
  EXPECT_EQ(tool.SetMouseCapture(1), 0);
  const std::u16string second = u"b";
  tool.SetPrompt(u"a", &second);
  // Even with a second text no timer starts, because there is no view to run it.
  EXPECT_TRUE(host.timers.empty());
}

TEST_F(OrvTrackTest, SnapToleranceIsTenMillimetresOnTheScreen) {
  BandTool* tool = Start();
  double tx = 0, ty = 0;
  ASSERT_EQ(tool->GetSnapTolerance(&view, &tx, &ty), 1);
  // At 96 dpi, 10 mm are 96 * 10 / 25.4 = 37.8 pixels, turned into map metres here. The tolerance
  // may carry a sign, hence the absolute value.
  EXPECT_NEAR(std::fabs(tx), 96 * 10 / 25.4 * MetresPerPixel(), 1e-6);
  host.dpi = 192;
  ASSERT_EQ(tool->GetSnapTolerance(&view, &tx, &ty), 1);
  // The doubled resolution gives 75.6 pixels for the same 10 mm, so the tolerance keeps its size
  // on the screen and not its number of pixels.
  EXPECT_NEAR(std::fabs(tx), 192 * 10 / 25.4 * view.PixelsToDataLength(1, 1), 1e-6);
}

TEST_F(OrvTrackTest, SnapWithTheDefaultProjectSettingFindsNothingAndBeepsTwice) {
  BandTool* tool = Start();
  tool->SetPrompt(u"案内");
  _FPOINT p = kPoints[0];
  p.x += 1;
  EXPECT_EQ(tool->SnapPoint(&view, &p, kSnapProjectSetting, kSnapBeepNotice, nullptr), 0);
  // A failed search must leave the point untouched, because callers go on using it.
  EXPECT_DOUBLE_EQ(p.x, kPoints[0].x + 1);
  EXPECT_EQ(host.beeps, 2);
  EXPECT_EQ(panes.texts[0], u"スナップできません");
  ASSERT_FALSE(host.timers.empty());
  EXPECT_EQ(host.timers.back(), std::make_pair(kOrvTrackPromptTimer, 2000));
  host.beeps = 0;
  // The silent mode gives the same result without the sound.
  EXPECT_EQ(tool->SnapPoint(&view, &p, kSnapProjectSetting, kSnapSilent, nullptr), 0);
  EXPECT_EQ(host.beeps, 0);
}

TEST_F(OrvTrackTest, SnapTakesTheNearestPointWithinTheTolerance) {
  BandTool* tool = Start();
  view.SysEnv().SnapFlag = kOrvNearPoint | kSnapLayerCurrent;
  const double px = MetresPerPixel();
  struct Case {
    double dx, dy;
    int found;
    int point;
  } cases[] = {{5 * px, 0, 1, 0}, {45 * px, 0, 0, -1}, {50 - 5 * px, 3 * px, 1, 1}};
  // With a tolerance of 37.8 pixels, 5 pixels beside the first point is a hit and 45 pixels is a
  // miss. The third case starts 5 pixels short of 50 m to the east and must reach the second
  // point, although it is also 3 pixels off sideways.
  for (const Case& c : cases) {
    _FPOINT p{kPoints[0].x + c.dx, kPoints[0].y + c.dy};
    const _FPOINT before = p;
    OrvNearestRecord record;
    EXPECT_EQ(tool->SnapPoint(&view, &p, kSnapProjectSetting, kSnapSilent, &record), c.found) << c.dx;
    const _FPOINT expected = c.found ? kPoints[c.point] : before;
    EXPECT_DOUBLE_EQ(p.x, expected.x);
    EXPECT_DOUBLE_EQ(p.y, expected.y);
    // Record numbers start at 1, so the point at index 0 is reported as number 1.
    if (c.found) EXPECT_EQ(record.number, c.point + 1);
  }
}

// The flag word -1 stands for the project's own setting: a project that sets
// it (and its elliptical aperture) snaps without the view being told.
TEST_F(OrvTrackTest, TheProjectsOwnSnapFlagAndApertureReachTheTools) {
  BandTool* tool = Start();
  project->SysEnv().SnapFlag = kOrvNearPoint | kSnapLayerCurrent;
  project->SysEnv().ApertureMode = 1;
  // The view is given the project again after the project's settings were changed, and its own
  // settings are not touched by the test.
  view.SetProject(project);
  double tx = 0, ty = 0;
  ASSERT_EQ(tool->GetSnapTolerance(&view, &tx, &ty), 1);
  tx = std::fabs(tx);
  // Inside the box, outside its ellipse: the elliptical aperture refuses it.
  _FPOINT corner{kPoints[0].x + 0.9 * tx, kPoints[0].y + 0.9 * tx};
  // With both offsets at 0.9 of the tolerance, 0.81 + 0.81 = 1.62 is above 1, the edge of the
  // ellipse. The next point has 0.5 on one axis alone, giving 0.25, and is accepted.
  EXPECT_EQ(tool->SnapPoint(&view, &corner, kSnapProjectSetting, kSnapSilent, nullptr), 0);
  _FPOINT near{kPoints[0].x + 0.5 * tx, kPoints[0].y};
  EXPECT_EQ(tool->SnapPoint(&view, &near, kSnapProjectSetting, kSnapSilent, nullptr), 1);
  EXPECT_DOUBLE_EQ(near.x, kPoints[0].x);
  EXPECT_DOUBLE_EQ(near.y, kPoints[0].y);
}

TEST_F(OrvTrackTest, LayerChoiceBitsDecideWhichLayersAreSearched) {
  BandTool* tool = Start();
  // A second, shown layer with one point beside the first survey point.
  const _FPOINT near{kPoints[0].x + 2, kPoints[0].y};
  project->AddLayer(LayerBesideTheFirstPoint());
  project->RebuildLayerList();
  // The click is 2.5 m from the survey point but only 0.5 m from the other layer's point, so the x
  // that comes back tells which layers were searched.
  const _FPOINT click{kPoints[0].x + 2.5, kPoints[0].y};
  struct Case {
    uint32_t layerBits;
    int surveyShown;
    int found;
    double x;
  } cases[] = {
      {kSnapLayerCurrent, 0, 1, kPoints[0].x},      // the current layer, hidden or not
      {kSnapLayerFirstShown, 1, 1, kPoints[0].x},   // the current layer when shown
      {kSnapLayerFirstShown, 0, 1, near.x},         // else the first shown layer
      {kSnapLayerShown, 1, 1, near.x},              // every shown layer: the nearer wins
      {kSnapLayerShown, 0, 1, near.x},
      {0, 1, 0, click.x},                           // no layer choice, nothing searched
  };
  for (const Case& c : cases) {
    // The shown state is set anew in each pass, since the survey layer is shared by all the cases.
    survey->SetStatus(c.surveyShown);
    _FPOINT p = click;
    EXPECT_EQ(tool->SnapPoint(&view, &p, kOrvNearPoint | c.layerBits, kSnapSilent, nullptr), c.found)
        << std::hex << c.layerBits << " shown " << c.surveyShown;
    EXPECT_DOUBLE_EQ(p.x, c.x) << std::hex << c.layerBits << " shown " << c.surveyShown;
  }
}

// With the display mode's foreground scale control on, a layer that does not
// show at the view's scale is not searched; with it off, it is.
TEST_F(OrvTrackTest, TheDisplayModesScaleControlLeavesOutLayersNotShownAtTheScale) {
  BandTool* tool = Start();
  OrvLayer* other = LayerBesideTheFirstPoint();
  const _FPOINT near{kPoints[0].x + 2, kPoints[0].y};
  ScaleDispControl control;
  control.Ctrl = 1;
  control.MinDenomi = static_cast<float>(view.GetScaleDenominator() / 10);  // shown only when zoomed far in
  other->SetScaleDispControl(control);
  // Without this check, a control that did not hide the layer would make the second pass fail for
  // a reason unrelated to snapping.
  ASSERT_FALSE(other->IsShownAtScale(view.GetScaleDenominator()));
  project->AddLayer(other);
  project->RebuildLayerList();
  survey->SetStatus(0);  // every shown layer: the other layer alone
  OrvDispMode* display = project->GetDispMode();
  ASSERT_NE(display, nullptr);
  for (const int on : {0, 1}) {
    // The scale control's switch is addressed as an offset from the foreground group's first
    // switch, so the index is the sum of the two.
    display->GetSwitches().Set(static_cast<int>(kDmForeground) + kSwScaleCtrl, static_cast<uint8_t>(on));
    _FPOINT p{kPoints[0].x + 2.5, kPoints[0].y};
    EXPECT_EQ(tool->SnapPoint(&view, &p, kOrvNearPoint | kSnapLayerShown, kSnapSilent, nullptr), on ? 0 : 1) << on;
    EXPECT_DOUBLE_EQ(p.x, on ? kPoints[0].x + 2.5 : near.x) << on;
  }
  survey->SetStatus(1);
}

TEST_F(OrvTrackTest, CrossingOfTwoArcsWinsWhenNearerThanEveryNode) {
  BandTool* tool = Start();
  // The arcs are the two diagonals of a square around (c, d), reaching 80 m each way. They cross
  // at its centre, while their nodes lie about 113 m from it.
  const double c = kSurveyCx + 100, d = kSurveyCy + 100;
  // Each searched layer offers its arc nearest to the click: one arc in the
  // survey layer, the crossing one in a second shown layer.
  const _FPOINT first[2] = {{c - 80, d - 80}, {c + 80, d + 80}};
  const _FPOINT second[2] = {{c - 80, d + 80}, {c + 80, d - 80}};
  survey->AddArc(first, 2, -999, 0);
  auto* roads = new OrvLayer;
  roads->SetTitle(u"roads");
  roads->Block() = survey->Block();
  roads->Recompute();
  roads->AddArc(second, 2, -999, 0);
  project->AddLayer(roads);
  project->RebuildLayerList();
  const double px = MetresPerPixel();
  _FPOINT p{c + 3 * px, d + 1 * px};
  // The crossing is about 3 pixels from the click and all the nodes are far outside the tolerance,
  // so success can come only from the crossing bit.
  EXPECT_EQ(tool->SnapPoint(&view, &p, kOrvNearNode | kSnapCrossings | kSnapLayerShown, kSnapSilent, nullptr), 1);
  EXPECT_NEAR(p.x, c, 1e-9);
  EXPECT_NEAR(p.y, d, 1e-9);
  // Without the crossing bit only the nodes count, and they are far.
  p = _FPOINT{c + 3 * px, d + 1 * px};
  EXPECT_EQ(tool->SnapPoint(&view, &p, kOrvNearNode | kSnapLayerShown, kSnapSilent, nullptr), 0);
}

TEST(QyPolylineIntersectionsTest, CrossingsOnBothSegmentsEndsIncluded) {
  struct Case {
    std::vector<_FPOINT> a, b;
    std::vector<_FPOINT> crossings;
  } cases[] = {
      {{{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}, {{1, 1}}},
      {{{0, 0}, {1, 0}}, {{1, -1}, {1, 1}}, {{1, 0}}},          // at an end
      {{{0, 0}, {1, 0}}, {{2, -1}, {2, 1}}, {}},                // beyond the end
      {{{0, 0}, {1, 0}}, {{0, 1}, {1, 1}}, {}},                 // parallel
      {{{0, 0}, {4, 0}}, {{1, -1}, {1, 1}, {3, 1}, {3, -1}}, {{1, 0}, {3, 0}}},
  };
  // In the last case the second line goes up through y 0 at x 1, runs along y 1 without touching,
  // and comes down again at x 3. That gives two crossings, expected in this order.
  for (const Case& c : cases) {
    std::vector<_FPOINT> out;
    // The return value only says whether there is a crossing at all. The number of them is the
    // size of the list.
    EXPECT_EQ(QyPolylineIntersections(c.a, c.b, out), c.crossings.empty() ? 0 : 1);
    ASSERT_EQ(out.size(), c.crossings.size());
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_DOUBLE_EQ(out[i].x, c.crossings[i].x);
      EXPECT_DOUBLE_EQ(out[i].y, c.crossings[i].y);
      EXPECT_EQ(out[i].z, 0);
    }
  }
}

TEST(QySegmentIntersectionTest, ParametersAlongBothSegments) {
  _FPOINT crossing;
  double s = 0, t = 0;
  // The parameters run from 0 to 1 along each segment. The crossing (1, 0) is 1 of 4 units along
  // the first, and also 1 of 4 units up the second, which starts at y -1 and ends at y 3.
  ASSERT_EQ(QySegmentIntersection({0, 0}, {4, 0}, {1, -1}, {1, 3}, &crossing, &s, &t), 1);
  EXPECT_DOUBLE_EQ(crossing.x, 1);
  EXPECT_DOUBLE_EQ(s, 0.25);
  EXPECT_DOUBLE_EQ(t, 0.25);
  // Both segments run in direction (1, 1), so they are parallel and have no crossing to report.
  EXPECT_EQ(QySegmentIntersection({0, 0}, {1, 1}, {0, 1}, {1, 2}, &crossing, &s, &t), 0);
}

TEST_F(OrvTrackTest, CursorMarkIsADiamondDrawnByXorTwiceItVanishes) {
  BandTool* tool = Start();
  HDC dc = host.Surface();
  PatBlt(dc, 0, 0, 800, 600, WHITENESS);
  tool->DrawCursorMark(dc, 400, 300);
  // 2.5 mm at 96 dpi: c = 2.5 / 25.4 * 96 * 2.5 / 3 + 0.5 = 8.
  EXPECT_NE(host.Pixel(408, 300), 0xFFFFFFu);
  EXPECT_NE(host.Pixel(400, 292), 0xFFFFFFu);
  EXPECT_EQ(host.Pixel(400, 300), 0xFFFFFFu);
  tool->DrawCursorMark(dc, 400, 300);
  EXPECT_EQ(host.Pixel(408, 300), 0xFFFFFFu);
}

}  // namespace

namespace {

TEST_F(OrvTrackTest, BackgroundProjectsAreSearchedWhenShownAndNothingNearerWasFound) {
  // A background project with one point 30 m west of the centre, in the
  // survey layer's coordinates.
  auto* background = new OrvMgr(1);
  auto* layer = new OrvLayer;
  layer->Block() = survey->Block();
  layer->Recompute();
  // The layer becomes a point layer with its own table before the point is added to it.
  auto* table = new OrvDb;
  table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
  layer->SetKindDb(kOrvKindPoint, table, 1);
  const _FPOINT west{kSurveyCx - 30, kSurveyCy};
  layer->AddPoint(1, &west, -999);
  background->AddLayer(layer);
  background->RebuildLayerList();
  // The flags used below choose the current layer, so the background project is given one of its
  // own.
  background->SetCurrentLayer(static_cast<uint32_t>(layer->GetObjectId()), 0);
  project->AddBackgroundProject(background);
  OrvDispMode* display = project->GetDispMode();
  ASSERT_NE(display, nullptr);
  BandTool* tool = Start();
  const double px = MetresPerPixel();
  // The click lies 30 m from the centre, where the survey layer offers no point. The last case
  // confirms this, as without the background bit nothing is found.
  const uint32_t flags = kOrvNearPoint | kSnapLayerCurrent | kSnapBackgroundProjects;
  const struct {
    const char* name;
    uint8_t shown;
    uint32_t flags;
    int found;
  } cases[] = {
      {"shown", 1, flags, 1},
      {"the display mode hides them", 0, flags, 0},
      {"without the background bit", 1, flags & ~kSnapBackgroundProjects, 0},
  };
  for (const auto& c : cases) {
    // The switch is set after the tool was started, so SnapPoint has to go by the display mode as
    // it is at the time of the call.
    display->GetSwitches().Set(kDmBackProject, c.shown);
    _FPOINT p{west.x + 4 * px, west.y};
    EXPECT_EQ(tool->SnapPoint(&view, &p, c.flags, kSnapSilent, nullptr), c.found) << c.name;
    EXPECT_DOUBLE_EQ(p.x, c.found ? west.x : west.x + 4 * px) << c.name;
  }
}

// The background vector lines: the node of an arc in a line file of the
// project's wide-area line set is snapped to while the display mode draws
// the lines, not when it hides them, when the flags leave them out, when the
// slot is hidden or refuses attribute inquiry, or when the entry is off.
TEST_F(OrvTrackTest, BackgroundVectorLinesAreSnappedToWhileTheyAreDrawn) {
  OrvWaLine* set = project->GetWaLine();
  ASSERT_NE(set, nullptr);
  ASSERT_GT(set->GetSlotCount(), 0);
  OrvWvecSlot* slot = set->GetSlot(0);
  auto* lines = new OrvLayer;
  lines->Block() = survey->Block();
  lines->Recompute();
  lines->SetTitle(u"lines");
  lines->SetPathName(u"/bk/lines.nav");
  const _FPOINT node{kSurveyCx - 30, kSurveyCy - 20};
  // The far end is 100 m further west and south, so the near node is the only one in reach of the
  // click.
  const _FPOINT line[2] = {node, _FPOINT(kSurveyCx - 130, kSurveyCy - 120, 0)};
  lines->AddArc(line, 2, 0, 0);
  // The bounds are brought up to date after the arc is added and before the slot receives the
  // layer, so that they take in the arc.
  lines->UpdateBounds();
  ASSERT_EQ(slot->AddLayer(lines, 1), 0);
  OrvDispMode* display = project->GetDispMode();
  ASSERT_NE(display, nullptr);
  BandTool* tool = Start();
  const double px = MetresPerPixel();
  const uint32_t flags = kOrvNearNode | kSnapBackgroundLines;
  const struct {
    const char* name;
    int drawn, slotShown, inquiry, entryOn;
    uint32_t flags;
    int found;
  } cases[] = {
      {"drawn", 1, 1, 1, 1, flags, 1},
      {"the display mode hides them", 0, 1, 1, 1, flags, 0},
      {"without the background-line bit", 1, 1, 1, 1, kOrvNearNode | kSnapLayerCurrent, 0},
      {"the slot hidden", 1, 0, 1, 1, flags, 0},
      {"no attribute inquiry", 1, 1, 0, 1, flags, 0},
      {"the entry off", 1, 1, 1, 0, flags, 0},
  };
  // All four conditions are written in every pass, so what one case switches off does not carry
  // over into the next. Each failing case differs from the first in a single respect.
  for (const auto& c : cases) {
    display->GetSwitches().Set(kDmWaLine, c.drawn);
    slot->SetStatus(c.slotShown);
    // The slot keeps the opposite sense, a flag that forbids inquiry, so the case's value is
    // turned round here.
    slot->SetNoAttrInq(c.inquiry ? 0 : 1);
    slot->GetLayerInfo(0)->Status = c.entryOn;
    _FPOINT p{node.x + 4 * px, node.y};
    EXPECT_EQ(tool->SnapPoint(&view, &p, c.flags, kSnapSilent, nullptr), c.found) << c.name;
    EXPECT_DOUBLE_EQ(p.x, c.found ? node.x : node.x + 4 * px) << c.name;
  }
}

// A scanned drawing over the survey layer: 200 x 150 pixels of 2 metres,
// white, with a vertical line three pixels wide whose middle column is 100.
class ScannedDrawing : public OrvTrackTest {
 protected:
  // Installing a service hands back the one in place before. The first call fetches that for the
  // destructor, and the second installs the raster service the pictures need.
  ScannedDrawing() : previous(OrvSetLayerImageService({})) { OrvSetLayerImageService(OrvRasterLayerImages()); }
  ~ScannedDrawing() override {
    // The picture is taken off the layer while the raster service is still installed. Only then
    // does the earlier service return, so that later tests find it unchanged.
    survey->SetImage(nullptr, u"", 0);
    OrvSetLayerImageService(previous);
  }
  // The colour picture is a local, so both branches hand out a separate image. It belongs to the
  // caller, who either attaches it to the layer or deletes it.
  static OrvImage* Drawing(bool oneBit) {
    OrvImage colour;
    colour.SetDib(test_support::MakeDib24(kWidth, kHeight, [](int x, int) {
      return x >= kLine - 1 && x <= kLine + 1 ? 0x000000u : 0xFFFFFFu;
    }));
    if (!oneBit) return colour.Duplicate(1);
    int error = 0;
    return colour.ConvertTo1Bit(0, 128, &error, nullptr);
  }
  void Attach(OrvImage* image) {
    ASSERT_NE(image, nullptr);
    // The picture takes the survey layer's block and is recomputed before it is attached, so that
    // its pixels lie in the layer's coordinates.
    image->SetBlock(survey->GetBlock());
    image->Recompute();
    survey->SetImage(image, u"", 1);
  }
  // The map x of the line's middle column.
  static double LineX() { return kSurveyCx - 200 + (kLine + 0.5) * 2; }
  static constexpr int kWidth = 200, kHeight = 150, kLine = 100;
  OrvLayerImageService previous;
};

TEST_F(ScannedDrawing, APointBesideALineOfTheCurrentLayersImageGoesOntoItsMiddle) {
  Attach(Drawing(true));
  BandTool* tool = Start();
  double tx = 0, ty = 0;
  ASSERT_EQ(tool->GetSnapTolerance(&view, &tx, &ty), 1);
  tx = std::fabs(tx);
  const struct {
    const char* name;
    uint32_t flags;
    double dx;
    int found;
  } cases[] = {
      {"the current layer's image", kSnapCurrentImage, 0.5, 1},
      {"from the other side", kSnapCurrentImage, -0.7, 1},
      {"the images of the layers under the point", kSnapLayerImages, 0.5, 1},
      {"beyond the tolerance", kSnapCurrentImage | kSnapLayerImages, 1.3, 0},
      {"only the background image sets, which the project has none of", kSnapBackgroundImages, 0.5, 0},
  };
  for (const auto& c : cases) {
    // The offset is given in tolerances: 0.5 is within reach and 1.3 is not. The 7 m in y must
    // survive, since the point moves straight across onto the line and not to one of its ends.
    _FPOINT p{LineX() + c.dx * tx, kSurveyCy + 7};
    OrvNearestRecord record;
    // The record starts with a value the search would not leave by itself, so the 0 found later
    // proves that it was cleared.
    record.number = 99;
    EXPECT_EQ(tool->SnapPoint(&view, &p, c.flags, kSnapSilent, &record), c.found) << c.name;
    EXPECT_NEAR(p.x, c.found ? LineX() : LineX() + c.dx * tx, 1e-6) << c.name;
    EXPECT_NEAR(p.y, kSurveyCy + 7, 1e-6) << c.name;
    // A line of a picture is no object: the record is cleared.
    if (c.found) EXPECT_EQ(record.number, 0) << c.name;
  }
}

TEST_F(ScannedDrawing, OnlyAOneBitImageIsADrawingToSnapTo) {
  OrvImage* colour = Drawing(false);
  ASSERT_NE(colour, nullptr);
  // The picture must really have stayed in colour, or the refusal below would prove nothing.
  ASSERT_EQ(colour->GetBitCount(), 24);
  Attach(colour);
  BandTool* tool = Start();
  _FPOINT p{LineX() + 3, kSurveyCy};
  EXPECT_EQ(tool->SnapPoint(&view, &p, kSnapCurrentImage, kSnapSilent, nullptr), 0);
  EXPECT_DOUBLE_EQ(p.x, LineX() + 3);
  // A null image is allowed and simply counts as nothing found.
  EXPECT_EQ(tool->SnapToRaster(nullptr, &p, 10, 10, 0), 0);
}

TEST_F(ScannedDrawing, TheApertureIsAnEllipseWhenTheProjectAsksForOne) {
  BandTool* tool = Start();
  OrvImage* drawing = Drawing(true);
  ASSERT_NE(drawing, nullptr);
  drawing->SetBlock(survey->GetBlock());
  drawing->Recompute();
  // The line's bottom end, found from below it.
  _FPOINT end{LineX(), kSurveyCy - 160};
  // The picture is 150 * 2 = 300 m high, so its lower edge is 150 m south of the centre. The
  // search starts 10 m below that and reaches 20 m, and it leaves the exact end of the line in the
  // point for the cases below.
  ASSERT_EQ(tool->SnapToRaster(drawing, &end, 20, 20, 0), 1);
  EXPECT_NEAR(end.x, LineX(), 1e-6);
  EXPECT_LT(end.y, kSurveyCy - 140);
  // A point 8 m beside the end and 8 m below it: inside a 10 by 10 m
  // rectangle, outside the ellipse through its sides' middles.
  for (int elliptical : {0, 1}) {
    _FPOINT p{end.x + 8, end.y - 8};
    // With 8 m on both axes and a reach of 10, 0.64 + 0.64 = 1.28 is above 1, so the ellipse
    // refuses the point that the rectangle accepts.
    EXPECT_EQ(tool->SnapToRaster(drawing, &p, 10, 10, elliptical), elliptical ? 0 : 1) << elliptical;
    if (!elliptical) {
      EXPECT_NEAR(p.x, end.x, 1e-6);
      EXPECT_NEAR(p.y, end.y, 1e-6);
    }
  }
  // This picture was never attached to a layer, so the test still owns it.
  delete drawing;
}

TEST_F(ScannedDrawing, TheOneBitEntriesOfTheBackgroundImageSetsAreSnappedTo) {
  OrvImage* drawing = Drawing(true);
  ASSERT_NE(drawing, nullptr);
  drawing->SetBlock(survey->GetBlock());
  drawing->Recompute();
  TestScratch scratch;
  const std::u16string path = scratch.Wide("drawing.bmp");
  // The set takes its pictures from files. The drawing is therefore saved first, and the copy in
  // memory can go before the set opens the file.
  ASSERT_EQ(drawing->SaveFile(path, nullptr, nullptr), 1);
  delete drawing;
  ASSERT_NE(project->GetWai(), nullptr);
  OrvWaiLayer* set = project->GetWai()->GetLayer(0);
  ASSERT_NE(set, nullptr);
  const CoordBlock block = survey->GetBlock();
  // The block passed along with the path places the picture on the map, so LineX() holds for this
  // entry too.
  ASSERT_EQ(set->AddImageFile(path.c_str(), &block, 0, 0), 1);
  // Only one-bit pictures are snapped to, so the depth has to have survived saving and loading.
  ASSERT_EQ(set->GetImage(0)->f.header.biBitCount, 1);

  BandTool* tool = Start();
  double tx = 0, ty = 0;
  ASSERT_EQ(tool->GetSnapTolerance(&view, &tx, &ty), 1);
  _FPOINT p{LineX() + 0.5 * std::fabs(tx), kSurveyCy + 7};
  EXPECT_EQ(tool->SnapPoint(&view, &p, kSnapBackgroundImages, kSnapSilent, nullptr), 1);
  EXPECT_NEAR(p.x, LineX(), 1e-6);
  // The set keeps its picture for drawing.
  EXPECT_NE(set->GetImage(0)->image, nullptr);
  // Beyond the entry's place the set is not asked.
  _FPOINT outside{kSurveyCx + 500, kSurveyCy};
  // The picture ends 200 m east of the centre, and this point lies 300 m beyond that.
  EXPECT_EQ(tool->SnapPoint(&view, &outside, kSnapBackgroundImages, kSnapSilent, nullptr), 0);
}

}  // namespace
