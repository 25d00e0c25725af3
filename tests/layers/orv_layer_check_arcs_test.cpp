/*
 * Runs CheckArcs on layers damaged by hand and checks its answer, its counters, the modified mark
 * and the records left behind. With flags 0 it still compares arcs with their nodes; 0x1 adds the
 * vertex checks and 0x2 the polygon rings. 0x10 asks for marking in place of repair, and 0x20
 * leaves duplicate vertices in place. After repairs, the tests run CheckLayerTopology to confirm
 * that the records still agree with one another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "layer_test_network.h"
#include "layer_topology_check.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"

namespace {

using Result = OrvLayer::CheckArcsResult;

// Puts the topology complaints into one line for a failure message.
std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += text + "; ";
  return all;
}

// A settings file of the test's own, for the tests that change settings.
class CheckArcsSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store is process-wide state, so it is reset before it is pointed at the scratch file and
    // again in TearDown; otherwise the vertex limit written by a test would reach later ones.
    QyResetProfileStore();
    QySetProfileFile(plat::FromUtf8(scratch.Path("velunor.ini")).c_str());
  }
  void TearDown() override { QyResetProfileStore(); }
  TestScratch scratch;
};

TEST(CheckArcsTest, ConsistentLayerFindsNothingAndStaysUnmodified) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  layer.ClearModified();
  for (uint32_t flags : {0u, 0x3u, 0xFFFFFFFFu}) {
    Result result;
    // A stale count, to prove that the check clears the result before it counts.
    result.NodeErrors = 9;
    EXPECT_EQ(0, layer.CheckArcs(flags, &result, nullptr)) << flags;
    EXPECT_EQ(0, result.NodeErrors + result.ArcErrors + result.ArcsRemoved + result.DuplicateVertices +
                     result.PolygonsRemoved);
    EXPECT_EQ(0, layer.IsModified());
  }
  EXPECT_EQ(0, layer.CheckArcs(0, nullptr, nullptr));
}

TEST(CheckArcsTest, ArcAwayFromItsStartNodeIsRepairedByARebuild) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  const int free = AddLine(layer, {{30, 0}, {40, 0}});
  // The line needs its nodes first; only then does moving its first vertex from 30 to 30.5 part
  // the arc from its start node.
  layer.RebuildNodes(0, nullptr);
  layer.GetArc(free, 0)->AP[0] = 30.5;
  const int nodes = layer.GetCount(kOrvKindNode, 1);
  Result result;
  EXPECT_EQ(1, layer.CheckArcs(0, &result, nullptr));
  EXPECT_EQ(1, result.NodeErrors);
  EXPECT_EQ(nodes + 1, layer.GetCount(kOrvKindNode, 1));
  const OrvNodeRecord* made = layer.GetNode(layer.GetArc(free, 0)->N1, 0);
  EXPECT_EQ(30.5, made->P[0]);
  EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
  EXPECT_EQ(1, layer.IsModified());
}

TEST(CheckArcsTest, MarkOnlyChangesNoNode) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  // Moved before the snapshot is taken, so the displaced vertex is part of the expected state.
  layer.GetArc(1, 0)->AP[0] = 0.5;
  const LayerSnapshot before = TakeLayerSnapshot(layer);
  const int start = layer.GetArc(1, 0)->N1;
  Result result;
  EXPECT_EQ(1, layer.CheckArcs(0x10, &result, nullptr));
  EXPECT_EQ(1u, layer.GetNode(start, 0)->Flag & 1);
  // Bit 1 of Flag is the error mark. With it cleared the layer must equal the snapshot, which
  // shows that the mark was the only change.
  layer.GetNode(start, 0)->Flag &= ~1u;
  EXPECT_TRUE(CompareRestored(before, TakeLayerSnapshot(layer)).empty());
}

TEST_F(CheckArcsSettingsTest, ArcsWithTooManyVertices) {
  // With a limit of 4, the arc of five vertices is too long and the one of exactly four is still
  // allowed.
  ASSERT_EQ(1, QyWriteProfileInt(u"SystemEnvMgr", u"CheckMaxArcPos", 4));
  for (uint32_t flags : {0x1u, 0x11u}) {
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    AddLine(layer, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    AddLine(layer, {{0, 5}, {1, 5}, {2, 5}, {3, 5}});
    Result result;
    EXPECT_EQ(1, layer.CheckArcs(flags, &result, nullptr));
    EXPECT_EQ(1, result.ArcsRemoved);
    // The second argument 1 returns the record even when it has been deleted, so Valid can be
    // read; with 0 a deleted arc gives null.
    const OrvArcRecord* arc = layer.GetArc(1, 1);
    EXPECT_EQ(flags & 0x10 ? 1 : 0, arc->Valid) << flags;
    EXPECT_EQ(flags & 0x10 ? 1u : 0u, arc->Flag & 1);
    EXPECT_NE(nullptr, layer.GetArc(2, 0));
    // A marked arc stays in the layer as it was, so the topology is checked only after a real
    // removal.
    if (!(flags & 0x10)) {
      EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
    }
  }
}

// The duplicate tolerance is a tenth of the layer's, at most 1e-13. Removed
// duplicates are changes: the check answers 1 and marks the layer modified.
TEST(CheckArcsTest, DuplicateVertices) {
  struct Case {
    double gap;
    uint32_t flags;
    int result;
    int duplicates;
    int vertices;
  };
  // The layer's tolerance of 1e-9 gives a tenth of 1e-10, which the cap lowers to 1e-13. A gap of
  // 1e-14 is therefore a duplicate and 1e-12 is not. With 0x20 or 0x10 the duplicate is counted
  // but kept, so the answer is 0 and four vertices remain.
  const Case cases[] = {
      {1e-14, 0x1, 1, 1, 3},
      {1e-14, 0x21, 0, 1, 4},
      {1e-14, 0x11, 0, 1, 4},
      {1e-12, 0x1, 0, 0, 4},
  };
  for (const Case& c : cases) {
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    AddLine(layer, {{0, 0}, {5, 0}, {5, c.gap}, {9, 9}});
    layer.ClearModified();
    Result result;
    EXPECT_EQ(c.result, layer.CheckArcs(c.flags, &result, nullptr)) << c.gap << " " << c.flags;
    EXPECT_EQ(c.duplicates, result.DuplicateVertices);
    EXPECT_EQ(c.vertices, layer.GetArc(1, 0)->PointCount);
    EXPECT_EQ(c.result, layer.IsModified());
  }
}

TEST(CheckArcsTest, ArcsLeftWithoutTwoVerticesAreDeleted) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  // The two vertices are closer than the duplicate tolerance, so they merge into one, and an arc
  // cannot stand on a single vertex.
  AddLine(layer, {{0, 0}, {1e-14, 0}});
  Result result;
  EXPECT_EQ(1, layer.CheckArcs(0x1, &result, nullptr));
  EXPECT_EQ(1, result.ArcsRemoved);
  EXPECT_EQ(nullptr, layer.GetArc(1, 0));
  EXPECT_TRUE(CheckLayerTopology(layer).empty());

  OrvLayer marked;
  SetPlaneTolerance(marked, 1e-9);
  marked.AddArcBuffer(1, 1, 0, 0, 0);
  // Mark only does not spare such an arc: it is deleted, unlike the overlong arc, which 0x10
  // keeps. The count is 1 and not 2 although the result is reused, as it starts afresh on every
  // call.
  EXPECT_EQ(1, marked.CheckArcs(0x11, &result, nullptr));
  EXPECT_EQ(1, result.ArcsRemoved);
  EXPECT_EQ(nullptr, marked.GetArc(1, 0));
}

TEST(CheckArcsTest, OpenPolygonRingIsDeletedAndReported) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  layer.GetPolygon(1, 0)->BoundaryCount = 3;  // the ring no longer closes
  layer.ClearModified();
  Result result;
  EXPECT_EQ(1, layer.CheckArcs(0x2, &result, nullptr));
  EXPECT_EQ(1, result.PolygonsRemoved);
  EXPECT_EQ(nullptr, layer.GetPolygon(1, 0));
  // Polygon 3 must not go on naming the deleted polygon as its parent.
  EXPECT_EQ(0, layer.GetPolygon(3, 0)->PAR);
  EXPECT_EQ(1, layer.IsModified());
  EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
}

TEST(CheckArcsTest, MarkOnlyMarksAnOpenPolygonRingAndKeepsIt) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  layer.GetPolygon(1, 0)->BoundaryCount = 3;
  layer.ClearModified();
  Result result;
  EXPECT_EQ(1, layer.CheckArcs(0x12, &result, nullptr));
  // The counter reports rings found open, even when the polygon is kept. Marking also leaves the
  // layer unmodified.
  EXPECT_EQ(1, result.PolygonsRemoved);
  ASSERT_NE(nullptr, layer.GetPolygon(1, 0));
  EXPECT_EQ(1u, layer.GetPolygon(1, 0)->Flag & 1);
  EXPECT_EQ(0, layer.IsModified());
}

class StopAtOnce : public QyProgress {
 public:
  unsigned GetUpdateMask(uint64_t, unsigned) override { return 0xFF; }
  // A nonzero answer asks the running check to stop.
  int SetProgress(int64_t, int64_t) override { return 1; }
};

TEST(CheckArcsTest, ProgressStopAnswersZero) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  // The same damage makes an unstopped check answer 1, so the 0 below comes from the stop and not
  // from a clean layer.
  layer.GetArc(1, 0)->AP[0] = 0.5;
  StopAtOnce progress;
  EXPECT_EQ(0, layer.CheckArcs(0, nullptr, &progress));
  EXPECT_EQ(0.5, layer.GetArc(1, 0)->AP[0]);
}

}  // namespace
