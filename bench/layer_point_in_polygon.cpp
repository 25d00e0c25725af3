// Polygon at a point and point in polygon for 1 million random points
// against a 10,000-polygon layer: the layer's polygon cover (quadtree
// candidates, then the arc-ring test over the island tree) beside GEOS's
// STRtree with prepared polygons, on the same data in the same run.
//
// The layer is a 100 x 90 grid of cells with shared, wavy boundary arcs
// (8 vertices each) and a square island in every ninth cell: 9,000 cells and
// 1,000 islands. GEOS gets the same polygons, a cell with an island as a
// polygon with a hole. GEOS 3.11 tests points as geometries, so its times
// include making and destroying each query point.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "layers/orv_layer.h"
#include "layers/orv_layer_cover_quad.h"

namespace {

constexpr int kColumns = 100;
constexpr int kRows = 90;
constexpr double kCell = 100;
constexpr int kInner = 6;  // inner vertices per boundary arc
constexpr size_t kPoints = 1000000;

struct GridLayer {
  OrvLayer layer;
  // Outlines as point lists for GEOS: the shell of each polygon and, for a
  // cell with an island, the island's ring as its hole.
  std::vector<std::vector<_FPOINT>> shells;
  std::vector<int> holeOf;  // polygon -> island polygon or 0

