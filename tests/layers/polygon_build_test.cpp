// Polygon building from arc networks made here, checked against GEOS
// polygonize through python3-shapely run as a separate process: jittered
// grids with edges taken out (dangles, bridges, faces that touch themselves),
// islands nested two deep inside cells, rings touching the grid at one node,
// and dangling arcs hanging into faces. The faces must agree ring for ring
// (same vertices, ring and face areas within 1e-9 relative, the same number
// of holes) and every label point must lie inside its own face as shapely's
// contains judges it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "attrdb/day_serial.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_progress.h"
#include "layer_saved_bytes.h"
#include "layer_test_network.h"
#include "layer_topology_fixture.h"
#include "layers/orv_layer.h"

namespace {

constexpr const char* kScript = R"PY(
import sys
from shapely.geometry import LineString, Point, Polygon
from shapely.ops import polygonize
for name in sys.argv[1:]:
    lines = []
    for line in open(name + '.lines'):
        v = [float(t) for t in line.split()]
        lines.append(LineString(list(zip(v[0::2], v[1::2]))))
    faces = list(polygonize(lines))
    with open(name + '.faces', 'w') as out:
        for p in faces:
            ext = list(p.exterior.coords)[:-1]
            out.write('%.17g %.17g %d' % (Polygon(ext).area, p.area, len(p.interiors)))
            for x, y in ext:
                out.write(' %.17g %.17g' % (x, y))
            out.write('\n')
    # Each label point: the area of the face that contains it, or -1.
    with open(name + '.inside', 'w') as out:
        for line in open(name + '.labels'):
            x, y = [float(t) for t in line.split()]
            hit = [p.area for p in faces if p.contains(Point(x, y))]
            out.write('%.17g\n' % (hit[0] if len(hit) == 1 else -1))
)PY";

std::string Python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

struct Face {
  double ringArea = 0;
  double area = 0;
  int holes = 0;
  std::vector<std::pair<double, double>> ring;  // sorted: the ring's key
};

// A network of the kinds named above, built into the layer, with every arc
// written to `lines` as shapely reads it.
class Network {
 public:
  Network(OrvLayer& layer, unsigned seed, int size) : fx_(layer), layer_(layer), rng_(seed) {
    std::uniform_real_distribution<double> jitter(-0.08, 0.08);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<int> grid(static_cast<size_t>((size + 1) * (size + 1)));
    std::vector<std::pair<double, double>> at(grid.size());
    auto id = [size](int i, int j) { return static_cast<size_t>(i + j * (size + 1)); };
    for (int j = 0; j <= size; ++j)
      for (int i = 0; i <= size; ++i) {
        at[id(i, j)] = {i + jitter(rng_), j + jitter(rng_)};
        grid[id(i, j)] = fx_.Node(at[id(i, j)].first, at[id(i, j)].second);
      }
    for (int j = 0; j <= size; ++j)
      for (int i = 0; i <= size; ++i) {
        if (i < size && unit(rng_) < 0.85) Arc(grid[id(i, j)], grid[id(i + 1, j)], {});
        if (j < size && unit(rng_) < 0.85) Arc(grid[id(i, j)], grid[id(i, j + 1)], {});
      }
    for (int j = 0; j < size; ++j)
      for (int i = 0; i < size; ++i) {
        const double r = unit(rng_);
        if (r < 0.25) {
          // An island of one closed arc, with an island inside it half the time.
          Square(i + 0.45, j + 0.45, i + 0.75, j + 0.75, true);
          if (unit(rng_) < 0.5) Square(i + 0.52, j + 0.52, i + 0.68, j + 0.68, false);
        } else if (r < 0.4) {
          // An island of four arcs.
          Square(i + 0.45, j + 0.45, i + 0.75, j + 0.75, false);
        }
        if (unit(rng_) < 0.2) {
          // A ring touching the grid at the cell's lower-left node.
          const auto [x, y] = at[id(i, j)];
          const int n = grid[id(i, j)];
          Arc(n, n, {{x + 0.3, y + 0.12}, {x + 0.12, y + 0.3}});
        }
        if (unit(rng_) < 0.2) {
          // A dangle from the lower-right node into the cell.
          const int end = fx_.Node(i + 0.7, j + 0.28);
          Arc(grid[id(i + 1, j)], end, {{i + 0.8, j + 0.2}});
        }
      }
  }

