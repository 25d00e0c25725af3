// Splitting and joining arcs, crossing and overlap splits (against the
// noding of shapely's unary_union on random networks) and arc end snapping
// on the worked cases; each edit is undone and the layer compared record by
// record in its block form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "layer_test_network.h"
#include "layer_test_project.h"
#include "layer_topology_check.h"
#include "layers/orv_layer.h"

namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

int ValidCount(const OrvLayer& layer, int kind) {
  int count = 0;
  for (int n = 1; n <= layer.GetCount(kind, 1); ++n) count += layer.IsValidObject(kind, n, 0) ? 1 : 0;
  return count;
}

TEST(OrvLayerSplitArc, InsideASegmentAndAtAVertex) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{0, 0, 1}, {10, 0, 2}, {20, 0, 3}, {30, 0, 4}});
  layer.RebuildNodes(0, nullptr);
  int second = 0;
  const _FPOINT at(15, 0, 99);
  const int node = layer.SplitArcAt(1, 1, &at, &second, 0);
  ASSERT_GT(node, 0);
  const OrvArcRecord* first = layer.GetArc(1, 0);
  const OrvArcRecord* rest = layer.GetArc(second, 0);
  EXPECT_EQ(3, first->PointCount);  // i + 2
  EXPECT_EQ(3, rest->PointCount);   // n - i
  EXPECT_EQ(15, first->AP[6]);
  EXPECT_EQ(2, first->AP[8]);  // the z of the segment's start vertex
  EXPECT_EQ(15, rest->AP[0]);
  EXPECT_EQ(node, first->N2);
  EXPECT_EQ(node, rest->N1);
  const OrvNodeRecord* made = layer.GetNode(node, 0);
  ASSERT_EQ(2, made->ArcCount);
  EXPECT_EQ(-1, made->Arcs[0]);
  EXPECT_EQ(second, made->Arcs[1]);
  EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
  // A point on vertex 0 is refused even with flags 8; on vertex i + 1 with
  // flags 8 the split is made there.
  const _FPOINT start(0, 0);
  EXPECT_EQ(0, layer.SplitArcAt(1, 0, &start, nullptr, 8));
  const _FPOINT onVertex(10, 0);
  EXPECT_EQ(0, layer.SplitArcAt(1, 0, &onVertex, nullptr, 0));
  EXPECT_GT(layer.SplitArcAt(1, 0, &onVertex, nullptr, 8), 0);
  EXPECT_EQ(2, layer.GetArc(1, 0)->PointCount);
  EXPECT_EQ(0, layer.SplitArcAt(1, 1, nullptr, nullptr, 0));  // no inner vertex left
  EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
}

TEST(OrvLayerJoinArcs, TwoArcsEndingAtANodeAreWeldedIntoTheFirst) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{-10, 0}, {-5, 1}});
  AddLine(layer, {{-5, 5}, {-9, 9}});
  AddLine(layer, {{0, 0}, {5, 1}, {10, 0}});  // arc 3 ends at (10, 0)
  AddLine(layer, {{40, 0}, {50, 0}});
  AddLine(layer, {{20, 5}, {15, 2}, {10, 0}});  // arc 5 ends there too
  layer.RebuildNodes(0, nullptr);
  const int v = layer.GetArc(3, 0)->N2;
  const int far = layer.GetArc(5, 0)->N1;
  ASSERT_EQ(layer.GetArc(5, 0)->N2, v);
  EXPECT_EQ(3, layer.JoinArcsAtNode(v, 2, 0));
  const OrvArcRecord* joined = layer.GetArc(3, 0);
  ASSERT_EQ(5, joined->PointCount);
  const double expected[5][2] = {{0, 0}, {5, 1}, {10, 0}, {15, 2}, {20, 5}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(expected[i][0], joined->AP[3 * i]);
    EXPECT_EQ(expected[i][1], joined->AP[3 * i + 1]);
  }
  EXPECT_EQ(far, joined->N2);
  EXPECT_EQ(nullptr, layer.GetArc(5, 0));
  EXPECT_EQ(nullptr, layer.GetNode(v, 0));
  const OrvNodeRecord* f = layer.GetNode(far, 0);
  ASSERT_EQ(1, f->ArcCount);
  EXPECT_EQ(-3, f->Arcs[0]);
  EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
  // A node of degree one is not joined.
  EXPECT_EQ(0, layer.JoinArcsAtNode(far, 2, 0));
}

