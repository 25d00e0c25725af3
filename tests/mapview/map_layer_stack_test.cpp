// Making a layer current from the map and the sketch commands' layer stack.
#include "mapview/map_layer_stack.h"

#include <gtest/gtest.h>

#include "layers/orv_layer.h"
#include "map_view_test_host.h"
#include "mapview/orv_track.h"
#include "ui/qy_track.h"

namespace {

// A tool that says whether it stays when the current layer changes.
class StayingTool : public OrvTrack {
 public:
  StayingTool(int kind, int stays) : OrvTrack(kind), stays_(stays) {}
  int IsResident() override { return stays_; }

 private:
  int stays_;
};

class LayerCurrent : public ::testing::Test {
 protected:
  // Adds a layer in degrees beside the project's plane layers, so that a switch has to convert the
  // view area. The modified mark is cleared last, because the tests compare it after a switch and
  // the setup itself must not count as a change.
  LayerCurrent() {
    QyTrackResetChain();
    auto* degrees = new OrvLayer;
    degrees->SetTitle(u"lonlat");
    degrees->Block().Type = kCoordDegrees;
    degrees->Block().JGD = 2;
    degrees->Recompute();
    v.project->AddLayer(degrees);
    v.project->RebuildLayerList();
    lonLatId = static_cast<uint32_t>(degrees->GetObjectId());
    roadsId = static_cast<uint32_t>(v.project->FindLayer(u"roads")->GetObjectId());
    v.project->ClearModified();
  }
  // The tools a test left running end and go (the chain alone would forget
  // them undestroyed).
  ~LayerCurrent() override {
    QyTrackKillAll();
    QyTrackDeleteFinished();
    QyTrackResetChain();
  }

  AttachedView v;
  uint32_t lonLatId = 0, roadsId = 0;
};

TEST_F(LayerCurrent, CarriesTheAreaIntoTheNewLayersSystemAndKeepsTheProjectUnchanged) {
  ASSERT_EQ(v.project->IsModified(), 0);
  ASSERT_EQ(MakeLayerCurrent(v.view, lonLatId, 0), 1);
  EXPECT_EQ(v.project->GetCurrentLayerId(), lonLatId);
  EXPECT_EQ(v.project->IsModified(), 0);
  QyRotRect area;
  ASSERT_EQ(v.view.GetViewRect(&area), 1);
  // Zone IX (-5900, -35400) lies by Tokyo Station.
  EXPECT_NEAR(area.cx, 139.767, 0.002);
  EXPECT_NEAR(area.cy, 35.681, 0.002);
  // The size must be converted along with the centre: an extent left in metres would be far wider
  // than 0.1 degrees.
  EXPECT_LT(area.width, 0.1);
}

// Three refusals: the layer that is already current, and two ids with no layer behind them. Each
// returns 0, and neither the view area nor the paint count moves.
TEST_F(LayerCurrent, TheCurrentLayerOrAMissingOneChangesNothing) {
  QyRotRect before, after;
  v.view.GetViewRect(&before);
  const int paints = v.host.paints;
  EXPECT_EQ(MakeLayerCurrent(v.view, roadsId, 0), 0);
  EXPECT_EQ(MakeLayerCurrent(v.view, 987654, 0), 0);
  EXPECT_EQ(MakeLayerCurrent(v.view, 99, 1), 0);
  v.view.GetViewRect(&after);
  EXPECT_EQ(after.cx, before.cx);
  EXPECT_EQ(v.host.paints, paints);
}

TEST_F(LayerCurrent, AChangedProjectStaysChanged) {
  // The counterpart of the unchanged project above: a switch leaves the modified mark as it found
  // it, whether clear or set.
  v.project->SetModified(1);
  ASSERT_EQ(MakeLayerCurrent(v.view, lonLatId, 0), 1);
  EXPECT_NE(v.project->IsModified(), 0);
}

TEST_F(LayerCurrent, ToolsEndUntilOneThatStays) {
  // Tools of rising kinds stack over each other.
  auto* staying = new StayingTool(0, 1);
  ASSERT_EQ(QyTrackPush(staying), 1);
  ASSERT_EQ(QyTrackPush(new StayingTool(1, 0)), 1);
  ASSERT_EQ(QyTrackPush(new StayingTool(2, 0)), 1);
  // The two upper tools answer 0 to IsResident and end; the lowest answers 1 and so becomes the
  // current tool again.
  MakeLayerCurrent(v.view, lonLatId, 0);
  EXPECT_EQ(QyTrackGetCurrent(), staying);
}

TEST_F(LayerCurrent, TheStackPutsBackTheLayerAndItsStatus) {
  MapLayerStack stack;
  OrvLayer* roads = v.project->GetLayer(roadsId, 0);
  // Status 3 differs from the 1 that Push leaves on the layer, so the last status check can pass
  // only if Pop restores the remembered value.
  roads->SetStatus(3);
  stack.Push(v.view, lonLatId);
  EXPECT_EQ(stack.Size(), 1);
  EXPECT_EQ(v.project->GetCurrentLayerId(), lonLatId);
  EXPECT_EQ(roads->GetStatus(), 1);
  stack.Pop(v.view);
  EXPECT_EQ(stack.Size(), 0);
  EXPECT_EQ(v.project->GetCurrentLayerId(), roadsId);
  EXPECT_EQ(roads->GetStatus(), 3);
  stack.Pop(v.view);  // empty: nothing
  EXPECT_EQ(v.project->GetCurrentLayerId(), roadsId);
}

}  // namespace
