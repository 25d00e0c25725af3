// An A3 snapshot at 300 dpi (3508 x 4961 pixels) printed on one page into a
// PDF file through the snapshot dialog's page printing, beside
// gdal_translate -of PDF turning the same picture, saved as PNG, into a PDF
// in the same run. Goal: faster than gdal_translate.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_scratch.h"
#include "platform/plat_gdi_print.h"
#include "platform/plat_process.h"
#include "print/gui/snapshot_print_dlg.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/orv_image.h"

namespace {

constexpr int kWidth = 3508, kHeight = 4961;  // A3 at 300 dpi

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string path = (std::filesystem::temp_directory_path() / "velunor-bench-print").string();
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

// A map-like picture: bands of colour with a diagonal grid, made once, and
// the same picture as PNG for the peer.
OrvImage& Snapshot() {
  static std::unique_ptr<OrvImage> image = [] {
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
      auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < kWidth; ++x)
        row[x] = ((x + y) % 200 < 3) ? qRgb(40, 40, 40) : qRgb((x / 20) % 256, (y / 30) % 256, 180);
    }
    picture.save(QString::fromStdString(Folder() + "/snapshot.png"));
    std::unique_ptr<OrvImage> made(OrvImageFromQImage(picture, 300));
    made->SetTitle(u"A3 snapshot");
    return made;
  }();
  return *image;
}

void BM_SnapshotToPdf(benchmark::State& state) {
  OrvImage& image = Snapshot();
  PlatPrinterPage page;
  page.paperWidthMm = 297;
  page.paperHeightMm = 420;
  page.dpi = 300;
  page.outputPath = Folder() + "/velunor.pdf";
  CImPrintDlg dialog;
  dialog.SetPrinter(page);
  for (auto _ : state) {
    if (!dialog.PrintSnapshot(kWidth, kHeight, image)) state.SkipWithError("not printed");
  }
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(page.outputPath)) / 1e6;
}
BENCHMARK(BM_SnapshotToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GdalTranslatePdf(benchmark::State& state) {
  Snapshot();
  const std::string out = Folder() + "/gdal.pdf";
  for (auto _ : state) {
    plat::ProcessRun run;
    run.argv = {"gdal_translate", "-q", "-of", "PDF", Folder() + "/snapshot.png", out};
    run.capture = true;
    const plat::ProcessResult result = plat::RunProcess(run);
    if (!result.started || result.exitCode != 0) state.SkipWithError("gdal_translate failed");
  }
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(out)) / 1e6;
}
BENCHMARK(BM_GdalTranslatePdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  PlatStartDrawing();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(Folder());
  return 0;
}