TEST(OrvLayerCrossings, AnXIsSplitIntoFourArcsAtOneNode) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{-5, -5}, {5, 5}});
  AddLine(layer, {{-5, 5}, {5, -5}});
  layer.RebuildNodes(0, nullptr);
  EXPECT_EQ(-1, layer.SplitArcsAtCrossings(1, 2, kSplitCrossings, nullptr, nullptr));
  EXPECT_EQ(0, layer.SplitArcsAtCrossings(1, 2, kSplitCrossings, nullptr, nullptr));
  EXPECT_EQ(4, ValidCount(layer, kOrvKindArc));
  EXPECT_EQ(5, ValidCount(layer, kOrvKindNode));
  const int centre = layer.GetArc(1, 0)->N2;
  EXPECT_EQ(4, layer.GetNode(centre, 0)->ArcCount);
  EXPECT_EQ(0, layer.GetNode(centre, 0)->P[0]);
  EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
}

TEST(OrvLayerCrossings, AnArcCrossingItselfGetsOneNodeWithFourEnds) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  layer.RebuildNodes(0, nullptr);
  int calls = 0;
  while (layer.SplitArcsAtCrossings(1, 1, kSplitCrossings, nullptr, nullptr) == -1 && calls < 5) ++calls;
  EXPECT_GE(calls, 1);
  int four = 0;
  for (int n = 1; n <= layer.GetCount(kOrvKindNode, 1); ++n)
    if (const OrvNodeRecord* node = layer.GetNode(n, 0); node && node->ArcCount == 4) {
      ++four;
      EXPECT_NEAR(5, node->P[0], 1e-12);
      EXPECT_NEAR(5, node->P[1], 1e-12);
    }
  EXPECT_EQ(1, four);
  EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
}

