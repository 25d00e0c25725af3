// PDFs for the raster tests made by outside tools at run time (GDAL's PDF
// driver, Ghostscript's pdfwrite) and what poppler, GDAL and PROJ read in
// them.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace pdf_test {

inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string Peers() { return Quoted(std::string(VELUNOR_SOURCE_DIR) + "/tests/raster/pdf_peers.py"); }

// A GeoPDF of a gradient picture (one pixel a point) in the system over the
// corners; its path.
inline std::string MakeGeoPdf(const TestScratch& scratch, const std::string& name, const std::string& srs, double ulx,
                              double uly, double lrx, double lry, int width, int height,
                              const std::string& options = "GEO_ENCODING=ISO32000") {
  const std::string path = scratch.Path(name);
  char corners[200];
  std::snprintf(corners, sizeof corners, " %.9f %.9f %.9f %.9f %d %d ", ulx, uly, lrx, lry, width, height);
  RunCommand("/usr/bin/python3 " + Peers() + " make " + Quoted(path) + " " + Quoted(srs) + corners + options + " 2>&1");
  return path;
}

// gdalinfo's corners (lower-left, upper-left, upper-right, lower-right):
// in the file's system, then in degrees through cs2cs; empty on failure.
inline std::vector<double> PeerCorners(const std::string& pdf) {
  std::istringstream in(RunCommand("/usr/bin/python3 " + Peers() + " corners " + Quoted(pdf) + " 2>/dev/null"));
  std::vector<double> values;
  double v;
  while (in >> v) values.push_back(v);
  return values.size() == 16 ? values : std::vector<double>();
}

// pdfinfo's page size in points.
inline std::pair<double, double> PeerPageSize(const std::string& pdf) {
  std::istringstream in(RunCommand("/usr/bin/python3 " + Peers() + " size " + Quoted(pdf) + " 2>/dev/null"));
  double w = 0, h = 0;
  in >> w >> h;
  return {w, h};
}

// A picture as red, green, blue bytes, top row first.
struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
  const uint8_t* At(int x, int y) const { return bytes.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// A binary PPM (P6, maximum 255).
inline Rgb ReadPpm(const std::string& path) {
  Rgb picture;
  const std::string text = TestScratch::ReadFile(path);
  int maximum = 0, consumed = 0;
  if (std::sscanf(text.c_str(), "P6 %d %d %d%n", &picture.width, &picture.height, &maximum, &consumed) != 3) return {};
  const size_t size = static_cast<size_t>(picture.width) * picture.height * 3;
  if (text.size() < consumed + 1 + size) return {};
  picture.bytes.assign(text.begin() + consumed + 1, text.begin() + consumed + 1 + size);
  return picture;
}

// pdftoppm's rendering of page 1 at ten times the resolution, each pixel of
// the resolution taken at the centre of its 10 x 10 block: poppler smooths
// images drawn one to one, and draws them unsmoothed when they are
// magnified.
inline Rgb PeerRenderingSampled(const TestScratch& scratch, const std::string& pdf, int dpi) {
  constexpr int kFactor = 10;
  const Rgb large = [&] {
    const std::string stem = scratch.Path("pdftoppm-large");
    RunCommand("pdftoppm -r " + std::to_string(dpi * kFactor) + " -f 1 -l 1 -singlefile " + Quoted(pdf) + " " +
               Quoted(stem));
    return ReadPpm(stem + ".ppm");
  }();
  Rgb picture;
  picture.width = large.width / kFactor, picture.height = large.height / kFactor;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = large.At(x * kFactor + kFactor / 2, y * kFactor + kFactor / 2);
      picture.bytes.insert(picture.bytes.end(), p, p + 3);
    }
  return picture;
}

// pdftoppm's rendering of page 1 at the resolution.
inline Rgb PeerRendering(const TestScratch& scratch, const std::string& pdf, int dpi) {
  const std::string stem = scratch.Path("pdftoppm-page");
  RunCommand("pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile " + Quoted(pdf) + " " + Quoted(stem));
  return ReadPpm(stem + ".ppm");
}

}  // namespace pdf_test
