// The view operations over a test window: attaching a project, the visible
// area, scale and rotation setters, panning, zooming to a rectangle, redraw
// coalescing, starting tools and the overview placement.
#include <gtest/gtest.h>

#include <cmath>

#include "core/orv_bookmark.h"
#include "crs/coord_info.h"
#include "../crs/cs2cs_runner.h"
#include "map_view_test_host.h"
#include "mapview/orv_track.h"
#include "ui/qy_track.h"

namespace {

// A project that reports its deletion.
class CountedProject : public OrvMgr {
 public:
  explicit CountedProject(int* deleted) : OrvMgr(1), deleted_(deleted) { BuildRoadProject(*this); }
  ~CountedProject() override { ++*deleted_; }

 private:
  int* deleted_;
};

TEST(MapViewAttach, AProjectIsFittedWithATenthMoreThanItsExtentAndPainted) {
  AttachedView v;
  QyRotRect area;
  ASSERT_EQ(1, v.view.GetViewRect(&area));
  EXPECT_DOUBLE_EQ(kRoadCx, area.cx);
  EXPECT_DOUBLE_EQ(kRoadCy, area.cy);
  // 2000 m x 1.1 across; the height grows to the client's aspect.
  EXPECT_NEAR(2200, area.width, 1e-6);
  // 2200 x 599 / 799 is about 1649.3 m. The spans are 799 and 599 because the display rectangle
  // ends at the last pixel index of a client of 800 x 600.
  EXPECT_NEAR(2200.0 * 599 / 799, area.height, 1e-6);
  QyDRect display;
  v.view.GetDisplayRect(&display);
  EXPECT_EQ(799, display.x2);
  EXPECT_EQ(599, display.y2);
  EXPECT_GE(v.host.paints, 1);
  EXPECT_GE(v.host.erases, 1);
  EXPECT_EQ(1, v.view.IsAttached());
  EXPECT_EQ(v.project, v.view.GetProject());
  EXPECT_EQ(v.project->FindLayer(u"roads"), v.view.GetCurrentLayer());
  double scale = 0;
  EXPECT_EQ(1, v.view.GetScale(&scale));
  // The client is 799 / 96 inches, or about 0.2114 m, across, and 2200 m shown on that gives a
  // denominator of about 10,407.
  EXPECT_NEAR(2200 / (799 / 96.0 * 0.0254), scale, 1e-6);
}

TEST(MapViewAttach, TheSameProjectAgainIsKeptAndFittedAgainAnotherOneDeletesIt) {
  FakeViewHost host;
  MapCtrlView view(&host);
  host.view = &view;
  int deleted = 0;
  auto* first = new CountedProject(&deleted);
  view.SetProject(first);
  // Leaves the fitted view first. Without this step the width of 2200 below would also hold if
  // attaching the same project again did nothing.
  view.ZoomToRect(QyDRect(kRoadCx - 10, kRoadCy - 10, kRoadCx + 10, kRoadCy + 10), 0);
  view.SetProject(first);
  EXPECT_EQ(0, deleted);
  QyRotRect area;
  view.GetViewRect(&area);
  EXPECT_NEAR(2200, area.width, 1e-6);
  // The view owns the project it is given: a different pointer makes it delete the one it held,
  // while the repeated pointer above had to survive.
  view.SetProject(new CountedProject(&deleted));
  EXPECT_EQ(1, deleted);
  // Detaching here deletes the second project while the counter is alive. The counter is declared
  // after the view and so is destroyed before it.
  view.SetProject(nullptr);
  EXPECT_EQ(2, deleted);
  EXPECT_EQ(0, view.IsAttached());
}

TEST(MapViewAttach, NothingIsEstablishedWithoutAProject) {
  FakeViewHost host;
  MapCtrlView view(&host);
  QyRotRect area;
  QyDRect bounds;
  _FPOINT p;
  EXPECT_EQ(0, view.GetViewRect(&area));
  EXPECT_EQ(0, view.GetViewBounds(&bounds));
  EXPECT_EQ(0, view.ViewToData(10, 10, &p));
  EXPECT_EQ(0, view.ZoomToRect(QyDRect(0, 0, 10, 10), 0));
  EXPECT_EQ(0, view.SetScaleDenominator(1000, 0, 0));
  CoordInfo system;
  EXPECT_EQ(0, view.SetViewRectFrom(system, QyRotRect{0, 0, 1, 1, 0}, 0));
  double scale = 0;
  EXPECT_EQ(0, view.GetScale(&scale));
}

TEST(MapViewScale, SetScaleDenominatorGivesThatScaleOnPlainAndRotatedViews) {
  for (double degrees : {0.0, 30.0, -75.0}) {
    AttachedView v;
    v.view.SetRotation(degrees);
    for (double scale : {500.0, 2500.0, 25000.0}) {
      ASSERT_EQ(1, v.view.SetScaleDenominator(scale, 0, 0)) << degrees;
      EXPECT_NEAR(scale, v.view.GetScaleDenominator(), 0.01) << degrees << " " << scale;
      QyRotRect area;
      v.view.GetViewRect(&area);
      // The width in data units is the denominator times the client's width in metres: 500 x
      // 0.2114 is about 105.7 m. The same width is expected at all three angles.
      EXPECT_NEAR(scale * 799 / 96.0 * 0.0254, area.width, 0.01);
      EXPECT_DOUBLE_EQ(kRoadCx, area.cx);
    }
  }
}

TEST(MapViewRotation, TheSameAngleAgainDoesNothingANewOneKeepsTheScale) {
  AttachedView v;
  v.view.SetScaleDenominator(5000, 0, 0);
  EXPECT_EQ(1, v.view.SetRotation(45));
  // Doubles near 45 lie about 7e-15 apart, so this sum rounds to 45 and the setter sees the angle
  // it already has.
  EXPECT_EQ(0, v.view.SetRotation(45 + 1e-15));
  EXPECT_NEAR(5000, v.view.GetScaleDenominator(), 0.01);
  EXPECT_DOUBLE_EQ(45, v.view.rotation);
  EXPECT_EQ(1, v.view.SetRotationRadians(M_PI / 2));
  EXPECT_DOUBLE_EQ(90, v.view.rotation);
  v.host.exists = 0;
  EXPECT_EQ(0, v.view.SetRotation(10));
}

// Client point of a data point through the view.
_FPOINT ClientOf(MapCtrlView& view, const _FPOINT& p) {
  _FPOINT out;
  EXPECT_EQ(1, view.DataToView(p, &out));
  return out;
}

TEST(MapViewPan, TheInnerPartOfTheWindowKeepsTheViewStillByThePanFlags) {
  struct Case {
    unsigned flags;
    double offsetFraction;  // of the half-window, along x from the centre
    bool moves;
  };
  // Where a flag value has two cases, they bracket the still part: with 7 it ends between 0.25 and
  // 0.35 of the half-window, with 1 between 0.85 and 0.95, with 3 between 0.05 and 0.15. With 0
  // the view moves even at 0.05, and with 15 it still holds at 0.65.
  const Case cases[] = {
      {7, 0.25, false}, {7, 0.35, true}, {1, 0.85, false}, {1, 0.95, true},
      {0, 0.05, true},  {3, 0.05, false}, {3, 0.15, true}, {15, 0.65, false},
  };
  for (const Case& c : cases) {
    AttachedView v;
    QyRotRect before;
    v.view.GetViewRect(&before);
    // The two client factors cancel, leaving half the data width: 1100 m for the fitted project,
    // so a fraction of 0.35 puts the target 385 m from the centre along x.
    const double halfWidthData = before.width / 2 * (799.0 / 2) / (799.0 / 2);
    const _FPOINT target(before.cx + c.offsetFraction * halfWidthData, before.cy);
    const int result = v.view.PanTo(target, c.flags);
    QyRotRect after;
    v.view.GetViewRect(&after);
    if (c.moves) {
      EXPECT_EQ(1, result) << c.flags << " " << c.offsetFraction;
      EXPECT_NEAR(target.x, after.cx, 1e-6);
      const _FPOINT at = ClientOf(v.view, target);
      EXPECT_NEAR(399.5, at.x, 1e-6);
    } else {
      EXPECT_EQ(0, result) << c.flags << " " << c.offsetFraction;
      EXPECT_DOUBLE_EQ(before.cx, after.cx);
    }
  }
}

TEST(MapViewPan, TheRedrawFlagRequestsARepaintEvenWhenNothingMoves) {
  AttachedView v;
  const int before = v.host.invalidations;
  QyRotRect area;
  v.view.GetViewRect(&area);
  EXPECT_EQ(0, v.view.PanTo(_FPOINT(area.cx, area.cy), 1 | kPanRedraw));
  EXPECT_EQ(before + 1, v.host.invalidations);
}

TEST(MapViewZoom, ZoomToRectShowsTheRectangleAndWidensAnEmptyOne) {
  AttachedView v;
  ASSERT_EQ(1, v.view.ZoomToRect(QyDRect(kRoadCx, kRoadCy, kRoadCx + 400, kRoadCy + 100), 0));
  QyRotRect area;
  v.view.GetViewRect(&area);
  EXPECT_DOUBLE_EQ(kRoadCx + 200, area.cx);
  EXPECT_DOUBLE_EQ(kRoadCy + 50, area.cy);
  EXPECT_NEAR(400, area.width, 1e-9);  // the width limits; the height grows to the aspect
  EXPECT_NEAR(400.0 * 599 / 799, area.height, 1e-9);

  // A point: widened to the size of the minimum scale (1:100 by default).
  ASSERT_EQ(1, v.view.ZoomToRect(QyDRect(kRoadCx, kRoadCy, kRoadCx, kRoadCy), 0));
  EXPECT_NEAR(100, v.view.GetScaleDenominator(), 0.01);
}

TEST(MapViewArea, SetViewRectFromConvertsTheCornersIntoTheLayersSystem) {
  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs is not installed";
  AttachedView v;
  CoordInfo geographic;
  geographic.Block().Type = kCoordDegrees;
  geographic.Block().JGD = 2;
  geographic.Recompute();
  const QyRotRect area{139.77, 35.68, 0.01, 0.008, 0};
  ASSERT_EQ(1, v.view.SetViewRectFrom(geographic, area, 0));
  // cs2cs takes latitude before longitude for this system, the reverse of the area's x and y. The
  // points are the centre and the middles of the south and north edges, 35.68 minus and plus
  // 0.004. Results come back northing first, so the second number is the one compared with cx.
  const std::vector<CoordPair> expected =
      RunCs2cs("EPSG:6668", "EPSG:6677", {{35.68, 139.77}, {35.676, 139.77}, {35.684, 139.77}});
  ASSERT_EQ(3u, expected.size());
  QyRotRect shown;
  v.view.GetViewRect(&shown);
  // The centre of the converted corners lies within centimetres of the
  // converted centre (the corners' mean over 1 km).
  EXPECT_NEAR(expected[0].second, shown.cx, 0.05);
  EXPECT_NEAR(expected[0].first, shown.cy, 0.05);
  // The height is the converted one; the width grows to the client's aspect.
  EXPECT_NEAR(expected[2].first - expected[1].first, shown.height, 0.5);
  EXPECT_NEAR(shown.height * 799 / 599, shown.width, 1e-6);
}

TEST(MapViewRedraw, RequestsBeforeThePaintAreDroppedAndFlagsOnePaintsAtOnce) {
  AttachedView v;
  const int paints = v.host.paints, invalidations = v.host.invalidations;
  v.view.Redraw(kRedrawLater);
  v.view.Redraw(kRedrawLater);
  // An immediate redraw is dropped as well while a request is waiting; the paint count stays as it
  // was.
  v.view.Redraw(kRedrawNow);
  EXPECT_EQ(invalidations + 1, v.host.invalidations);
  EXPECT_EQ(paints, v.host.paints);
  EXPECT_EQ(1, v.view.paintPending);
  v.host.Paint();
  EXPECT_EQ(0, v.view.paintPending);
  v.view.Redraw(kRedrawNow);
  // One of the two paints is the host's, which cleared the waiting request, and the other comes
  // from the redraw itself.
  EXPECT_EQ(paints + 2, v.host.paints);
  EXPECT_FALSE(v.host.marked);
  // Each redraw makes the map window bring its other view along.
  ASSERT_FALSE(v.host.syncs.empty());
  EXPECT_EQ(0, v.host.syncs.back());
}

TEST(MapViewRedraw, FlagsSeventeenPaintThroughTheCacheAndPutTheSwitchBack) {
  AttachedView v;
  v.view.Redraw(kRedrawNow | kRedrawFromCache);
  EXPECT_NE(nullptr, v.view.cache);
  EXPECT_EQ(0, v.view.DisplaySwitches().IndirectDraw);
}

TEST(MapViewRedraw, NothingWithoutAProject) {
  FakeViewHost host;
  MapCtrlView view(&host);
  view.Redraw(kRedrawNow);
  EXPECT_EQ(0, host.invalidations);
  // Had the flag been set with no paint to clear it, redraws after a later attach would be
  // dropped.
  EXPECT_EQ(0, view.paintPending);
}

class CountingTool : public OrvTrack {
 public:
  explicit CountingTool(int kind, int* activations, int* deletions)
      : OrvTrack(kind), activations_(activations), deletions_(deletions) {}
  ~CountingTool() override { ++*deletions_; }
  void Activate() override { ++*activations_; }

