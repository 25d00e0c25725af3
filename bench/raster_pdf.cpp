// Georeferenced PDFs: writing a 10,000 x 10,000 24-bit page (Flate) through
// OrvImage::SaveFile beside gdal_translate -of PDF -co COMPRESS=DEFLATE of
// the same picture as a GeoTIFF; and reading the registration, information
// dictionary and XMP of a 200 MB PDF (an uncompressed GeoPDF by GDAL)
// beside pdfinfo of it, in the same run. The inputs are made once, untimed,
// in a scratch folder removed at the end.
// VELUNOR_BENCH_PDF_SIZE sets another side length of the written page.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_scratch.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_wtiff.h"
#include "raster/pdf_import_info.h"

namespace {

// Times the program's PDF writer and reader in-process and the command-line tools through a shell.
// Two function-local statics hold the shared inputs: Picture() builds the image and writes
// source.tif, and LargePdf() turns that file into large.pdf. Each benchmark calls the one it needs
// before its timed loop, so setup stays out of the measurement and any single benchmark can run
// alone. The folder may only go once the last benchmark has finished, which is why main removes
// it.
int Side() { return static_cast<int>(BenchSize("VELUNOR_BENCH_PDF_SIZE", 10000)); }
// A side of 8192 pixels of 3 bytes: 201 MB of image data.
int LargeSide() { return static_cast<int>(BenchSize("VELUNOR_BENCH_PDF_LARGE_SIDE", 8192)); }

const std::string& Folder() {
  static const std::string folder = [] {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "velunor-bench-pdf";
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return folder;
}
std::string Scratch(const char* name) { return Folder() + "/" + name; }

// Writes source.tif as a side effect, so callers that need only the file call this and drop the
// result. The image is not deleted, so the reference stays valid until the process ends.
OrvImage& Picture() {
  static OrvImage* image = [] {
    const int side = Side();
    auto* made = new OrvImage();
    made->CreateDibFilled(side, side, 24, 0, nullptr, 1, 0);
    uint8_t* rows = made->GetBits();
    // Rows are stepped by the image's own row length, since DIB rows are padded to four bytes:
    // 10,001 pixels take 30,003 bytes but occupy 30,004. As size_t, stride * y cannot overflow an
    // int on larger sides.
    const size_t stride = static_cast<size_t>(made->GetRowBytes());
    for (int y = 0; y < side; ++y) {
      uint8_t* row = rows + stride * y;
      for (int x = 0; x < side; ++x)
        row[3 * x] = static_cast<uint8_t>(x), row[3 * x + 1] = static_cast<uint8_t>(y),
        row[3 * x + 2] = static_cast<uint8_t>((x ^ y) >> 3);
    }
    CoordBlock block{};
    GetDefaultCoordBlock(&block);
    block.Type = kCoordPlane, block.JGD = 2, block.RectKei = 9;
    // Half a unit per pixel: with a side of 10,000 the corners span -20000 to -15000 and 30000 to
    // 35000.
    block.RectQP[0] = _FPOINT(-20000, 30000);
    block.RectQP[1] = _FPOINT(-20000, 30000 + side * 0.5);
    block.RectQP[2] = _FPOINT(-20000 + side * 0.5, 30000 + side * 0.5);
    block.RectQP[3] = _FPOINT(-20000 + side * 0.5, 30000);
    made->SetBlock(block);
    made->SetResolution(300);
    made->SetTiffCompression(0);
    OrvWTiff writer;
    writer.OpenForWrite(plat::FromUtf8(Scratch("source.tif")), OrvWTiff::kWriteBigTiff);
    writer.WriteGeoTiff(made, 0, 0, 0);
    writer.Close();
    return made;
  }();
  return *image;
}

void BM_OursWriteGeoPdf(benchmark::State& state) {
  OrvImage& image = Picture();
  for (auto _ : state) {
    if (!image.SaveFile(plat::FromUtf8(Scratch("ours.pdf")), nullptr, nullptr)) state.SkipWithError("not written");
  }
  state.counters["side"] = Side();
}

void BM_GdalTranslateGeoPdf(benchmark::State& state) {
  Picture();
  for (auto _ : state) {
    const std::string command = "gdal_translate -q -of PDF -co COMPRESS=DEFLATE '" + Scratch("source.tif") + "' '" +
                                Scratch("gdal.pdf") + "'";
    // The time includes starting the shell and the tool as well as the conversion.
    if (std::system(command.c_str()) != 0) state.SkipWithError("gdal_translate failed");
  }
  state.counters["side"] = Side();
}

const std::string& LargePdf() {
  static const std::string path = [] {
    Picture();
    const std::string out = Scratch("large.pdf");
    const std::string side = std::to_string(LargeSide());
    // -outsize fixes the large file's side whatever side the written page has, and COMPRESS=NONE
    // keeps its pixels at full size.
    const std::string command = "gdal_translate -q -of PDF -co COMPRESS=NONE -co GEO_ENCODING=ISO32000 -outsize " +
                                side + " " + side + " '" + Scratch("source.tif") + "' '" + out + "'";
    // A failure is remembered as an empty path and not tried again.
    return std::system(command.c_str()) == 0 ? out : std::string();
  }();
  return path;
}

void BM_OursReadRegistrationAndInfo(benchmark::State& state) {
  const std::string& pdf = LargePdf();
  int parts = 0, kind = 0;
  for (auto _ : state) {
    // A fresh info for each pass, so no result carries over from the one before.
    PDFImportInfo info;
    parts = PdfReadInfo(&info, plat::FromUtf8(pdf), kPdfInfoRegistration | kPdfInfoDictionary | kPdfInfoXmp);
    kind = info.kind;
    benchmark::DoNotOptimize(info.kind);
  }
  // Only the registration bit and a nonzero kind of the last pass are required; a missing
  // dictionary or XMP does not fail the run.
  if (!(parts & kPdfInfoRegistration) || kind == 0) state.SkipWithError("not read");
  state.counters["kind"] = kind;
  std::error_code ignored;
  state.counters["MB"] = std::filesystem::file_size(pdf, ignored) / 1e6;
}

void BM_Pdfinfo(benchmark::State& state) {
  const std::string& pdf = LargePdf();
  for (auto _ : state) {
    if (std::system(("pdfinfo '" + pdf + "' >/dev/null").c_str()) != 0) state.SkipWithError("pdfinfo failed");
  }
}

BENCHMARK(BM_OursWriteGeoPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GdalTranslateGeoPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OursReadRegistrationAndInfo)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Pdfinfo)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  // With the error code a failed removal does not throw, and the exit status stays 0.
  std::filesystem::remove_all(Folder(), ignored);
  return 0;
}
