// Clean-up of traced arc networks: duplicates either way round, closed
// scraps, the selection rules of the duplicate pass, crossings noded as
// GEOS nodes them (shapely's unary_union run as a separate process), and a
// cancel at any step putting the layer back byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "foundation/qy_progress.h"
#include "layer_saved_bytes.h"
#include "layer_test_network.h"
#include "layer_topology_check.h"
#include "layers/orv_layer.h"
#include "layers/trace_cleanup_geometry.h"

namespace {

constexpr uint32_t kDefect = 0x4;

int ValidArcs(OrvLayer& layer) {
  int valid = 0;
  for (int a = 1; a <= layer.GetCount(kOrvKindArc, 1); ++a) {
    const OrvArcRecord* arc = layer.GetArc(a, 1);
    valid += arc->Valid == 1 ? 1 : 0;
  }
  return valid;
}

bool ArcValid(OrvLayer& layer, int a) { return layer.GetArc(a, 1)->Valid == 1; }

void Network(OrvLayer& layer, const std::vector<std::vector<_FPOINT>>& lines) {
  SetPlaneTolerance(layer, 1e-9);
  for (const auto& line : lines) layer.AddArc(line.data(), static_cast<int>(line.size()), 0, 0);
  layer.RebuildNodes(0, nullptr);
}

// Cancels at the given call of SetProgress (1 the first).
class CancelAtCall : public QyProgress {
 public:
  explicit CancelAtCall(int call) : call_(call) {}
  unsigned GetUpdateMask(uint64_t, unsigned) override { return 1; }
  int SetProgress(int64_t, int64_t) override {
    if (++calls_ != call_) return 0;
    SetCancelled(1);
    return 1;
  }
  int Calls() const { return calls_; }

 private:
  int call_;
  int calls_ = 0;
};

}  // namespace