 private:
  int* activations_;
  int* deletions_;
};

TEST(MapViewTools, StartTrackStartsBindsOrRefusesTheTool) {
  // The current tool is asked for without naming a view, so the chain is shared state, and a tool
  // left by an earlier test could change the results here.
  QyTrackResetChain();
  int activations = 0, deletions = 0;
  CountingTool* made = nullptr;
  auto factory = [&](int kind) {
    // The outer call fixes the kind and the inner one makes the tool when the view asks for it.
    // The variable made keeps the address of the latest tool without owning it, so it must not be
    // read through once that tool has been deleted.
    return [&, kind]() -> OrvTrack* { return made = new CountingTool(kind, &activations, &deletions); };
  };
  {
    FakeViewHost host;
    MapCtrlView bare(&host);
    // With no project attached the answer is -2. The total of one deletion checked further down
    // leaves no room for a tool deleted here.
    EXPECT_EQ(-2, bare.StartTrack(factory(3), {}, 0));
  }
  AttachedView v;
  ASSERT_EQ(4, v.view.StartTrack(factory(3), {u"12.5", u"-7"}, 5));
  EXPECT_EQ(made, OrvTrackGetCurrent());
  EXPECT_EQ(&v.view, made->GetView());
  EXPECT_EQ(5, made->flags);
  EXPECT_EQ((std::vector<std::u16string>{u"12.5", u"-7"}), made->arguments);
  EXPECT_EQ(1, activations);
  EXPECT_EQ(OrvTrackCrossCursor(), made->GetToolCursor());
  // A lower kind is refused while a kind-3 tool is current: the tool goes.
  EXPECT_EQ(0, v.view.StartTrack(factory(1), {}, 0));
  EXPECT_EQ(1, deletions);
  EXPECT_EQ(1, activations);
  v.host.exists = 0;
  EXPECT_EQ(-2, v.view.StartTrack(factory(3), {}, 0));
  // The tools write to the local counters when they are destroyed, so they must be killed and
  // deleted before this test returns.
  QyTrackKillAll();
  QyTrackDeleteFinished();
  QyTrackResetChain();
}

TEST(MapViewOverview, PlacingItQuietlyHoldsThePaintAndAnswersThePlacement) {
  AttachedView v;
  // Clearing the flag first lets the checks below show that the call itself raises it to 1 while
  // placing and then puts back 0.
  v.view.paintPending = 0;
  v.host.placeResult = 1;
  EXPECT_EQ(1, v.view.RefreshIndexMapQuiet());
  EXPECT_EQ(1, v.host.pendingWhilePlacing);
  EXPECT_EQ(0, v.view.paintPending);
  v.host.exists = 0;
  EXPECT_EQ(0, v.view.RefreshIndexMapQuiet());
}

TEST(MapViewLayout, ANewClientSizeKeepsTheScale) {
  AttachedView v;
  v.host.Paint();
  const double scale = v.view.GetScaleDenominator();
  v.host.width = 1000;
  v.view.LayoutClient(1000, 600);
  QyDRect display;
  v.view.GetDisplayRect(&display);
  EXPECT_EQ(999, display.x2);
  // At an unchanged scale the fitted width of 2200 m has to grow to 2200 x 999 / 799, about 2750.7
  // m.
  EXPECT_NEAR(scale, v.view.ComputeScale(v.view.viewArea, display, 0), 1e-6);
  // Sizes of 4 pixels or less leave the display rectangle.
  v.view.LayoutClient(4, 600);
  v.view.GetDisplayRect(&display);
  EXPECT_EQ(999, display.x2);
}

}  // namespace