  const std::string& Lines() const { return lines_; }

 private:
  void Arc(int n1, int n2, const std::vector<_FPOINT>& inner) {
    const int a = fx_.Arc(n1, n2, inner);
    const OrvArcRecord* arc = layer_.GetArc(a, 1);
    char text[64];
    for (int i = 0; i < arc->PointCount; ++i) {
      std::snprintf(text, sizeof text, "%.17g %.17g ", arc->AP[3 * i], arc->AP[3 * i + 1]);
      lines_ += text;
    }
    lines_ += "\n";
  }
  void Square(double x1, double y1, double x2, double y2, bool oneArc) {
    if (oneArc) {
      const int n = fx_.Node(x1, y1);
      Arc(n, n, {{x1, y2}, {x2, y2}, {x2, y1}});
      return;
    }
    const int a = fx_.Node(x1, y1), b = fx_.Node(x1, y2), c = fx_.Node(x2, y2), d = fx_.Node(x2, y1);
    Arc(a, b, {});
    Arc(b, c, {});
    Arc(c, d, {});
    Arc(d, a, {});
  }

  LayerTopologyFixture fx_;
  OrvLayer& layer_;
  std::mt19937 rng_;
  std::string lines_;
};

std::vector<Face> LayerFaces(OrvLayer& layer) {
  std::vector<Face> faces;
  for (int p = 1; p <= layer.GetCount(kOrvKindPolygon, 1); ++p) {
    const OrvPolygonRecord* r = layer.GetPolygon(p, 1);
    if (r->Valid != 1) continue;
    Face face;
    layer.ComputeRingArea(r->PBA, r->BoundaryCount, &face.ringArea, 0);
    face.area = face.ringArea;
    for (int c = 0; c < r->ChildCount; ++c) {
      const OrvPolygonRecord* hole = layer.GetPolygon(r->PCH[c], 1);
      double area = 0;
      layer.ComputeRingArea(hole->PBA, hole->BoundaryCount, &area, 0);
      face.area -= area;
    }
    face.holes = r->ChildCount;
    std::vector<_FPOINT> ring;
    layer.GetOuterRing(p, ring, 0);
    for (size_t i = 0; i + 1 < ring.size(); ++i) face.ring.push_back({ring[i].x, ring[i].y});
    std::sort(face.ring.begin(), face.ring.end());
    faces.push_back(face);
  }
  return faces;
}

std::vector<Face> ReadFaces(const std::string& path) {
  std::vector<Face> faces;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream is(line);
    Face face;
    is >> face.ringArea >> face.area >> face.holes;
    for (double x, y; is >> x >> y;) face.ring.push_back({x, y});
    std::sort(face.ring.begin(), face.ring.end());
    faces.push_back(face);
  }
  return faces;
}

