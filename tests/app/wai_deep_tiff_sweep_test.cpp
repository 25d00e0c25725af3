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
// (VELUNOR_WAI_PNG names them).
//
// A second sweep takes the sample formats of a TIFF page (unsigned, signed,
// floating point) at every depth GDAL writes (1 to 64 bits, NBITS among
// them), with 1, 3 and 4 bands, striped and as a tiled pyramid: each is
// drawn within one level of GDAL's min/max stretch to 8 bits, or refused
// with a message; none is added and drawn otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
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
bool GdalRangeOf(const std::string& info, double* lo, double* hi, int bands);
bool GdalRange(const std::string& path, double* lo, double* hi) {
  return GdalRangeOf(RunCommand("gdalinfo -mm '" + path + "'"), lo, hi, 1 << 30);
}
// The same over the first `bands` bands of gdalinfo's text.
bool GdalRangeOf(const std::string& info, double* lo, double* hi, int bands) {
  std::istringstream lines(info);
  std::string line;
  bool found = false;
  *lo = 1e300, *hi = -1e300;
  while (std::getline(lines, line)) {
    const size_t at = line.find("Computed Min/Max=");
    if (at == std::string::npos) continue;
    double a = 0, b = 0;
    if (bands-- <= 0) break;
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

// One sample format and depth: the GDAL type, its NBITS (0 for the type's
// own) and the values the blocks' 16-bit source range 0..65535 is mapped to.
struct SampleFormat {
  const char* type;
  int nbits;
  const char* range;
  const char* name;
};
constexpr SampleFormat kSampleFormats[] = {
    {"Byte", 1, "0 1", "uint1"},           {"Byte", 2, "0 3", "uint2"},
    {"Byte", 4, "0 15", "uint4"},          {"Byte", 0, "0 255", "uint8"},
    {"UInt16", 12, "0 4095", "uint12"},    {"UInt16", 0, "0 65535", "uint16"},
    {"UInt32", 0, "0 4000000000", "uint32"}, {"UInt64", 0, "0 1000000000000000", "uint64"},
    {"Int16", 0, "-30000 30000", "int16"}, {"Int32", 0, "-2000000000 2000000000", "int32"},
    {"Int64", 0, "-1000000000000000 1000000000000000", "int64"},
    {"Float32", 16, "-300 700", "float16"}, {"Float32", 0, "-100000 350000", "float32"},
    {"Float64", 0, "-1000000000 1000000000", "float64"}};

// A single-band 16-bit PNM of one value a block.
std::string BandPnm(const std::vector<int>& values) {
  std::ostringstream out;
  out << "P5\n" << kWidth << " " << kHeight << "\n65535\n";
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int v = values[(y / kBlock) * kBlocksAcross + x / kBlock];
      out << static_cast<char>(v >> 8) << static_cast<char>(v & 0xFF);
    }
  return out.str();
}

// Runs the commands, one a line of a file, four at a time; true when all succeed.
bool RunAll(TestScratch& scratch, const std::string& name, const std::vector<std::string>& commands) {
  std::string lines;
  for (const std::string& c : commands) lines += c + "\n";
  const std::string file = scratch.Write(name, lines);
  return std::system(("xargs -P 4 -d '\\n' -n 1 sh -c < '" + file + "'").c_str()) == 0;
}

// A VRT of single-band files as its bands.
std::string SeparateVrt(const std::vector<std::string>& files) {
  std::string vrt = "<VRTDataset rasterXSize=\"" + std::to_string(kWidth) + "\" rasterYSize=\"" + std::to_string(kHeight) + "\">\n";
  for (size_t b = 0; b < files.size(); ++b)
    vrt += "<VRTRasterBand dataType=\"UInt16\" band=\"" + std::to_string(b + 1) + "\"><SimpleSource><SourceFilename>" +
           files[b] + "</SourceFilename><SourceBand>1</SourceBand></SimpleSource></VRTRasterBand>\n";
  return vrt + "</VRTDataset>\n";
}

TEST_F(WaiDeepTiffSweep, EverySampleFormatIsDrawnAsGdalStretchesItOrRefused) {
  if (std::system("command -v gdal_translate >/dev/null 2>&1 && command -v gdaladdo >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "GDAL's tools are not installed";
  struct Case {
    std::string name, file, rendered;
    int bands;
    bool pyramid;
    const SampleFormat* format;
  };
  std::vector<Case> cases;
  std::vector<std::string> makes;
  std::mt19937 random(120);
  for (const SampleFormat& format : kSampleFormats)
    for (int bands : {1, 3, 4})
      for (bool pyramid : {false, true}) {
        // Bilevel grey pages take the layer's ink, not a grey ramp: the
        // line-drawing route, not a stretch.
        if (format.nbits == 1 && bands == 1) continue;
        Case c{std::string(format.name) + "-" + std::to_string(bands) + "band" + (pyramid ? "-pyramid" : "-striped"),
               "", "", bands, pyramid, &format};
        // Bands 1 to 3 random, with the 16-bit limits in two blocks so that
        // a stretch and the type's full range agree on pictures of 8 bits
        // or fewer; a fourth band is the brightest value everywhere, so
        // that as an alpha band it is opaque and leaves the stretch alone.
        std::vector<std::string> bandFiles;
        std::uniform_int_distribution<int> value(1000, 60000);
        for (int b = 0; b < bands; ++b) {
          std::vector<int> values(static_cast<size_t>(kBlocksAcross) * kBlocksDown, 65535);
          if (b < 3) {
            for (int& v : values) v = value(random);
            values[0] = 0, values[1] = 65535;
          }
          bandFiles.push_back(scratch.Write(c.name + "-" + std::to_string(b) + ".pgm", BandPnm(values)));
        }
        const std::string vrt = scratch.Write(c.name + ".vrt", SeparateVrt(bandFiles));
        // Striped pages at the whole picture's size, pyramids at a quarter
        // (read from their second overview), placed by their keys.
        const Placement& p = kPlacements[pyramid ? 1 : 0];
        c.file = scratch.Path(c.name + ".tif");
        c.rendered = scratch.Path(c.name + (bands == 1 ? ".pgm" : ".ppm"));
        char bounds[200];
        std::snprintf(bounds, sizeof bounds, " -a_srs EPSG:6677 -a_ullr %.6f %.6f %.6f %.6f ", Mx(p.left), My(p.top),
                      Mx(p.left + p.width), My(p.top + p.height));
        std::string make = "gdal_translate -q" + std::string(bounds) + "-ot " + format.type + " -scale 0 65535 " +
                           format.range + (format.nbits ? " -co NBITS=" + std::to_string(format.nbits) : "") +
                           (pyramid ? " -co TILED=YES -co BLOCKXSIZE=64 -co BLOCKYSIZE=64 " : " ") + "'" + vrt +
                           "' '" + c.file + "'";
        if (pyramid) make += " && gdaladdo -q -r nearest '" + c.file + "' 2 4";
        makes.push_back(make + " && gdalinfo -mm '" + c.file + "' > '" + c.file + ".info'");
        cases.push_back(c);
      }
  ASSERT_TRUE(RunAll(scratch, "make.txt", makes));
  // GDAL's rendering: a stretch from the darkest to the brightest sample of
  // the colour bands (the full range of the type for 8 bits or fewer), of
  // bands 1 to 3.
  std::vector<std::string> renders;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ifstream in(c.file + ".info");
    const std::string info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    double lo = 0, hi = 0;
    ASSERT_TRUE(GdalRangeOf(info, &lo, &hi, std::min(c.bands, 3))) << info;
    if (std::string(c.format->type) == "Byte") lo = 0, hi = std::atof(std::strchr(c.format->range, ' ') + 1);
    char scale[200];
    std::snprintf(scale, sizeof scale, " -ot Byte -scale %.17g %.17g 0 255 -b 1%s", lo, hi,
                  c.bands >= 3 ? " -b 2 -b 3" : "");
    renders.push_back("gdal_translate -q -of PNM" + std::string(scale) + " '" + c.file + "' '" + c.rendered + "'");
  }
  ASSERT_TRUE(RunAll(scratch, "render.txt", renders));

  OrvWaiLayer* layer = project.GetWai()->GetLayer(0);
  int drawnRight = 0, drawnWrong = 0, refused = 0;
  std::string wrong;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int gdalBands = 0;
    const std::vector<uint8_t> gdal = ReadPnm(c.rendered, &gdalBands);
    ASSERT_FALSE(gdal.empty());
    if (layer->AddImageFile(plat::FromUtf8(c.file).c_str(), nullptr, 0, 0) != 1) {
      // A refusal names the file and why.
      const std::u16string message = layer->GetRefusal();
      EXPECT_NE(message.find(plat::FromUtf8(c.name)), std::u16string::npos) << plat::ToUtf8(message);
      ++refused;
      continue;
    }
    EXPECT_EQ(layer->GetLoadKind(0), c.pyramid ? 2 : 0);
    Draw(c.name);
    const Placement& p = kPlacements[c.pyramid ? 1 : 0];
    int off = 0;
    for (int j = 0; j < kBlocksDown; ++j)
      for (int i = 0; i < kBlocksAcross; ++i) {
        const int x = p.left + (2 * i + 1) * p.width / (2 * kBlocksAcross);
        const int y = p.top + (2 * j + 1) * p.height / (2 * kBlocksDown);
        const uint8_t* want =
            &gdal[((static_cast<size_t>(j) * kBlock + kBlock / 2) * kWidth + i * kBlock + kBlock / 2) * gdalBands];
        const uint32_t got = At(x, y);
        const int r = want[0], g = want[gdalBands == 3 ? 1 : 0], b = want[gdalBands == 3 ? 2 : 0];
        off += std::abs(static_cast<int>(got >> 16) - r) > 1 || std::abs(static_cast<int>((got >> 8) & 0xFF) - g) > 1 ||
               std::abs(static_cast<int>(got & 0xFF) - b) > 1;
      }
    if (off) {
      ++drawnWrong;
      wrong += " " + c.name + "(" + std::to_string(off) + " blocks)";
    } else {
      ++drawnRight;
    }
    ASSERT_EQ(layer->RemoveImage(0), 1);
  }
  std::printf("sample formats: %d drawn right, %d drawn wrong, %d refused\n", drawnRight, drawnWrong, refused);
  EXPECT_EQ(drawnWrong, 0) << wrong;
  EXPECT_EQ(drawnRight + refused, static_cast<int>(cases.size()));

  // Complex samples are no picture: refused, the file and the cause named.
  for (const char* type : {"CInt16", "CFloat32"}) {
    const std::string file = scratch.Path(std::string("complex-") + type + ".tif");
    ASSERT_EQ(std::system(("gdal_translate -q -ot " + std::string(type) + " -a_srs EPSG:6677 -a_ullr 0 100 100 0 '" +
                           cases[0].file + "' '" + file + "'").c_str()),
              0);
    EXPECT_EQ(layer->AddImageFile(plat::FromUtf8(file).c_str(), nullptr, 0, 0), -1) << type;
    EXPECT_EQ(layer->GetImageCount(), 0);
    EXPECT_NE(layer->GetRefusal().find(u"complex-"), std::u16string::npos);
    EXPECT_NE(layer->GetRefusal().find(u"複素数"), std::u16string::npos) << plat::ToUtf8(layer->GetRefusal());
  }
}

}  // namespace wai_deep_sweep
