// Background GeoTIFFs of every layout GDAL writes, drawn by the renderer and
// compared with GDAL's own rendering of the same file to 8 bits
// (gdal_translate -ot Byte -scale): 8 and 16 bits a sample, 1 and 3 bands,
// striped and tiled, with and without overviews (gdaladdo), and for 16 bits
// a darkest sample above 0 (stretched between darkest and brightest) and a
// darkest sample of 0 (scaled by the brightest). Each picture is a grid of
// blocks of one random value a band (fixed seed), drawn at two sizes: at
// about its own resolution, and at a quarter, where a pyramid is read from
// its overview. Every block's centre pixel agrees with GDAL's within one
// level (GDAL rounds, the reduction truncates); the views are PNGs
// (VELUNOR_WAI_PNG names them). 32-bit float pages are a
// height grid to the image reader, not a picture, and are not drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../mapview/road_project_fixture.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "app/app_services.h"
#include "layers/orv_disp_mode.h"
#include "platform/plat_utf8.h"
#include "raster/orv_wai.h"
#include "road_view_paint.h"

namespace wai_deep_sweep {

constexpr int kBlocksAcross = 8, kBlocksDown = 4, kBlock = 32;
constexpr int kWidth = kBlocksAcross * kBlock, kHeight = kBlocksDown * kBlock;

// The road view: device x = (mx - cx) * 2 + 400, y = 300 - (my - cy) * 2.
double Mx(double x) { return kRoadCx + (x - 400) / 2.0; }
double My(double y) { return kRoadCy + (300 - y) / 2.0; }

// Where a picture is drawn: its device rectangle's top left and size.
struct Placement {
  int left, top, width, height;
};
// Clear of the roads: the whole picture at 0.625 device pixels a pixel,
// and at a quarter of its size (a pyramid's second overview).
constexpr Placement kPlacements[] = {{40, 40, 160, 80}, {40, 160, 64, 32}};

// A PNM picture of `bands` samples of 16 bits (maxval 65535) or 8 bits,
// block (i, j) band b holding values[(j * across + i) * bands + b].
std::string Pnm(int bands, int bits, const std::vector<int>& values) {
  std::ostringstream out;
  out << (bands == 1 ? "P5" : "P6") << "\n" << kWidth << " " << kHeight << "\n" << (bits == 16 ? 65535 : 255) << "\n";
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int b = 0; b < bands; ++b) {
        const int v = values[((y / kBlock) * kBlocksAcross + x / kBlock) * bands + b];
        if (bits == 16) out << static_cast<char>(v >> 8);
        out << static_cast<char>(v & 0xFF);
      }
  return out.str();
}

// The 8-bit samples of a binary PNM file GDAL wrote (P5 or P6, maxval 255).
std::vector<uint8_t> ReadPnm(const std::string& path, int* bands) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  in.get();
  *bands = magic == "P6" ? 3 : 1;
  std::vector<uint8_t> samples(static_cast<size_t>(width) * height * *bands);
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size()));
  if (width != kWidth || height != kHeight || maxval != 255 || !in) samples.clear();
  return samples;
}

// GDAL's computed smallest and largest sample over every band of the file.
bool GdalRange(const std::string& path, double* lo, double* hi) {
  std::istringstream lines(RunCommand("gdalinfo -mm '" + path + "'"));
  std::string line;
  bool found = false;
  *lo = 1e300, *hi = -1e300;
  while (std::getline(lines, line)) {
    const size_t at = line.find("Computed Min/Max=");
    if (at == std::string::npos) continue;
    double a = 0, b = 0;
    if (std::sscanf(line.c_str() + at + 17, "%lf,%lf", &a, &b) != 2) continue;
    *lo = std::min(*lo, a), *hi = std::max(*hi, b);
    found = true;
  }
  return found;
}

struct SweepCase {
  int bits, bands;
  bool tiled, overviews, darkestZero;
  std::string Name() const {
    return std::to_string(bits) + "bit-" + std::to_string(bands) + "band-" + (tiled ? "tiled" : "striped") +
           (overviews ? "-overviews" : "") + (darkestZero ? "-from0" : "");
  }
};

class WaiDeepTiffSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    VelunorInstallServices();
    BuildRoadProject(project);
    project.GetDispMode()->GetSwitches().Set(kDmWai, 1);
  }
  uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }
  // The view as a PNG, kept under VELUNOR_WAI_PNG's name when that is set.
  void Draw(const std::string& name) {
    const char* wanted = std::getenv("VELUNOR_WAI_PNG");
    const std::string png = wanted && *wanted ? std::string(wanted) + "-" + name + ".png" : scratch.Path(name + ".png");
    PaintRoadView(project, png, &px, &w, &h);
  }

  TestScratch scratch;
  OrvMgr project{1};
  std::vector<uint32_t> px;
  int w = 0, h = 0;
};