constexpr int kProbes = 120;
constexpr uint32_t kProbeMark = 0x40000;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool NearRelative(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

TEST(PolygonBuild, FacesHolesAndLabelPointsAgreeWithGeosPolygonize) {
  TestScratch scratch;
  const std::string script = scratch.Write("polygonize.py", kScript);
  const std::vector<unsigned> seeds = {11u, 12u, 13u, 14u};
  std::vector<std::unique_ptr<OrvLayer>> layers;
  std::string command = Python() + " " + script;
  for (unsigned seed : seeds) {
    layers.push_back(std::make_unique<OrvLayer>());
    OrvLayer& layer = *layers.back();
    Network network(layer, seed, 9);
    scratch.Write(std::to_string(seed) + ".lines", network.Lines());
    OrvLayer::BuildPolygonsStats stats;
    ASSERT_EQ(layer.BuildPolygons(0, 1, 1, &stats, 0x1 | 0x8000000, nullptr), 1);
    EXPECT_GT(stats.DeadEnds, 0);
    std::string labels;
    char text[80];
    for (int p = 1; p <= layer.GetCount(kOrvKindPolygon, 1); ++p) {
      const OrvPolygonRecord* r = layer.GetPolygon(p, 1);
      EXPECT_EQ(r->CP[2], 1) << p;
      std::snprintf(text, sizeof text, "%.17g %.17g\n", r->CP[0], r->CP[1]);
      labels += text;
    }
    // Probe points for the spatial search, after the label points.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> where(-0.5, 9.5);
    for (int i = 0; i < kProbes; ++i) {
      std::snprintf(text, sizeof text, "%.17g %.17g\n", where(rng), where(rng));
      labels += text;
    }
    scratch.Write(std::to_string(seed) + ".labels", labels);
    command += " " + scratch.Path(std::to_string(seed));
  }
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (size_t k = 0; k < seeds.size(); ++k) {
    SCOPED_TRACE(seeds[k]);
    OrvLayer& layer = *layers[k];
    const std::string name = scratch.Path(std::to_string(seeds[k]));
    std::vector<Face> expected = ReadFaces(name + ".faces");
    std::vector<Face> found = LayerFaces(layer);
    ASSERT_GT(expected.size(), 40u);
    // Every label point lies in the face of its own polygon.
    std::ifstream inside(name + ".inside");
    for (size_t p = 0; p < found.size(); ++p) {
      double area = 0;
      inside >> area;
      EXPECT_TRUE(NearRelative(area, found[p].area)) << "polygon " << p + 1 << " label in face of area " << area;
    }
    // The spatial search marks the face that holds each probe point, as
    // shapely's contains finds it, and no face for a point outside them all.
    OrvLayer probes;
    probes.SetBlock(layer.GetBlock());
    std::istringstream lines(ReadText(name + ".labels"));
    std::vector<_FPOINT> points;
    for (double x, y; lines >> x >> y;) points.emplace_back(x, y);
    for (int i = 0; i < kProbes; ++i) {
      const _FPOINT at = points[found.size() + static_cast<size_t>(i)];
      probes.AddPoint(1, &at, 0);
    }
    for (int i = 1; i <= kProbes; ++i) {
      double area = 0;
      inside >> area;
      probes.SetFlagsOfKind(kOrvKindPoint, kProbeMark, 0);
      probes.GetPoint(i, 1)->Flag |= kProbeMark;
      const int hits = layer.SpatialSearch(kProbeMark, 2, nullptr, 0, &probes, 0, nullptr);
      std::vector<int> marked;
      layer.CollectByFlag(kOrvKindPolygon, kProbeMark, marked);
      if (area < 0) {
        EXPECT_EQ(hits, 0) << "probe " << i;
        EXPECT_TRUE(marked.empty());
        continue;
      }
      ASSERT_EQ(marked.size(), 1u) << "probe " << i;
      EXPECT_TRUE(NearRelative(found[static_cast<size_t>(marked[0] - 1)].area, area)) << "probe " << i;
    }
    auto byRing = [](const Face& a, const Face& b) { return a.ring < b.ring; };
    std::sort(found.begin(), found.end(), byRing);
    std::sort(expected.begin(), expected.end(), byRing);
    ASSERT_EQ(found.size(), expected.size());
    int holes = 0;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].ring, expected[i].ring) << i;
      EXPECT_TRUE(NearRelative(found[i].ringArea, expected[i].ringArea)) << i;
      EXPECT_TRUE(NearRelative(found[i].area, expected[i].area)) << i << " " << found[i].area << " " << expected[i].area;
      EXPECT_EQ(found[i].holes, expected[i].holes) << i;
      holes += found[i].holes;
    }
    EXPECT_GT(holes, 5);
  }
}

TEST(PolygonBuild, SquareSharedArcIslandAndEmptyNetwork) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  ASSERT_EQ(layer.BuildPolygons(0, 1, 1, nullptr, 0x1 | 0x8000000, nullptr), 1);
  ASSERT_EQ(layer.GetCount(kOrvKindPolygon, 1), 3);
  // Smallest first: the island, then the two squares; the island under the
  // left square, which is inserted after it.
  const OrvPolygonRecord* island = layer.GetPolygon(1, 1);
  ASSERT_EQ(island->BoundaryCount, 1);
  EXPECT_EQ(std::abs(island->PBA[0]), 8);
  const int left = island->PAR;
  ASSERT_GE(left, 2);
  EXPECT_EQ(layer.GetPolygon(left, 1)->ChildCount, 1);
  const OrvArcRecord* shared = layer.GetArc(7, 1);
  EXPECT_NE(shared->RA, shared->LA);
  EXPECT_TRUE(shared->RA == left || shared->LA == left);
  EXPECT_EQ(layer.GetPolygon(0, 1)->ChildCount, 2);

  OrvLayer empty;
  OrvLayer::BuildPolygonsStats stats;
  EXPECT_EQ(empty.BuildPolygons(0, 1, 1, &stats, 1, nullptr), 0);
  EXPECT_EQ(stats.PolygonsMade, 0);
}

