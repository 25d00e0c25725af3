/*
 * Runs the survey point tool in its modes (new, move, pick, select, shooting direction, measure)
 * with simulated mouse events on a map view, and checks the survey layer, the pane texts and the
 * recorded calls to panel and record list. A mode usually advances by stages: a click at stage 0
 * sets the start or picks a point, and the click at stage 1 completes the work. Time comes from
 * the fixture's `now`, so hold times are exact and no test sleeps. The survey layer starts with
 * three points, numbered from 1, so kPoints[0] is point 1 and the first point added is point 4.
 */
#include "mapview/survey_point_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/qy_profile_values.h"
#include "layers/orv_disp_mode.h"
#include "track_fixture.h"

namespace {

// Starts the tool in a given mode and sends it clicks given in client pixels, which At() turns
// into map coordinates.
class SurveyPointToolTest : public TrackFixture {
 protected:
  // Starts the tool as the map commands do, with the options given.
  OrvTrackDrawPt* Start(int mode, std::vector<std::u16string> args = {}, int confirm = 0, int rightButton = 0) {
    auto* tool = new OrvTrackDrawPt;
    EXPECT_EQ(view.StartTrack([tool] { return tool; }, args, mode), 4);
    // The options are set after the start, so what the tool shows while starting does not depend
    // on them.
    tool->SetOptions(confirm, rightButton);
    return tool;
  }
  // A press and release at a client pixel after `holdMs`.
  void Click(OrvTrackDrawPt* tool, int x, int y, unsigned flags = kMapKeyLeft, uint32_t holdMs = 50) {
    tool->OnLButtonDown(&view, flags, At(x, y));
    now += holdMs;
    // The press alone may end the tool, and then the pointer must not be used again; the release
    // goes out only while the tool is still current. Its flags no longer carry the left button, as
    // in a real release.
    if (OrvTrackGetCurrent() == tool) tool->OnLButtonUp(&view, flags & ~kMapKeyLeft, At(x, y));
  }
  const OrvPointRecord* Point(int n) { return survey->GetPoint(n, 0); }
  int PointCount() { return survey->GetCount(kOrvKindPoint, 1); }
};

TEST_F(SurveyPointToolTest, NewPointIsAddedAtTheClickAndRegisteredThenTheToolEnds) {
  Start(kDrawPtNew);
  EXPECT_EQ(panes.texts[0], u"新規ポイント追加   追加位置指定");
  ASSERT_FALSE(host.panels.empty());
  EXPECT_EQ(host.panels[0].show, 1);
  EXPECT_EQ(host.panels[0].kind, 1);
  EXPECT_EQ(host.panels[0].caption, u"新規ポイント");
  const _FPOINT where = At(250, 200);
  // The tool is taken from the stack, which also shows that the started tool is the current one.
  Click(static_cast<OrvTrackDrawPt*>(OrvTrackGetCurrent()), 250, 200);
  ASSERT_EQ(PointCount(), 4);
  EXPECT_DOUBLE_EQ(Point(4)->P[0], where.x);
  EXPECT_DOUBLE_EQ(Point(4)->P[1], where.y);
  EXPECT_EQ(records.calls, std::vector<std::u16string>{u"AppendNewRecord 4"});
  // Repeat 0: one point, then the panel closes and the tool is gone.
  EXPECT_EQ(OrvTrackGetCurrent(), nullptr);
  EXPECT_EQ(host.panels.back().show, 0);
  EXPECT_EQ(panes.texts[0], u"");
}

TEST_F(SurveyPointToolTest, RepeatKeepsTheToolForTheNextPoint) {
  // The argument "1" turns on repeat; without it the first added point would end the tool, as in
  // the test above.
  OrvTrackDrawPt* tool = Start(kDrawPtNew, {u"1"});
  Click(tool, 200, 200);
  Click(tool, 300, 200);
  EXPECT_EQ(PointCount(), 5);
  EXPECT_EQ(OrvTrackGetCurrent(), tool);
  // The right button at stage 0 ends it.
  tool->OnRButtonDown(&view, kMapKeyRight, At(10, 10));
  EXPECT_EQ(OrvTrackGetCurrent(), nullptr);
}

TEST_F(SurveyPointToolTest, AskedNewPointIsAddedOnlyOnYes) {
  RecordingTrackShell shell;
  OrvTrackDrawPt* tool = Start(kDrawPtNew, {u"1"}, 1, 0);
  // The refused click must leave the three points alone and the tool running, since the same tool
  // gets the next click.
  shell.answer = 7;  // No
  Click(tool, 200, 200);
  EXPECT_EQ(PointCount(), 3);
  shell.answer = kTrackIdYes;
  Click(tool, 200, 200);
  EXPECT_EQ(PointCount(), 4);
  ASSERT_EQ(shell.texts.size(), 2u);
  EXPECT_EQ(shell.texts[0], u"新規ポイントを追加しますか？");
  // The low four bits of message box flags hold the button set; the mask drops icon and other
  // bits.
  EXPECT_EQ(shell.flags[0] & 0xF, kTrackMbYesNo);
}

TEST_F(SurveyPointToolTest, RightButtonOptionIgnoresLeftClicks) {
  OrvTrackDrawPt* tool = Start(kDrawPtNew, {u"1"}, 0, 1);
  Click(tool, 200, 200);
  EXPECT_EQ(PointCount(), 3);
  // With this option the right button at stage 0 adds the point, where it would otherwise end the
  // tool.
  tool->OnRButtonDown(&view, kMapKeyRight, At(200, 200));
  EXPECT_EQ(PointCount(), 4);
  EXPECT_EQ(OrvTrackGetCurrent(), tool);
}

TEST_F(SurveyPointToolTest, ShiftSnapsTheNewPointOrRefusesIt) {
  OrvTrackDrawPt* tool = Start(kDrawPtNew, {u"1"});
  const POINT centre = PixelOf(kPoints[0]);
  // The project's snap setting is 0 at first: nothing to snap to, no point.
  Click(tool, centre.x + 5, centre.y + 4, kMapKeyLeft | kMapKeyShift);
  EXPECT_EQ(PointCount(), 3);
  EXPECT_EQ(host.beeps, 2);
  EXPECT_EQ(panes.texts[0], u"スナップできません");
  // Snapping needs both a kind of target, here nearby points, and the layers to search, here the
  // current one.
  view.SysEnv().SnapFlag = kOrvNearPoint | kSnapLayerCurrent;
  Click(tool, centre.x + 5, centre.y + 4, kMapKeyLeft | kMapKeyShift);
  ASSERT_EQ(PointCount(), 4);
  // The new point takes the exact coordinates of point 1, not those of the click 5 and 4 pixels
  // away. A second point at the same place is accepted.
  EXPECT_DOUBLE_EQ(Point(4)->P[0], kPoints[0].x);
  EXPECT_DOUBLE_EQ(Point(4)->P[1], kPoints[0].y);
}

TEST_F(SurveyPointToolTest, MovePicksTheNearestPointThenMovesItToTheSecondClick) {
  OrvTrackDrawPt* tool = Start(kDrawPtMove);
  EXPECT_EQ(host.panels[0].kind, 2);
  EXPECT_EQ(host.panels[0].caption, u"ポイント移動");
  const POINT east = PixelOf(kPoints[1]);
  // The click is a few pixels off the point, so the pick has to search the neighbourhood and not
  // ask for an exact hit.
  Click(tool, east.x + 6, east.y - 3);
  EXPECT_EQ(tool->Stage(), 1);
  EXPECT_EQ(tool->PickedPoint(), 2);
  EXPECT_EQ(panes.texts[0], u"ポイント移動   移動先");
  const _FPOINT target = At(600, 450);
  Click(tool, 600, 450);
  // The point goes to the second click itself; the small offset between the first click and the
  // point is not carried over.
  EXPECT_DOUBLE_EQ(Point(2)->P[0], target.x);
  EXPECT_DOUBLE_EQ(Point(2)->P[1], target.y);
  EXPECT_EQ(records.calls, (std::vector<std::u16string>{u"GoToRecord 2", u"ApplyBasePolygonLayer 2"}));
  // A finished move leaves the tool running at stage 0, ready for another point.
  EXPECT_EQ(tool->Stage(), 0);
  EXPECT_EQ(panes.texts[0], u"ポイント移動   ポイント指定");
}

TEST_F(SurveyPointToolTest, DragHeldPastTheIdleTimeMovesAtTheReleaseAQuickClickOnlyPicks) {
  OrvTrackDrawPt* tool = Start(kDrawPtMove);
  const POINT centre = PixelOf(kPoints[0]);
  // Quick press and release: picked only.
  tool->OnLButtonDown(&view, kMapKeyLeft, At(centre.x, centre.y));
  // After 100 ms the release 80 pixels away does not count as a drag, so the point stays and the
  // tool waits at stage 1 for a target.
  now += 100;
  tool->OnLButtonUp(&view, 0, At(centre.x + 80, centre.y));
  EXPECT_DOUBLE_EQ(Point(1)->P[0], kPoints[0].x);
  EXPECT_EQ(tool->Stage(), 1);
  tool->OnRButtonDown(&view, kMapKeyRight, At(0, 0));  // back to stage 0
  EXPECT_EQ(tool->Stage(), 0);
  EXPECT_EQ(OrvTrackGetCurrent(), tool);
  // Held for 501 ms and released elsewhere: moved there.
  tool->OnLButtonDown(&view, kMapKeyLeft, At(centre.x, centre.y));
  // 501 ms is just past the idle time, so this same gesture now picks at the press and moves at
  // the release.
  now += 501;
  const _FPOINT release = At(centre.x + 80, centre.y + 20);
  tool->OnLButtonUp(&view, 0, release);
  EXPECT_DOUBLE_EQ(Point(1)->P[0], release.x);
  EXPECT_DOUBLE_EQ(Point(1)->P[1], release.y);
}

TEST_F(SurveyPointToolTest, NoPointNearTheClickShowsTheNoticeAndWaits) {
  for (int mode : {kDrawPtMove, kDrawPtPick, kDrawPtSelect}) {
    // The waits pile up in the host, so they are cleared for each mode; otherwise the comparison
    // with a single 1000 would fail from the second mode on.
    host.waits.clear();
    OrvTrackDrawPt* tool = Start(mode);
    Click(tool, 5, 5);
    EXPECT_EQ(panes.texts[0], u"付近にポイントデータがありません") << mode;
    EXPECT_EQ(host.waits, std::vector<int>{1000}) << mode;
    EXPECT_EQ(tool->Stage(), 0);
    // The failed pick leaves the tool running, so it is ended here before the next mode starts its
    // own.
    tool->Quit();
  }
  EXPECT_TRUE(records.calls.empty());
}

TEST_F(SurveyPointToolTest, CancelAndRightButtonStepBack) {
  OrvTrackDrawPt* tool = Start(kDrawPtShootingDirection);
  Click(tool, 100, 100);
  EXPECT_EQ(tool->Stage(), 1);
  EXPECT_EQ(panes.texts[0], u"撮影方向作図   撮影対象位置指定");
  // The panel's button steps back a stage, then ends the tool.
  tool->OnFixPanel(kFixPanelCancel);
  EXPECT_EQ(tool->Stage(), 0);
  EXPECT_EQ(OrvTrackGetCurrent(), tool);
  tool->OnRButtonDown(&view, kMapKeyRight, At(0, 0));
  EXPECT_EQ(OrvTrackGetCurrent(), nullptr);
  // Cancel (the Escape path of the tool stack) ends a tool at once.
  OrvTrackDrawPt* again = Start(kDrawPtMove);
  Click(again, PixelOf(kPoints[0]).x, PixelOf(kPoints[0]).y);
  // Unlike the right button, which goes from stage 1 back to stage 0, Cancel ends the tool from
  // stage 1 directly. The picked point has not moved.
  again->Cancel();
  EXPECT_EQ(OrvTrackGetCurrent(), nullptr);
  EXPECT_DOUBLE_EQ(Point(1)->P[0], kPoints[0].x);
}

TEST_F(SurveyPointToolTest, PickMakesThePointCurrentAlsoThroughItsCompanionPolygon) {
  // The companion polygon layer "survey_POL": a square 100 m wide around a
  // point 120 m west of the centre, far from the others.
  auto* polygons = new OrvLayer;
  polygons->SetTitle(u"survey_POL");
  polygons->Block() = survey->Block();
  polygons->Recompute();
  const double wx = kSurveyCx - 120, wy = kSurveyCy;
  // The first corner is repeated at the end to close the ring, hence five points for four corners.
  const _FPOINT ring[5] = {{wx - 50, wy - 50}, {wx - 50, wy + 50}, {wx + 50, wy + 50}, {wx + 50, wy - 50}, {wx - 50, wy - 50}};
  const int arc = polygons->AddArc(ring, 5, -999, 0);
  const int32_t arcs[1] = {arc};
  polygons->AddPolygon(arcs, 1, -999, 0, 0);
  polygons->LinkArcsToPolygons(0);
  polygons->RebuildIslands(nullptr);
  project->AddLayer(polygons);
  project->RebuildLayerList();
  const _FPOINT inside{wx + 40, wy + 40};
  survey->AddPoint(1, &inside, -999);  // point 4
  OrvTrackDrawPt* tool = Start(kDrawPtPick);
  const POINT far = PixelOf(_FPOINT{wx - 40, wy - 40});  // inside the polygon, 80 m from point 4
  // This checks the setup: the click must lie in the polygon, or the pick below would fail for a
  // reason unrelated to the tool.
  ASSERT_GT(polygons->FindPolygonAt(At(far.x, far.y), 0, 0), 0);
  Click(tool, far.x, far.y);
  EXPECT_EQ(records.calls, std::vector<std::u16string>{u"GoToRecord 4"});
  // A second point inside: nothing is picked.
  const _FPOINT second{wx - 10, wy + 40};
  // A polygon stands for a point only when it contains exactly one; with two inside, the tool
  // cannot tell which is meant and picks neither.
  survey->AddPoint(1, &second, -999);
  // Without this the earlier "GoToRecord 4" would still be in the list and hide whether the second
  // click picked something.
  records.calls.clear();
  Click(tool, far.x, far.y);
  EXPECT_TRUE(records.calls.empty());
  EXPECT_EQ(panes.texts[0], u"付近にポイントデータがありません");
}

TEST_F(SurveyPointToolTest, SelectTogglesTheSelectionMarkTwiceBackToAsItWas) {
  OrvTrackDrawPt* tool = Start(kDrawPtSelect);
  const POINT north = PixelOf(kPoints[2]);
  Click(tool, north.x + 2, north.y + 2);
  EXPECT_EQ(survey->IsRecordFlagged(kOrvKindPoint, 3, kSurveySelectionFlag), 1);
  // Point 1 is checked too, so that a selection spreading beyond the clicked point would show.
  EXPECT_EQ(survey->IsRecordFlagged(kOrvKindPoint, 1, kSurveySelectionFlag), 0);
  Click(tool, north.x + 2, north.y + 2);
  EXPECT_EQ(survey->IsRecordFlagged(kOrvKindPoint, 3, kSurveySelectionFlag), 0);
  // Each toggle has to repaint the view; other causes may add invalidations, so only a lower bound
  // is checked.
  EXPECT_GE(host.invalidations, 2);
}

TEST_F(SurveyPointToolTest, ShootingDirectionArcGivesItsEndNodeTheClassAndDirection) {
  // The mode is written before the tool starts and set back to 0 at the end, because the setting
  // would outlast this tool.
  QyWriteProfileInt(u"CameraDir", u"Mode", 2);
  auto* nodes = new OrvDb;
  // The order matters: "class" becomes field 0 and "dir" field 1, and the cell reads below address
  // them by these numbers, field first and then record.
  nodes->AddFieldNamed(kOrvFieldInteger, u"class", 0, 0);
  nodes->AddFieldNamed(kOrvFieldReal, u"dir", 0, 0);
  survey->SetKindDb(kOrvKindNode, nodes, 1);
  OrvTrackDrawPt* tool = Start(kDrawPtShootingDirection);
  const POINT from = PixelOf(kPoints[0]), to = PixelOf(kPoints[2]);  // due north
  Click(tool, from.x, from.y);
  Click(tool, to.x, to.y);
  ASSERT_EQ(survey->GetCount(kOrvKindArc, 1), 1);
  const OrvArcRecord* arc = survey->GetArc(1, 0);
  const int endNode = arc->N2;
  EXPECT_EQ(nodes->GetCellInt(0, endNode, 0), kShootingNodeClass);
  double direction = 0;
  survey->GetArcLabelDirection(1, &direction, 0);
  // The arc's direction is in radians and the node stores degrees less 90: pi / 2 gives 90 - 90 =
  // 0. The direction is read back from the arc because clicks fall on whole pixels and the line
  // may not be exactly vertical.
  EXPECT_NEAR(nodes->GetCellDouble(1, endNode, 0), direction / M_PI * 180 - 90, 1e-9);
  // The default of -1 tells a parameter that was never set from one set to 0. Here the end node
  // carries the direction, so the arc's own arrow is off.
  EXPECT_EQ(survey->GetParamInt(u"@DispArrow", -1), 0);
  EXPECT_EQ(records.calls, std::vector<std::u16string>{u"MarkRecordChanged 1"});
  // The tool stays at stage 1: the next click adds another arc from the same start.
  EXPECT_EQ(tool->Stage(), 1);
  Click(tool, to.x + 40, to.y);
  EXPECT_EQ(survey->GetCount(kOrvKindArc, 1), 2);
  QyWriteProfileInt(u"CameraDir", u"Mode", 0);
}

TEST_F(SurveyPointToolTest, GivenDirectionArcIsMovedWithItsNodes) {
  const _FPOINT old[2] = {{kSurveyCx - 100, kSurveyCy - 100}, {kSurveyCx - 90, kSurveyCy - 100}};
  const int arc = survey->AddArc(old, 2, -999, 0);
  // The argument is the number of an existing arc; the two clicks then give that arc new ends
  // instead of adding one.
  OrvTrackDrawPt* tool = Start(kDrawPtShootingDirection, {TrackRecordPane::Num(arc)});
  const _FPOINT a = At(100, 100), b = At(160, 90);
  Click(tool, 100, 100);
  Click(tool, 160, 90);
  // Still one arc: the given one was changed in place.
  EXPECT_EQ(survey->GetCount(kOrvKindArc, 1), 1);
  const OrvArcRecord* record = survey->GetArc(arc, 0);
  EXPECT_DOUBLE_EQ(record->AP[0], a.x);
  // AP[4] is the y of the second vertex; the nodes at both ends must follow too, or the arc would
  // come apart from them.
  EXPECT_DOUBLE_EQ(record->AP[4], b.y);
  EXPECT_DOUBLE_EQ(survey->GetNode(record->N1, 0)->P[0], a.x);
  EXPECT_DOUBLE_EQ(survey->GetNode(record->N2, 0)->P[1], b.y);
  // Without a node carrying the direction the arc shows its own arrow.
  EXPECT_EQ(survey->GetParamInt(u"@DispArrow", -1), 1);
}

TEST_F(SurveyPointToolTest, MeasureShowsTheStraightDistanceInMetres) {
  RecordingTrackShell shell;
  OrvTrackDrawPt* tool = Start(kDrawPtMeasure);
  EXPECT_EQ(panes.texts[0], u"2点間距離計測   起点位置指定");
  const POINT a = PixelOf(kPoints[1]), b = PixelOf(kPoints[2]);
  Click(tool, a.x, a.y);
  EXPECT_EQ(panes.texts[0], u"2点間距離計測   終点位置指定");
  Click(tool, b.x, b.y);
  // The expected distance starts from the clicked pixels turned back into map coordinates. Using
  // kPoints directly would differ by the rounding to whole pixels.
  const double d = std::hypot(At(b.x, b.y).x - At(a.x, a.y).x, At(b.x, b.y).y - At(a.x, a.y).y);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%8.0f", d);
  ASSERT_EQ(shell.texts.size(), 1u);
  EXPECT_EQ(shell.texts[0], u"直線距離  " + std::u16string(expected, expected + std::strlen(expected)) + u" m\r\n");
  EXPECT_EQ(shell.flags[0], kTrackMbIconInformation);
  EXPECT_EQ(tool->Stage(), 0);
}

// What the route hook was asked and answers.
struct RouteCall {
  OrvLayer* network = nullptr;
  _FPOINT a, b;
  int calls = 0;
  int found = 1;
  double length = 0;
} g_route;

int FakeRouteMeasurer(OrvMgr& /*project*/, OrvLayer& network, const _FPOINT& a, const _FPOINT& b, double* length) {
  ++g_route.calls;
  g_route.network = &network, g_route.a = a, g_route.b = b;
  // When no route is found, the caller's length stays untouched, so the tool has to go by the
  // return value.
  if (g_route.found) *length = g_route.length;
  return g_route.found;
}

// Formats as the tool's message does: rounded to whole metres and padded on the left to eight
// characters, so 1234.4 becomes four spaces and "1234".
std::u16string Metres(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%8.0f", value);
  return std::u16string(text, text + std::strlen(text));
}

// With the road network "@ネットワーク" the measurement adds the route
// distance over it and shows the sketches; a route that is not found is
// told as such; the hook gets the two clicked points as they are.
TEST_F(SurveyPointToolTest, MeasureAddsTheRouteDistanceOverTheRoadNetwork) {
  auto* roads = new OrvLayer;
  roads->SetTitle(u"@ネットワーク");
  project->AddLayer(roads);
  project->RebuildLayerList();
  OrvDispMode* mode = project->GetDispMode();
  ASSERT_NE(mode, nullptr);
  // The hook is shared by the whole program, so the previous one is kept and put back after the
  // cases.
  const MapRouteMeasurer previous = MapSetRouteMeasurer(&FakeRouteMeasurer);
  const struct {
    int found;
    double length;
    std::u16string route;
  } cases[] = {{1, 1234.4, u"路線距離  " + Metres(1234.4) + u" m\r\n"},
               {0, 0, u"路線距離  算出できませんでした"}};
  for (const auto& c : cases) {
    g_route = RouteCall{};
    g_route.found = c.found, g_route.length = c.length;
    // Starting from 0 makes the later 3 the tool's own doing, and shows that a failed route leaves
    // the switch alone.
    mode->GetSwitches().Set(kDmSketchDisp, 0);
    // A new shell for each case starts with no texts, so exactly one message is expected each
    // time.
    RecordingTrackShell shell;
    OrvTrackDrawPt* tool = Start(kDrawPtMeasure);
    const POINT a = PixelOf(kPoints[1]), b = PixelOf(kPoints[2]);
    Click(tool, a.x, a.y);
    Click(tool, b.x, b.y);
    const double d = std::hypot(At(b.x, b.y).x - At(a.x, a.y).x, At(b.x, b.y).y - At(a.x, a.y).y);
    ASSERT_EQ(shell.texts.size(), 1u);
    // Both results come in a single message: the straight distance is shown even when the route
    // could not be found.
    EXPECT_EQ(shell.texts[0], u"直線距離  " + Metres(d) + u" m\r\n" + c.route);
    EXPECT_EQ(g_route.calls, 1);
    EXPECT_EQ(g_route.network, roads);
    EXPECT_DOUBLE_EQ(g_route.a.x, At(a.x, a.y).x);
    EXPECT_DOUBLE_EQ(g_route.b.y, At(b.x, b.y).y);
    EXPECT_EQ(mode->GetSwitches().Get(kDmSketchDisp), c.found ? 3 : 0);
    EXPECT_EQ(tool->Stage(), 0);
    // Measuring returns to stage 0 and stays active, so the tool is ended here before the next
    // case starts another.
    OrvTrackGetCurrent()->Quit();
  }
  MapSetRouteMeasurer(previous);
}

TEST_F(SurveyPointToolTest, ControlMakesPressAndReleaseTwoClicks) {
  RecordingTrackShell shell;
  OrvTrackDrawPt* tool = Start(kDrawPtMeasure);
  // The view hands Control with the left button to the middle-button operations.
  tool->OnMButtonDown(&view, kMapKeyLeft | kMapKeyCtrl, At(100, 100));
  EXPECT_EQ(tool->Stage(), 1);
  tool->OnMButtonUp(&view, kMapKeyCtrl, At(300, 100));
  EXPECT_EQ(shell.texts.size(), 1u);
}

TEST_F(SurveyPointToolTest, MovingBandIsDrawnByXorAndVanishesWhenErased) {
  OrvTrackDrawPt* tool = Start(kDrawPtMove);
  const POINT centre = PixelOf(kPoints[0]);
  Click(tool, centre.x, centre.y);
  HDC dc = host.Surface();
  // On an all-white surface a pixel of another colour was drawn by the tool, and a pixel that is
  // white again was erased.
  PatBlt(dc, 0, 0, 800, 600, WHITENESS);
  tool->MouseMoveSnapped(&view, 0, At(500, 400));
  // The mark's ring: r = 2.5 / 2 / 25.4 * 96 + 0.5 = 5 pixels.
  EXPECT_NE(host.Pixel(505, 400), 0xFFFFFFu);
  // The next move first draws the old band again at its old place, which by XOR restores the
  // background, and then draws the new one. Erasing works only if both drawings match exactly.
  tool->MouseMoveSnapped(&view, 0, At(200, 100));
  EXPECT_EQ(host.Pixel(505, 400), 0xFFFFFFu);
  // The ring has moved along: its right edge is again 5 pixels from the new centre, at 200 + 5.
  EXPECT_NE(host.Pixel(205, 100), 0xFFFFFFu);
}

}  // namespace
