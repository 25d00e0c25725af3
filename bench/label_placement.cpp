// Placement of the deferred labels of a dense view: 10,000 and 100,000
// labels (the view grows with their number, so the density stays that of an
// A4 page at 600 dpi with 10,000 labels), by vertical shifting (the default
// mode) and by the rectangle set (mode 2), in one run; the growth from 10,000
// to 100,000 is printed beside n log n's 12.5 (mode 2 resolves large sets on
// up to four threads; the summary says how many it ran on, and the time is
// wall time). Then a whole paint of the renderer's benchmark scene
// (1,000,000 arcs, 200,000 polygons) with one label per arc beside the same
// paint without labels, once through the plain device and once through an
// anti-aliasing drawing context (labels then take the anti-aliased text
// path). VELUNOR_BENCH_PAINT_ROUNDS runs the four
// paints that many times in turn, so that each labelled paint is timed
// beside its unlabelled one while the machine's other load stays about the
// same; the summary gives each round's ratio and their median. Each paint is
// timed once (nothing warms it up: the first labelled paint of the run
// loads the fonts and makes the glyphs); VELUNOR_BENCH_PAINT_REPEATS paints
// it that many times in a row and times the fastest of them, the one least
// disturbed by other work on the machine.
//
// Every placement prints a checksum of where it left each label, so that two
// builds can be compared label by label; with VELUNOR_BENCH_PLACEMENT_DUMP
// naming a folder, the placements are also written there one label a line,
// together with those of smaller seeded views of other kinds (obstacles,
// margins, tops on a grid), for `cmp` against the files of another build.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "bench_render_scene.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_gdi.h"
#include "render/labels/label_placement.h"
#include "render/labels/orv_draw_str.h"

namespace {

using namespace render_scene;

std::vector<DeferredLabel> DenseLabels(int count, unsigned seed = 17) {
  const double side = std::sqrt(count / 10000.0);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> x(0, static_cast<int>(4900 * side)), y(0, static_cast<int>(3480 * side)),
      w(30, 90), h(14, 24), fixed(0, 9);
  std::vector<DeferredLabel> labels(static_cast<size_t>(count));
  for (DeferredLabel& d : labels) {
    const int left = x(rng), top = y(rng);
    d.rect = RECT{left, top, left + w(rng), top + h(rng)};
    d.anchor = POINT{left, top};
    d.fixed = fixed(rng) == 0;
    d.stringHandle = 0;
  }
  return labels;
}

// Where a placement left each label: displacement, rectangle, anchor,
// sequence number and drop mark.
std::string PlacementLines(const std::vector<DeferredLabel>& labels) {
  std::string text;
  char line[160];
  for (size_t i = 0; i < labels.size(); ++i) {
    const DeferredLabel& d = labels[i];
    std::snprintf(line, sizeof line, "%zu %d %d %d %d %d %d %d %d %d %d\n", i, d.dx, d.dy, d.rect.left, d.rect.top,
                  d.rect.right, d.rect.bottom, d.anchor.x, d.anchor.y, d.sequence, d.stringHandle);
    text += line;
  }
  return text;
}

uint64_t Checksum(const std::string& text) {
  uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
  return h;
}

// Prints the checksum of a placement and, when asked, writes it out.
void ReportPlacement(const std::string& name, const std::vector<DeferredLabel>& labels) {
  const std::string text = PlacementLines(labels);
  int moved = 0, dropped = 0;
  for (const DeferredLabel& d : labels) moved += d.dx != 0 || d.dy != 0, dropped += d.stringHandle < 0;
  std::printf("%s placements: checksum %016llx, %d moved, %d dropped\n", name.c_str(),
              static_cast<unsigned long long>(Checksum(text)), moved, dropped);
  const char* folder = std::getenv("VELUNOR_BENCH_PLACEMENT_DUMP");
  if (folder == nullptr || *folder == 0) return;
  std::string file = std::string(folder) + "/" + name + ".txt";
  for (char& c : file)
    if (c == ' ') c = '_';
  if (FILE* out = std::fopen(file.c_str(), "w")) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  }
}

