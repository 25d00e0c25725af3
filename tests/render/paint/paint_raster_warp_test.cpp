// Raster images placed on four map corners, upright and turned, drawn by
// the renderer and by gdalwarp to the same extent and size: the pictures
// agree within a level on average and in every row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../../support/run_command.h"
#include "../../support/test_dib.h"
#include "../../support/test_scratch.h"
#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"
#include "render/paint/orv_paint.h"

namespace {

constexpr int kImageW = 64, kImageH = 48, kViewW = 256, kViewH = 192;

uint32_t Colour(int x, int top) { return (static_cast<uint32_t>(4 * top) << 16) | (static_cast<uint32_t>(4 * x) << 8) | 100; }

// The image as a binary PPM, top row first.
void WritePpm(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << kImageW << " " << kImageH << "\n255\n";
  for (int y = 0; y < kImageH; ++y)
    for (int x = 0; x < kImageW; ++x) {
      const uint32_t c = Colour(x, y);
      out.put(static_cast<char>(c >> 16)).put(static_cast<char>((c >> 8) & 0xFF)).put(static_cast<char>(c & 0xFF));
    }
}

// A VRT placing the PPM with its top-left corner at (x0, y0), columns along
// the angle and rows at right angles to them, `size` map units a pixel.
void WriteVrt(const std::string& path, const std::string& ppm, double x0, double y0, double size, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  std::ofstream out(path);
  char gt[256];
  std::snprintf(gt, sizeof gt, "%.12f, %.12f, %.12f, %.12f, %.12f, %.12f", x0, size * c, size * s, y0, size * s,
                -size * c);
  out << "<VRTDataset rasterXSize=\"" << kImageW << "\" rasterYSize=\"" << kImageH << "\">\n"
      << "  <GeoTransform>" << gt << "</GeoTransform>\n";
  for (int band = 1; band <= 3; ++band)
    out << "  <VRTRasterBand dataType=\"Byte\" band=\"" << band << "\"><SimpleSource><SourceFilename relativeToVRT=\"0\">"
        << ppm << "</SourceFilename><SourceBand>" << band << "</SourceBand></SimpleSource></VRTRasterBand>\n";
  out << "</VRTDataset>\n";
}

}  // namespace

TEST(RasterWarpTest, ImagesOnFourCornersMatchGdalwarp) {
  TestScratch scratch;
  const std::string ppm = scratch.Path("image.ppm");
  WritePpm(ppm);
  PackedDib* dib = test_support::MakeDib24(kImageW, kImageH, Colour);
  struct Case {
    const char* what;
    double x0, y0, size, angleDegrees;
  } cases[] = {
      {"upright, enlarged four times", 0, 192, 4, 0},
      {"upright, part outside the view", -40, 150, 3.5, 0},
      {"turned 30 degrees", 60, 190, 2.5, 30},
      {"turned a quarter", 200, 10, 2.5, 90},
      {"turned 200 degrees", 200, 40, 2, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double a = c.angleDegrees * M_PI / 180, co = std::cos(a), si = std::sin(a);
    // Pixel (u, v) of the image lies at x0 + u s (cos, sin) + v s (sin, -cos).
    auto at = [&](double u, double v) {
      return _FPOINT(c.x0 + u * c.size * co + v * c.size * si, c.y0 + u * c.size * si - v * c.size * co);
    };
    const _FPOINT corners[4] = {at(0, kImageH), at(0, 0), at(kImageW, 0), at(kImageW, kImageH)};
    const std::string vrt = scratch.Path("image.vrt"), warped = scratch.Path("warped.bin");
    WriteVrt(vrt, ppm, c.x0, c.y0, c.size, a);
    std::remove(warped.c_str());
    RunCommand("gdalwarp -q -overwrite -r near -te 0 0 " + std::to_string(kViewW) + " " + std::to_string(kViewH) +
               " -ts " + std::to_string(kViewW) + " " + std::to_string(kViewH) + " -of ENVI '" + vrt + "' '" + warped +
               "' 2>&1");
    std::ifstream in(warped, std::ios::binary);
    std::vector<unsigned char> bands((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(static_cast<size_t>(3 * kViewW * kViewH), bands.size()) << "gdalwarp gave no picture";

    HDC dc = PlatCreateSurfaceDC(kViewW, kViewH, 96);
    PatBlt(dc, 0, 0, kViewW, kViewH, BLACKNESS);
    OrvPaint paint;
    paint.dc = dc;
    paint.dpi = 96;
    paint.viewArea = QyRotRect{kViewW / 2.0, kViewH / 2.0, kViewW, kViewH, 0};
    paint.clientRect = QyDRect(0, 0, kViewW, kViewH);
    paint.drawRect = paint.clientRect;
    paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
    ASSERT_EQ(1, paint.DrawRasterImage(dib, corners, 0, 0, 0, 255));
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
    double total = 0;
    long compared = 0, ours = 0, theirs = 0;
    for (int y = 0; y < kViewH; ++y) {
      double rowTotal = 0;
      long rowCount = 0;
      for (int x = 0; x < kViewW; ++x) {
        const size_t i = static_cast<size_t>(y) * kViewW + static_cast<size_t>(x);
        const int g[3] = {bands[i], bands[i + kViewW * kViewH], bands[i + 2 * kViewW * kViewH]};
        const uint32_t p = px[i];
        const int o[3] = {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
        const bool gdalInk = g[2] != 0, ourInk = o[2] != 0;  // blue is 100 inside the image
        theirs += gdalInk, ours += ourInk;
        if (!gdalInk || !ourInk) continue;
        const double d = (std::abs(g[0] - o[0]) + std::abs(g[1] - o[1]) + std::abs(g[2] - o[2])) / 3.0;
        rowTotal += d, ++rowCount;
      }
      if (rowCount > 20) EXPECT_LT(rowTotal / rowCount, 1.0) << "row " << y;
      total += rowTotal, compared += rowCount;
    }
    ASSERT_GT(compared, 1000);
    EXPECT_LT(total / compared, 1.0);
    // Both cover the same area, give or take the edge pixels.
    EXPECT_NEAR(static_cast<double>(theirs), static_cast<double>(ours), 0.03 * theirs);
    DeleteDC(dc);
  }
  QyDibFree(dib);
}
