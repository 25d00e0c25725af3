// The measuring tool on the map tools' bench: picking points, the band and
// the balloon as the cursor moves, ending a polyline and the tool, snapping.
#include "mapview/orv_track_range_op.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../support/dc_pixels.h"
#include "../support/scoped_profile_file.h"
#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "track_fixture.h"

namespace {

// Settings written under another section name would not reach the tool, and the tests would run on
// its defaults.
constexpr char16_t kSection[] = u"OrvTrackRange";

// The settings a test writes, in a settings file of the test's own: tests
// running at the same time never see each other's band and slope choices.
class RangeSettingsScope : public ScopedProfileFile {
 public:
  void Set(const char16_t* key, int value) { QyWriteProfileInt(kSection, key, value); }
};

// A tool with a terrain that rises 1 m for every 10 m east.
class SlopedRangeOp : public OrvTrackRangeOp {
 protected:
  // Heights count from the survey centre, so a point 50 m east of it gets 5 and one 50 m west gets
  // -5. Slopes depend on differences alone, so the negative values do no harm.
  int TerrainHeightAt(const _FPOINT* p, int count, double* heights) override {
    for (int i = 0; i < count; ++i) heights[i] = (p[i].x - kSurveyCx) / 10;
    return 1;
  }
};

class RangeOpTest : public TrackFixture {
 protected:
  template <class Tool = OrvTrackRangeOp>
  Tool* Start() {
    // Write settings before calling this, as the tests below do, so that they are in place when
    // the tool is constructed. The test keeps a bare pointer and does not delete the tool itself.
    auto* tool = new Tool;
    EXPECT_EQ(view.StartTrack([tool] { return tool; }, {}, 0), 4);
    return tool;
  }
  void Click(OrvTrackRangeOp* tool, int x, int y, unsigned flags = kMapKeyLeft) {
    // The press carries the button's own flag and the release drops it, while a Shift passed in
    // stays set for both.
    tool->OnLButtonDown(&view, flags, At(x, y));
    tool->OnLButtonUp(&view, flags & ~kMapKeyLeft, At(x, y));
  }
  void Move(OrvTrackRangeOp* tool, int x, int y) { tool->MouseMoveSnapped(&view, 0, At(x, y)); }
  void RightClick(OrvTrackRangeOp* tool, int x, int y) {
    tool->OnRButtonDown(&view, kMapKeyRight, At(x, y));
    tool->OnRButtonUp(&view, 0, At(x, y));
  }
  double Distance(const _FPOINT& a, const _FPOINT& b) { return std::hypot(b.x - a.x, b.y - a.y); }

