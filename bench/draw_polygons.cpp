// Filling 100,000 random polygons and stroking 100,000 random polylines into
// a 4096 x 4096 memory bitmap through the device-context stand-in, beside the
// same drawing with QPainter directly on a QImage, in the same run. Prints
// both times and the stand-in's overhead.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "platform/plat_gdi.h"

namespace {

constexpr int kSize = 4096;
const int kShapes = static_cast<int>(BenchSize("VELUNOR_BENCH_DRAW_SHAPES", 100000));

struct Shape {
  std::vector<POINT> points;
  COLORREF colour;
};

// Shapes of 3 to 8 vertices within 160 x 160 boxes spread over the bitmap.
const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = [] {
    std::mt19937 rng(7);
    std::vector<Shape> v(kShapes);
    for (auto& s : v) {
      const int cx = static_cast<int>(rng() % kSize), cy = static_cast<int>(rng() % kSize);
      const int n = 3 + static_cast<int>(rng() % 6);
      for (int i = 0; i < n; ++i)
        s.points.push_back(POINT{cx + static_cast<int>(rng() % 160) - 80, cy + static_cast<int>(rng() % 160) - 80});
      s.colour = RGB(rng() % 256, rng() % 256, rng() % 256);
    }
    return v;
  }();
  return shapes;
}

std::map<std::string, double>& Times() {
  static std::map<std::string, double> t;
  return t;
}

template <class F>
void Timed(benchmark::State& state, const char* name, F draw) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    draw();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    Times()[name] = s;
  }
}

void BM_QPainterDirect(benchmark::State& state) {
  QImage image(kSize, kSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  Timed(state, "qpainter", [&] {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const Shape& s : Shapes()) {
      QPolygon poly;
      for (const POINT& q : s.points) poly << QPoint(q.x, q.y);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(GetRValue(s.colour), GetGValue(s.colour), GetBValue(s.colour)));
      p.drawPolygon(poly, Qt::OddEvenFill);
    }
    for (const Shape& s : Shapes()) {
      QPolygon poly;
      for (const POINT& q : s.points) poly << QPoint(q.x, q.y);
      QPen pen(QColor(GetRValue(s.colour), GetGValue(s.colour), GetBValue(s.colour)));
      pen.setCosmetic(true);
      pen.setCapStyle(Qt::FlatCap);
      p.setPen(pen);
      p.drawPolyline(poly);
    }
  });
}

void BM_StandIn(benchmark::State& state) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(GetDC(nullptr), kSize, kSize);
  HGDIOBJ old = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, kSize, kSize, WHITENESS);
  Timed(state, "stand-in", [&] {
    SelectObject(dc, GetStockObject(NULL_PEN));
    for (const Shape& s : Shapes()) {
      HBRUSH brush = CreateSolidBrush(s.colour);
      HGDIOBJ previous = SelectObject(dc, brush);
      Polygon(dc, s.points.data(), static_cast<int>(s.points.size()));
      SelectObject(dc, previous);
      DeleteObject(brush);
    }
    for (const Shape& s : Shapes()) {
      HPEN pen = CreatePen(PS_SOLID, 1, s.colour);
      HGDIOBJ previous = SelectObject(dc, pen);
      Polyline(dc, s.points.data(), static_cast<int>(s.points.size()));
      SelectObject(dc, previous);
      DeleteObject(pen);
    }
  });
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

BENCHMARK(BM_QPainterDirect)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandIn)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  PlatStartDrawing();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const double direct = Times()["qpainter"], standIn = Times()["stand-in"];
  if (direct > 0)
    std::printf("QPainter %.3f s, stand-in %.3f s: overhead %.1f%% (goal under 10%%)\n", direct, standIn,
                100.0 * (standIn / direct - 1.0));
  return 0;
}