TEST(PolygonBuild, AttributesAndStampsComeFromTheFormerPolygonOfMostArcs) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  OrvDb* table = layer.GetKindDb(kOrvKindPolygon);
  table->AddFieldNamed(0, u"Name", 0, 16);
  table->SetRecordCount(3);
  table->SetCellParsed(0, 0, u"既定", 0);
  table->SetCellParsed(0, 1, u"左", 0);
  table->SetCellParsed(0, 2, u"右", 0);
  table->SetCellParsed(0, 3, u"島", 0);
  // The right square is gone: its face takes the empty record 0.
  layer.DeletePolygon(2);
  layer.LinkArcsToPolygons(0);
  ASSERT_EQ(layer.BuildPolygons(0, 1, 1, nullptr, 0x80000000u | 0x8000000, nullptr), 1);
  ASSERT_EQ(layer.GetCount(kOrvKindPolygon, 1), 3);
  OrvDb* rebuilt = layer.GetKindDb(kOrvKindPolygon);
  EXPECT_EQ(rebuilt->GetCount(0), 3);
  std::map<int32_t, std::u16string> byFormer;
  for (int p = 1; p <= 3; ++p) byFormer[layer.GetPolygon(p, 1)->TM] = rebuilt->CellText(0, p);
  EXPECT_EQ(byFormer, (std::map<int32_t, std::u16string>{{0, u"既定"}, {1, u"左"}, {3, u"島"}}));
  // The face whose arcs named two former polygons counts as mixed origin.
  OrvLayer::BuildPolygonsStats stats;
  ASSERT_EQ(layer.BuildPolygons(0, 1, 1, &stats, 0x8000000, nullptr), 1);
  EXPECT_EQ(stats.MixedOrigin, 0);
  EXPECT_GT(layer.GetPolygon(1, 1)->TM, 3);  // a time stamp without 0x80000000
}

// In a layer fed from a ready deferred source, the rebuilt polygons whose
// "@TimeStamp@" is unset get the current local time; a value taken from the
// former polygon stays. Other layers leave unset values unset.
TEST(PolygonBuild, DeferredSourceLayersStampUnsetPolygonTimes) {
  constexpr double kStoredSerial = 46000.25;
  for (const bool ready : {false, true}) {
    SCOPED_TRACE(ready ? "ready source" : "no source");
    OrvLayer layer;
    BuildTwoSquares(layer);
    if (ready) {
      layer.m_stateInt = 1;
      layer.SetPathName(u"/data/街区.nav");
    }
    OrvDb* table = layer.GetKindDb(kOrvKindPolygon);
    {
      const OrvDbStampPause pause(table);
      table->AddFieldNamed(23, u"@TimeStamp@", 0, 16);
      table->SetRecordCount(3);
      std::memcpy(table->GetField(0)->CellWordPtr(1), &kStoredSerial, 8);
    }
    const double before = OrvDateFromTimeT(OrvCurrentTime());
    ASSERT_EQ(1, layer.BuildPolygons(0, 1, 1, nullptr, 0x80000000u | 0x8000000, nullptr));
    const double after = OrvDateFromTimeT(OrvCurrentTime());
    OrvDb* rebuilt = layer.GetKindDb(kOrvKindPolygon);
    ASSERT_EQ(3, layer.GetCount(kOrvKindPolygon, 1));
    for (int p = 1; p <= 3; ++p) {
      double serial = -1;
      std::memcpy(&serial, rebuilt->GetField(rebuilt->FindField(u"@TimeStamp@"))->CellWordPtr(p), 8);
      if (layer.GetPolygon(p, 1)->TM == 1) {
        EXPECT_EQ(kStoredSerial, serial) << p;
      } else if (ready) {
        EXPECT_GE(serial, before) << p;
        EXPECT_LE(serial, after) << p;
      } else {
        EXPECT_EQ(0, serial) << p;
      }
    }
  }
}

