// Imports of grids that GDAL wrote (GeoTIFF of every sample depth, ASCII
// grids, SRTM tiles, BIL with its header), checked against what gdalinfo
// and gdallocationinfo say of the same files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/plat_utf8.h"
#include "raster/mesh/orv_hmesh.h"
#include "mesh_test_util.h"

using mesh_test::AsciiGrid;
using mesh_test::GdalValueAt;
using mesh_test::Quote;

namespace {

// The grid is not square, so a swap of width and height shows up. It spans x from -3000 to -3000 +
// 23 * 10 = -2770 and y from 12000 to 12170.
constexpr int kW = 23, kH = 17;
constexpr double kX1 = -3000, kY1 = 12000, kCell = 10;

// Rounding to eighths keeps heights exact in binary, in Float32 and in whole millimetres (0.125 m
// is 125). For the small grid the result stays between 10 and 103, so it fits a Byte sample and
// never equals 0 or 255.
double Terrain(int c, int r) { return std::round((40 + 30 * std::sin(c / 4.0) * std::cos(r / 5.0) + c * 1.5) * 8) / 8; }

struct DepthCase {
  const char* type;
  const char* extra;
  // A stored 41125 with factor 0.001 means 41.125 m.
  double factorBack;  // metres per stored unit expected
};

// Runs the same checks once per sample type. A skip raised in SetUp keeps the test body from
// running, so no test calls a missing tool.
class GdalImport : public ::testing::TestWithParam<DepthCase> {
 protected:
  void SetUp() override {
    if (!mesh_test::HaveGdal()) GTEST_SKIP() << "gdal-bin is not installed";
  }
  TestScratch dir;
};

// Points inside and on cell centres, edges and corners of the grid.
std::vector<std::pair<double, double>> Probes() {
  std::vector<std::pair<double, double>> points;
  // Fractions of the extent give 25 points. 0.5 falls on the centre of column 11 and row 8, where
  // a blend must return that cell alone; 0.98 lies beyond the last column's centre.
  for (double fx : {0.03, 0.21, 0.5, 0.77, 0.98})
    for (double fy : {0.04, 0.33, 0.5, 0.61, 0.97}) points.emplace_back(kX1 + fx * kW * kCell, kY1 + fy * kH * kCell);
  return points;
}

TEST_P(GdalImport, ExtentCellsAndHeightsAgreeWithGdal) {
  const DepthCase& depth = GetParam();
  // Integer types get heights rounded beforehand, so the comparison doesn't depend on how GDAL
  // rounds when it converts.
  const bool integral = std::string(depth.type) != "Float32" && std::string(depth.type) != "Float64";
  const bool bytes = std::string(depth.type) == "Byte";
  auto value = [&](int c, int r) {
    // -9999 doesn't fit a Byte, and 255 is above every terrain height, so no real cell is taken
    // for the void.
    if (c == 3 && r == 4) return bytes ? 255.0 : -9999.0;  // the no-data value of the grid
    const double v = Terrain(c, r);
    return integral ? std::round(v) : v;
  };
  const std::string asc = dir.Write("g.asc", AsciiGrid(kW, kH, kX1, kY1, kCell, value, bytes ? 255 : -9999));
  const std::string tif = dir.Path("g.tif");
  // EPSG:6677 is zone IX of the Japanese plane rectangular system on JGD2011, which the mesh must
  // report as KEI 9 and JGD 2.
  ASSERT_EQ(std::system(("gdal_translate -q -a_srs EPSG:6677 -ot " + std::string(depth.type) + " " + depth.extra +
                         " " + Quote(asc) + " " + Quote(tif))
                            .c_str()),
            0);
  OrvHMesh mesh;
  ASSERT_EQ(mesh.ImportFile(plat::FromUtf8(tif)), 1);
  EXPECT_EQ(mesh.Title, u"g");
  EXPECT_EQ(mesh.Width, kW);
  EXPECT_EQ(mesh.Height, kH);
  EXPECT_EQ(mesh.CoordType, kHMeshPlane);
  EXPECT_EQ(mesh.KEI, 9);
  EXPECT_EQ(mesh.JGD, 2);
  // gdalinfo's corners.
  const std::string info = RunCommand("gdalinfo " + Quote(tif));
  EXPECT_NE(info.find("Lower Left  (   -3000.000,   12000.000)"), std::string::npos) << info;
  EXPECT_NE(info.find("Upper Right (   -2770.000,   12170.000)"), std::string::npos) << info;
  EXPECT_DOUBLE_EQ(mesh.Rect.x1, kX1);
  EXPECT_DOUBLE_EQ(mesh.Rect.y1, kY1);
  EXPECT_DOUBLE_EQ(mesh.Rect.x2, kX1 + kW * kCell);
  EXPECT_DOUBLE_EQ(mesh.Rect.y2, kY1 + kH * kCell);
  EXPECT_DOUBLE_EQ(mesh.HeightFactor, depth.factorBack);
  EXPECT_DOUBLE_EQ(mesh.UPP, kCell);
  // Every cell equals the grid's value; the no-data cell is the marker.
  for (int r = 0; r < kH; ++r)
    for (int c = 0; c < kW; ++c) {
      const int32_t stored = mesh.Cells[static_cast<size_t>(r * kW + c)];
      if (c == 3 && r == 4) {
        // Only the fact that it is a marker is checked. A marker is not a height, so the cell is
        // left out of the scaled comparison below.
        EXPECT_TRUE(IsHMeshMarker(stored));
        continue;
      }
      // The tolerance is one stored unit of 0.001 m. ASSERT ends the test at the first wrong cell
      // instead of reporting hundreds.
      ASSERT_NEAR(stored * mesh.HeightFactor, value(c, r), 1e-3) << c << "," << r;
    }
  // Heights at points: the containing cell (mode 0) is what gdallocationinfo
  // reports; mode 1 blends the four centres that it reports around the point.
  const std::vector<std::pair<double, double>> probes = Probes();
  // Four centres are appended per probe, so those of probe p are entries 4p to 4p + 3.
  std::vector<std::pair<double, double>> centres;
  for (auto [x, y] : probes) {
    // Subtracting 0.5 measures from cell centres instead of cell edges. For x = -2993.1 this gives
    // 0.69 - 0.5 = 0.19, so the point lies between the centres of columns 0 and 1, at -2995 and
    // -2985.
    const double cx0 = std::floor((x - kX1) / kCell - 0.5), cy0 = std::floor((y - kY1) / kCell - 0.5);
    // South-west, north-west, north-east, south-east: the order in which the values go to
    // BilinearBlend below.
    for (auto [i, j] : {std::pair{cx0, cy0}, {cx0, cy0 + 1}, {cx0 + 1, cy0 + 1}, {cx0 + 1, cy0}})
      centres.emplace_back(kX1 + (i + 0.5) * kCell, kY1 + (j + 0.5) * kCell);
  }
  const std::vector<double> contained = mesh_test::GdalValuesAt(tif, probes);
  // Some centres lie off the grid, such as column 23 for the fraction 0.98. They still need an
  // entry each, or the 4 * p indexing would shift.
  const std::vector<double> around = mesh_test::GdalValuesAt(tif, centres);
  const double noData = bytes ? 255 : -9999;
  for (size_t p = 0; p < probes.size(); ++p) {
    const auto [x, y] = probes[p];
    double h = 0;
    // The probes fall in columns 0, 4, 11, 17 and 22, so none hits the no-data cell in column 3
    // and a height must be found.
    ASSERT_NE(mesh.HeightAt(x, y, &h, 0), 0);
    EXPECT_NEAR(h, contained[p], 1e-3) << x << "," << y;
    const double gx = (x - kX1) / kCell - 0.5, gy = (y - kY1) / kCell - 0.5;
    const double cx0 = std::floor(gx), cy0 = std::floor(gy);
    // Near the border fewer than four centres exist, so there is no GDAL blend to compare with.
    if (cx0 < 0 || cy0 < 0 || cx0 + 1 >= kW || cy0 + 1 >= kH) continue;
    const double* c4 = &around[4 * p];
    if (c4[0] == noData || c4[1] == noData || c4[2] == noData || c4[3] == noData) continue;
    double blended = 0, expected = 0;
    ASSERT_NE(mesh.HeightAt(x, y, &blended, 1), 0);
    // The weights are the fractions of a cell past the south-west centre, from 0 up to but not
    // including 1.
    BilinearBlend(gx - cx0, gy - cy0, c4[0], c4[1], c4[2], c4[3], &expected);
    EXPECT_NEAR(blended, expected, 1e-3) << x << "," << y;
  }
}

// The sample type becomes the test's name suffix, so it must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Depths, GdalImport,
                         ::testing::Values(DepthCase{"Byte", "-a_nodata 255", 0.001},
                                           DepthCase{"Int16", "", 0.001}, DepthCase{"Float32", "", 0.001},
                                           DepthCase{"Float64", "", 0.001}, DepthCase{"Int32", "", 0.001}),
                         [](const auto& info) { return std::string(info.param.type); });

class GdalFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mesh_test::HaveGdal()) GTEST_SKIP() << "gdal-bin is not installed";
  }
  TestScratch dir;
};

TEST_F(GdalFormats, AsciiGridFromGdalReadsItsCellsInMillimetres) {
  const std::string src = dir.Write("s.asc", AsciiGrid(kW, kH, kX1, kY1, kCell, Terrain));
  const std::string asc = dir.Path("out.asc");
  ASSERT_EQ(std::system(("gdal_translate -q -of AAIGrid " + Quote(src) + " " + Quote(asc)).c_str()), 0);
  OrvHMesh mesh;
  ASSERT_EQ(mesh.ImportFile(plat::FromUtf8(asc)), 1);
  EXPECT_EQ(mesh.Width, kW);
  EXPECT_EQ(mesh.Height, kH);
  EXPECT_DOUBLE_EQ(mesh.Rect.x1, kX1);
  EXPECT_DOUBLE_EQ(mesh.Rect.y2, kY1 + kH * kCell);
  const auto probes = Probes();
  // GDAL reads the very file that was imported, so digits lost in writing the text affect both
  // sides alike.
  const std::vector<double> expected = mesh_test::GdalValuesAt(asc, probes);
  for (size_t p = 0; p < probes.size(); ++p) {
    double h = 0;
    ASSERT_NE(mesh.HeightAt(probes[p].first, probes[p].second, &h, 0), 0);
    EXPECT_NEAR(h, expected[p], 1e-3);
  }
}

