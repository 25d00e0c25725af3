// Ring tracing and island nesting checked against GEOS polygonize (through
// python3-shapely, run as a separate process) on random planar arc networks
// generated here with fixed seeds: the same rings with the same areas, and
// the same island tree (each face's area is its ring's area less the areas
// of the islands listed directly below it).
//
// The networks are built without dangling arcs and bridges: GEOS leaves
// those out of its faces, while a ring walk that meets one gives up (dead
// end or an arc met twice), and the arc network clean-up that removes them
// is not what this test is about.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "geometry/poly_mask_op.h"
#include "layer_topology_fixture.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_cover_quad.h"

namespace {

using List = std::vector<int32_t>;

constexpr const char* kScript = R"PY(
import sys
from shapely.geometry import LineString
from shapely.ops import polygonize
from shapely.geometry import Polygon
for name in sys.argv[1:]:
    lines = []
    for line in open(name + '.lines'):
        v = [float(t) for t in line.split()]
        lines.append(LineString(list(zip(v[0::2], v[1::2]))))
    out = open(name + '.faces', 'w')
    for p in polygonize(lines):
        ext = list(p.exterior.coords)[:-1]
        out.write('F %.17g %.17g %d' % (Polygon(ext).area, p.area, len(p.interiors)))
        for x, y in ext:
            out.write(' %.17g %.17g' % (x, y))
        out.write('\n')
    out.close()
)PY";

struct Face {
  double ringArea = 0;
  double area = 0;
  std::vector<std::pair<double, double>> ring;
};

// Cells of a jittered grid chosen at random; the network is the boundary
// between chosen and other cells (every node of even degree, so no dangles
// and no bridges), plus inner edges between two nodes of one connected
// group, which split faces without making bridges. Chains of degree-2 nodes
// become one arc with many vertices; closed chains become loop arcs.
class RandomNetwork {
 public:
  RandomNetwork(unsigned seed, int size) : n_(size), rng_(seed) {
    std::uniform_real_distribution<double> jitter(-0.18, 0.18);
    pos_.resize(static_cast<size_t>((n_ + 1) * (n_ + 1)));
    for (int j = 0; j <= n_; ++j)
      for (int i = 0; i <= n_; ++i) pos_[Id(i, j)] = {i + jitter(rng_), j + jitter(rng_)};
    std::bernoulli_distribution chosen(0.45);
    std::vector<int> cells(static_cast<size_t>(n_ * n_));
    for (int& c : cells) c = chosen(rng_) ? 1 : 0;
    auto cell = [&](int i, int j) { return i < 0 || j < 0 || i >= n_ || j >= n_ ? 0 : cells[i + j * n_]; };
    // Boundary edges: horizontal between rows, vertical between columns.
    for (int j = 0; j <= n_; ++j)
      for (int i = 0; i < n_; ++i)
        if (cell(i, j - 1) != cell(i, j)) AddEdge(Id(i, j), Id(i + 1, j));
    for (int i = 0; i <= n_; ++i)
      for (int j = 0; j < n_; ++j)
        if (cell(i - 1, j) != cell(i, j)) AddEdge(Id(i, j), Id(i, j + 1));
    // Inner grid edges between nodes of one group.
    std::bernoulli_distribution inner(0.25);
    std::vector<int> group = Groups();
    for (int j = 1; j < n_; ++j)
      for (int i = 0; i < n_; ++i) {
        const int a = Id(i, j), b = Id(i + 1, j);
        if (!HasEdge(a, b) && group[a] >= 0 && group[a] == group[b] && inner(rng_)) AddEdge(a, b);
      }
  }

  // The arcs: vertex chains between nodes of degree other than 2.
  std::vector<std::vector<int>> Chains() const {
    std::vector<std::vector<int>> chains;
    std::set<std::pair<int, int>> used;
    auto walk = [&](int from, int next) {
      std::vector<int> chain{from};
      int prev = from, at = next;
      used.insert(Key(from, next));
      while (true) {
        chain.push_back(at);
        if (adj_[at].size() != 2 || at == from) break;
        const int following = adj_[at][0] == prev ? adj_[at][1] : adj_[at][0];
        if (used.count(Key(at, following))) break;
        used.insert(Key(at, following));
        prev = at;
        at = following;
      }
      chains.push_back(chain);
    };
    for (int v = 0; v < static_cast<int>(adj_.size()); ++v)
      if (!adj_[v].empty() && adj_[v].size() != 2)
        for (int w : adj_[v])
          if (!used.count(Key(v, w))) walk(v, w);
    for (int v = 0; v < static_cast<int>(adj_.size()); ++v)
      for (int w : adj_[v])
        if (!used.count(Key(v, w))) walk(v, w);
    return chains;
  }