TEST(OrvLayerCrossings, MarkingModeReportsAndMarks) {
  struct Case {
    const char* name;
    std::vector<std::vector<_FPOINT>> arcs;
    uint32_t options;
    int pairs;
    std::vector<_FPOINT> points;  // z holds the kind code
  } cases[] = {
      {"a common end node gives nothing", {{{0, 0}, {5, 0}}, {{5, 0}, {5, 5}}}, 0x7, 0, {}},
      {"an X", {{{0, 0}, {4, 4}}, {{0, 4}, {4, 0}}}, 0x6, 1, {{2, 2, 2}}},
      {"coinciding segments", {{{0, 0}, {4, 0}}, {{4, 0}, {0, 0}}}, 0x5, 1, {{0, 0, -1}, {4, 0, -1}}},
      {"a partial overlap", {{{0, 0}, {4, 0}}, {{2, 0}, {6, 0}}}, 0x5, 1, {{2, 0, 1}}},
      {"an overlap inside the longer segment", {{{2, 0}, {3, 0}}, {{0, 0}, {6, 0}}}, 0x5, 1,
       {{2, 0, 1}, {3, 0, 1}}},
      {"parallel off the line, closer than h", {{{0, 0}, {10000, 0}}, {{5, 1e-10}, {9995, 1e-10}}}, 0x5, 0, {}},
      {"the start of A's segment on B", {{{2, 0}, {2, 5}}, {{0, 0}, {4, 0}}}, 0x6, 1, {{2, 0, 2}}},
      {"the end of A's last segment on B", {{{2, 5}, {2, 0}}, {{0, 0}, {4, 0}}}, 0x6, 0, {}},
      {"a vertex shared inside both arcs", {{{0, 0}, {2, 2}, {4, 0}}, {{0, 4}, {2, 2}, {4, 4}}}, 0x6, 2,
       {{2, 2, 4}, {2, 2, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    for (const auto& arc : c.arcs) layer.AddArc(arc.data(), static_cast<int>(arc.size()), 0, 0);
    layer.RebuildNodes(0, nullptr);
    std::vector<_FPOINT> points;
    EXPECT_EQ(c.pairs, layer.SplitArcsAtCrossings(1, 2, c.options, nullptr, &points));
    ASSERT_EQ(c.points.size(), points.size());
    for (size_t k = 0; k < points.size(); ++k) {
      EXPECT_NEAR(c.points[k].x, points[k].x, 1e-12);
      EXPECT_NEAR(c.points[k].y, points[k].y, 1e-12);
      EXPECT_EQ(c.points[k].z, points[k].z);
    }
    const uint32_t marked = (c.pairs > 0 && !(c.options & kSplitNoMarks)) ? 0x4 : 0;
    EXPECT_EQ(marked, layer.GetArc(1, 0)->Flag & 0x4);
    EXPECT_EQ(marked, layer.GetArc(2, 0)->Flag & 0x4);
  }
}

// Repeats the repair over every pair until nothing changes.
void RepairAll(OrvLayer& layer) {
  for (bool changed = true; changed;) {
    changed = false;
    for (int a = 1; a <= layer.GetCount(kOrvKindArc, 1); ++a)
      for (int b = a; b <= layer.GetCount(kOrvKindArc, 1); ++b)
        for (int k = 0; k < 50 && layer.SplitArcsAtCrossings(a, b, kSplitOverlaps | kSplitCrossings, nullptr, nullptr) == -1; ++k)
          changed = true;
  }
}

std::string Key(double x, double y) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f %.6f", std::round(x * 1e6) / 1e6 + 0.0, std::round(y * 1e6) / 1e6 + 0.0);
  return text;
}

// The segments of a noded network as sorted pairs of rounded ends.
std::set<std::string> SegmentSet(const std::vector<std::vector<_FPOINT>>& lines) {
  std::set<std::string> segments;
  for (const auto& line : lines)
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      std::string a = Key(line[i].x, line[i].y), b = Key(line[i + 1].x, line[i + 1].y);
      if (a == b) continue;
      if (b < a) std::swap(a, b);
      segments.insert(a + " | " + b);
    }
  return segments;
}

TEST(OrvLayerCrossings, RepairNodesRandomNetworksAsUnaryUnionDoes) {
  TestScratch scratch;
  for (unsigned seed : {3u, 11u, 29u}) {
    SCOPED_TRACE(seed);
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coord(0, 100);
    std::uniform_int_distribution<int> corners(2, 4);
    std::vector<std::vector<_FPOINT>> input;
    for (int i = 0; i < 25; ++i) {
      std::vector<_FPOINT> line;
      for (int k = corners(random); k > 0; --k) line.emplace_back(coord(random), coord(random));
      input.push_back(line);
    }
    // Overlaps along y = 50: nested, partial and end to end.
    input.push_back({{10, 50}, {60, 50}});
    input.push_back({{30, 50}, {40, 50}});
    input.push_back({{50, 50}, {90, 50}});
    for (const auto& line : input) layer.AddArc(line.data(), static_cast<int>(line.size()), 0, 0);
    layer.RebuildNodes(0, nullptr);
    RepairAll(layer);
    EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));

    std::vector<std::vector<_FPOINT>> ours;
    std::set<std::string> vertices;
    for (int a = 1; a <= layer.GetCount(kOrvKindArc, 1); ++a) {
      const OrvArcRecord* arc = layer.GetArc(a, 0);
      if (arc == nullptr) continue;
      ours.emplace_back();
      for (int i = 0; i < arc->PointCount; ++i) {
        ours.back().emplace_back(arc->AP[3 * i], arc->AP[3 * i + 1]);
        vertices.insert(Key(arc->AP[3 * i], arc->AP[3 * i + 1]));
      }
    }
    for (const auto& line : input)
      for (const _FPOINT& p : line) EXPECT_EQ(1u, vertices.count(Key(p.x, p.y))) << "lost " << Key(p.x, p.y);

    const std::string name = scratch.Path("lines" + std::to_string(seed) + ".txt");
    {
      std::ofstream file(name);
      file.precision(17);
      for (const auto& line : input) {
        for (const _FPOINT& p : line) file << p.x << ' ' << p.y << ' ';
        file << '\n';
      }
    }
    const std::string script =
        "import sys\n"
        "from shapely.geometry import LineString\n"
        "from shapely.ops import unary_union\n"
        "lines = []\n"
        "for line in open(sys.argv[1]):\n"
        "    v = [float(t) for t in line.split()]\n"
        "    lines.append(LineString(list(zip(v[0::2], v[1::2]))))\n"
        "u = unary_union(lines)\n"
        "for g in getattr(u, 'geoms', [u]):\n"
        "    print(' '.join('%.17g %.17g' % c for c in g.coords))\n";
    {
      std::ofstream file(scratch.Path("node.py"));
      file << script;
    }
    const std::string got = RunCommand("/usr/bin/python3 '" + scratch.Path("node.py") + "' '" + name + "' 2>&1");
    std::vector<std::vector<_FPOINT>> theirs;
    std::istringstream lines(got);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream values(line);
      theirs.emplace_back();
      double x, y;
      while (values >> x >> y) theirs.back().emplace_back(x, y);
    }
    ASSERT_FALSE(theirs.empty()) << got;
    EXPECT_EQ(SegmentSet(theirs), SegmentSet(ours));
  }
}