TEST(ArcNetworkCleanup, DuplicatesEitherWayRoundAndClosedScraps) {
  const std::vector<_FPOINT> line = {{0, 0}, {5, 1}, {10, 0}};
  const std::vector<_FPOINT> reversed(line.rbegin(), line.rend());
  {
    OrvLayer layer;
    Network(layer, {line, reversed, {{20, 0}, {21, 1}, {20, 0}}});
    int32_t count = -1;
    EXPECT_EQ(layer.CleanArcNetwork(0, 0, nullptr, nullptr, &count, nullptr), 1);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(ArcValid(layer, 1));
    EXPECT_FALSE(ArcValid(layer, 2));
    EXPECT_FALSE(ArcValid(layer, 3));  // the closed scrap of three vertices
    EXPECT_EQ(layer.IsModified(), 1);
  }
  {
    OrvLayer layer;
    Network(layer, {line, {{20, 0}, {21, 1}, {20, 0}}});
    EXPECT_EQ(layer.RemoveDegenerateArcs(0, 0, nullptr), 1);
    EXPECT_TRUE(ArcValid(layer, 1));
    EXPECT_FALSE(ArcValid(layer, 2));
  }
  {
    // Marking mode flags both duplicates and deletes nothing.
    OrvLayer layer;
    Network(layer, {line, reversed, {{20, 0}, {30, 0}}});
    int32_t count = -1;
    EXPECT_EQ(layer.CleanArcNetwork(0x4, 0, nullptr, nullptr, &count, nullptr), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ValidArcs(layer), 3);
    EXPECT_TRUE(layer.GetArc(1, 1)->Flag & kDefect);
    EXPECT_TRUE(layer.GetArc(2, 1)->Flag & kDefect);
    EXPECT_FALSE(layer.GetArc(3, 1)->Flag & kDefect);
  }
  {
    // Only the later one selected: with selection bit 0x4 the earlier goes.
    OrvLayer layer;
    Network(layer, {line, line});
    layer.GetArc(2, 1)->Flag |= 1;
    EXPECT_EQ(layer.CleanArcNetwork(0, 0x4, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_FALSE(ArcValid(layer, 1));
    EXPECT_TRUE(ArcValid(layer, 2));
  }
  {
    // A vertex lying on another segment of its own arc is a marked defect.
    OrvLayer layer;
    Network(layer, {{{0, 0}, {10, 0}, {10, 5}, {5, 0}, {5, -5}}});
    EXPECT_EQ(layer.RemoveDegenerateArcs(0, 1, nullptr), 1);
    EXPECT_TRUE(layer.GetArc(1, 1)->Flag & kDefect);
  }
}

// An arc whose vertices all coincide dies in the vertex clean-up without
// leaving its nodes' lists; the repair that follows takes it out, so the
// network the clean-up leaves is whole (nodes list no dead arc).
TEST(ArcNetworkCleanup, AnArcThatCollapsesLeavesNoEntryInItsNodesLists) {
  OrvLayer layer;
  Network(layer, {{{0, 0}, {10, 0}}, {{10, 0}, {10, 0}, {10, 0}, {10, 0}}, {{10, 0}, {20, 5}}});
  int32_t count = -1;
  EXPECT_EQ(layer.CleanArcNetwork(0, 0, nullptr, nullptr, &count, nullptr), 1);
  EXPECT_FALSE(ArcValid(layer, 2));
  EXPECT_TRUE(CheckLayerTopology(layer).empty()) << CheckLayerTopology(layer).front();
}

TEST(ArcNetworkCleanup, PointInsideSegment) {
  struct Case {
    _FPOINT a, b, p;
    int inside;
  } cases[] = {
      {{0, 0}, {10, 0}, {5, 0}, 1},   {{0, 0}, {10, 0}, {0, 0}, 0},   {{0, 0}, {10, 0}, {10, 0}, 0},
      {{0, 0}, {10, 0}, {5, 0.1}, 0}, {{0, 0}, {0, 10}, {0, 3}, 1},   {{0, 0}, {4, 8}, {2, 4}, 1},
      {{0, 0}, {4, 8}, {6, 12}, 0},   {{0, 0}, {0, 0}, {0, 0}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointInsideSegment(c.a, c.b, c.p), c.inside) << c.p.x << " " << c.p.y;
}

TEST(ArcNetworkCleanup, CrossingInAnXMakesFourArcsAtOneNode) {
  OrvLayer layer;
  Network(layer, {{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}});
  int32_t count = 0;
  EXPECT_EQ(layer.CleanArcNetwork(0x3, 0, nullptr, nullptr, &count, nullptr), 1);
  EXPECT_GE(count, 1);
  EXPECT_EQ(ValidArcs(layer), 4);
  int four = 0;
  for (int n = 1; n <= layer.GetCount(kOrvKindNode, 1); ++n) {
    const OrvNodeRecord* node = layer.GetNode(n, 1);
    if (node->Valid != 1 || node->ArcCount != 4) continue;
    ++four;
    EXPECT_NEAR(node->P[0], 5, 1e-12);
    EXPECT_NEAR(node->P[1], 5, 1e-12);
    EXPECT_EQ(node->Flag & 0x20000, 0u);
  }
  EXPECT_EQ(four, 1);

  // Marking mode reports the crossing point and leaves the arcs whole.
  OrvLayer marked;
  Network(marked, {{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}});
  std::vector<_FPOINT> points;
  EXPECT_EQ(marked.CleanArcNetwork(0x6, 0, nullptr, &points, &count, nullptr), 1);
  EXPECT_EQ(ValidArcs(marked), 2);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NEAR(points[0].x, 5, 1e-12);
}

TEST(ArcNetworkCleanup, RandomSegmentsNodedAsGeosNodesThem) {
  TestScratch scratch;
  const std::string script = scratch.Write("noding.py", R"PY(
import sys
from shapely.geometry import LineString
from shapely.ops import unary_union
lines = []
for line in open(sys.argv[1]):
    v = [float(t) for t in line.split()]
    lines.append(LineString(list(zip(v[0::2], v[1::2]))))
merged = unary_union(lines)
parts = list(getattr(merged, 'geoms', [merged]))
with open(sys.argv[2], 'w') as out:
    out.write('%d %.17g\n' % (len(parts), sum(p.length for p in parts)))
)PY");
  for (unsigned seed : {3u, 17u, 52u}) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coord(0, 100);
    std::vector<std::vector<_FPOINT>> lines;
    std::ostringstream text;
    text.precision(17);
    for (int i = 0; i < 25; ++i) {
      std::vector<_FPOINT> line;
      for (int k = 0; k < 2 + i % 3; ++k) line.push_back(_FPOINT(coord(rng), coord(rng)));
      for (const _FPOINT& p : line) text << p.x << ' ' << p.y << ' ';
      text << '\n';
      lines.push_back(line);
    }
    const std::string input = scratch.Write("lines.txt", text.str());
    const std::string output = scratch.Path("noded.txt");
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + input + " " + output).c_str()), 0);
    std::ifstream in(output);
    int parts = 0;
    double length = 0;
    in >> parts >> length;

    OrvLayer layer;
    Network(layer, lines);
    EXPECT_EQ(layer.CleanArcNetwork(0x3, 0, nullptr, nullptr, nullptr, nullptr), 1);
    double ours = 0;
    for (int a = 1; a <= layer.GetCount(kOrvKindArc, 1); ++a) {
      const OrvArcRecord* arc = layer.GetArc(a, 1);
      if (arc->Valid != 1) continue;
      for (int i = 0; i + 1 < arc->PointCount; ++i)
        ours += std::hypot(arc->AP[3 * i + 3] - arc->AP[3 * i], arc->AP[3 * i + 4] - arc->AP[3 * i + 1]);
    }
    EXPECT_EQ(ValidArcs(layer), parts) << "seed " << seed;
    EXPECT_NEAR(ours, length, 1e-9 * length) << "seed " << seed;
  }
}

TEST(ArcNetworkCleanup, CancelAtAnyStepLeavesTheLayerByteForByte) {
  auto build = [](OrvLayer& layer) {
    Network(layer, {{{0, 0}, {10, 10}},
                    {{0, 10}, {10, 0}},
                    {{0, 5}, {4, 5}, {8, 5}, {12, 5}},
                    {{12, 5}, {8, 5}, {4, 5}, {0, 5}},
                    {{20, 0}, {21, 1}, {20, 0}}});
    layer.ClearModified();
  };
  int calls = 0;
  {
    OrvLayer layer;
    build(layer);
    CancelAtCall never(0);
    EXPECT_EQ(layer.CleanArcNetwork(0x3, 0, nullptr, nullptr, nullptr, &never), 1);
    calls = never.Calls();
  }
  ASSERT_GT(calls, 2);
  for (int call = 1; call <= calls; ++call) {
    OrvLayer layer;
    build(layer);
    const std::vector<uint8_t> before = Saved(layer);
    CancelAtCall progress(call);
    int32_t count = -1;
    EXPECT_EQ(layer.CleanArcNetwork(0x3, 0, nullptr, nullptr, &count, &progress), 0) << "call " << call;
    const std::vector<uint8_t> after = Saved(layer);
    size_t differs = 0;
    while (differs < std::min(after.size(), before.size()) && after[differs] == before[differs]) ++differs;
    EXPECT_EQ(after, before) << "call " << call << ", first difference at byte " << differs << " of "
                             << before.size() << " (" << after.size() << " after)";
    EXPECT_EQ(layer.IsModified(), 0) << "call " << call;
  }
}
