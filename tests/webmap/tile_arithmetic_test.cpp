// Web Mercator tile arithmetic against PROJ's cs2cs (EPSG:4326 to EPSG:3857).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "webmap/orv_cjbk.h"
#include "webmap/tile_arithmetic.h"

namespace {

// Columns count east from -kHalfWorld and rows south from +kHalfWorld, so a tile at zoom z is 2 *
// kHalfWorld / 2^z metres wide; at zoom 1 that is kHalfWorld itself.
constexpr double kHalfWorld = 20037508.342789244;  // metres, half the Web Mercator square

struct LonLat {
  double lon, lat;
};

// Web Mercator metres of the points through cs2cs (input latitude first).
std::vector<std::pair<double, double>> Cs2cs(const std::vector<LonLat>& points) {
  // The points go through a temporary file because popen gives a pipe in one direction only, and
  // here it is used for reading the results.
  std::string input;
  for (const LonLat& p : points) {
    char line[96];
    std::snprintf(line, sizeof line, "%.15f %.15f\n", p.lat, p.lon);
    input += line;
  }
  // mkstemp writes the final name into this array, so it must be writable.
  char name[] = "/tmp/velunor-cs2cs-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return {};
  FILE* f = fdopen(fd, "w");
  std::fputs(input.c_str(), f);
  // Closing flushes the buffered points; cs2cs must not start before they are in the file.
  std::fclose(f);
  const std::string command = std::string("cs2cs -f %.6f EPSG:4326 EPSG:3857 < ") + name;
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<std::pair<double, double>> out;
  char buffer[256];
  // If cs2cs cannot run, the shell's output is empty and so is the result, which the callers
  // detect by comparing sizes.
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::istringstream line(buffer);
    double x = 0, y = 0;
    line >> x >> y;
    out.emplace_back(x, y);
  }
  if (pipe != nullptr) pclose(pipe);
  std::remove(name);
  return out;
}

}  // namespace

// Corners and places of all zooms are collected first, so cs2cs is started only twice for the
// whole test.
TEST(TileArithmetic, TileEdgesAndTileNumbersAgreeWithPROJForZoom0To18) {
  // Tiles over Japan, the equator, the southern hemisphere and the poles'
  // limits; their corners in degrees go through cs2cs and must land on the
  // exact Web Mercator grid lines of the tile, within 1 mm.
  const LonLat places[] = {{139.7671, 35.6812}, {141.3545, 43.0621}, {-0.0001, 0.0001},
                           {-70.6693, -33.4489}, {179.999, 85.0}, {-179.999, -85.0}};
  std::vector<LonLat> corners;
  std::vector<std::pair<double, double>> expected;
  std::vector<LonLat> samples;
  for (int z = 0; z <= 18; ++z) {
    const double n = std::ldexp(1.0, z), size = 2 * kHalfWorld / n;
    for (const LonLat& place : places) {
      double column = 0, row = 0;
      ASSERT_EQ(1, LonLatToTileXY(place.lon, place.lat, z, &column, &row));
      samples.push_back(place);
      const int x = static_cast<int>(std::floor(column)), y = static_cast<int>(std::floor(row));
      TileLonLatRect rect;
      ASSERT_EQ(1, TileToLonLatRect(x, y, z, &rect));
      corners.push_back({rect.x1, rect.y2});  // north-west
      // For Tokyo at zoom 1 the tile is x = 1, y = 0: its north-west corner is expected at (0,
      // kHalfWorld) and its south-east one at (kHalfWorld, 0).
      expected.emplace_back(-kHalfWorld + x * size, kHalfWorld - y * size);
      corners.push_back({rect.x2, rect.y1});  // south-east
      expected.emplace_back(-kHalfWorld + (x + 1) * size, kHalfWorld - (y + 1) * size);
    }
  }
  const auto metres = Cs2cs(corners);
  // Must stop the test here, because the loop below indexes metres by corner.
  ASSERT_EQ(corners.size(), metres.size()) << "cs2cs (proj-bin) must be installed";
  for (size_t i = 0; i < corners.size(); ++i) {
    EXPECT_NEAR(expected[i].first, metres[i].first, 1e-3) << "corner " << i;
    EXPECT_NEAR(expected[i].second, metres[i].second, 1e-3) << "corner " << i;
  }
  // And the fractional tile position of each place is where PROJ puts it.
  const auto placeMetres = Cs2cs(samples);
  ASSERT_EQ(samples.size(), placeMetres.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    // Each zoom added one sample per place, so the index gives the zoom back: with six places,
    // sample 13 belongs to zoom 2.
    const int z = static_cast<int>(i / std::size(places));
    const double n = std::ldexp(1.0, z), size = 2 * kHalfWorld / n;
    double column = 0, row = 0;
    LonLatToTileXY(samples[i].lon, samples[i].lat, z, &column, &row);
    // The difference is in tiles, so the 1 mm tolerance is divided by the tile's width in metres.
    EXPECT_NEAR((placeMetres[i].first + kHalfWorld) / size, column, 1e-3 / size);
    EXPECT_NEAR((kHalfWorld - placeMetres[i].second) / size, row, 1e-3 / size);
  }
}