  // As a fixture member the settings file lasts for the whole test, covering every tool that the
  // test creates.
  RangeSettingsScope settings;
};

TEST_F(RangeOpTest, StartShowsThePromptAndTheCancelPanelAndForbidsHoverTips) {
  OrvTrackRangeOp* tool = Start();
  EXPECT_EQ(panes.texts[0], kRangeOpStartPrompt);
  ASSERT_FALSE(host.panels.empty());
  EXPECT_EQ(host.panels.back().show, 1);
  EXPECT_EQ(host.panels.back().kind, 1);
  EXPECT_EQ(host.panels.back().caption, kRangeOpCaption);
  EXPECT_EQ(tool->GetToolId(), 12000);
  EXPECT_EQ(tool->AllowsHoverTips(), 0);
  EXPECT_EQ(tool->Stage(), 0);
  // The panel's cancel button ends the tool and closes the panel.
  tool->OnFixPanel(kFixPanelCancel);
  EXPECT_EQ(OrvTrackGetCurrent(), nullptr);
  EXPECT_EQ(host.panels.back().show, 0);
}

TEST_F(RangeOpTest, ClicksPickPointsAndTheBalloonFollowsTheCursor) {
  OrvTrackRangeOp* tool = Start();
  Click(tool, 200, 300);
  EXPECT_EQ(tool->Stage(), 1);
  EXPECT_EQ(panes.texts[0], kRangeOpNextPrompt);
  Move(tool, 400, 300);
  // One point: the last leg only.
  const double leg = Distance(At(200, 300), At(400, 300));
  EXPECT_NEAR(tool->LastMeasurement().lastLeg, leg, 1e-9);
  EXPECT_EQ(tool->BalloonText(), project->FormatLength(tool->LastMeasurement().lastLeg, 3));
  Click(tool, 400, 300);
  Move(tool, 400, 100);
  const RangeMeasurement& m = tool->LastMeasurement();
  const double up = Distance(At(400, 300), At(400, 100));
  EXPECT_NEAR(m.lastLeg, up, 1e-9);
  EXPECT_NEAR(m.total, leg + up, 1e-9);
  // The cursor counts as the last corner: (200,300), (400,300) and (400,100) make a right
  // triangle, whose area is half the product of its two legs.
  EXPECT_NEAR(m.area, leg * up / 2, 1e-6);
  EXPECT_EQ(tool->BalloonText(), project->FormatLength(m.lastLeg, 3) + u"\r\n" + project->FormatLength(m.total, 3) +
                                     u"\r\n" + project->FormatArea(m.area, 3));
  // The band was drawn on the view's picture.
  EXPECT_EQ(tool->BandShown(), 1);
}

TEST_F(RangeOpTest, RightButtonEndsThePolylineThenTheTool) {
  OrvTrackRangeOp* tool = Start();
  Click(tool, 200, 300);
  Click(tool, 300, 300);
  RightClick(tool, 350, 350);
  // Ending a polyline drops its points but keeps the tool current. Only the second right click,
  // which finds no polyline under way, ends the tool.
  EXPECT_EQ(tool->Stage(), 0);
  EXPECT_TRUE(tool->Points().empty());
  EXPECT_EQ(panes.texts[0], kRangeOpFirstPrompt);
  EXPECT_EQ(OrvTrackGetCurrent(), tool);
  RightClick(tool, 350, 350);
  EXPECT_EQ(OrvTrackGetCurrent(), nullptr);
}

TEST_F(RangeOpTest, MiddleButtonPicksLikeTheLeft) {
  OrvTrackRangeOp* tool = Start();
  // The press alone must pick the point, as no release is sent here.
  tool->OnMButtonDown(&view, kMapKeyMiddle, At(250, 250));
  ASSERT_EQ(tool->Points().size(), 1u);
  EXPECT_EQ(tool->Stage(), 1);
}

TEST_F(RangeOpTest, ShiftClickWithoutASnapTargetAddsNoPointAndBeeps) {
  OrvTrackRangeOp* tool = Start();
  // Far from every survey point.
  Click(tool, 10, 10, kMapKeyLeft | kMapKeyShift);
  EXPECT_TRUE(tool->Points().empty());
  EXPECT_EQ(panes.texts[0], u"スナップできません");
  EXPECT_GE(host.beeps, 2);
}

TEST_F(RangeOpTest, ShiftClickSnapsToTheNodeOfAnArc) {
  const _FPOINT south = {kSurveyCx, kSurveyCy - 60};
  const _FPOINT ends[2] = {{kSurveyCx - 40, kSurveyCy - 60}, south};
  ASSERT_GT(survey->AddArc(ends, 2, 0, 0), 0);
  OrvTrackRangeOp* tool = Start();
  const POINT near = PixelOf(south);
  // The click lands 3 pixels right of the node and 2 below it, so the exact equality further down
  // holds only if the node's own coordinates replace those of the click.
  Click(tool, near.x + 3, near.y + 2, kMapKeyLeft | kMapKeyShift);
  ASSERT_EQ(tool->Points().size(), 1u);
  EXPECT_DOUBLE_EQ(tool->Points()[0].x, south.x);
  EXPECT_DOUBLE_EQ(tool->Points()[0].y, south.y);
}

TEST_F(RangeOpTest, AreaOffLeavesTheBandOpenAndTheAreaLineOut) {
  settings.Set(u"Check3", 0);
  settings.Set(u"Check4", 1);
  OrvTrackRangeOp* tool = Start();
  Click(tool, 200, 300);
  Click(tool, 300, 300);
  // The two picked points and the cursor lie on one horizontal line, at x 200, 300 and 400, so the
  // angle at the middle point is 180 degrees.
  Move(tool, 400, 300);
  const RangeMeasurement& m = tool->LastMeasurement();
  EXPECT_EQ(tool->BalloonText(), project->FormatLength(m.lastLeg, 3) + u"\r\n" + project->FormatLength(m.total, 3) +
                                     u"\r\n180.00 (deg)");
}

TEST_F(RangeOpTest, RubberWidthIsKeptBetweenOneAndSeven) {
  const struct {
    int written, used;
  } cases[] = {{12, 7}, {0, 1}, {-3, 1}, {3, 3}};
  for (const auto& c : cases) {
    settings.Set(u"Rubber", c.written);
    // This tool is never started: constructing it is enough for the static Settings() to show the
    // value just written.
    OrvTrackRangeOp tool;
    EXPECT_EQ(OrvTrackRangeOp::Settings().rubber, c.used) << c.written;
  }
}

TEST_F(RangeOpTest, SlopeLineFromTheTerrainAndNoneOnTheLastPoint) {
  settings.Set(u"Check2", 0);
  settings.Set(u"Check5", 1);
  OrvTrackRangeOp* tool = Start<SlopedRangeOp>();
  Click(tool, 200, 300);
  Move(tool, 400, 300);
  // Eastwards the ground rises by a tenth: 5.7 degrees, 10 %.
  EXPECT_EQ(tool->BalloonText(), project->FormatLength(tool->LastMeasurement().lastLeg, 3) + u"\r\n5.7(Deg) 10.0(%)");
  // On the last picked point itself: the leg alone.
  Move(tool, 200, 300);
  // The leg has no length here, so there is no horizontal distance to divide a rise by, and the
  // slope line must be left out.
  EXPECT_EQ(tool->BalloonText(), project->FormatLength(0, 3));
}

// The grey band by XOR over white.
bool Drawn(HDC dc, int x, int y) {
  // The low byte is enough, since the three channels of a grey are equal. The range holds only
  // over a white ground, where XOR with a middle grey gives a middle grey again.
  const uint32_t grey = test_support::PixelAt(dc, x, y) & 0xFF;
  return grey >= 0x70 && grey <= 0x90;
}

TEST_F(RangeOpTest, BandWidthFollowsRubberAndADottedLineBelowTwo) {
  const struct {
    int rubber, thickness;
    bool dotted;
  } cases[] = {{12, 7, false}, {3, 3, false}, {0, 1, true}};
  for (const auto& c : cases) {
    settings.Set(u"Rubber", c.rubber);
    OrvTrackRangeOp* tool = Start();
    Click(tool, 200, 300);
    Move(tool, 600, 300);
    HDC dc = host.Surface();
    int thickness = 0;
    // Column 401 is cut across from y 280 to 320, far enough to hold the widest band of 7. The
    // dotted case expects a thickness of 1, so this column has to meet a dot and not a gap.
    for (int y = 280; y <= 320; ++y) thickness += Drawn(dc, 401, y) ? 1 : 0;
    int gaps = 0;
    // The 300 pixels checked along the leg stay 50 clear of both its ends, so a gap found here
    // belongs to the line's pattern.
    for (int x = 250; x < 550; ++x) gaps += Drawn(dc, x, 300) ? 0 : 1;
    EXPECT_EQ(thickness, c.thickness) << "Rubber " << c.rubber;
    EXPECT_EQ(gaps > 0, c.dotted) << "Rubber " << c.rubber;
    tool->Cancel();
    QyTrackDeleteFinished();
    // The next pass draws by XOR on the same surface, so remains of this band would falsify its
    // pixel counts.
    PatBlt(host.Surface(), 0, 0, 800, 600, WHITENESS);
  }
}

TEST_F(RangeOpTest, TheBandClosesBackToTheCursorOnlyWithTheArea) {
  for (const int check3 : {1, 0}) {
    settings.Set(u"Check3", check3);
    OrvTrackRangeOp* tool = Start();
    // These two clicks and the move give a triangle whose drawn legs run along y 300 and x 400.
    // Neither touches (300,200), so a grey pixel there can come only from the closing leg.
    Click(tool, 200, 300);
    Click(tool, 400, 300);
    Move(tool, 400, 100);
    // The middle of the closing leg from the first point to the cursor.
    EXPECT_EQ(Drawn(host.Surface(), 300, 200), check3 == 1) << "Check3 " << check3;
    tool->Cancel();
    QyTrackDeleteFinished();
    PatBlt(host.Surface(), 0, 0, 800, 600, WHITENESS);
  }
}

}  // namespace
