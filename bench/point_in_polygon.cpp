// Point in polygon for 10 million points against one 10,000-vertex polygon:
// the geometry library's ring locator and its plain per-query test, beside
// GEOS's C API with a prepared polygon, on the same data in the same run.
// GEOS 3.11 tests points as geometries, so its time includes making each
// query point (GEOSGeom_createPointFromXY_r) and destroying it.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench_scratch.h"
#include "geometry/qy_ring_locator.h"
#include "geometry/qy_segment_relations.h"

namespace {

constexpr int kVertices = 10000;
const size_t kPoints = static_cast<size_t>(BenchSize("VELUNOR_BENCH_PIP_POINTS", 10000000));
// The plain test looks at every edge for every point: it runs on a sample.
constexpr size_t kPlainSample = 20000;

// A ring of kVertices points, counter-clockwise, with an outline like a
// district boundary: large lobes and bays, with a few metres of noise on each
// vertex.
const std::vector<_FPOINT>& Polygon() {
  static const std::vector<_FPOINT> ring = [] {
    std::mt19937_64 rng(2026);
    std::uniform_real_distribution<double> noise(-5, 5), jitter(-0.4, 0.4);
    std::vector<_FPOINT> r;
    for (int i = 0; i < kVertices; ++i) {
      double a = (i + jitter(rng)) * 2 * M_PI / kVertices;
      double d = 800 + 150 * std::sin(7 * a) + 80 * std::sin(23 * a + 1) + 30 * std::sin(91 * a + 2) + noise(rng);
      r.push_back(_FPOINT(50000 + d * std::cos(a), 40000 + d * std::sin(a)));
    }
    return r;
  }();
  return ring;
}

const std::vector<_FPOINT>& Points() {
  static const std::vector<_FPOINT> points = [] {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> x(50000 - 1050, 50000 + 1050), y(40000 - 1050, 40000 + 1050);
    std::vector<_FPOINT> p(kPoints);
    for (_FPOINT& q : p) q = _FPOINT(x(rng), y(rng));
    return p;
  }();
  return points;
}

void BM_QyRingLocator(benchmark::State& state) {
  const auto& ring = Polygon();
  const auto& points = Points();
  QyRingLocator locator(ring.data(), static_cast<int>(ring.size()));
  size_t inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (const _FPOINT& p : points) inside += locator.Locate(p) > 0;
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
  state.counters["inside"] = static_cast<double>(inside);
  state.counters["s_per_query"] = benchmark::Counter(static_cast<double>(state.iterations() * points.size()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_QyPointInRingPlain(benchmark::State& state) {
  const auto& ring = Polygon();
  const auto& points = Points();
  size_t inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (size_t i = 0; i < kPlainSample; ++i) inside += QyPointInRing(points[i], ring) > 0;
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPlainSample));
  state.counters["inside"] = static_cast<double>(inside);
  state.counters["s_per_query"] = benchmark::Counter(static_cast<double>(state.iterations() * kPlainSample),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GeosPreparedContains(benchmark::State& state) {
  const auto& ring = Polygon();
  const auto& points = Points();
  GEOSContextHandle_t ctx = GEOS_init_r();
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(ring.size() + 1), 2);
  for (size_t i = 0; i <= ring.size(); ++i) {
    const _FPOINT& p = ring[i % ring.size()];
    GEOSCoordSeq_setXY_r(ctx, seq, static_cast<unsigned>(i), p.x, p.y);
  }
  GEOSGeometry* shell = GEOSGeom_createLinearRing_r(ctx, seq);
  GEOSGeometry* polygon = GEOSGeom_createPolygon_r(ctx, shell, nullptr, 0);
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(ctx, polygon);
  size_t inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (const _FPOINT& p : points) {
      GEOSGeometry* point = GEOSGeom_createPointFromXY_r(ctx, p.x, p.y);
      inside += GEOSPreparedContains_r(ctx, prepared, point) == 1;
      GEOSGeom_destroy_r(ctx, point);
    }
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
  state.counters["inside"] = static_cast<double>(inside);
  state.counters["s_per_query"] = benchmark::Counter(static_cast<double>(state.iterations() * points.size()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  GEOSPreparedGeom_destroy_r(ctx, prepared);
  GEOSGeom_destroy_r(ctx, polygon);
  GEOS_finish_r(ctx);
}

// The share of GEOS's time that goes into making and destroying the points.
void BM_GeosPointsOnly(benchmark::State& state) {
  const auto& points = Points();
  GEOSContextHandle_t ctx = GEOS_init_r();
  for (auto _ : state) {
    for (const _FPOINT& p : points) {
      GEOSGeometry* point = GEOSGeom_createPointFromXY_r(ctx, p.x, p.y);
      benchmark::DoNotOptimize(point);
      GEOSGeom_destroy_r(ctx, point);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
  state.counters["s_per_query"] = benchmark::Counter(static_cast<double>(state.iterations() * points.size()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  GEOS_finish_r(ctx);
}

}  // namespace

BENCHMARK(BM_QyRingLocator)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GeosPreparedContains)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GeosPointsOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QyPointInRingPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
