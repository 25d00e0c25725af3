// A turned GeoTIFF made by GDAL and gdalwarp's picture of it, for the tests
// that lay the program's drawing of a turned image beside GDAL's.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../support/test_scratch.h"

namespace turned_geotiff {

inline constexpr int kWidth = 96, kHeight = 64;
// Every pixel's blue: the mark of the image's ink.
inline constexpr int kInkBlue = 100;

// A 96 x 64 picture whose blue is 100 throughout (the ink mark), red 3 x
// the row and green 2 x the column, saved as a GeoTIFF in the system of the
// EPSG code by gdal_translate with its columns turned `degrees` from east,
// pixel (0, 0)'s corner at (x0, y0) and `metres` a pixel. Empty when GDAL
// failed.
inline std::string WriteTurnedGeoTiff(const TestScratch& scratch, double x0, double y0, double degrees,
                                      double metres = 1, int epsg = 6677) {
  const std::string ppm = scratch.Path("turned.ppm"), vrt = scratch.Path("turned.vrt"), tif = scratch.Path("turned.tif");
  {
    std::string bytes = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        bytes += {static_cast<char>(3 * y), static_cast<char>(2 * x), static_cast<char>(kInkBlue)};
    TestScratch::WriteBytes(ppm, bytes);
  }
  const double a = degrees * M_PI / 180, c = metres * std::cos(a), s = metres * std::sin(a);
  char gt[256];
  std::snprintf(gt, sizeof gt, "%.10f, %.12f, %.12f, %.10f, %.12f, %.12f", x0, c, s, y0, s, -c);
  std::string text = "<VRTDataset rasterXSize=\"" + std::to_string(kWidth) + "\" rasterYSize=\"" +
                     std::to_string(kHeight) + "\">\n  <SRS>EPSG:" + std::to_string(epsg) + "</SRS>\n  <GeoTransform>" +
                     gt + "</GeoTransform>\n";
  for (int band = 1; band <= 3; ++band)
    text += "  <VRTRasterBand dataType=\"Byte\" band=\"" + std::to_string(band) +
            "\"><SimpleSource><SourceFilename relativeToVRT=\"0\">" + ppm + "</SourceFilename><SourceBand>" +
            std::to_string(band) + "</SourceBand></SimpleSource></VRTRasterBand>\n";
  text += "</VRTDataset>\n";
  TestScratch::WriteBytes(vrt, text);
  if (std::system(("gdal_translate -q -of GTiff '" + vrt + "' '" + tif + "'").c_str()) != 0) return {};
  return tif;
}

// How the drawing's ink lies beside gdalwarp's: the mean and the worst row's
// mean difference of red and green (a third of the two summed) where both
// drew ink, and the pixels of ink each drew.
struct Comparison {
  bool warped = false;
  double mean = 0, worstRow = 0;
  long compared = 0, ours = 0, theirs = 0;
};

// gdalwarp's picture of the GeoTIFF over the extent at w x h pixels (nearest
// sample) beside the drawing, whose pixel (x, y) is 0xRRGGBB.
inline Comparison CompareWithGdalwarp(const TestScratch& scratch, const std::string& tif, double minX, double minY,
                                      double maxX, double maxY, int w, int h,
                                      const std::function<uint32_t(int x, int y)>& drawn) {
  Comparison out;
  char extent[200];
  std::snprintf(extent, sizeof extent, "%.6f %.6f %.6f %.6f", minX, minY, maxX, maxY);
  const std::string warped = scratch.Path("warped.bin");
  if (std::system(("gdalwarp -q -overwrite -r near -te " + std::string(extent) + " -ts " + std::to_string(w) + " " +
                   std::to_string(h) + " -of ENVI '" + tif + "' '" + warped + "' >/dev/null 2>&1")
                      .c_str()) != 0)
    return out;
  const std::vector<uint8_t> bands = TestScratch::ReadBytes(warped);
  if (bands.size() != static_cast<size_t>(3) * w * h) return out;
  out.warped = true;
  auto band = [&](int b, size_t i) { return static_cast<int>(bands[static_cast<size_t>(b) * w * h + i]); };
  double total = 0;
  for (int y = 0; y < h; ++y) {
    double rowTotal = 0;
    long rowCount = 0;
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const uint32_t p = drawn(x, y) & 0xFFFFFF;
      const bool ourInk = static_cast<int>(p & 0xFF) == kInkBlue, gdalInk = band(2, i) == kInkBlue;
      out.ours += ourInk, out.theirs += gdalInk;
      if (!ourInk || !gdalInk) continue;
      rowTotal += (std::abs(band(0, i) - static_cast<int>(p >> 16)) +
                   std::abs(band(1, i) - static_cast<int>((p >> 8) & 0xFF))) / 3.0;
      ++rowCount;
    }
    if (rowCount > 20) out.worstRow = std::max(out.worstRow, rowTotal / rowCount);
    total += rowTotal, out.compared += rowCount;
  }
  if (out.compared > 0) out.mean = total / out.compared;
  return out;
}

}  // namespace turned_geotiff