// Smaller views of other kinds, placed by both modes and reported.
void ReportSeededViews() {
  struct View {
    const char* name;
    int count;
    unsigned seed;
    int grid;           // tops and lefts on multiples of it
    int obstacles;      // with AlignModeEx
    double margin;      // AlignMargin
    int alignModeEx2;
  };
  const View views[] = {
      {"dense", 3000, 1, 1, 0, 0, 1},         {"grid", 4000, 2, 10, 0, 0, 1},
      {"obstacles", 3000, 3, 1, 300, 0, 1},   {"margin", 2500, 4, 1, 100, 0.2, 1},
      {"shrunk", 5000, 5, 1, 0, -0.3, 0},     {"kept", 20000, 6, 1, 0, 0, 0},
  };
  for (const View& v : views) {
    std::vector<DeferredLabel> labels = DenseLabels(v.count, v.seed);
    std::mt19937 rng(v.seed * 31);
    for (DeferredLabel& d : labels) {
      d.rect.left -= d.rect.left % v.grid, d.rect.top -= d.rect.top % v.grid;
      d.anchor = POINT{d.rect.left, d.rect.top};
      d.dy = static_cast<int>(rng() % 5) - 2;
    }
    std::vector<QyDRect> obstacles;
    std::uniform_real_distribution<double> at(0, 4900 * std::sqrt(v.count / 10000.0)), size(5, 40);
    for (int i = 0; i < v.obstacles; ++i) {
      const double left = at(rng), top = at(rng) * 0.7, side = i == 0 ? 400 : size(rng);
      obstacles.push_back(QyDRect(left, top, left + side, top + side * 0.75));
    }
    PlacementSettings settings;
    settings.alignMode = 1;
    settings.alignModeEx = v.obstacles > 0;
    settings.alignModeEx2 = v.alignModeEx2;
    settings.alignMargin = v.margin;
    std::vector<DeferredLabel> byRectangles = labels, vertically = labels;
    PlaceLabelsByRectangles(byRectangles, obstacles, settings);
    ReportPlacement(std::string("rectangles ") + v.name, byRectangles);
    PlaceLabelsVertically(vertically, PlacementIterations(-1, v.count));
    ReportPlacement(std::string("vertical ") + v.name, vertically);
  }
}

// The work mode 2 did, by label count: the resolution stops when the settled
// set stops growing, so denser or larger sets run more moving iterations, and
// each iteration moves a share of the entries.
std::map<int, RectanglePlacementWork>& Work() {
  static std::map<int, RectanglePlacementWork> runs;
  return runs;
}

void BM_PlaceVertically(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<DeferredLabel> labels = DenseLabels(n);
  std::vector<DeferredLabel> placed;
  Timed(state, ("vertical " + std::to_string(n)).c_str(), [&] {
    std::vector<DeferredLabel> work = labels;
    PlaceLabelsVertically(work, PlacementIterations(-1, n));
    placed.swap(work);
    return true;
  });
  ReportPlacement("vertical " + std::to_string(n), placed);
}

void BM_PlaceByRectangles(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<DeferredLabel> labels = DenseLabels(n);
  PlacementSettings settings;
  settings.alignMode = 1;
  settings.alignModeEx2 = 1;
  RectanglePlacementWork done;
  std::vector<DeferredLabel> placed;
  Timed(state, ("rectangles " + std::to_string(n)).c_str(), [&] {
    std::vector<DeferredLabel> work = labels;
    PlaceLabelsByRectangles(work, {}, settings, &done);
    placed.swap(work);
    return true;
  });
  Work()[n] = done;
  ReportPlacement("rectangles " + std::to_string(n), placed);
  // The rules' own work: every moving iteration visits every position. How
  // many iterations run is the rules' to say (the resolution goes on until
  // the settled set stops growing, up to its limits), so the growth table
  // holds the cost to that work rather than to the label count.
  state.counters["work"] = static_cast<double>(done.iterations) * n;
}

const char* PaintName(int labelled, int antiAliased) {
  static const char* names[2][2] = {{"paint", "paint with labels"},
                                    {"anti-aliased paint", "anti-aliased paint with labels"}};
  return names[antiAliased][labelled];
}

// The seconds of each paint, round by round.
std::map<std::string, std::vector<double>>& PaintRounds() {
  static std::map<std::string, std::vector<double>> rounds;
  return rounds;
}

void BM_PaintScene(benchmark::State& state) {
  static BenchProject project;
  const int labelled = static_cast<int>(state.range(0)), antiAliased = static_cast<int>(state.range(1));
  project.SetArcLabels(labelled);
  HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
  QyGdiLib* lib = QyGdiLib::Instance();
  if (antiAliased) {
    lib->Startup();
    lib->SetAntiAliasFont(1);
  }
  std::unique_ptr<QyGdiGraphics> graphics(antiAliased ? lib->CreateGraphics(dc) : nullptr);
  const double scale = 1.0 / (0.0254 / 96);  // 1 m a pixel
  Timed(state, PaintName(labelled, antiAliased), [&] {
    OrvPaint paint;
    paint.Setup(graphics.get(), dc, {&project}, QyRotRect{kCx, kCy, kWidth, kHeight, 0},
                QyDRect(0, 0, kWidth, kHeight), QyDRect(0, 0, kWidth, kHeight), 0, 0, scale);
    const bool painted = paint.Paint() == 1;
    if (graphics) graphics->Flush();
    return painted;
  });
  PaintRounds()[PaintName(labelled, antiAliased)].push_back(Times()[PaintName(labelled, antiAliased)]);
  const char* keep = antiAliased ? std::getenv(labelled ? "VELUNOR_BENCH_AA_LABELS_PNG" : "VELUNOR_BENCH_AA_PNG")
                                 : std::getenv(labelled ? "VELUNOR_BENCH_LABELS_PNG" : "VELUNOR_BENCH_PNG");
  if (keep != nullptr) PlatDcSavePng(dc, keep);
  graphics.reset();
  DeleteDC(dc);
  project.SetArcLabels(0);
}

}  // namespace

