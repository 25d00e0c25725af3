// Appending a 100,000-object layer to another with the flags the import
// tools pass (0xFFF: every kind but grid cells, fields matched by name and
// missing ones added). The source is a 100 x 100 grid of polygons (10,201
// nodes, 20,200 arcs, 10,000 polygons) and 59,599 points; the destination a
// 50 x 50 grid beside it and 10,000 points (a grid of half the source's side
// and a point per source grid cell at every size, so that the work grows
// with the scale on both sides). Fields: arcs "Name" (text) and
// "Code" (integer, text in the destination, so it passes through text);
// points "Label", "Height" (both in the destination) and "Kind" (added);
// polygons "Zone". The destination's island tree is rebuilt over both grids.
// Goal: under one second. VELUNOR_BENCH_APPEND_GRID sets the source grid's
// side (default 100 times the square root of VELUNOR_BENCH_SCALE; the points
// grow with its square) to measure how the cost grows with the layer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "attrdb/orv_db.h"
#include "bench_grid_layer.h"
#include "bench_scratch.h"
#include "layers/orv_layer.h"

namespace {

// The objects grow with the side's square: the scale sets the side's
// square's factor.
int GridSide() {
  const long side = BenchEnvNumber("VELUNOR_BENCH_APPEND_GRID", 0);
  return side > 0 ? static_cast<int>(side) : std::max(1, static_cast<int>(std::lround(100 * std::sqrt(BenchScale()))));
}
const int kSide = GridSide();
const int kSourcePoints = static_cast<int>(59599LL * kSide * kSide / 10000);
const int kDestinationSide = std::max(1, static_cast<int>(std::lround(kSide / 2.0)));
const int kDestinationPoints = kSide * kSide;

std::u16string Text(const char* prefix, int n) {
  const std::string s = prefix + std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

void AddPoints(OrvLayer& layer, int count, double x0, double y0, double size, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> x(x0, x0 + size), y(y0, y0 + size);
  layer.ReservePoints(count + 1);
  layer.SetCount(kOrvKindPoint, count);
  for (int n = 1; n <= count; ++n) {
    OrvPointRecord* p = layer.GetPoint(n, 1);
    p->Valid = 1;
    p->P[0] = x(rng);
    p->P[1] = y(rng);
  }
}

void Plane(OrvLayer& layer, double x2, double y2) {
  CoordBlock b = layer.GetBlock();
  b.Type = kCoordPlane;
  b.JGD = 1;
  b.RectKei = 9;
  b.RectQP[0] = _FPOINT(0, 0);
  b.RectQP[1] = _FPOINT(0, y2);
  b.RectQP[2] = _FPOINT(x2, y2);
  b.RectQP[3] = _FPOINT(x2, 0);
  layer.SetBlock(b);
}

OrvLayer& Source() {
  static OrvLayer* layer = [] {
    auto* s = new OrvLayer();
    const double extent = 100.0 * kSide;
    Plane(*s, extent, extent);
    BenchGridLayer grid;
    grid.Build(*s, kSide, kSide, 100, 0, 0, 6, 0, 11);
    AddPoints(*s, kSourcePoints, 0, 0, extent, 12);
    OrvDb* arcs = s->GetKindDb(kOrvKindArc);
    arcs->AddFieldNamed(0, u"Name", 0, 16);
    arcs->AddFieldNamed(1, u"Code", 0, 16);
    arcs->SetRecordCount(s->GetCount(kOrvKindArc, 1));
    for (int n = 1; n <= s->GetCount(kOrvKindArc, 1); ++n) {
      arcs->SetCellParsed(0, n, Text("road ", n).c_str(), 0);
      arcs->SetCellInt(1, n, n % 97);
    }
    OrvDb* points = s->GetKindDb(kOrvKindPoint);
    points->AddFieldNamed(0, u"Label", 0, 16);
    points->AddFieldNamed(4, u"Height", 0, 16);
    points->AddFieldNamed(1, u"Kind", 0, 16);
    points->SetRecordCount(kSourcePoints);
    for (int n = 1; n <= kSourcePoints; ++n) {
      points->SetCellParsed(0, n, Text("P", n).c_str(), 0);
      points->SetCellDouble(1, n, n * 0.25);
      points->SetCellInt(2, n, n % 7);
    }
    OrvDb* polygons = s->GetKindDb(kOrvKindPolygon);
    polygons->AddFieldNamed(1, u"Zone", 0, 16);
    polygons->SetRecordCount(s->GetCount(kOrvKindPolygon, 1));
    for (int n = 1; n <= s->GetCount(kOrvKindPolygon, 1); ++n) polygons->SetCellInt(0, n, n % 13);
    return s;
  }();
  return *layer;
}

std::unique_ptr<OrvLayer> Destination() {
  auto d = std::make_unique<OrvLayer>();
  const double extent = 100.0 * kSide, own = 100.0 * kDestinationSide;
  Plane(*d, extent + own, extent);
  BenchGridLayer grid;
  grid.Build(*d, kDestinationSide, kDestinationSide, 100, extent, 0, 6, 0, 21);
  AddPoints(*d, kDestinationPoints, extent, 0, own, 22);
  d->GetKindDb(kOrvKindArc)->AddFieldNamed(0, u"Name", 0, 16);
  d->GetKindDb(kOrvKindArc)->AddFieldNamed(0, u"Code", 0, 16);
  d->GetKindDb(kOrvKindArc)->SetRecordCount(d->GetCount(kOrvKindArc, 1));
  d->GetKindDb(kOrvKindPoint)->AddFieldNamed(0, u"Label", 0, 16);
  d->GetKindDb(kOrvKindPoint)->AddFieldNamed(4, u"Height", 0, 16);
  d->GetKindDb(kOrvKindPoint)->SetRecordCount(kDestinationPoints);
  d->GetKindDb(kOrvKindPolygon)->AddFieldNamed(1, u"Zone", 0, 16);
  d->GetKindDb(kOrvKindPolygon)->SetRecordCount(d->GetCount(kOrvKindPolygon, 1));
  return d;
}

void BM_AppendLayer(benchmark::State& state) {
  OrvLayer& source = Source();
  int objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<OrvLayer> destination = Destination();
    state.ResumeTiming();
    benchmark::DoNotOptimize(destination->AppendLayer(&source, 0xFFF, nullptr));
    state.PauseTiming();
    objects = destination->GetCount(kOrvKindArc, 0) + destination->GetCount(kOrvKindNode, 0) +
              destination->GetCount(kOrvKindPolygon, 0) + destination->GetCount(kOrvKindPoint, 0);
    destination.reset();
    state.ResumeTiming();
  }
  state.counters["objects_after"] = objects;
  state.counters["work"] = objects;
  state.counters["source_objects"] = source.GetCount(kOrvKindArc, 0) + source.GetCount(kOrvKindNode, 0) +
                                     source.GetCount(kOrvKindPolygon, 0) + source.GetCount(kOrvKindPoint, 0);
}

}  // namespace

BENCHMARK(BM_AppendLayer)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