  std::pair<double, double> Pos(int v) const { return pos_[static_cast<size_t>(v)]; }
  size_t Vertices() const { return pos_.size(); }

 private:
  int Id(int i, int j) const { return i + j * (n_ + 1); }
  static std::pair<int, int> Key(int a, int b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); }
  bool HasEdge(int a, int b) const {
    return std::find(adj_[a].begin(), adj_[a].end(), b) != adj_[a].end();
  }
  void AddEdge(int a, int b) {
    if (adj_.empty()) adj_.resize(pos_.size());
    adj_[a].push_back(b);
    adj_[b].push_back(a);
  }
  std::vector<int> Groups() const {
    std::vector<int> group(pos_.size(), -1);
    int next = 0;
    for (size_t s = 0; s < pos_.size(); ++s) {
      if (group[s] >= 0 || adj_[s].empty()) continue;
      std::vector<int> stack{static_cast<int>(s)};
      group[s] = next;
      while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        for (int w : adj_[v])
          if (group[w] < 0) {
            group[w] = next;
            stack.push_back(w);
          }
      }
      ++next;
    }
    return group;
  }

  int n_;
  std::mt19937 rng_;
  std::vector<std::pair<double, double>> pos_;
  std::vector<std::vector<int>> adj_;
};

// The polygon building steps that these Parts' walks serve: every untraced
// side of every arc starts a walk; closed rings of positive area become
// polygons; the polygons are nested smallest first through a cover.
void BuildPolygons(OrvLayer& layer, LayerTopologyFixture& fx) {
  layer.SortAllNodeArcsByAngle();
  std::set<int32_t> traced;  // +n right side, -n left side
  std::vector<std::vector<int32_t>> rings;
  std::vector<int32_t> ring;
  for (int n = 1; n <= layer.GetCount(kOrvKindNode, 1); ++n) {
    const std::vector<int32_t> entries = fx.NodeArcs(n);
    for (int32_t e : entries) {
      if (traced.count(e)) continue;
      traced.insert(e);
      if (layer.TraceRing(e, n, ring) != 1) continue;
      for (int32_t a : ring) traced.insert(a);
      double area = 0;
      if (!layer.ComputeRingArea(ring.data(), static_cast<int>(ring.size()), &area, 0) || area <= 0) continue;
      rings.push_back(ring);
    }
  }
  std::vector<std::pair<double, int>> byArea;
  std::vector<_FPOINT> interior(1);
  for (const auto& r : rings) {
    const int p = fx.Polygon(r);
    OrvPolygonRecord* rec = layer.GetPolygon(p, 1);
    layer.ComputeRingArea(rec->PBA, rec->BoundaryCount, &rec->CP[2], 0);
    byArea.push_back({rec->CP[2], p});
    // An interior point from the rasteriser, checked against the ring.
    std::vector<_FPOINT> outline;
    for (int32_t a : r) {
      const OrvArcRecord* arc = layer.GetArc(std::abs(a), 1);
      for (int i = 0; i + 1 < arc->PointCount; ++i) {
        const int k = a > 0 ? i : arc->PointCount - 1 - i;
        outline.emplace_back(arc->AP[3 * k], arc->AP[3 * k + 1]);
      }
    }
    outline.push_back(outline.front());
    PolyMaskOp mask;
    mask.SetPlacement(5, 0);
    _FPOINT inside;
    mask.PlacedPointD(outline.data(), nullptr, static_cast<int>(outline.size()), &inside, nullptr, 0);
    EXPECT_EQ(layer.PolygonBoxTest(inside, p, 0), 1);
    interior.push_back(inside);
  }
  std::stable_sort(byArea.begin(), byArea.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  OrvLayerCoverQuad cover;
  cover.BuildPolygons(&layer);
  std::vector<uint8_t> mask(static_cast<size_t>(layer.GetCount(kOrvKindPolygon, 1)) + 256);
  int rootCapacity = 0;
  for (const auto& [area, p] : byArea) {
    std::fill(mask.begin(), mask.end(), 0);
    const double* b = layer.GetPolygon(p, 1)->Bounds;
    cover.MarkRect(QyDRect(b[0], b[1], b[2], b[3]), mask.data());
    layer.NestPolygon(p, 0, interior.data(), rootCapacity, mask.data());
  }
}

TEST(OrvLayerPolygonizeGeos, RingsAreasAndIslandsMatchGeosPolygonize) {
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  TestScratch scratch;
  const std::string script = scratch.Write("polygonize.py", kScript);
  int islands = 0;
  const std::vector<unsigned> seeds = {1, 2, 3, 4, 5, 6};
  std::string command = python + " " + script;
  for (unsigned seed : seeds) {
    RandomNetwork network(seed, 14);
    std::ostringstream lines;
    char text[64];
    for (const std::vector<int>& chain : network.Chains()) {
      for (int v : chain) {
        std::snprintf(text, sizeof text, "%.17g %.17g ", network.Pos(v).first, network.Pos(v).second);
        lines << text;
      }
      lines << "\n";
    }
    scratch.Write(std::to_string(seed) + ".lines", lines.str());
    command += " " + scratch.Path(std::to_string(seed));
  }
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (unsigned seed : seeds) {
    SCOPED_TRACE(seed);
    RandomNetwork network(seed, 14);
    OrvLayer layer;
    LayerTopologyFixture fx(layer);
    std::vector<int> nodeOf(network.Vertices(), 0);
    for (const std::vector<int>& chain : network.Chains()) {
      for (int end : {chain.front(), chain.back()})
        if (!nodeOf[end]) nodeOf[end] = fx.Node(network.Pos(end).first, network.Pos(end).second);
      std::vector<_FPOINT> inner;
      for (size_t i = 1; i + 1 < chain.size(); ++i) inner.emplace_back(network.Pos(chain[i]).first, network.Pos(chain[i]).second);
      fx.Arc(nodeOf[chain.front()], nodeOf[chain.back()], inner);
    }
    std::vector<Face> expected;
    std::ifstream in(scratch.Path(std::to_string(seed) + ".faces"));
    for (std::string line; std::getline(in, line);) {
      std::istringstream is(line.substr(2));
      Face face;
      int holes = 0;
      is >> face.ringArea >> face.area >> holes;
      for (double x, y; is >> x >> y;) face.ring.push_back({x, y});
      std::sort(face.ring.begin(), face.ring.end());
      expected.push_back(face);
    }
    ASSERT_GT(expected.size(), 10u);

    BuildPolygons(layer, fx);
    std::vector<Face> found;
    for (int p = 1; p <= layer.GetCount(kOrvKindPolygon, 1); ++p) {
      const OrvPolygonRecord* rec = layer.GetPolygon(p, 1);
      Face face;
      face.ringArea = rec->CP[2];
      face.area = rec->CP[2];
      for (int32_t c : fx.ChildrenOf(p)) {
        face.area -= layer.GetPolygon(c, 1)->CP[2];
        ++islands;
      }
      for (int k = 0; k < rec->BoundaryCount; ++k) {
        const OrvArcRecord* arc = layer.GetArc(std::abs(rec->PBA[k]), 1);
        for (int i = 0; i + 1 < arc->PointCount; ++i) face.ring.push_back({arc->AP[3 * i + 3 * (rec->PBA[k] < 0)], arc->AP[3 * i + 1 + 3 * (rec->PBA[k] < 0)]});
      }
      std::sort(face.ring.begin(), face.ring.end());
      found.push_back(face);
    }
    // Every top-level polygon's parent is 0, every island's parent lists it.
    for (int p = 1; p <= layer.GetCount(kOrvKindPolygon, 1); ++p)
      for (int32_t c : fx.ChildrenOf(p)) EXPECT_EQ(layer.GetPolygon(c, 1)->PAR, p);

    // The island rebuild, inserting by number instead of by area, gives the
    // same tree.
    std::vector<std::set<int32_t>> tree;
    for (int p = 0; p <= layer.GetCount(kOrvKindPolygon, 1); ++p) {
      const List children = fx.ChildrenOf(p);
      tree.emplace_back(children.begin(), children.end());
    }
    layer.RebuildIslands(nullptr);
    for (int p = 0; p <= layer.GetCount(kOrvKindPolygon, 1); ++p) {
      const List children = fx.ChildrenOf(p);
      EXPECT_EQ(std::set<int32_t>(children.begin(), children.end()), tree[static_cast<size_t>(p)]) << p;
    }

    ASSERT_EQ(found.size(), expected.size());
    auto byRingArea = [](const Face& a, const Face& b) { return a.ringArea < b.ringArea; };
    std::sort(found.begin(), found.end(), byRingArea);
    std::sort(expected.begin(), expected.end(), byRingArea);
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_NEAR(found[i].ringArea, expected[i].ringArea, 1e-9) << i;
      EXPECT_NEAR(found[i].area, expected[i].area, 1e-9) << i;
      EXPECT_EQ(found[i].ring, expected[i].ring) << i;
    }
  }
  EXPECT_GT(islands, 5);
}

}  // namespace