int main(int argc, char** argv) {
  PlatStartDrawing();
  benchmark::Initialize(&argc, argv);
  const int fewer = static_cast<int>(BenchSize("VELUNOR_BENCH_LABELS", 10000)), more = fewer * 10;
  for (int n : {fewer, more}) {
    benchmark::RegisterBenchmark("BM_PlaceVertically", BM_PlaceVertically)->Arg(n)->UseManualTime()->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlaceByRectangles", BM_PlaceByRectangles)->Arg(n)->UseManualTime()
        ->Iterations(1)->Unit(benchmark::kMillisecond);
  }
  const int rounds = std::max(1, static_cast<int>(BenchEnvNumber("VELUNOR_BENCH_PAINT_ROUNDS", 1)));
  const int repeats = std::max(1, static_cast<int>(BenchEnvNumber("VELUNOR_BENCH_PAINT_REPEATS", 1)));
  for (int round = 0; round < rounds; ++round)
    for (int antiAliased : {0, 1})
      for (int labelled : {0, 1})
        benchmark::RegisterBenchmark("BM_PaintScene", BM_PaintScene)->Args({labelled, antiAliased})->UseManualTime()
            ->Iterations(repeats)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  if (const char* folder = std::getenv("VELUNOR_BENCH_PLACEMENT_DUMP"); folder != nullptr && *folder != 0)
    ReportSeededViews();
  const double nlogn = 10.0 * std::log(static_cast<double>(more)) / std::log(static_cast<double>(fewer));
  for (const char* mode : {"vertical", "rectangles"}) {
    const double small = Times()[std::string(mode) + " " + std::to_string(fewer)];
    const double large = Times()[std::string(mode) + " " + std::to_string(more)];
    if (small > 0 && large > 0)
      std::printf("%s placement: %d labels %.3f s, %d labels %.3f s: grows %.1f times (n log n: %.1f)\n", mode,
                  fewer, small, more, large, large / small, nlogn);
  }
  const double small = Times()["rectangles " + std::to_string(fewer)];
  const double large = Times()["rectangles " + std::to_string(more)];
  const RectanglePlacementWork smallWork = Work()[fewer], largeWork = Work()[more];
  const int smallRuns = smallWork.iterations, largeRuns = largeWork.iterations;
  if (small > 0 && large > 0 && smallRuns > 0 && largeRuns > 0 && smallWork.moves > 0) {
    std::printf("rectangles placement ran %d and %d moving iterations: per iteration %.2f ms and %.2f ms, "
                "grows %.1f times (n log n: %.1f)\n",
                smallRuns, largeRuns, 1000 * small / smallRuns, 1000 * large / largeRuns,
                (large / largeRuns) / (small / smallRuns), nlogn);
    std::printf("rectangles placement made %lld and %lld entry moves (grows %.1f times): per move %.2f us and "
                "%.2f us\n",
                smallWork.moves, largeWork.moves, static_cast<double>(largeWork.moves) / smallWork.moves,
                1e6 * small / smallWork.moves, 1e6 * large / largeWork.moves);
    std::printf("rectangles placement ran on %d and %d threads\n", smallWork.threads, largeWork.threads);
  }
  if (repeats > 1 && !PaintRounds().empty())
    std::printf("each paint below: the fastest of %d in a row\n", repeats);
  for (int antiAliased : {0, 1}) {
    const std::vector<double>& plain = PaintRounds()[PaintName(0, antiAliased)];
    const std::vector<double>& labelled = PaintRounds()[PaintName(1, antiAliased)];
    std::vector<double> ratios;
    for (size_t i = 0; i < plain.size() && i < labelled.size(); ++i)
      if (plain[i] > 0 && labelled[i] > 0) ratios.push_back(labelled[i] / plain[i]);
    if (ratios.empty()) continue;
    const size_t last = ratios.size() - 1;
    std::printf("%s %.3f s, with one label per arc %.3f s: %.2f times (goal below 2)\n", PaintName(0, antiAliased),
                plain[last], labelled[last], ratios[last]);
    if (ratios.size() < 2) continue;
    std::printf("%s, %zu rounds: with labels", PaintName(0, antiAliased), ratios.size());
    for (double r : ratios) std::printf(" %.2f", r);
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.size() % 2 ? sorted[sorted.size() / 2]
                                            : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
    std::printf(" times, median %.2f (goal below 2)\n", median);
  }
  return 0;
}