TEST_F(WaiDeepTiffSweep, EveryLayoutGdalWritesIsDrawnAsGdalRendersItToEightBits) {
  if (std::system("command -v gdal_translate >/dev/null 2>&1 && command -v gdaladdo >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "GDAL's tools are not installed";
  // The places are clear of the roads: paper white before any image.
  Draw("empty");
  for (const Placement& p : kPlacements)
    for (int y = p.top; y < p.top + p.height; y += 4)
      for (int x = p.left; x < p.left + p.width; x += 4) ASSERT_EQ(At(x, y), 0xFFFFFFu) << x << "," << y;

  std::vector<SweepCase> cases;
  for (int bits : {8, 16})
    for (int bands : {1, 3})
      for (bool tiled : {false, true})
        for (bool overviews : {false, true})
          for (bool zero : {false, true})
            if (bits == 16 || !zero) cases.push_back({bits, bands, tiled, overviews, zero});
  std::mt19937 random(106);
  OrvWaiLayer* layer = project.GetWai()->GetLayer(0);
  int compared = 0;
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.Name());
    // Random block values; 16-bit ones between 1000 and 60000 (or from 0),
    // so that neither the darkest nor the brightest is the type's limit.
    std::vector<int> values(static_cast<size_t>(kBlocksAcross) * kBlocksDown * c.bands);
    std::uniform_int_distribution<int> value(c.bits == 16 ? 1000 : 0, c.bits == 16 ? 60000 : 255);
    for (int& v : values) v = value(random);
    if (c.darkestZero) values[3] = 0;
    const std::string source = scratch.Write(c.Name() + ".pnm", Pnm(c.bands, c.bits, values));
    // One file a placement, placed by its GeoTIFF keys in zone IX.
    std::vector<std::string> files;
    for (const Placement& p : kPlacements) {
      files.push_back(scratch.Path(c.Name() + "-" + std::to_string(p.width) + ".tif"));
      char bounds[200];
      std::snprintf(bounds, sizeof bounds, " -a_srs EPSG:6677 -a_ullr %.6f %.6f %.6f %.6f ", Mx(p.left), My(p.top),
                    Mx(p.left + p.width), My(p.top + p.height));
      std::string make = "gdal_translate -q" + std::string(bounds) +
                         (c.tiled ? "-co TILED=YES -co BLOCKXSIZE=64 -co BLOCKYSIZE=64 " : "") + "'" + source + "' '" +
                         files.back() + "'";
      if (c.overviews) make += " && gdaladdo -q -r nearest '" + files.back() + "' 2 4";
      ASSERT_EQ(std::system(make.c_str()), 0);
    }
    const std::string& file = files[0];
    // GDAL's rendering: 8-bit files as they are; deep ones stretched from
    // the darkest sample (0 when the darkest is 0) to the brightest of all
    // bands, as the display reduction takes them.
    std::string scale;
    if (c.bits == 16) {
      double lo = 0, hi = 0;
      ASSERT_TRUE(GdalRange(file, &lo, &hi));
      char text[96];
      std::snprintf(text, sizeof text, " -ot Byte -scale %.0f %.0f 0 255", lo > 0 ? lo : 0.0, hi);
      scale = text;
    }
    const std::string rendered = scratch.Path(c.Name() + (c.bands == 1 ? ".pgm" : ".ppm"));
    ASSERT_EQ(std::system(("gdal_translate -q -of PNM" + scale + " '" + file + "' '" + rendered + "'").c_str()), 0);
    int bands = 0;
    const std::vector<uint8_t> gdal = ReadPnm(rendered, &bands);
    ASSERT_FALSE(gdal.empty());
    ASSERT_EQ(bands, c.bands);

    for (size_t n = 0; n < std::size(kPlacements); ++n) {
      const Placement& p = kPlacements[n];
      SCOPED_TRACE(p.width);
      ASSERT_EQ(layer->AddImageFile(plat::FromUtf8(files[n]).c_str(), nullptr, 0, 0), 1);
      EXPECT_EQ(layer->GetLoadKind(0), c.tiled && c.overviews ? 2 : 0);
      Draw(c.Name() + "-" + std::to_string(p.width));
      for (int j = 0; j < kBlocksDown; ++j)
        for (int i = 0; i < kBlocksAcross; ++i) {
          const int x = p.left + (2 * i + 1) * p.width / (2 * kBlocksAcross);
          const int y = p.top + (2 * j + 1) * p.height / (2 * kBlocksDown);
          const uint8_t* want = &gdal[((static_cast<size_t>(j) * kBlock + kBlock / 2) * kWidth + i * kBlock + kBlock / 2) * bands];
          const uint32_t got = At(x, y);
          const int red = static_cast<int>(got >> 16), green = static_cast<int>((got >> 8) & 0xFF),
                    blue = static_cast<int>(got & 0xFF);
          const int r = want[0], g = want[bands == 3 ? 1 : 0], b = want[bands == 3 ? 2 : 0];
          EXPECT_NEAR(red, r, 1) << "block " << i << "," << j;
          EXPECT_NEAR(green, g, 1) << "block " << i << "," << j;
          EXPECT_NEAR(blue, b, 1) << "block " << i << "," << j;
          ++compared;
        }
      ASSERT_EQ(layer->RemoveImage(0), 1);
    }
  }
  EXPECT_EQ(compared, static_cast<int>(cases.size()) * 2 * kBlocksAcross * kBlocksDown);
}

}  // namespace wai_deep_sweep