  GridLayer() {
    layer.Block().Tolerance = 1e-6;
    std::mt19937_64 rng(2026);
    std::uniform_real_distribution<double> jitter(-20, 20), wobble(-5, 5);
    const int nodes = (kColumns + 1) * (kRows + 1);
    layer.ReserveNodes(nodes + 1);
    layer.SetCount(kOrvKindNode, nodes);
    auto nodeId = [](int i, int j) { return 1 + i + j * (kColumns + 1); };
    for (int j = 0; j <= kRows; ++j)
      for (int i = 0; i <= kColumns; ++i) {
        OrvNodeRecord* n = layer.GetNode(nodeId(i, j), 1);
        n->Valid = 1;
        const bool edge = i == 0 || j == 0 || i == kColumns || j == kRows;
        n->P[0] = i * kCell + (edge ? 0 : jitter(rng));
        n->P[1] = j * kCell + (edge ? 0 : jitter(rng));
      }
    // Arcs: horizontal H(i, j) east from node (i, j), vertical V(i, j) north.
    const int horizontal = kColumns * (kRows + 1), vertical = (kColumns + 1) * kRows;
    const int islands = (kColumns * kRows + 8) / 9;
    layer.ReserveArcs(horizontal + vertical + islands + 1);
    int arcs = 0;
    auto addArc = [&](const std::vector<_FPOINT>& points, int n1, int n2) {
      const int a = ++arcs;
      layer.SetCount(kOrvKindArc, a);
      OrvArcRecord* r = layer.GetArc(a, 1);
      r->Valid = 1;
      r->N1 = n1;
      r->N2 = n2;
      r->PointCount = static_cast<int>(points.size());
      r->AP = static_cast<double*>(std::malloc(points.size() * 3 * sizeof(double)));
      r->Bounds[0] = r->Bounds[2] = points[0].x;
      r->Bounds[1] = r->Bounds[3] = points[0].y;
      for (size_t k = 0; k < points.size(); ++k) {
        r->AP[3 * k] = points[k].x;
        r->AP[3 * k + 1] = points[k].y;
        r->AP[3 * k + 2] = 0;
        r->Bounds[0] = std::min(r->Bounds[0], points[k].x);
        r->Bounds[1] = std::min(r->Bounds[1], points[k].y);
        r->Bounds[2] = std::max(r->Bounds[2], points[k].x);
        r->Bounds[3] = std::max(r->Bounds[3], points[k].y);
      }
      return a;
    };
    auto between = [&](int n1, int n2, bool wavy) {
      const OrvNodeRecord* a = layer.GetNode(n1, 1);
      const OrvNodeRecord* b = layer.GetNode(n2, 1);
      std::vector<_FPOINT> points{_FPOINT(a->P[0], a->P[1])};
      const double dx = b->P[0] - a->P[0], dy = b->P[1] - a->P[1];
      const double len = std::hypot(dx, dy);
      for (int k = 1; k <= kInner; ++k) {
        const double t = static_cast<double>(k) / (kInner + 1);
        const double w = wavy ? wobble(rng) : 0;
        points.emplace_back(a->P[0] + t * dx - w * dy / len, a->P[1] + t * dy + w * dx / len);
      }
      points.emplace_back(b->P[0], b->P[1]);
      return addArc(points, n1, n2);
    };
    std::vector<int> h(static_cast<size_t>(horizontal)), v(static_cast<size_t>(vertical));
    for (int j = 0; j <= kRows; ++j)
      for (int i = 0; i < kColumns; ++i)
        h[i + j * kColumns] = between(nodeId(i, j), nodeId(i + 1, j), j != 0 && j != kRows);
    for (int j = 0; j < kRows; ++j)
      for (int i = 0; i <= kColumns; ++i)
        v[i + j * (kColumns + 1)] = between(nodeId(i, j), nodeId(i, j + 1), i != 0 && i != kColumns);

    layer.ReservePolygons(kColumns * kRows + islands + 1);
    int polygons = 0;
    std::vector<int32_t> top;
    auto addPolygon = [&](const std::vector<int32_t>& pba) {
      const int p = ++polygons;
      layer.SetCount(kOrvKindPolygon, p);
      OrvPolygonRecord* r = layer.GetPolygon(p, 1);
      r->Valid = 1;
      r->BoundaryCount = static_cast<int>(pba.size());
      r->PBA = static_cast<int32_t*>(std::malloc(pba.size() * sizeof(int32_t)));
      std::memcpy(r->PBA, pba.data(), pba.size() * sizeof(int32_t));
      std::vector<_FPOINT> shell;
      for (size_t k = 0; k < pba.size(); ++k) {
        const OrvArcRecord* a = layer.GetArc(std::abs(pba[k]), 1);
        if (k == 0) std::memcpy(r->Bounds, a->Bounds, sizeof(r->Bounds));
        r->Bounds[0] = std::min(r->Bounds[0], a->Bounds[0]);
        r->Bounds[1] = std::min(r->Bounds[1], a->Bounds[1]);
        r->Bounds[2] = std::max(r->Bounds[2], a->Bounds[2]);
        r->Bounds[3] = std::max(r->Bounds[3], a->Bounds[3]);
        for (int m = 0; m + 1 < a->PointCount; ++m) {
          const int idx = pba[k] > 0 ? m : a->PointCount - 1 - m;
          shell.emplace_back(a->AP[3 * idx], a->AP[3 * idx + 1]);
        }
      }
      shells.push_back(shell);
      holeOf.push_back(0);
      return p;
    };
    shells.emplace_back();
    holeOf.push_back(0);
    std::vector<std::pair<int, int>> islandOf;
    for (int j = 0; j < kRows; ++j)
      for (int i = 0; i < kColumns; ++i) {
        const int cell = addPolygon({v[i + j * (kColumns + 1)], h[i + (j + 1) * kColumns],
                                     -v[i + 1 + j * (kColumns + 1)], -h[i + j * kColumns]});
        top.push_back(cell);
        if ((i + j * kColumns) % 9 == 0) islandOf.push_back({cell, i + j * kColumns});
      }
    for (const auto& [cell, index] : islandOf) {
      const double cx = (index % kColumns + 0.5) * kCell, cy = (index / kColumns + 0.5) * kCell;
      const int ring = addArc({{cx - 15, cy - 15}, {cx - 15, cy + 15}, {cx + 15, cy + 15}, {cx + 15, cy - 15},
                               {cx - 15, cy - 15}},
                              0, 0);
      const int island = addPolygon({ring});
      OrvPolygonRecord* outer = layer.GetPolygon(cell, 1);
      outer->ChildCount = 1;
      outer->PCH = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
      outer->PCH[0] = island;
      layer.GetPolygon(island, 1)->PAR = cell;
      holeOf[cell] = island;
    }
    OrvPolygonRecord* universe = layer.GetPolygon(0, 1);
    universe->ChildCount = static_cast<int>(top.size());
    universe->PCH = static_cast<int32_t*>(std::malloc(top.size() * sizeof(int32_t)));
    std::memcpy(universe->PCH, top.data(), top.size() * sizeof(int32_t));
  }
};

GridLayer& Grid() {
  static GridLayer grid;
  return grid;
}

const std::vector<_FPOINT>& Points() {
  static const std::vector<_FPOINT> points = [] {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> x(0, kColumns * kCell), y(0, kRows * kCell);
    std::vector<_FPOINT> p(kPoints);
    for (_FPOINT& q : p) q = _FPOINT(x(rng), y(rng));
    return p;
  }();
  return points;
}

struct Geos {
  GEOSContextHandle_t ctx = GEOS_init_r();
  std::vector<GEOSGeometry*> polygons;
  std::vector<const GEOSPreparedGeometry*> prepared;
  GEOSSTRtree* tree = nullptr;