namespace {

// The road project with a selected bookmark of the view in a system of its
// own code.
OrvMgr* RoadProjectOpeningOn(const QyRotRect& view, int epsg, double scale) {
  auto* project = new OrvMgr(1);
  BuildRoadProject(*project);
  OrvBookMarkList* bookmarks = project->GetBookmarkList();
  // A decoy 5000 m away: opening on the first bookmark in the list instead of the selected one
  // would put the centre far off.
  bookmarks->AddBookMark(u"other", QyRotRect{kRoadCx + 5000, kRoadCy, 10, 10, 0}, 6677, nullptr, nullptr);
  OrvAddInitialView(*bookmarks, view, epsg)->scale = scale;
  return project;
}

TEST(MapViewAttach, TheProjectOpensOnItsSelectedBookmark) {
  FakeViewHost host;
  MapCtrlView view(&host);
  host.view = &view;
  // In the layer's own system, turned and with a scale.
  view.SetProject(RoadProjectOpeningOn(QyRotRect{kRoadCx + 300, kRoadCy - 200, 400, 300, M_PI / 6}, 6677, 2500));
  QyRotRect area;
  view.GetViewRect(&area);
  EXPECT_NEAR(kRoadCx + 300, area.cx, 1e-6);
  EXPECT_NEAR(kRoadCy - 200, area.cy, 1e-6);
  EXPECT_NEAR(30, view.rotation, 1e-9);
  // The stored scale overrules the stored size: 1:2500 shows about 528.5 m across, not the
  // bookmark's 400.
  EXPECT_NEAR(2500, view.GetScaleDenominator(), 1e-6);
  // Without a code the area is taken as it is; without a scale the area's.
  view.SetProject(RoadProjectOpeningOn(QyRotRect{kRoadCx, kRoadCy, 800, 600, 0}, 0, 0));
  view.GetViewRect(&area);
  EXPECT_NEAR(kRoadCx, area.cx, 1e-6);
  EXPECT_NEAR(600, area.height, 1e-6);
  // 800:600 is slightly narrower than 799:599, so the height is kept and the width grows to about
  // 800.3 m.
  EXPECT_NEAR(600.0 * 799 / 599, area.width, 1e-6);  // grown to the client's aspect
}

TEST(MapViewAttach, ABookmarkInLongitudeAndLatitudeIsConvertedIntoTheLayersSystem) {
  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs is not installed";
  FakeViewHost host;
  MapCtrlView view(&host);
  host.view = &view;
  view.SetProject(RoadProjectOpeningOn(QyRotRect{139.767, 35.681, 0.004, 0.003, 0}, 6668, 0));
  const std::vector<CoordPair> expected = RunCs2cs("EPSG:6668", "EPSG:6677", {{35.681, 139.767}});
  ASSERT_EQ(1u, expected.size());
  QyRotRect area;
  view.GetViewRect(&area);
  EXPECT_NEAR(expected[0].second, area.cx, 0.05);
  EXPECT_NEAR(expected[0].first, area.cy, 0.05);
}

}  // namespace
