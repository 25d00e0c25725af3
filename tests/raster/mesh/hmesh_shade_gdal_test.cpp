// Hill shading with diffuse light only against gdaldem hillshade of the same
// grid, light and exaggeration: one pixel per cell, a white ramp and no
// ambient floor, so that each pixel is the shade itself.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/plat_utf8.h"
#include "raster/mesh/hcolor_map.h"
#include "raster/mesh/mesh_bird_view.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/orv_image.h"
#include "mesh_test_util.h"

namespace {

constexpr int kW = 90, kH = 70;
constexpr double kCell = 10;

struct ShadeCase {
  const char* name;
  double azimuth;    // the ramp's, counter-clockwise from north
  double elevation;  // degrees above the horizon
  double exaggeration;
  double (*terrain)(int, int);
  double meanTolerance, maxTolerance;
  int creaseColumn = -10;  // a column where the slope breaks, left out
};

double Hills(int c, int r) { return 60 * std::sin(c / 9.0) * std::cos(r / 11.0) + 0.8 * c; }
double Ridge(int c, int r) { return 150 - std::fabs(c - 45.0) * 3 + 0.5 * r; }
double Bowl(int c, int r) { return 0.02 * ((c - 45.0) * (c - 45.0) + (r - 35.0) * (r - 35.0)); }

class ShadeAgainstGdaldem : public ::testing::TestWithParam<ShadeCase> {
 protected:
  void SetUp() override {
    if (std::system("command -v gdaldem >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdaldem is not installed";
  }
  TestScratch dir;
};

// gdaldem's hillshade of the grid as a byte per cell, north row first.
std::vector<uint8_t> GdaldemShade(const TestScratch& dir, const std::string& asc, double azimuth, double elevation,
                                  double z) {
  const std::string tif = dir.Path("shade.tif"), raw = dir.Path("shade.raw");
  char args[160];
  std::snprintf(args, sizeof args, " -az %.6f -alt %.6f -z %.6f -compute_edges ", azimuth, elevation, z);
  EXPECT_EQ(std::system(("gdaldem hillshade -q" + std::string(args) + mesh_test::Quote(asc) + " " +
                         mesh_test::Quote(tif) + " && gdal_translate -q -of ENVI " + mesh_test::Quote(tif) + " " +
                         mesh_test::Quote(raw))
                            .c_str()),
            0);
  std::ifstream in(raw, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_P(ShadeAgainstGdaldem, DiffuseShadeAgreesWithinTolerance) {
  const ShadeCase& shade = GetParam();
  const std::string asc = dir.Write("t.asc", mesh_test::AsciiGrid(kW, kH, 0, 0, kCell, shade.terrain));
  OrvHMesh mesh;
  ASSERT_EQ(mesh.ImportFile(plat::FromUtf8(asc)), 1);
  HColorMap ramp;
  HColorEntry white[2];
  white[0].Color = white[1].Color = 0xFFFFFF;
  white[0].Height = -1000, white[1].Height = 1000;
  ramp.SetEntries(white, 2);
  ramp.Ambient = 0;
  ramp.Diffuse = 1e9;  // the specular weight falls to 1e-9
  ramp.LightAzimuth = shade.azimuth, ramp.LightElevation = shade.elevation;
  ramp.Exaggeration = shade.exaggeration;
  PackedDib* target = OrvAllocDib(kW, kH, 24, 0);
  ASSERT_NE(target, nullptr);
  MeshBirdView model;
  ASSERT_EQ(mesh.DrawShaded(target, 0, 0, 1, 1, &model, &ramp, nullptr), 1);
  // gdaldem's azimuth runs clockwise from north.
  const std::vector<uint8_t> reference =
      GdaldemShade(dir, asc, std::fmod(360 - shade.azimuth, 360), shade.elevation, shade.exaggeration);
  ASSERT_EQ(reference.size(), static_cast<size_t>(kW * kH));
  const uint32_t stride = QyDibStride(kW * 24);
  double sum = 0;
  int worst = 0, count = 0;
  // Both shade a cell from the slope around it; ours from the triangle to
  // the north-east neighbours, gdaldem from its 3 x 3 window, so the outer
  // ring (where the two fill edges differently) is left out. Over smooth
  // ground they agree within 4 grey levels on average and 16 at worst (the
  // triangle's slope lies half a cell from the 3 x 3 window's centre); at a
  // crease the two slopes differ by the crease itself.
  for (int r = 1; r < kH - 2; ++r) {
    for (int c = 1; c < kW - 2; ++c) {
      if (std::abs(c - shade.creaseColumn) <= 1) continue;
      const int ours = QyDibBits(target)[r * stride + 3 * c];
      const int theirs = reference[static_cast<size_t>((kH - 1 - r) * kW + c)];
      const int d = std::abs(ours - theirs);
      sum += d, worst = std::max(worst, d), ++count;
    }
  }
  QyDibFree(target);
  const double mean = sum / count;
  EXPECT_LE(mean, shade.meanTolerance) << "worst " << worst;
  EXPECT_LE(worst, shade.maxTolerance) << "mean " << mean;
}

INSTANTIATE_TEST_SUITE_P(Terrains, ShadeAgainstGdaldem,
                         ::testing::Values(ShadeCase{"HillsNorthWest", 45, 45, 1, Hills, 4, 16},
                                           ShadeCase{"HillsLowSouth", 180, 30, 2, Hills, 4, 16},
                                           ShadeCase{"RidgeEast", 270, 50, 1, Ridge, 4, 16, 45},
                                           ShadeCase{"BowlSteep", 100, 60, 3, Bowl, 4, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