  GEOSGeometry* Ring(const std::vector<_FPOINT>& ring) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(ring.size() + 1), 2);
    for (size_t i = 0; i <= ring.size(); ++i) {
      const _FPOINT& p = ring[i % ring.size()];
      GEOSCoordSeq_setXY_r(ctx, seq, static_cast<unsigned>(i), p.x, p.y);
    }
    return GEOSGeom_createLinearRing_r(ctx, seq);
  }

  explicit Geos(const GridLayer& grid) {
    polygons.resize(grid.shells.size(), nullptr);
    prepared.resize(grid.shells.size(), nullptr);
    tree = GEOSSTRtree_create_r(ctx, 10);
    for (size_t p = 1; p < grid.shells.size(); ++p) {
      GEOSGeometry* hole = grid.holeOf[p] ? Ring(grid.shells[static_cast<size_t>(grid.holeOf[p])]) : nullptr;
      polygons[p] = GEOSGeom_createPolygon_r(ctx, Ring(grid.shells[p]), hole ? &hole : nullptr, hole ? 1 : 0);
      prepared[p] = GEOSPrepare_r(ctx, polygons[p]);
      GEOSSTRtree_insert_r(ctx, tree, polygons[p], reinterpret_cast<void*>(p));
    }
  }
  ~Geos() {
    GEOSSTRtree_destroy_r(ctx, tree);
    for (size_t p = 1; p < polygons.size(); ++p) {
      GEOSPreparedGeom_destroy_r(ctx, prepared[p]);
      GEOSGeom_destroy_r(ctx, polygons[p]);
    }
    GEOS_finish_r(ctx);
  }
};

struct QueryState {
  Geos* geos;
  const GEOSGeometry* point;
  size_t found;
};

void CollectContaining(void* item, void* userdata) {
  auto* q = static_cast<QueryState*>(userdata);
  const size_t p = reinterpret_cast<size_t>(item);
  if (q->found == 0 && GEOSPreparedContains_r(q->geos->ctx, q->geos->prepared[p], q->point) == 1) q->found = p;
}

void Rate(benchmark::State& state, size_t queries) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * queries));
  state.counters["s_per_query"] = benchmark::Counter(static_cast<double>(state.iterations() * queries),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LayerCoverBuild(benchmark::State& state) {
  GridLayer& grid = Grid();
  for (auto _ : state) {
    OrvLayerCoverQuad cover;
    cover.BuildPolygons(&grid.layer);
    benchmark::DoNotOptimize(cover.Root());
  }
}

void BM_LayerCoverFindPolygonAt(benchmark::State& state) {
  GridLayer& grid = Grid();
  const auto& points = Points();
  OrvLayerCoverQuad cover;
  cover.BuildPolygons(&grid.layer);
  size_t inside = 0, islands = 0;
  for (auto _ : state) {
    inside = islands = 0;
    for (const _FPOINT& p : points) {
      const int found = cover.FindPolygonAt(p, nullptr, 0);
      inside += found > 0;
      islands += found > kColumns * kRows;
    }
    benchmark::DoNotOptimize(inside);
  }
  Rate(state, points.size());
  state.counters["found"] = static_cast<double>(inside);
  state.counters["in_islands"] = static_cast<double>(islands);
}

void BM_LayerCoverFindInnermostAt(benchmark::State& state) {
  GridLayer& grid = Grid();
  const auto& points = Points();
  OrvLayerCoverQuad cover;
  cover.BuildPolygons(&grid.layer);
  size_t inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (const _FPOINT& p : points) inside += cover.FindInnermostAt(p, 0) > 0;
    benchmark::DoNotOptimize(inside);
  }
  Rate(state, points.size());
  state.counters["found"] = static_cast<double>(inside);
}