// Stops the build at the pass whose word the text carries.
// The update mask 1 reports at the first index of every loop.
class CancelAtPass : public QyProgress {
 public:
  explicit CancelAtPass(std::u16string word) : word_(std::move(word)) {}
  void SetText(const char16_t* text) override { current_ = text ? text : u""; }
  int OnProgress(double) override { return current_ == word_ ? 1 : 0; }
  int SetProgress(int64_t, int64_t) override { return current_ == word_ ? 1 : 0; }
  unsigned GetUpdateMask(uint64_t, unsigned) override { return 1; }

 private:
  std::u16string word_, current_;
};

TEST(PolygonBuild, CancelAtEveryPassLeavesTheLayerByteForByte) {
  for (const char16_t* word : {u" pass1 ", u" pass2 ", u" pass3 ", u" pass4 "}) {
    OrvLayer layer;
    BuildTwoSquares(layer);
    layer.GetKindDb(kOrvKindPolygon)->AddFieldNamed(0, u"Name", 0, 16);
    layer.GetKindDb(kOrvKindPolygon)->SetRecordCount(3);
    layer.GetKindDb(kOrvKindPolygon)->SetCellParsed(0, 2, u"右", 0);
    layer.ClearModified();
    const std::vector<uint8_t> before = Saved(layer);
    ASSERT_EQ(Saved(layer), before);
    CancelAtPass progress(word);
    EXPECT_EQ(layer.BuildPolygons(0, 1, 0, nullptr, 0x1, &progress), 0) << std::string(word, word + 7);
    EXPECT_EQ(Saved(layer), before);
    EXPECT_EQ(layer.IsModified(), 0);
  }
}

TEST(PolygonBuild, LabelPointModes) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  // A square walked clockwise from (0,0) up to (0,10).
  const int square = fx.Square(0, 0, 10, 10);
  fx.Children(0, {square});
  _FPOINT at;
  EXPECT_EQ(layer.ComputeLabelPoint(0, &at, 0, 0), 0);
  EXPECT_EQ(layer.ComputeLabelPoint(-1, &at, 0, 0), 0);
  EXPECT_EQ(layer.ComputeLabelPoint(square + 1, &at, 0, 0), 0);
  ASSERT_EQ(layer.ComputeLabelPoint(square, &at, 999, 0), 1);
  EXPECT_NEAR(at.x, 0.01, 1e-12);
  EXPECT_NEAR(at.y, 5, 1e-12);
  ASSERT_EQ(layer.ComputeLabelPoint(square, &at, 0, 0), 1);
  EXPECT_NEAR(at.x, 5, 1e-12);
  EXPECT_NEAR(at.y, 5, 1e-12);
  EXPECT_EQ(at.z, 1);
  ASSERT_EQ(layer.ComputeLabelPoint(square, &at, 10, 0), 1);
  EXPECT_NEAR(at.x, 5, 1e-12);
  ASSERT_EQ(layer.ComputeLabelPoint(square, &at, 11, 3), 1);
  EXPECT_NEAR(at.x, 5, 0.1);
  EXPECT_NEAR(at.y, 5, 0.1);
  // A C shape whose centroid lies outside it gets a point of its mask.
  const int c = fx.Polygon({fx.Polyline({{20, 0}, {20, 10}, {30, 10}, {30, 8}, {22, 8}, {22, 2}, {30, 2}, {30, 0}, {20, 0}})});
  fx.Children(0, {square, c});
  ASSERT_EQ(layer.ComputeLabelPoint(c, &at, 0, 0), 1);
  EXPECT_EQ(layer.PolygonBoxTest(at, c, 0), 1);
  // A polygon with an island: never its centroid, and with level 1 a point
  // outside the island.
  const int outer = fx.Square(40, 0, 50, 10);
  const int hole = fx.Square(44, 4, 46, 6);
  fx.Children(0, {square, c, outer});
  fx.Children(outer, {hole});
  for (int mode : {0, 3, 5}) {
    ASSERT_EQ(layer.ComputeLabelPoint(outer, &at, mode, 1), 1) << mode;
    EXPECT_EQ(layer.FindPolygonAt(at, 0, 0x8000), outer) << mode;
  }
}

