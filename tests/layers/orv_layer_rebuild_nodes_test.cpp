#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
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

// Ends in one bucket whose keys lie far apart (a multiple of the 4096
// buckets, or both out of the 32-bit range) still join where the tolerance
// reaches them, and stay apart where it does not.
TEST(OrvLayerRebuildNodesTest, WideToleranceJoinsEndsOfDistantKeysInOneBucket) {
  struct Case {
    const char* name;
    int type;
    double tolerance;
    _FPOINT end, start;
    bool joined;
  };
  const double mas = 1 / 3600000.0;
  const Case cases[] = {
      {"plane, keys 4096 apart", kCoordPlane, 5, {0, 0}, {4.096, 0}, true},
      {"plane, keys 8192 apart, both axes", kCoordPlane, 5, {1, 2}, {5.096, 6.096}, true},
      {"plane, keys 4096 apart beyond the tolerance", kCoordPlane, 4, {0, 0}, {4.096, 0}, false},
      {"plane, beyond the 32-bit keys", kCoordPlane, 1, {3e6, 5e6}, {3e6 + 0.75, 5e6 - 0.5}, true},
      {"plane, one axis beyond the 32-bit keys", kCoordPlane, 5, {3e6, 0}, {3e6 + 0.75, 4.096}, true},
      {"degrees, keys 4096 apart", kCoordDegrees, 2e-3, {135, 35}, {135 + 4096 * mas, 35}, true},
      {"degrees, keys 4096 apart beyond the tolerance", kCoordDegrees, 1e-3, {135, 35}, {135 + 4096 * mas, 35},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrvLayer layer;
    SetPlaneTolerance(layer, c.tolerance);
    layer.Block().Type = static_cast<uint8_t>(c.type);
    const _FPOINT away(c.end.x - 3 * c.tolerance, c.end.y - 7 * c.tolerance);
    const _FPOINT beyond(c.start.x + 11 * c.tolerance, c.start.y + 13 * c.tolerance);
    AddLine(layer, {away, c.end});
    AddLine(layer, {c.start, beyond});
    EXPECT_EQ(1, layer.RebuildNodes(0, nullptr));
    EXPECT_EQ(c.joined ? 3 : 4, layer.GetCount(kOrvKindNode, 0));
    EXPECT_EQ(c.joined, layer.GetArc(1, 0)->N2 == layer.GetArc(2, 0)->N1);
    if (c.joined) EXPECT_EQ(c.end.x, layer.GetArc(2, 0)->AP[0]);
  }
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

// Over a random network whose ends meet exactly on grid points, run again
// after edits: every end joins the node first made at its position (the
// start of the first arc there), listing the ends there in arc order; the
// lists are the layer's own, to be resized and freed through it.
TEST(OrvLayerRebuildNodesTest, RandomNetworkEndsJoinTheFirstNodeAtTheirPositionAgainAndAgain) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-6);
  std::mt19937 random(2026);
  auto gridPoint = [&] { return _FPOINT(static_cast<double>(random() % 12), static_cast<double>(random() % 9)); };
  auto addArcs = [&](int count) {
    for (int i = 0; i < count; ++i) {
      const _FPOINT a = gridPoint(), b = gridPoint();
      const _FPOINT middle((a.x + b.x) / 2 + 0.25, (a.y + b.y) / 2 + 0.5);
      layer.AddArc(std::vector<_FPOINT>{a, middle, b}.data(), 3, 0, 0);
    }
  };
  auto check = [&](const char* stage) {
    SCOPED_TRACE(stage);
    // The reference: the ends by position in arc order, the first one's
    // node as AddArc made it or as the rebuild made it for a new position.
    std::map<std::pair<double, double>, std::vector<int>> ends;
    for (int a = 1; a <= layer.GetCount(kOrvKindArc, 1); ++a) {
      const OrvArcRecord* arc = layer.GetArc(a, 0);
      if (arc == nullptr) continue;
      const double* last = arc->AP + 3 * (arc->PointCount - 1);
      ends[{arc->AP[0], arc->AP[1]}].push_back(a);
      ends[{last[0], last[1]}].push_back(-a);
    }
    int nodes = 0;
    for (const auto& [position, list] : ends) {
      const int first = list.front();
      const OrvArcRecord* arc = layer.GetArc(std::abs(first), 0);
      const int node = first > 0 ? arc->N1 : arc->N2;
      EXPECT_EQ(list, ArcsOf(layer, node));
      EXPECT_TRUE(layer.IsInSharedVertexBlock(layer.GetNode(node, 0)->Arcs));
      ++nodes;
    }
    EXPECT_EQ(nodes, layer.GetCount(kOrvKindNode, 0));
    EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
  };
  addArcs(300);
  EXPECT_EQ(1, layer.RebuildNodes(0, nullptr));
  check("first rebuild");
  // Edits between rebuilds: arcs deleted and added, a node's list grown
  // through the layer, a node given up with its list still in the block.
  for (int a = 5; a <= 300; a += 37) EXPECT_EQ(1, layer.DeleteArc(a));
  addArcs(120);
  OrvNodeRecord* grown = layer.GetNode(layer.GetArc(1, 0)->N1, 0);
  grown->Arcs = static_cast<int32_t*>(
      layer.ReallocVertexBuffer(grown->Arcs, sizeof(int32_t) * grown->ArcCount, sizeof(int32_t) * (grown->ArcCount + 1)));
  ASSERT_NE(nullptr, grown->Arcs);
  EXPECT_FALSE(layer.IsInSharedVertexBlock(grown->Arcs));
  grown->Arcs[grown->ArcCount] = 1;  // listed twice until the rebuild
  ++grown->ArcCount;
  OrvNodeRecord* given = layer.GetNode(layer.GetArc(2, 0)->N2, 0);
  given->Valid = 0;
  EXPECT_EQ(1, layer.RebuildNodes(0, nullptr));
  check("rebuild after edits");
  EXPECT_EQ(1, layer.RebuildNodes(0x100, nullptr));
  check("rebuild of a rebuilt network");
  layer.ClearNodes();
  EXPECT_EQ(0, layer.GetCount(kOrvKindNode, 1));
}