// The node at (x, y), or 0.
int NodeAt(const OrvLayer& layer, double x, double y) {
  for (int n = 1; n <= layer.GetCount(kOrvKindNode, 1); ++n)
    if (const OrvNodeRecord* node = layer.GetNode(n, 0); node != nullptr && node->P[0] == x && node->P[1] == y) return n;
  return 0;
}

// Every edit, then undo: the records come back byte for byte in their block
// form, and records the edit added are free again.
TEST(OrvLayerArcEditUndo, EveryEditIsUndoneByteForByte) {
  struct Case {
    const char* name;
    std::function<void(OrvLayer&)> prepare;  // before the recorded step
    std::function<void(OrvLayer&)> edit;
    bool polygonsWhole;  // the crossing and end splits leave boundaries alone
  } cases[] = {
      {"split inside a segment into the polygon boundaries", nullptr,
       [](OrvLayer& l) {
         const _FPOINT at(5, 0);
         EXPECT_GT(l.SplitArcAt(1, 0, &at, nullptr, 1 | 4), 0);
       },
       true},
      {"split at a vertex", nullptr, [](OrvLayer& l) { EXPECT_GT(l.SplitArcAt(8, 2, nullptr, nullptr, 1 | 4), 0); },
       true},
      {"join dropping from polygons", nullptr,
       [](OrvLayer& l) {
         const _FPOINT at(5, 0);
         ASSERT_GT(l.SplitArcAt(1, 0, &at, nullptr, 4), 0);
         EXPECT_EQ(1, l.JoinArcsAtNode(l.GetArc(1, 0)->N2, 2, 1));
       },
       true},
      {"repair a crossing",
       [](OrvLayer& l) {
         AddLine(l, {{5, -2}, {5, 12}});
         l.RebuildNodes(0, nullptr);
       },
       [](OrvLayer& l) { EXPECT_EQ(-1, l.SplitArcsAtCrossings(1, 9, kSplitCrossings, nullptr, nullptr)); }, false},
      {"merge and join", nullptr,
       [](OrvLayer& l) { EXPECT_LE(0, l.MergeNodes(l.GetArc(7, 0)->N1, l.GetArc(8, 0)->N1, 1, 2)); }, false},
      {"move a node with its arc ends and side polygons", nullptr,
       [](OrvLayer& l) { EXPECT_EQ(1, l.MoveNode(NodeAt(l, 10, 0), _FPOINT(11, 1), 0)); }, false},
      {"repair a collinear overlap",
       [](OrvLayer& l) {
         AddLine(l, {{3, 0}, {7, 0}});
         l.RebuildNodes(0, nullptr);
       },
       [](OrvLayer& l) { EXPECT_EQ(-1, l.SplitArcsAtCrossings(1, 9, kSplitOverlaps | kSplitCrossings, nullptr, nullptr)); },
       false},
      {"thin an arc",
       [](OrvLayer& l) {
         AddLine(l, {{30, 0}, {31, 0.1}, {32, 0}, {33, 0.1}, {34, 0}});
         l.RebuildNodes(0, nullptr);
       },
       [](OrvLayer& l) { EXPECT_EQ(1, l.ProcessArcShape(9, 4, 0.5, 0, 0)); }, false},
      {"smooth an arc into a curve",
       [](OrvLayer& l) {
         AddLine(l, {{30, 0}, {31, 2}, {32, 0}, {33, 2}, {34, 0}});
         l.RebuildNodes(0, nullptr);
       },
       [](OrvLayer& l) { EXPECT_EQ(1, l.ProcessArcShape(9, 4, 0.01, 0, 1)); }, false},
      {"collapse a short arc into one node",
       [](OrvLayer& l) {
         AddLine(l, {{30, 0}, {30.1, 0}});
         AddLine(l, {{30.1, 0}, {35, 0}});
         l.RebuildNodes(0, nullptr);
       },
       [](OrvLayer& l) { EXPECT_EQ(1, l.ProcessArcShape(9, 5, 0.5, 0, 0)); }, false},
      {"process every arc's shape",
       [](OrvLayer& l) {
         AddLine(l, {{30, 0}, {31, 0.1}, {32, 0}, {33, 0.1}, {34, 0}});
         AddLine(l, {{30, 5}, {31, 5.1}, {32, 5}});
         l.RebuildNodes(0, nullptr);
       },
       [](OrvLayer& l) { EXPECT_EQ(1, l.ProcessAllArcShapes(4, 0.5, 0, 0, 0, nullptr)); }, false},
      {"snap arc ends",
       [](OrvLayer& l) {
         AddLine(l, {{5, 5}, {9.7, 5}});
         l.RebuildNodes(0, nullptr);
       },
       [](OrvLayer& l) { EXPECT_EQ(1, l.SnapArcEnds(2, 0.5, 0, 0, nullptr)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestUndoProject project;
    OrvLayer layer;
    layer.SetOwnerProject(&project);
    BuildTwoSquares(layer);
    if (c.prepare) c.prepare(layer);
    const LayerSnapshot before = TakeLayerSnapshot(layer);
    ASSERT_EQ(1, project.BeginStep(u"edit"));
    c.edit(layer);
    if (c.polygonsWhole) {
      EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
    }
    EXPECT_GT(project.Undo(), 0);
    EXPECT_TRUE(CompareRestored(before, TakeLayerSnapshot(layer)).empty())
        << Joined(CompareRestored(before, TakeLayerSnapshot(layer)));
    EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
  }
}

TEST(OrvLayerMergeNodes, ARefusedMergeRecordsNothing) {
  TestUndoProject project;
  OrvLayer layer;
  layer.SetOwnerProject(&project);
  BuildTwoSquares(layer);
  ASSERT_EQ(1, project.BeginStep(u"merge"));
  const int before = project.undo.GetUsedLength();
  layer.GetNode(2, 0)->Valid = 0;
  EXPECT_EQ(-1, layer.MergeNodes(1, 2, 0, 0));
  EXPECT_EQ(before, project.undo.GetUsedLength());
}

// A split whose node is made but whose arc cannot be (the arc array cannot
// grow: the address space is capped just above what the process uses) makes
// nothing: the node goes again, the arc and every count stay as they were.
// Run in a child process; its exit code says what held (0 all).
int SplitWithoutRoomForItsArc() {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  if (!layer.ReserveArcs(300000) || !layer.ReserveNodes(16)) return 2;
  AddLine(layer, {{0, 0}, {10, 0}, {20, 0}});
  layer.RebuildNodes(0, nullptr);
  // The arc array filled to its last free record.
  const _FPOINT far[] = {{100, 100}, {101, 100}};
  while (layer.GetCount(kOrvKindArc, 1) + 2 < layer.GetCapacity(kOrvKindArc)) layer.AddArc(far, 2, 0, 0);
  const int nodes = layer.GetCount(kOrvKindNode, 1), arcs = layer.GetCount(kOrvKindArc, 1);
  const int end = layer.GetArc(1, 0)->N2;
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  if (pages <= 0) return 3;
  const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (4 << 20);
  const rlimit limit{cap, cap};
  if (setrlimit(RLIMIT_AS, &limit) != 0) return 4;
  if (layer.SplitArcAt(1, 1, nullptr, nullptr, 0) != 0) return 5;  // the arc was made after all
  const bool same = layer.GetCount(kOrvKindNode, 1) == nodes && layer.GetCount(kOrvKindArc, 1) == arcs &&
                    layer.GetArc(1, 0)->PointCount == 3 && layer.GetArc(1, 0)->N2 == end &&
                    layer.GetNode(end, 0)->ArcCount == 1;
  return same ? 0 : 1;
}

TEST(OrvLayerSplitArc, ASplitThatCannotMakeItsArcLeavesNoNode) {
  EXPECT_EXIT(std::exit(SplitWithoutRoomForItsArc()), ::testing::ExitedWithCode(0), "");
}

// An end lying exactly on the inside of another arc's segment splits that
// arc there: both halves stay, and the three arcs meet at the end's place.
TEST(OrvLayerSnapArcEnds, AnEndExactlyOnASegmentSplitsItAndKeepsBothHalves) {
  struct Case {
    const char* what;
    std::vector<_FPOINT> crossed;
  } cases[] = {
      {"a two-vertex arc", {{0, 0}, {20, 0}}},
      {"the first segment of three vertices", {{0, 0}, {20, 0}, {20, 10}}},
      {"the last segment of three vertices", {{0, 10}, {0, 0}, {20, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    std::vector<_FPOINT> crossed = c.crossed;
    layer.AddArc(crossed.data(), static_cast<int>(crossed.size()), 0, 0);
    AddLine(layer, {{10, 10}, {10, 0}});
    layer.RebuildNodes(0, nullptr);
    EXPECT_EQ(1, layer.SnapArcEnds(0x4002, 1e-9, 0, 0, nullptr));
    EXPECT_EQ(3, ValidCount(layer, kOrvKindArc));
    const int end = layer.GetArc(2, 0)->N2;
    ASSERT_NE(nullptr, layer.GetNode(end, 0));
    EXPECT_EQ(3, layer.GetNode(end, 0)->ArcCount);
    EXPECT_EQ(10, layer.GetNode(end, 0)->P[0]);
    EXPECT_EQ(0, layer.GetNode(end, 0)->P[1]);
    // The crossed arc's ends stay where they were.
    const int first = layer.GetArc(1, 0)->N1;
    EXPECT_EQ(c.crossed.front().x, layer.GetNode(first, 0)->P[0]);
    EXPECT_EQ(c.crossed.front().y, layer.GetNode(first, 0)->P[1]);
    EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
    // The default form (no field list) joins the same end the same way.
    OrvLayer again;
    SetPlaneTolerance(again, 1e-9);
    again.AddArc(crossed.data(), static_cast<int>(crossed.size()), 0, 0);
    AddLine(again, {{10, 10}, {10, 0}});
    again.RebuildNodes(0, nullptr);
    EXPECT_EQ(1, again.SnapArcEndsDefault(0x4002, 1e-9, 0, 0, nullptr));
    EXPECT_EQ(3, ValidCount(again, kOrvKindArc));
  }
}

TEST(OrvLayerSnapArcEnds, WorkedCases) {
  {
    SCOPED_TRACE("two dangling ends half a unit apart, mode 0");
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    AddLine(layer, {{0, 0}, {10, 0}});
    AddLine(layer, {{10.5, 0}, {20, 1}});
    layer.RebuildNodes(0, nullptr);
    const int kept = layer.GetArc(1, 0)->N2;
    EXPECT_EQ(1, layer.SnapArcEnds(0, 1, 0, 0, nullptr));
    EXPECT_EQ(1, ValidCount(layer, kOrvKindArc));  // joined at the merged node
    EXPECT_EQ(nullptr, layer.GetNode(kept, 0));
    EXPECT_EQ(3, layer.GetArc(1, 0)->PointCount);
    EXPECT_EQ(10, layer.GetArc(1, 0)->AP[3]);
    EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
  }
  {
    SCOPED_TRACE("a dangling end near the interior of another arc, mode 2");
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    AddLine(layer, {{0, 0}, {20, 0}});
    AddLine(layer, {{10, 0.5}, {10, 10}});
    layer.RebuildNodes(0, nullptr);
    EXPECT_EQ(1, layer.SnapArcEnds(2, 1, 0, 0, nullptr));
    EXPECT_EQ(3, ValidCount(layer, kOrvKindArc));
    const int end = layer.GetArc(2, 0)->N1;
    EXPECT_EQ(3, layer.GetNode(end, 0)->ArcCount);
    EXPECT_EQ(10, layer.GetNode(end, 0)->P[0]);
    EXPECT_EQ(0, layer.GetNode(end, 0)->P[1]);
    EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
  }
  {
    SCOPED_TRACE("mode 3 takes the inner vertex or nothing");
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    AddLine(layer, {{0, 0}, {10.3, 0}, {20, 0}});
    AddLine(layer, {{10, 0.5}, {10, 10}});
    layer.RebuildNodes(0, nullptr);
    EXPECT_EQ(1, layer.SnapArcEnds(3, 1, 0, 0, nullptr));
    const int end = layer.GetArc(2, 0)->N1;
    EXPECT_EQ(10.3, layer.GetNode(end, 0)->P[0]);
    EXPECT_TRUE(CheckLayerTopology(layer).empty()) << Joined(CheckLayerTopology(layer));
    OrvLayer far;
    SetPlaneTolerance(far, 1e-9);
    AddLine(far, {{0, 0}, {15, 0}, {20, 0}});
    AddLine(far, {{10, 0.5}, {10, 10}});
    far.RebuildNodes(0, nullptr);
    EXPECT_EQ(0, far.SnapArcEnds(3, 1, 0, 0, nullptr));
  }
  {
    SCOPED_TRACE("the two ends of one straight arc are never joined");
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    AddLine(layer, {{0, 0}, {0.5, 0}});
    layer.RebuildNodes(0, nullptr);
    EXPECT_EQ(0, layer.SnapArcEnds(0, 1, 0, 0, nullptr));
  }
  {
    SCOPED_TRACE("of two nodes at the same distance the higher number is taken");
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    AddLine(layer, {{0, 0}, {-10, 0}});
    AddLine(layer, {{0.5, 0}, {10, 1}});
    AddLine(layer, {{-0.5, 0}, {-10, -5}});
    AddLine(layer, {{0, 30}, {0, 40}});
    layer.RebuildNodes(0, nullptr);
    const int e = layer.GetArc(1, 0)->N1;
    const int higher = std::max(layer.GetArc(2, 0)->N1, layer.GetArc(3, 0)->N1);
    const int lower = std::min(layer.GetArc(2, 0)->N1, layer.GetArc(3, 0)->N1);
    ASSERT_LT(e, lower);
    EXPECT_GE(layer.SnapArcEnds(1 | 0x10, 1, 0, 0, nullptr), 1);
    EXPECT_EQ(nullptr, layer.GetNode(higher, 0));
    EXPECT_NE(nullptr, layer.GetNode(lower, 0));
  }
  {
    SCOPED_TRACE("a node with two arcs is snapped in mode 1 only");
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    AddLine(layer, {{-10, 0}, {0, 0}});
    AddLine(layer, {{0, 0}, {0, -10}});
    AddLine(layer, {{0.5, 0}, {10, 0}});
    AddLine(layer, {{0.5, 0}, {0.5, 10}});
    layer.RebuildNodes(0, nullptr);
    EXPECT_EQ(0, layer.SnapArcEnds(0, 1, 0, 0, nullptr));
    EXPECT_EQ(0, layer.SnapArcEnds(1 | 0x10, 1, 0, 0, nullptr));
    EXPECT_EQ(1, layer.SnapArcEnds(1, 1, 0, 0, nullptr));
  }
}

}  // namespace