// Without the pole search (mode 0x100000), a polygon without islands takes
// its area centroid when that lies inside it: 3.875, 3.875 for the L below,
// as shapely's centroid gives it; a C, whose centroid lies outside, gets a
// point inside itself.
TEST(PolygonBuild, LabelPointsWithoutThePoleSearchTakeTheCentroidOfAnIslandFreePolygon) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{0, 0}, {0, 10}, {4, 10}, {4, 4}, {10, 4}, {10, 0}, {0, 0}});
  AddLine(layer, {{20, 0}, {20, 10}, {30, 10}, {30, 8}, {22, 8}, {22, 2}, {30, 2}, {30, 0}, {20, 0}});
  layer.RebuildNodes(0, nullptr);
  ASSERT_EQ(1, layer.BuildPolygons(0, 1, 0, nullptr, 0x1 | 0x100000, nullptr));
  ASSERT_EQ(2, layer.GetCount(kOrvKindPolygon, 1));
  int checked = 0;
  for (int p = 1; p <= 2; ++p) {
    const OrvPolygonRecord* r = layer.GetPolygon(p, 0);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(1, r->CP[2]);
    const _FPOINT at(r->CP[0], r->CP[1]);
    EXPECT_EQ(p, layer.FindPolygonAt(at, 0, 0x8000)) << p;
    if (r->Bounds[2] <= 10) {
      EXPECT_NEAR(3.875, at.x, 1e-9);
      EXPECT_NEAR(3.875, at.y, 1e-9);
      ++checked;
    }
  }
  EXPECT_EQ(1, checked);
}

TEST(PolygonBuild, IslandTreeEdits) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int big = fx.Square(0, 0, 10, 10);
  const int mid = fx.Square(2, 2, 8, 8);
  const int small = fx.Square(4, 4, 5, 5);
  const int apart = fx.Square(20, 0, 22, 2);
  EXPECT_EQ(layer.IsPolygonInside(small, big), 1);
  EXPECT_EQ(layer.IsPolygonInside(big, small), 0);
  EXPECT_EQ(layer.IsPolygonInside(0, big), 0);
  layer.InsertPolygonInTree(small, 0);
  layer.InsertPolygonInTree(big, 0);
  layer.InsertPolygonInTree(apart, 0);
  EXPECT_EQ(fx.ChildrenOf(0), (std::vector<int32_t>{big, apart}));
  EXPECT_EQ(fx.ChildrenOf(big), (std::vector<int32_t>{small}));
  // The middle square goes between them and adopts the small one.
  layer.InsertPolygonInTree(mid, 0);
  EXPECT_EQ(fx.ChildrenOf(big), (std::vector<int32_t>{mid}));
  EXPECT_EQ(fx.ChildrenOf(mid), (std::vector<int32_t>{small}));
  EXPECT_EQ(layer.GetPolygon(small, 1)->PAR, mid);
  // Detaching the middle one moves its island up.
  ASSERT_EQ(layer.DetachPolygon(mid), 1);
  EXPECT_EQ(fx.ChildrenOf(big), (std::vector<int32_t>{small}));
  EXPECT_EQ(layer.GetPolygon(small, 1)->PAR, big);
  EXPECT_EQ(layer.DetachPolygon(mid), 0);  // no longer listed
  EXPECT_EQ(layer.DetachPolygon(99), 0);
}

TEST(PolygonBuild, AddPolygonFromArcRingNestsAndRefusesDuplicates) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  layer.ClearPolygons();
  LayerTopologyFixture fx(layer);
  const int island = layer.AddPolygonFromArcRing({8});
  ASSERT_GT(island, 0);
  const int left = layer.AddPolygonFromArcRing({6, 1, 7, 5});  // counter-clockwise
  ASSERT_GT(left, 0);
  EXPECT_EQ(fx.List(layer.GetPolygon(left, 1)->PBA, 4), (std::vector<int32_t>{-5, -7, -1, -6}));
  EXPECT_EQ(layer.GetPolygon(island, 1)->PAR, left);
  EXPECT_EQ(layer.GetPolygon(left, 1)->CP[2], 1);
  EXPECT_EQ(layer.AddPolygonFromArcRing({-7, -1, -6, -5}), 0);  // the same ring rotated
  EXPECT_EQ(layer.AddPolygonFromArcRing({1, 7, 5, 6}), 0);      // and walked the other way
  // A polygon under a parent that is gone leaves the layer.
  layer.GetPolygon(island, 1)->PAR = 50;
  const int right = layer.AddPolygonFromArcRing({8});
  EXPECT_GT(right, 0);
  EXPECT_EQ(layer.GetPolygon(island, 1)->Valid, 0);
}