// The lists of the nodes AddArc makes lie in blocks of the layer, over as
// many blocks as the arcs need; a node given up before a rebuild keeps its
// list, in an allocation of its own once the blocks are given back.
TEST(OrvLayerRebuildNodesTest, ListsOfAddedNodesSpanBlocksAndAGivenUpNodeKeepsItsList) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-3);
  constexpr int kArcs = 5000;  // 15,000 list entries
  for (int a = 1; a <= kArcs; ++a) AddLine(layer, {{a * 100.0, 0}, {a * 100.0 + 10, 0}});
  for (int a = 1; a <= kArcs; ++a) {
    const OrvArcRecord* arc = layer.GetArc(a, 0);
    ASSERT_EQ(std::vector<int>({a}), ArcsOf(layer, arc->N1)) << a;
    ASSERT_EQ(std::vector<int>({-a}), ArcsOf(layer, arc->N2)) << a;
    EXPECT_TRUE(layer.IsInSharedVertexBlock(layer.GetNode(arc->N1, 0)->Arcs)) << a;
  }
  OrvNodeRecord* given = layer.GetNode(layer.GetArc(kArcs, 0)->N2, 0);
  const int givenNumber = layer.GetArc(kArcs, 0)->N2;
  given->Valid = 0;
  EXPECT_EQ(1, layer.RebuildNodes(0, nullptr));
  const OrvNodeRecord* kept = layer.GetNode(givenNumber, 1);
  ASSERT_NE(nullptr, kept);
  EXPECT_EQ(0, kept->Valid);
  ASSERT_EQ(1, kept->ArcCount);
  ASSERT_NE(nullptr, kept->Arcs);
  EXPECT_EQ(-kArcs, kept->Arcs[0]);
  EXPECT_FALSE(layer.IsInSharedVertexBlock(kept->Arcs));
  // The arc's end found a node of its own again.
  const int end = layer.GetArc(kArcs, 0)->N2;
  EXPECT_NE(givenNumber, end);
  EXPECT_EQ(std::vector<int>({-kArcs}), ArcsOf(layer, end));
  for (int a = 1; a < kArcs; ++a) ASSERT_EQ(std::vector<int>({a}), ArcsOf(layer, layer.GetArc(a, 0)->N1)) << a;
  EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
  layer.ClearNodes();
  EXPECT_EQ(0, layer.GetCount(kOrvKindNode, 1));
}

}  // namespace