TEST(TileArithmetic, WorldTileClampedRowsAndPoleLatitudes) {
  TileLonLatRect world;
  ASSERT_EQ(1, TileToLonLatRect(0, 0, 0, &world));
  EXPECT_DOUBLE_EQ(-180, world.x1);
  EXPECT_DOUBLE_EQ(180, world.x2);
  EXPECT_NEAR(kWebMercatorLatLimit, world.y2, 1e-9);
  EXPECT_NEAR(-kWebMercatorLatLimit, world.y1, 1e-9);
  TileLonLatRect above;
  // Row -1 lies above the grid, and its north edge is held at the latitude limit.
  TileToLonLatRect(3, -1, 7, &above);
  EXPECT_NEAR(kWebMercatorLatLimit, above.y2, 1e-9);
  EXPECT_EQ(0, TileToLonLatRect(0, 0, 27, &above));
  EXPECT_EQ(0, TileToLonLatRect(0, 0, -1, &above));
  double c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  // The Mercator row of a pole is infinite, so latitude 90 must give the same row as the limit.
  LonLatToTileXY(10, 90, 5, &c1, &r1);
  LonLatToTileXY(10, kWebMercatorLatLimit, 5, &c2, &r2);
  EXPECT_DOUBLE_EQ(r2, r1);
  EXPECT_EQ(0, LonLatToTileXY(0, 0, 27, &c1, &r1));
  double minX, minY, maxX, maxY;
  // The corners are passed larger first, yet the range must come out with each minimum below its
  // maximum.
  RectToTileRange({140, 36, 139, 35}, 10, &minX, &minY, &maxX, &maxY);
  EXPECT_LT(minX, maxX);
  EXPECT_LT(minY, maxY);
}

// The flags move the bounds of the chosen zoom. A span of 360 over 256 pixels gives 5, 3 or 0 with
// flags 0, 1 and 3; a tiny span stops at 18, at 19 with 0x1000, or at the value in the bits from 8
// up when 0x10000 is set. A zero or vanishingly small span gives -1.
TEST(TileArithmetic, ZoomChoiceFloorsCeilingsAndFlags) {
  struct Case {
    double span, pixels;
    int flags, zoom;
  } cases[] = {
      {360, 256, 0, 5},       {360, 256, 1, 3},       {360, 256, 3, 0},
      {0.0001, 1920, 0, 18},  {0.0001, 1920, 0x1000, 19}, {0.0001, 1920, 0x10000 | (12 << 8), 12},
      {0, 256, 0, -1},        {1e-9, 1920, 0, -1},    {0.01, 800, 0, 17},
  };
  // The case of 0.01 over 800 pixels meets no bound: with 256-pixel tiles it asks for 360 / 0.01 *
  // 800 / 256 = 112500 tiles around the world, between 2^16 and 2^17, and 17 is chosen.
  for (const Case& c : cases)
    EXPECT_EQ(c.zoom, ChooseTileZoom(c.span, c.pixels, c.flags)) << c.span << " " << c.pixels << " " << c.flags;
  // Here the floor and ceiling are passed directly; the same two spans land on 7 and 12.
  EXPECT_EQ(7, TileZoomForScale(360, 256, 7, 12));
  EXPECT_EQ(12, TileZoomForScale(0.0001, 1920, 7, 12));
  EXPECT_EQ(-1, TileZoomForScale(0, 256, 0, 18));
}

TEST(TileArithmetic, ClampZoomAndPrintSheet) {
  OrvCJBK background;
  background.MaxZoom = 16;
  EXPECT_EQ(16, background.ClampZoom(17, 3));
  // A zoom that is too low is raised, as 12 becomes 15 here, while the line above lowers 17 to
  // MaxZoom.
  EXPECT_EQ(15, background.ClampZoom(12, 3));
  background.MaxZoom = -1;
  // A MaxZoom of -1 sets no ceiling of its own.
  EXPECT_EQ(17, background.ClampZoom(17, 3));
  background.MaxZoom = 19;
  EXPECT_EQ(17, background.ClampZoom(17, 3));
  // 4960 by 3508 pixels is an A3 sheet at 300 dots per inch; one pixel more on the long side is
  // refused.
  EXPECT_EQ(1, FitsPrintSheet(300, 4960, 3508));
  EXPECT_EQ(0, FitsPrintSheet(300, 4961, 3508));
  // 4900 by 4900 is 24,010,000 pixels against the sheet's 17,399,680.
  EXPECT_EQ(0, FitsPrintSheet(300, 4900, 4900));  // within both sides, too large an area
}