TEST(PolygonBuild, PolygonsFromClosedArcsTakeTheArcRecords) {
  OrvLayer layer;
  BuildTwoSquaresWithNamedRing(layer, u"Kind", u"池");
  LayerTopologyFixture fx(layer);
  const int n = fx.Node(30, 0);
  const int loop = fx.Arc(n, n, {{30, 5}, {35, 5}, {35, 0}});
  ASSERT_EQ(layer.BuildPolygonsFromClosedArcs(0, 1, nullptr, nullptr), 2);
  EXPECT_EQ(layer.GetPolType(), 1);
  EXPECT_EQ(layer.GetKindDb(kOrvKindPolygon)->CellText(0, 1), u"池");
  EXPECT_EQ(std::abs(layer.GetPolygon(2, 1)->PBA[0]), loop);
  EXPECT_EQ(layer.GetPolygon(1, 1)->CP[2], 1);
  // The universe lists them smallest first.
  EXPECT_EQ(fx.ChildrenOf(0), (std::vector<int32_t>{1, 2}));
}

TEST(PolygonBuild, ChainArcsToRingFollowsStoredDirections) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  std::vector<int32_t> ring;
  // Arcs 1, 7, 5, 6 run round the left square counter-clockwise: 1 (0,0)->(10,0),
  // 7 (10,0)->(10,10), 5 (10,10)->(0,10), 6 (0,10)->(0,0); clockwise comes back.
  ASSERT_EQ(layer.ChainArcsToRing({1, 7, 5, 6}, ring), 1);
  EXPECT_EQ(ring, (std::vector<int32_t>{-6, -5, -7, -1}));
  ASSERT_EQ(layer.ChainArcsToRing({8}, ring), 1);
  EXPECT_EQ(ring, (std::vector<int32_t>{8}));
  EXPECT_EQ(layer.ChainArcsToRing({1, 2}, ring), 0);
}

TEST(PolygonBuild, ArcsCrossingALine) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int across = fx.Polyline({{0, 0}, {10, 0}, {20, 0}});
  const int far = fx.Polyline({{0, 50}, {10, 50}});
  const int ending = fx.Polyline({{30, -5}, {30, 5}});
  (void)far;
  std::vector<int32_t> hits;
  EXPECT_EQ(layer.FindArcsCrossingLine({{5, -5}, {5, 5}}, hits, 0), 1);
  EXPECT_EQ(hits, (std::vector<int32_t>{across}));
  // A polyline vertex on the arc, crossing there: a hit; turning back to the
  // same side: none. A segment through the arc's vertex (10,0): a hit.
  hits.clear();
  EXPECT_EQ(layer.FindArcsCrossingLine({{5, -5}, {5, 0}, {6, 5}}, hits, 0), 1);
  hits.clear();
  EXPECT_EQ(layer.FindArcsCrossingLine({{4, -5}, {5, 0}, {6, -5}}, hits, 0), 0);
  EXPECT_EQ(layer.FindArcsCrossingLine({{10, -5}, {10, 5}}, hits, 0), 1);
  hits.clear();
  // Ending on an arc does not count, unless the extension pushes it across.
  hits.clear();
  EXPECT_EQ(layer.FindArcsCrossingLine({{25, 0}, {30, 0}}, hits, 0), 0);
  EXPECT_EQ(layer.FindArcsCrossingLine({{25, 0}, {30, 0}}, hits, 0.01), 1);
  EXPECT_EQ(hits, (std::vector<int32_t>{ending}));
  EXPECT_EQ(layer.FindArcsCrossingLine({{25, 0}}, hits, 0), 0);
  EXPECT_EQ(hits.size(), 1u);
}

