#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_progress.h"
#include "layer_test_network.h"
#include "layer_test_project.h"
#include "layer_topology_check.h"
#include "layers/orv_layer.h"

namespace {

std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += text + "; ";
  return all;
}

std::vector<int> ArcsOf(const OrvLayer& layer, int n) {
  const OrvNodeRecord* node = layer.GetNode(n, 0);
  if (node == nullptr) return {};
  return std::vector<int>(node->Arcs, node->Arcs + node->ArcCount);
}

TEST(OrvLayerRebuildNodesTest, ArcEndsWithinTheToleranceShareANode) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-3);
  AddLine(layer, {{0, 0}, {10, 0}});
  AddLine(layer, {{10.0004, 0}, {20, 0}});
  EXPECT_EQ(1, layer.RebuildNodes(0, nullptr));
  EXPECT_EQ(std::vector<int>({-1, 2}), ArcsOf(layer, 2));
  EXPECT_EQ(nullptr, layer.GetNode(3, 0));
  EXPECT_EQ(2, layer.GetArc(2, 0)->N1);
  // The joined end is moved onto the node.
  EXPECT_EQ(10, layer.GetArc(2, 0)->AP[0]);
  EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
}

TEST(OrvLayerRebuildNodesTest, ClosedArcGetsOneNodeListingBothEnds) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{0, 0}, {0, 5}, {5, 5}, {0.0002, 0}});
  ASSERT_EQ(2, layer.GetCount(kOrvKindNode, 0));
  SetPlaneTolerance(layer, 1e-3);
  EXPECT_EQ(1, layer.RebuildNodes(0, nullptr));
  EXPECT_EQ(std::vector<int>({1, -1}), ArcsOf(layer, 1));
  EXPECT_EQ(1, layer.GetCount(kOrvKindNode, 0));
  EXPECT_EQ(1, layer.GetArc(1, 0)->N2);
}

// Positions within the tolerance whose millimetre values round apart fall
// into different buckets and are not joined.
TEST(OrvLayerRebuildNodesTest, HalfMillimetreRoundingKeepsEndsApart) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-3);
  AddLine(layer, {{-5, 0}, {0.0004999, 0}});
  AddLine(layer, {{0.0005001, 0}, {5, 0}});
  EXPECT_EQ(1, layer.RebuildNodes(0, nullptr));
  EXPECT_EQ(4, layer.GetCount(kOrvKindNode, 0));
  EXPECT_NE(layer.GetArc(1, 0)->N2, layer.GetArc(2, 0)->N1);
}

TEST(OrvLayerRebuildNodesTest, NodeWithoutArcsIsDeleted) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{0, 0}, {1, 0}});
  const _FPOINT lonely(7, 7);
  const int node = layer.AddNode(1, 0, &lonely, 0);
  EXPECT_EQ(1, layer.RebuildNodes(0, nullptr));
  EXPECT_EQ(nullptr, layer.GetNode(node, 0));
  EXPECT_TRUE(CheckLayerTopology(layer).empty());
}

TEST(OrvLayerRebuildNodesTest, OwnNodePreferredWithFlag0x100) {
  struct Case {
    uint32_t flags;
    int chosen;
  };
  for (const Case& c : {Case{0, 2}, Case{0x100, 3}}) {
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    AddLine(layer, {{0, 0}, {10, 0}});
    AddLine(layer, {{10, 0}, {20, 0}});
    EXPECT_EQ(1, layer.RebuildNodes(c.flags, nullptr));
    EXPECT_EQ(c.chosen, layer.GetArc(2, 0)->N1) << c.flags;
    // Arc 1 comes first and keeps its own end node either way.
    EXPECT_EQ(2, layer.GetArc(1, 0)->N2) << c.flags;
    EXPECT_TRUE(CheckLayerTopology(layer).empty());
  }
}

TEST(OrvLayerRebuildNodesTest, ThreeDimensionalTestKeepsLevelsApart) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-3);
  AddLine(layer, {{0, 0, 0}, {10, 0, 0}});
  AddLine(layer, {{10, 0, 5}, {20, 0, 5}});
  EXPECT_EQ(1, layer.RebuildNodes(1, nullptr));
  EXPECT_EQ(4, layer.GetCount(kOrvKindNode, 0));
  EXPECT_EQ(1, layer.RebuildNodes(0, nullptr));
  EXPECT_EQ(3, layer.GetCount(kOrvKindNode, 0));
}

// Nodes made anew take the attributes of the old node at their position with
// flag 0x20; nodes that stay keep their own.
TEST(OrvLayerRebuildNodesTest, AttributesFollowPositionsWithFlag0x20) {
  for (uint32_t flags : {0u, 0x20u}) {
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    OrvDb* table = layer.GetKindDb(kOrvKindNode);
    table->AddFieldNamed(kOrvFieldInteger, u"Code", 0, 16);
    AddLine(layer, {{0, 0}, {10, 0}});
    AddLine(layer, {{10, 0}, {20, 0}});
    for (int n = 1; n <= 4; ++n) table->SetCellInt(0, n, 100 + n);
    layer.GetNode(1, 0)->Valid = 0;  // its arc end will need a new node
    EXPECT_EQ(1, layer.RebuildNodes(flags, nullptr));
    const int made = layer.GetArc(1, 0)->N1;
    EXPECT_EQ(5, made);
    EXPECT_EQ(flags ? 101 : 0, table->GetCellInt(0, made, 1)) << flags;
    EXPECT_EQ(102, table->GetCellInt(0, 2, 1));
    EXPECT_EQ(104, table->GetCellInt(0, 4, 1));
  }
}

TEST(OrvLayerRebuildNodesTest, UndoHistoryIsEmptiedAndRecordingStaysOn) {
  TestUndoProject project;
  OrvLayer layer;
  layer.SetOwnerProject(&project);
  SetPlaneTolerance(layer, 1e-9);
  project.BeginStep(u"add");
  AddLine(layer, {{0, 0}, {10, 0}});
  EXPECT_GT(project.undo.GetUsedLength(), 0);
  EXPECT_EQ(1, layer.RebuildNodes(0, nullptr));
  EXPECT_EQ(0, project.undo.GetStepCount());
  EXPECT_EQ(0, project.undo.GetUsedLength());
  EXPECT_EQ(1, project.undo.IsEnabled());
}

class CancellingProgress : public QyProgress {
 public:
  int SetProgress(int64_t, int64_t) override { return 1; }
  int IsCancelled() override { return 1; }
};

TEST(OrvLayerRebuildNodesTest, CancelledRunAnswersZeroAndLeavesANetwork) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  CancellingProgress progress;
  EXPECT_EQ(0, layer.RebuildNodes(0, &progress));
  EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
  EXPECT_EQ(7, layer.GetCount(kOrvKindNode, 0));
}

}  // namespace