TEST_F(GdalFormats, SrtmTileFromGdalAgreesAtEveryProbe) {
  // A 1201 x 1201 grid with heights below sea level and a void.
  auto value = [](int c, int r) {
    if (c == 600 && r == 600) return -32768.0;
    return std::round(200 * std::sin(c / 97.0) + 150 * std::cos(r / 60.0) - 40);
  };
  // 1201 samples cover one degree with both ends included, which leaves 1200 steps.
  const double step = 1.0 / 1200;
  // The grid's origin is a cell corner. Half a step outwards puts the sample centres exactly on
  // 139 and 35 degrees.
  const std::string src = dir.Write("s.asc", AsciiGrid(1201, 1201, 139 - step / 2, 35 - step / 2, step, value, -32768));
  // The SRTM format has no header: the tile's position comes from its file name.
  const std::string hgt = dir.Path("N35E139.hgt");
  ASSERT_EQ(std::system(("gdal_translate -q -of SRTMHGT -ot Int16 -a_srs EPSG:4326 " + Quote(src) + " " + Quote(hgt)).c_str()), 0);
  OrvHMesh mesh;
  ASSERT_EQ(mesh.ImportFile(plat::FromUtf8(hgt)), 1);
  EXPECT_EQ(mesh.Width, 1201);
  EXPECT_EQ(mesh.Height, 1201);
  EXPECT_DOUBLE_EQ(mesh.Rect.x1, 139);
  EXPECT_DOUBLE_EQ(mesh.Rect.y1, 35);
  // 1201 cells of one step each, starting at 139, end one step past 140.
  EXPECT_DOUBLE_EQ(mesh.Rect.x2, 140 + step);
  EXPECT_DOUBLE_EQ(mesh.Rect.y2, 36 + step);
  // Each sample is the south-west corner of its cell here, so the sample
  // GDAL reports at (lon, lat) is the cell whose corner lies there.
  std::vector<std::pair<int, int>> cells;
  std::vector<std::pair<double, double>> points;
  for (int c : {0, 17, 600, 999, 1200})
    for (int r : {0, 33, 600, 1100, 1200}) cells.emplace_back(c, r), points.emplace_back(139 + c * step, 35 + r * step);
  const std::vector<double> values = mesh_test::GdalValuesAt(hgt, points);
  for (size_t p = 0; p < cells.size(); ++p) {
    {
      const int c = cells[p].first, r = cells[p].second;
      const double expected = values[p];
      const int32_t stored = mesh.Cells[static_cast<size_t>(r * 1201 + c)];
      // A void and a height of exactly 0 both import as the sea marker; other samples are stored
      // as whole metres.
      if (expected == -32768) {
        EXPECT_EQ(stored, kHMeshSea);
      } else if (expected == 0) {
        EXPECT_EQ(stored, kHMeshSea);
      } else {
        EXPECT_EQ(stored, static_cast<int32_t>(expected)) << c << "," << r;
      }
    }
  }
}