TEST(PolygonBuild, CopySelectedBringsRingsWhole) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  layer.GetPolygon(1, 1)->Flag |= kOrvFlagSelected;  // the left square with its island
  const int32_t pointAt = layer.AddPoint(1, nullptr, 0);
  layer.GetPoint(pointAt, 1)->Flag |= kOrvFlagSelected;
  std::unique_ptr<OrvLayer> copy(layer.CopySelectedToNewLayer());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetCount(kOrvKindArc, 1), 5);  // four edges and the island
  EXPECT_EQ(copy->GetCount(kOrvKindPoint, 1), 1);
  for (int p = 1; p <= copy->GetCount(kOrvKindPolygon, 1); ++p) {
    const OrvPolygonRecord* r = copy->GetPolygon(p, 1);
    for (int i = 0; i < r->BoundaryCount; ++i) EXPECT_NE(r->PBA[i], 0);
    std::vector<_FPOINT> ring;
    EXPECT_EQ(copy->GetOuterRing(p, ring, 0), 1);
  }
  // The source keeps its selection of arcs and nodes.
  EXPECT_EQ(layer.CountFlagged(kOrvKindArc, kOrvFlagSelected), 0);
  EXPECT_EQ(layer.CountFlagged(kOrvKindNode, kOrvFlagSelected), 0);
}

// A selected arc's current curve comes along under the arc's new number; a
// stale one (older than its arc) does not.
TEST(PolygonBuild, CopySelectedTakesCurrentCurvesOnly) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  const _FPOINT circle[] = {{3, 3}, {4, 3}};
  const uint32_t time = static_cast<uint32_t>(layer.GetArc(8, 0)->TM);
  ASSERT_TRUE(layer.GetColorMap()->Set(8, circle, 2, kOrvCurveCircle, time));
  ASSERT_TRUE(layer.GetColorMap()->Set(1, circle, 2, kOrvCurveCircle, time));
  layer.GetArc(1, 0)->TM = static_cast<int32_t>(time + 100);
  layer.GetArc(1, 0)->Flag |= kOrvFlagSelected;
  layer.GetArc(8, 0)->Flag |= kOrvFlagSelected;
  std::unique_ptr<OrvLayer> copy(layer.CopySelectedToNewLayer());
  ASSERT_TRUE(copy);
  ASSERT_EQ(2, copy->GetCount(kOrvKindArc, 1));
  EXPECT_EQ(1, copy->GetColorMap()->GetCount());
  EXPECT_NE(nullptr, copy->GetColorMap()->Find(2));  // arc 8 is the copy's second
}

// Duplicating the selection with the polygons built again: the copy's
// polygons come from its arcs and take over the source polygon each lies
// in, its record with it; the island, whose source polygon was not
// selected, becomes a hole.
TEST(PolygonBuild, DupOfTheSelectionBuildsItsPolygonsAgain) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  OrvDb* names = layer.GetKindDb(kOrvKindPolygon);
  names->AddFieldNamed(0, u"名前", 0, 16);
  names->SetRecordCount(3);
  const char16_t* given[] = {u"左", u"右", u"島"};
  for (int p = 1; p <= 3; ++p) names->SetCellParsed(0, p, given[p - 1], 0);
  layer.GetPolygon(1, 1)->Flag |= kOrvFlagSelected;
  std::unique_ptr<OrvLayer> copy(layer.Dup(0x102));
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->GetCount(kOrvKindPolygon, 1), 2);
  EXPECT_EQ(copy->GetCount(kOrvKindPolygon, 0), 1) << "the island is a hole";
  OrvDb* copied = copy->GetKindDb(kOrvKindPolygon);
  std::map<std::u16string, uint32_t> flags;
  for (int p = 1; p <= 2; ++p) {
    const OrvPolygonRecord* r = copy->GetPolygon(p, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_GT(r->CP[2], 0) << "a label point for polygon " << p;
    flags[copied->CellText(0, p)] = r->Flag;
  }
  ASSERT_EQ(flags.size(), 2u);
  ASSERT_EQ(flags.count(u"左"), 1u);
  ASSERT_EQ(flags.count(u"島"), 1u);
  EXPECT_EQ(flags[u"左"] & kOrvFlagHole, 0u);
  EXPECT_EQ(flags[u"島"], kOrvFlagHole);
  EXPECT_NEAR(copy->GetPolygonArea(1, 1, 0) + copy->GetPolygonArea(2, 1, 0), 100, 1e-9);
  // Without 0x100 the copied polygons stay as the copy made them.
  std::unique_ptr<OrvLayer> plain(layer.Dup(2));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->GetKindDb(kOrvKindPolygon)->CellText(0, 1), u"左");
}

}  // namespace
