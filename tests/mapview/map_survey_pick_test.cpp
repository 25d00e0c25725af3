// Survey point picking: a click on the map makes the point's record
// current, a double click the one point inside a companion polygon.
#include "mapview/map_survey_pick.h"

#include <gtest/gtest.h>

#include "../layers/layer_topology_fixture.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "mapview/map_view_input.h"
#include "mapview/orv_track_m_attr.h"
#include "track_fixture.h"
#include "../support/test_scratch.h"

namespace {

// Gives each test its own profile file in a scratch directory, so that the "MAttr" setting is
// neither read from nor written to a real profile. The store is process-wide state and is
// therefore reset on both sides of a test.
class SurveyPick : public TrackFixture {
 protected:
  SurveyPick() {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  }
  ~SurveyPick() override { QyResetProfileStore(); }
  // Clicks the client pixel of a data point shifted by mm millimetres of screen along x.
  int ClickBeside(const _FPOINT& p, double mm, unsigned flags = kMapPickPress) {
    const POINT at = PixelOf(p);
    // Millimetres become pixels through the view's dots per inch; adding 0.5 before the cut rounds
    // to the nearest pixel, for mm of zero or more. At 96 dpi, 4 mm is 15.1 and gives 15 pixels.
    return PickSurveyPoint(view, flags, at.x + static_cast<int>(mm * view.GetDpi() / 25.4 + 0.5), at.y);
  }
  // Ground metres under one millimetre of screen, for placing data points at a chosen screen
  // distance from a click.
  double MetresPerMm() { return MetresPerPixel() * view.GetDpi() / 25.4; }
  TestScratch scratch;
};

TEST_F(SurveyPick, AClickOnAPointMakesItsRecordCurrent) {
  // The 4 mm and 6 mm rows enclose the pick radius from both sides. The other rows click exactly
  // on the point, so only their flags can be the reason for the refusal.
  const struct {
    const char* name;
    double mm;  // from the second point, along x
    unsigned flags;
    int result;
    const char16_t* call;
  } cases[] = {
      {"on the point", 0, kMapPickPress, 1, u"GoToRecord 2"},
      {"4 mm beside it", 4, kMapPickPress, 1, u"GoToRecord 2"},
      {"6 mm beside it", 6, kMapPickPress, 0, nullptr},
      {"with Ctrl", 0, kMapPickPress | kMapKeyCtrl, 0, nullptr},
      {"with Shift", 0, kMapPickPress | kMapKeyShift, 0, nullptr},
      {"a mouse move's test", 0, kMapPickHoverTest, 0, nullptr},
      {"a double click never takes the point", 0, kMapPickDoubleClick, 0, nullptr},
  };
  for (const auto& c : cases) {
    records.calls.clear();
    EXPECT_EQ(ClickBeside(kPoints[1], c.mm, c.flags), c.result) << c.name;
    // A null call means that the record pane must not have been asked at all, not merely that the
    // result was 0.
    if (c.call != nullptr) {
      ASSERT_EQ(records.calls.size(), 1u) << c.name;
      EXPECT_EQ(records.calls[0], c.call) << c.name;
    } else {
      EXPECT_TRUE(records.calls.empty()) << c.name;
    }
  }
}

TEST_F(SurveyPick, PointsOnTopOfEachOtherTakeTheNearestOrNone) {
  // Two more points 2 mm and 4 mm east of a click 40 m south of the centre,
  // where no other point lies within 5 mm.
  const _FPOINT click(kSurveyCx, kSurveyCy - 40);
  const _FPOINT near(click.x + 2 * MetresPerMm(), click.y), far(click.x + 4 * MetresPerMm(), click.y);
  // The farther point is added first and gets the lower number, so the expected order 5, 4 can
  // only come from sorting by distance.
  survey->AddPoint(1, &far, -999);   // 4
  survey->AddPoint(1, &near, -999);  // 5
  const std::vector<int> found = SurveyPointsNear(*survey, click, 5 * MetresPerMm(), 5 * MetresPerMm());
  EXPECT_EQ(found, (std::vector<int>{5, 4}));
  // MAttr 0 takes the nearest point at once. 1 opens the chooser: the click counts as handled, but
  // no record is current yet. 2 refuses when several points lie within reach.
  const struct {
    int mattr;
    int result;
    size_t calls;
  } cases[] = {{0, 1, 1}, {1, 1, 0}, {2, 0, 0}};
  for (const auto& c : cases) {
    records.calls.clear();
    QyWriteProfileInt(u"MapCtrlView", u"MAttr", c.mattr);
    EXPECT_EQ(ClickBeside(click, 0), c.result) << c.mattr;
    ASSERT_EQ(records.calls.size(), c.calls) << c.mattr;
    if (c.calls == 1) EXPECT_EQ(records.calls[0], u"GoToRecord 5");
    // MAttr 1: the chooser lists both, the nearer first.
    auto* chooser = dynamic_cast<OrvTrackMAttr*>(OrvTrackGetCurrent());
    EXPECT_EQ(chooser != nullptr, c.mattr == 1) << c.mattr;
    if (chooser != nullptr) {
      ASSERT_EQ(chooser->Items().size(), 2u);
      EXPECT_EQ(chooser->Items()[0].ref.Number, 5);
      EXPECT_EQ(chooser->Items()[1].ref.Number, 4);
      // The chooser must be closed before the next case, which would otherwise still find it as
      // the current tool.
      chooser->StepBack();
    }
  }
}

TEST_F(SurveyPick, ALayerHiddenAtTheScaleOrNoSurveyLayerPicksNothing) {
  // Shown only at 1:10 to 1:100.
  ScaleDispControl hidden;
  hidden.Ctrl = 1;
  hidden.MinDenomi = 10;
  hidden.MaxDenomi = 100;
  survey->SetScaleDispControl(hidden);
  // Checks the premise: if the view's scale fell between 1:10 and 1:100, the layer would be shown
  // and the next line would test nothing.
  ASSERT_FALSE(survey->IsShownAtScale(view.GetScaleDenominator()));
  EXPECT_EQ(ClickBeside(kPoints[0], 0), 0);
  // The layer is made visible again first, so that the second click can fail only for want of a
  // survey layer.
  survey->SetScaleDispControl(ScaleDispControl{});
  records.survey = nullptr;
  EXPECT_EQ(ClickBeside(kPoints[0], 0), 0);
  // The calls are not cleared in between, so this covers both clicks.
  EXPECT_TRUE(records.calls.empty());
}

TEST_F(SurveyPick, ADoubleClickTakesTheOnePointInsideTheCompanionPolygon) {
  // survey_POL: square 1 around the centre point alone, square 2 around
  // the east point and a fourth point.
  auto* polygons = new OrvLayer;
  polygons->SetTitle(u"survey_POL");
  // The block is copied before Recompute, so the squares are laid out in the same coordinate
  // system as the survey points.
  polygons->Block() = survey->Block();
  polygons->Recompute();
  LayerTopologyFixture fx(*polygons);
  fx.Square(kSurveyCx - 20, kSurveyCy - 20, kSurveyCx + 20, kSurveyCy + 20);
  fx.Square(kSurveyCx + 30, kSurveyCy - 20, kSurveyCx + 70, kSurveyCy + 20);
  fx.Children(0, {1, 2});
  project->AddLayer(polygons);
  project->RebuildLayerList();
  // The fourth point lies at +60, +10, inside the second square (30 to 70 by -20 to 20), which
  // thereby holds two points.
  const _FPOINT fourth(kSurveyCx + 60, kSurveyCy + 10);
  survey->AddPoint(1, &fourth, -999);
  // The first row clicks about 21 m from the centre point: a double click asks which polygon it
  // fell in, not how near the point is.
  const struct {
    const char* name;
    _FPOINT at;
    int result;
  } cases[] = {
      {"inside the square of one point, beside it", {kSurveyCx + 15, kSurveyCy - 15}, 1},
      {"inside the square of two points", {kSurveyCx + 35, kSurveyCy - 15}, 0},
      {"outside both", {kSurveyCx - 100, kSurveyCy}, 0},
  };
  for (const auto& c : cases) {
    records.calls.clear();
    const POINT at = PixelOf(c.at);
    EXPECT_EQ(PickSurveyPoint(view, kMapPickDoubleClick, at.x, at.y), c.result) << c.name;
    // The result doubles as the expected number of calls, 1 for a hit and 0 otherwise.
    EXPECT_EQ(records.calls.size(), static_cast<size_t>(c.result)) << c.name;
    if (c.result == 1) EXPECT_EQ(records.calls[0], u"GoToRecord 1") << c.name;
  }
}

TEST_F(SurveyPick, InTheJopModeAClickBesideTheSurveyLayerTakesAnotherSurveyLayersPoint) {
  // Two more survey layers over the same place: the first has a point 100 m
  // west of the centre, the second one there and one 100 m south.
  auto addSurvey = [&](const char16_t* title, std::vector<_FPOINT> points) {
    auto* layer = new OrvLayer;
    layer->SetTitle(title);
    layer->Block() = survey->Block();
    layer->Recompute();
    for (const _FPOINT& p : points) layer->AddPoint(1, &p, -999);
    project->AddLayer(layer);
    return layer;
  };
  const _FPOINT west(kSurveyCx - 100, kSurveyCy), south(kSurveyCx, kSurveyCy - 100);
  // The point 200 m east only takes number 1, so that the west point becomes record 2 here while
  // it is record 1 in survey3. The record number thus tells which layer was hit.
  OrvLayer* second = addSurvey(u"survey2", {_FPOINT(kSurveyCx + 200, kSurveyCy), west});
  OrvLayer* third = addSurvey(u"survey3", {west, south});
  project->RebuildLayerList();

  // West lies in both extra layers and the earlier one in the list wins. The survey layer's own
  // point comes before either and switches nothing. With discardAnswer 0 the click counts as
  // handled (1), but neither the layer nor the record changes.
  const struct {
    const char* name;
    bool jop;
    _FPOINT at;
    int discardAnswer;
    int result;
    int switchedTo;  // index, -1 for none
    const char16_t* call;
  } cases[] = {
      {"not in the jop mode", false, west, 1, 0, -1, nullptr},
      {"the first layer with a point there", true, west, 1, 1, 1, u"GoToRecord 2"},
      {"only the third layer has a point there", true, south, 1, 1, 2, u"GoToRecord 2"},
      {"the survey layer's own point", true, kPoints[1], 1, 1, -1, u"GoToRecord 2"},
      {"no survey layer has a point there", true, {kSurveyCx - 150, kSurveyCy - 150}, 1, 0, -1, nullptr},
      {"the pane keeps its unsaved record", true, west, 0, 1, -1, nullptr},
  };
  for (const auto& c : cases) {
    // The positions in this list are the indexes of switchedTo: 0 the survey layer, 1 second, 2
    // third. An empty list stands for being outside the mode.
    host.jopLayers = c.jop ? std::vector<OrvLayer*>{survey, second, third} : std::vector<OrvLayer*>{};
    host.switches.clear();
    records.calls.clear();
    records.discardAnswer = c.discardAnswer;
    EXPECT_EQ(ClickBeside(c.at, 0), c.result) << c.name;
    if (c.switchedTo < 0) {
      EXPECT_TRUE(host.switches.empty()) << c.name;
    } else {
      ASSERT_EQ(host.switches.size(), 1u) << c.name;
      EXPECT_EQ(host.switches[0].first, c.switchedTo) << c.name;
      EXPECT_EQ(host.switches[0].second, c.switchedTo == 1 ? second : third) << c.name;
    }
    if (c.call != nullptr) {
      ASSERT_EQ(records.calls.size(), 1u) << c.name;
      EXPECT_EQ(records.calls[0], c.call) << c.name;
    } else {
      EXPECT_TRUE(records.calls.empty()) << c.name;
    }
  }
}

}  // namespace