TEST_F(GdalFormats, BilWithItsHeaderAgreesWithGdal) {
  // Lowering the terrain by 30 gives negative heights too, so sign and byte order are both
  // exercised.
  auto value = [](int c, int r) { return std::round(Terrain(c, r) - 30); };
  const std::string src = dir.Write("s.asc", AsciiGrid(kW, kH, 135, 34, 0.01, value));
  const std::string bil = dir.Path("w.bil");
  ASSERT_EQ(std::system(("gdal_translate -q -of EHdr -ot Int16 -a_srs EPSG:4612 " + Quote(src) + " " + Quote(bil)).c_str()), 0);
  // The BIL heights are big-endian: swap GDAL's little-endian samples and
  // keep its header beside the ".dem".
  std::ifstream in(bil, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  dir.Write("w.dem", bytes);
  std::ifstream hin(dir.Path("w.hdr"));
  std::string header((std::istreambuf_iterator<char>(hin)), std::istreambuf_iterator<char>());
  dir.Write("w.HDR", header);
  OrvHMesh mesh;
  ASSERT_EQ(mesh.ImportFile(plat::FromUtf8(dir.Path("w.dem"))), 1);
  EXPECT_EQ(mesh.Width, kW);
  EXPECT_EQ(mesh.Height, kH);
  EXPECT_NEAR(mesh.Rect.x1, 135, 1e-9);
  EXPECT_NEAR(mesh.Rect.y1, 34, 1e-9);
  EXPECT_NEAR(mesh.Rect.x2, 135 + kW * 0.01, 1e-9);
  std::vector<std::pair<double, double>> points;
  for (auto [fx, fy] : std::vector<std::pair<double, double>>{{0.1, 0.1}, {0.5, 0.5}, {0.9, 0.2}, {0.3, 0.95}})
    points.emplace_back(135 + fx * kW * 0.01, 34 + fy * kH * 0.01);
  // GDAL is asked about the unswapped .bil, since its header describes little-endian samples.
  const std::vector<double> values = mesh_test::GdalValuesAt(bil, points);
  for (size_t p = 0; p < points.size(); ++p) {
    const auto [x, y] = points[p];
    double h = 0;
    const double expected = values[p];
    // A height of 0 is imported as sea and has no height to compare.
    if (expected == 0) continue;
    ASSERT_NE(mesh.HeightAt(x, y, &h, 0), 0);
    EXPECT_NEAR(h, expected, 1e-9);
  }
}

// A BIL of more rows than one read takes, with sea cells: every cell is
// the height GDAL wrote (its own little-endian copy, read back as bytes),
// the sea the sea marker, and the range GDAL computes with 0 as no data.
// Cut inside a row, the file fills the rows it holds and leaves the others 0.
TEST_F(GdalFormats, LargeBilEqualsGdalCellByCellAndACutFileKeepsItsRows) {
  constexpr int kBigW = 701, kBigH = 803;
  // About one cell in eleven is forced to 0 to make sea. The other heights stay within about -60
  // to 3270, inside Int16.
  auto value = [](int c, int r) { return (c * 7 + r * 3) % 11 == 0 ? 0.0 : std::round(Terrain(c, r) * 3 - 90); };
  const std::string src = dir.Write("big.asc", AsciiGrid(kBigW, kBigH, 135, 34, 0.001, value));
  const std::string bil = dir.Path("big.bil");
  ASSERT_EQ(std::system(("gdal_translate -q -of EHdr -ot Int16 " + Quote(src) + " " + Quote(bil)).c_str()), 0);
  std::ifstream in(bil, std::ios::binary);
  std::string little((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Proves that rows have no padding, which the index arithmetic in gdalAt relies on.
  ASSERT_EQ(little.size(), size_t{2} * kBigW * kBigH);
  std::string big = little;
  for (size_t i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
  std::ifstream hin(dir.Path("big.hdr"));
  dir.Write("big.HDR", std::string((std::istreambuf_iterator<char>(hin)), std::istreambuf_iterator<char>()));
  // With 0 declared as no data, GDAL leaves the sea cells out of its minimum and maximum, as the
  // mesh does.
  const std::string range = RunCommand("gdal_translate -q -a_nodata 0 " + Quote(bil) + " " +
                                                  Quote(dir.Path("n.tif")) + " && gdalinfo -mm " +
                                                  Quote(dir.Path("n.tif")) + " | grep 'Computed Min/Max'");
  // GDAL's sample of file row r (row 0 the northern one) and column c.
  const auto gdalAt = [&](int64_t r, int64_t c) {
    const size_t at = static_cast<size_t>(2 * (r * kBigW + c));
    // The casts to uint8_t stop sign extension of the low byte: bytes C4 FF join to 0xFFC4, which
    // is -60.
    return static_cast<int16_t>(static_cast<uint8_t>(little[at]) | static_cast<uint8_t>(little[at + 1]) << 8);
  };
  // The second length is 7311 bytes short: 1118495 bytes hold 797 full rows of 1402 bytes, plus
  // 1101 bytes that end in the middle of a sample.
  for (const size_t length : {big.size(), big.size() - 2 * kBigW * 5 - 301}) {
    SCOPED_TRACE(length);
    dir.Write("big.dem", big.substr(0, length));
    OrvHMesh mesh;
    ASSERT_EQ(mesh.ImportFile(plat::FromUtf8(dir.Path("big.dem"))), 1);
    ASSERT_EQ(mesh.Width, kBigW);
    ASSERT_EQ(mesh.Height, kBigH);
    ASSERT_EQ(mesh.Cells.size(), size_t{kBigW} * kBigH);
    const int64_t rowsHeld = static_cast<int64_t>(length / (2 * kBigW));
    int64_t differing = 0;
    for (int64_t r = 0; r < kBigH; ++r)
      for (int64_t c = 0; c < kBigW; ++c) {
        // File rows run from the north and mesh rows from the south, so file row 0 is mesh row
        // 802.
        const int32_t got = mesh.Cells[static_cast<size_t>((kBigH - 1 - r) * kBigW + c)];
        const int16_t v = r < rowsHeld ? gdalAt(r, c) : 0;
        // Cells of rows not fully held stay plain 0, which differs from the sea marker that a 0 in
        // the file produces.
        const int32_t want = r >= rowsHeld ? 0 : v == 0 ? kHMeshSea : v;
        if (got != want && ++differing <= 5) ADD_FAILURE() << "file row " << r << " column " << c << ": " << got << " " << want;
      }
    // The range was computed from the whole file, so it only applies to the uncut import.
    if (length == big.size())
      EXPECT_EQ(range, "    Computed Min/Max=" + std::to_string(mesh.Min) + ".000," + std::to_string(mesh.Max) + ".000\n");
  }
}

}  // namespace
