// Chart symbols drawn into a 1920 x 1080 picture: 100,000 charts, half bar
// charts (three columns each) and half flat pies (four slices each), by
// QyBarChart and QyPieChart on a device context, beside matplotlib's Agg
// renderer drawing the same columns and wedges (rectangles and wedges in a
// PatchCollection) in the same run. The peer's figure build is timed apart
// from its drawing.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "platform/plat_gdi.h"
#include "ui/qy_bar_chart.h"
#include "ui/qy_pie_chart.h"

namespace {

const long kCharts = BenchSize("VELUNOR_BENCH_CHARTS", 100000);
constexpr int kWidth = 1920, kHeight = 1080;

struct Chart {
  int pie, x, y;
  double values[4];
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  PlatStartDrawing();
  std::mt19937_64 rng(20261217);
  std::uniform_int_distribution<int> xs(20, kWidth - 20), ys(20, kHeight - 20);
  std::uniform_real_distribution<double> value(1, 30);
  std::vector<Chart> charts(static_cast<size_t>(kCharts));
  for (long i = 0; i < kCharts; ++i) {
    Chart& c = charts[static_cast<size_t>(i)];
    c.pie = static_cast<int>(i & 1);
    c.x = xs(rng);
    c.y = ys(rng);
    for (double& v : c.values) v = value(rng);
  }
  const std::string jobs = BenchFolder() + "/chart_symbols.txt";
  {
    std::ofstream out(jobs);
    for (const Chart& c : charts)
      out << c.pie << ' ' << c.x << ' ' << c.y << ' ' << c.values[0] << ' ' << c.values[1] << ' ' << c.values[2] << ' '
          << c.values[3] << '\n';
  }
  const std::uint32_t colors[4] = {RGB(220, 60, 40) | 0xFF000000u, RGB(60, 160, 60) | 0xFF000000u,
                                   RGB(40, 90, 210) | 0xFF000000u, RGB(230, 190, 40) | 0xFF000000u};
  HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
  const auto began = std::chrono::steady_clock::now();
  QyBarChart bar;
  bar.SetCylinder(0);
  bar.SetBarSize(6, 2);
  bar.SetDepth(0, 0.6f);
  bar.SetItemCount(3);
  QyPieChart pie;
  pie.SetMargin(0);
  pie.SetFixedSize(1);
  pie.SetScale(9);
  pie.SetItemCount(4);
  for (int i = 0; i < 4; ++i) {
    if (i < 3) bar.SetColor(i, colors[i]);
    pie.SetColor(i, colors[i]);
  }
  for (const Chart& c : charts) {
    if (c.pie) {
      for (int i = 0; i < 4; ++i) pie.SetValue(i, c.values[i]);
      pie.Draw(dc, nullptr, c.x, c.y, 5);
    } else {
      for (int i = 0; i < 3; ++i) bar.SetValue(i, c.values[i]);
      bar.Draw(dc, nullptr, c.x, c.y, 5);
    }
  }
  std::vector<std::uint32_t> pixels;
  int w, h;
  PlatDcReadPixels(dc, &pixels, &w, &h);  // the drawing is finished when its pixels are read
  const double ours = Seconds(began);
  DeleteDC(dc);
  BenchRecordTime("chart_symbols", ours, static_cast<double>(kCharts));
  // The peer's script lies beside this source (a relative source path is
  // taken from the build folder, where this program lies).
  std::string here = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/'));
  if (here.empty() || here[0] != '/')
    here = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/" + here;
  const auto peer = BenchRunPeer("/usr/bin/python3 '" + here + "/chart_symbols_matplotlib.py' '" + jobs + "' '" + BenchFolder() +
                                 "/chart_symbols_matplotlib.png'");
  std::printf("chart symbols: %ld charts into %d x %d\n", kCharts, kWidth, kHeight);
  std::printf("  ours                 %9.3f s\n", ours);
  if (peer.count("draw") && peer.count("build")) {
    const double build = peer.at("build")[0], draw = peer.at("draw")[0];
    std::printf("  matplotlib build     %9.3f s   draw %9.3f s\n", build, draw);
    std::printf("  ours take %.3f of matplotlib's drawing time, %.3f of build and draw (goal below 1)\n", ours / draw,
                ours / (build + draw));
  } else {
    std::printf("  matplotlib did not run\n");
  }
  std::remove(jobs.c_str());
  std::error_code ignored;
  std::filesystem::remove(BenchFolder(), ignored);
  return 0;
}
