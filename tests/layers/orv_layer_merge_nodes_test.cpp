/*
 * Checks how MergeNodes joins two nodes of a layer: arcs are moved to the kept node, arcs that
 * collapse between the two are deleted, and unusable node pairs are refused with -1. The tests add
 * lines to a plane layer and read node numbers from the arcs' N1 and N2 before merging, because
 * those arcs may be gone afterwards. Results are then read back from the arc and node records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "layer_test_network.h"
#include "layers/orv_layer.h"

namespace {

// Arcs 1 (0,0)-(10,0), 2 (10,0)-(10.001,0) and 3 (10.001,0)-(20,0), with the
// coincident ends sharing nodes.
void BuildChainWithAShortLink(OrvLayer& layer) {
  // The tolerance is far below the link's length of 0.001, so the link's ends stay two separate
  // nodes.
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{0, 0}, {10, 0}});
  AddLine(layer, {{10, 0}, {10.001, 0}});
  AddLine(layer, {{10.001, 0}, {15, 1}, {20, 0}});
  layer.RebuildNodes(0, nullptr);
}

int ValidNodes(const OrvLayer& layer) {
  int count = 0;
  // Node numbers start at 1, and deleted nodes keep their place in the count, so each record has
  // to be tested.
  for (int n = 1; n <= layer.GetCount(kOrvKindNode, 1); ++n)
    if (const OrvNodeRecord* node = layer.GetNode(n, 0); node && node->Valid == 1) ++count;
  return count;
}

TEST(OrvLayerMergeNodes, TheRemovedNodesArcsEndOnTheKeptNodeAndALinkBetweenThemGoes) {
  OrvLayer layer;
  BuildChainWithAShortLink(layer);
  const OrvArcRecord* link = layer.GetArc(2, 0);
  ASSERT_TRUE(link);
  const int keep = link->N1, remove = link->N2;
  ASSERT_NE(keep, remove);
  ASSERT_EQ(4, ValidNodes(layer));
  EXPECT_EQ(0, layer.MergeNodes(keep, remove));
  EXPECT_EQ(nullptr, layer.GetArc(2, 0));
  EXPECT_EQ(3, ValidNodes(layer));
  const OrvNodeRecord* kept = layer.GetNode(keep, 0);
  ASSERT_TRUE(kept);
  ASSERT_EQ(2, kept->ArcCount);
  std::vector<int> entries(kept->Arcs, kept->Arcs + kept->ArcCount);
  std::sort(entries.begin(), entries.end());
  // Entries are signed: -1 means that arc 1 ends at the node, 3 that arc 3 starts there. The link
  // has left the list.
  EXPECT_EQ((std::vector<int>{-1, 3}), entries);
  EXPECT_EQ(nullptr, layer.GetNode(remove, 0));
  // Arc 3 now starts at the kept node's position.
  const OrvArcRecord* third = layer.GetArc(3, 0);
  EXPECT_EQ(keep, third->N1);
  EXPECT_EQ(10, third->AP[0]);
  EXPECT_EQ(0, third->AP[1]);
  // The bounds follow the moved vertex, from 10.001 to 10.
  EXPECT_EQ(10, third->Bounds[0]);
}

TEST(OrvLayerMergeNodes, ALoneTwoVertexArcTakesItsNodesWithIt) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  const int a = AddLine(layer, {{0, 0}, {1, 0}});
  const int start = layer.GetArc(a, 0)->N1, end = layer.GetArc(a, 0)->N2;
  EXPECT_EQ(0, layer.MergeNodes(start, end));
  EXPECT_EQ(nullptr, layer.GetArc(a, 0));
  EXPECT_EQ(0, ValidNodes(layer));
}

TEST(OrvLayerMergeNodes, RefusesEqualMissingAndDeadNodes) {
  OrvLayer layer;
  BuildChainWithAShortLink(layer);
  const int nodes = layer.GetCount(kOrvKindNode, 1);
  const int keep = layer.GetArc(2, 0)->N1, remove = layer.GetArc(2, 0)->N2;
  EXPECT_EQ(-1, layer.MergeNodes(keep, keep));
  EXPECT_EQ(-1, layer.MergeNodes(0, keep));
  EXPECT_EQ(-1, layer.MergeNodes(keep, nodes + 1));
  ASSERT_EQ(0, layer.MergeNodes(keep, remove));
  EXPECT_EQ(-1, layer.MergeNodes(keep, remove));  // gone now
  EXPECT_EQ(3, ValidNodes(layer));
}

}  // namespace
