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

#include "bench_scratch.h"
#include "bench_grid_layer.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_cover_quad.h"

namespace {

// The queries below take polygon numbers 1 to kColumns * kRows (9,000) as cells, counted row by
// row, and count any higher number as an island. Changing the grid size moves that boundary with
// it.
constexpr int kColumns = 100;
constexpr int kRows = 90;
constexpr double kCell = 100;
constexpr int kInner = 6;  // inner vertices per boundary arc
const size_t kPoints = static_cast<size_t>(BenchSize("VELUNOR_BENCH_PIP_POINTS", 1000000));

// The two references are bound to the vectors inside this object's own grid member, so a copy
// would still refer to the source's vectors. The struct is therefore used as one instance, handed
// out by reference. Index 0 of shells stands for no polygon, and a holeOf entry of 0 means no
// hole.
struct GridLayer {
  OrvLayer layer;
  BenchGridLayer grid;
  const std::vector<std::vector<_FPOINT>>& shells = grid.shells;
  const std::vector<int>& holeOf = grid.holeOf;

  GridLayer() {
    layer.Block().Tolerance = 1e-6;
    grid.Build(layer, kColumns, kRows, kCell, 0, 0, kInner, 9, 2026);
  }
};

// Built on the first call and then shared by all the benchmarks. Each of them calls this before
// its timing loop, so making the grid is not part of a measured time.
GridLayer& Grid() {
  static GridLayer grid;
  return grid;
}

// The fixed seed and the static vector give every benchmark of a run the same points, spread over
// 0 to 10,000 in x and 0 to 9,000 in y. Making them happens at the first call, ahead of the timing
// loop.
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

// Owns the GEOS context and everything made in it, released in the destructor, so it must not be
// copied. The vectors are indexed by polygon number with slot 0 left null.
struct Geos {
  GEOSContextHandle_t ctx = GEOS_init_r();
  std::vector<GEOSGeometry*> polygons;
  std::vector<const GEOSPreparedGeometry*> prepared;
  GEOSSTRtree* tree = nullptr;

  GEOSGeometry* Ring(const std::vector<_FPOINT>& ring) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(ring.size() + 1), 2);
    // Running to i == size and wrapping with the remainder repeats the first vertex, which closes
    // the ring as GEOS requires: 4 vertices give 5 coordinates, the last from index 4 % 4 = 0. The
    // ring must not be empty, since the remainder would then divide by zero.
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
      // The polygon takes over the shell and the hole ring, so neither is destroyed separately. An
      // island's ring is built twice, once as the hole here and once as the shell of its own
      // polygon.
      polygons[p] = GEOSGeom_createPolygon_r(ctx, Ring(grid.shells[p]), hole ? &hole : nullptr, hole ? 1 : 0);
      prepared[p] = GEOSPrepare_r(ctx, polygons[p]);
      // The tree item is the polygon number itself cast to a pointer, not an address;
      // CollectContaining casts it back and must never dereference it.
      GEOSSTRtree_insert_r(ctx, tree, polygons[p], reinterpret_cast<void*>(p));
    }
  }
  // The tree goes first, then each prepared geometry before the polygon it was prepared from,
  // because it refers to that polygon. The context goes last, since all the other calls need it.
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

// Called by the tree for each polygon whose bounding box meets the point; the prepared test then
// decides. The query can't be ended from here, so once a polygon is found the remaining candidates
// skip the costly test. Comparing with 1 keeps the GEOS error result, 2, from counting as a hit.
void CollectContaining(void* item, void* userdata) {
  auto* q = static_cast<QueryState*>(userdata);
  const size_t p = reinterpret_cast<size_t>(item);
  if (q->found == 0 && GEOSPreparedContains_r(q->geos->ctx, q->geos->prepared[p], q->point) == 1) q->found = p;
}

void Rate(benchmark::State& state, size_t queries) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * queries));
  // The inverted rate is time divided by queries: 1,000,000 queries in 0.5 s show as 0.0000005 s
  // each.
  state.counters["s_per_query"] = benchmark::Counter(static_cast<double>(state.iterations() * queries),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LayerCoverBuild(benchmark::State& state) {
  GridLayer& grid = Grid();
  for (auto _ : state) {
    // The cover lives inside the loop, so its destruction is timed along with the build.
    OrvLayerCoverQuad cover;
    cover.BuildPolygons(&grid.layer);
    benchmark::DoNotOptimize(cover.Root());
  }
  state.counters["work"] = 1;  // the same grid of polygons at every scale
}

void BM_LayerCoverFindPolygonAt(benchmark::State& state) {
  GridLayer& grid = Grid();
  const auto& points = Points();
  OrvLayerCoverQuad cover;
  cover.BuildPolygons(&grid.layer);
  size_t inside = 0, islands = 0;
  for (auto _ : state) {
    // Reset for each pass, so the counters reported after the loop describe one pass over the
    // points, however many iterations run.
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
    // Making the polygons, preparing them and destroying everything fall within the timed
    // iteration, as well as the tree itself.
    Geos geos(grid);
    GEOSGeometry* probe = GEOSGeom_createPointFromXY_r(geos.ctx, 1, 1);
    QueryState q{&geos, probe, 0};
    GEOSSTRtree_query_r(geos.ctx, geos.tree, probe, CollectContaining, &q);  // the tree is built on first query
    GEOSGeom_destroy_r(geos.ctx, probe);
  }
  state.counters["work"] = 1;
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
      // A fresh state for each point is needed because CollectContaining tests nothing once found
      // is set.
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
  // The minimum keeps a point on the far edge in the last column: x = 10,000 gives 100, cut to 99.
  // Coordinates must not be negative. For example, (250, 130) gives i = 2 and j = 1, so cell 1 + 2
  // + 100 = 103.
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
    // CellOf assumes straight cell edges while the real boundaries are wavy, so a point near an
    // edge may lie in the neighbouring cell and a count below the number of points is expected.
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

// The iteration counts are fixed, so the library doesn't choose them: three builds, or one pass
// over all the points for each query benchmark.
BENCHMARK(BM_LayerCoverBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GeosStrtreeBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LayerCoverFindPolygonAt)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LayerCoverFindInnermostAt)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GeosStrtreeFindPolygonAt)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LayerPolygonContainsPoint)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GeosPreparedContainsPoint)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