void BM_GeosStrtreeBuild(benchmark::State& state) {
  GridLayer& grid = Grid();
  for (auto _ : state) {
    Geos geos(grid);
    GEOSGeometry* probe = GEOSGeom_createPointFromXY_r(geos.ctx, 1, 1);
    QueryState q{&geos, probe, 0};
    GEOSSTRtree_query_r(geos.ctx, geos.tree, probe, CollectContaining, &q);  // the tree is built on first query
    GEOSGeom_destroy_r(geos.ctx, probe);
  }
}

void BM_GeosStrtreeFindPolygonAt(benchmark::State& state) {
  GridLayer& grid = Grid();
  const auto& points = Points();
  Geos geos(grid);
  size_t inside = 0, islands = 0;
  for (auto _ : state) {
    inside = islands = 0;
    for (const _FPOINT& p : points) {
      GEOSGeometry* point = GEOSGeom_createPointFromXY_r(geos.ctx, p.x, p.y);
      QueryState q{&geos, point, 0};
      GEOSSTRtree_query_r(geos.ctx, geos.tree, point, CollectContaining, &q);
      inside += q.found > 0;
      islands += q.found > static_cast<size_t>(kColumns * kRows);
      GEOSGeom_destroy_r(geos.ctx, point);
    }
    benchmark::DoNotOptimize(inside);
  }
  Rate(state, points.size());
  state.counters["found"] = static_cast<double>(inside);
  state.counters["in_islands"] = static_cast<double>(islands);
}

// Point in one given polygon: the cell under each point, known from the grid.
int CellOf(const _FPOINT& p) {
  const int i = std::min(kColumns - 1, static_cast<int>(p.x / kCell));
  const int j = std::min(kRows - 1, static_cast<int>(p.y / kCell));
  return 1 + i + j * kColumns;
}

void BM_LayerPolygonContainsPoint(benchmark::State& state) {
  GridLayer& grid = Grid();
  const auto& points = Points();
  size_t inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (const _FPOINT& p : points) inside += grid.layer.PolygonContainsPoint(p, CellOf(p), 0) == CellOf(p);
    benchmark::DoNotOptimize(inside);
  }
  Rate(state, points.size());
  state.counters["inside"] = static_cast<double>(inside);
}

void BM_GeosPreparedContainsPoint(benchmark::State& state) {
  GridLayer& grid = Grid();
  const auto& points = Points();
  Geos geos(grid);
  size_t inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (const _FPOINT& p : points) {
      GEOSGeometry* point = GEOSGeom_createPointFromXY_r(geos.ctx, p.x, p.y);
      inside += GEOSPreparedContains_r(geos.ctx, geos.prepared[static_cast<size_t>(CellOf(p))], point) == 1;
      GEOSGeom_destroy_r(geos.ctx, point);
    }
    benchmark::DoNotOptimize(inside);
  }
  Rate(state, points.size());
  state.counters["inside"] = static_cast<double>(inside);
}

}  // namespace

BENCHMARK(BM_LayerCoverBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GeosStrtreeBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LayerCoverFindPolygonAt)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LayerCoverFindInnermostAt)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GeosStrtreeFindPolygonAt)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LayerPolygonContainsPoint)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GeosPreparedContainsPoint)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
