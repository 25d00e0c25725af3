// The Shapefile reader and writer on the Mercator converter: sets that
// ogr2ogr projects to Web Mercator (EPSG:3857) and World Mercator
// (EPSG:3395) read back as the degrees that went in, and the writer's
// Mercator output equal to ogr2ogr's metres for the same points, over the
// whole longitude range and out to 89.99 degrees of latitude; a point
// beyond the projection's range is written at its edge.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "exchange/geojson_import.h"
#include "exchange/shp_export.h"
#include "exchange/shp_import.h"
#include "layers/orv_layer.h"
#include "ogr_table.h"
#include "platform/plat_utf8.h"

namespace {

struct MercatorSet {
  const char* epsg;
  uint32_t option;
  int kind;  // the reader's Mercator kind
};

const MercatorSet kMercatorSets[] = {{"EPSG:3857", kShpWebMercator, 1}, {"EPSG:3395", kShpWorldMercator, 2}};

struct LonLat {
  double lon, lat;
};

// Every 30 degrees of longitude from -180 to 180 at latitudes out to 89.99.
std::vector<LonLat> MercatorGrid() {
  std::vector<LonLat> points;
  for (double lon = -180; lon <= 180; lon += 30)
    for (double lat : {-89.99, -85.0, -60.25, -35.5, 0.0, 20.125, 35.5, 66.5, 85.0, 89.99}) points.push_back({lon, lat});
  return points;
}

std::string GeoJsonPoints(const std::vector<LonLat>& points) {
  std::string text = R"({"type":"FeatureCollection","features":[)";
  char buffer[160];
  for (size_t i = 0; i < points.size(); ++i) {
    std::snprintf(buffer, sizeof buffer,
                  R"(%s{"type":"Feature","properties":{"id":%zu},"geometry":{"type":"Point","coordinates":[%.17g,%.17g]}})",
                  i ? "," : "", i + 1, points[i].lon, points[i].lat);
    text += buffer;
  }
  return text + "]}";
}

// x and y of each row's "POINT (x y)", by the row's id.
std::vector<LonLat> MercatorPointsOf(const OgrTable& table) {
  std::vector<LonLat> out(table.rows.size(), {NAN, NAN});
  const std::regex point(R"(POINT \(([-0-9.e+]+) ([-0-9.e+]+)\))");
  for (const auto& row : table.rows) {
    std::smatch m;
    const size_t id = std::stoul(row.at("id"));
    if (id >= 1 && id <= out.size() && std::regex_search(row.at("WKT"), m, point))
      out[id - 1] = {std::stod(m[1]), std::stod(m[2])};
  }
  return out;
}

class ShpMercator : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
    grid = MercatorGrid();
    std::ofstream(scratch.Path("grid.geojson"), std::ios::binary) << GeoJsonPoints(grid);
  }
  // ogr2ogr's projection of the grid into name.shp.
  void Project(const std::string& name, const std::string& epsg) {
    int status = 0;
    const std::string out = RunCommand("ogr2ogr -f 'ESRI Shapefile' -s_srs EPSG:4326 -t_srs " + epsg + " '" +
                                           scratch.Path(name + ".shp") + "' '" + scratch.Path("grid.geojson") + "' 2>&1",
                                       &status);
    ASSERT_EQ(status, 0) << out;
  }
  std::vector<LonLat> grid;
  TestScratch scratch;
};

TEST_F(ShpMercator, ProjectedSetsReadBackAsTheirDegrees) {
  for (const MercatorSet& set : kMercatorSets) {
    SCOPED_TRACE(set.epsg);
    ASSERT_NO_FATAL_FAILURE(Project("in", set.epsg));
    ShpImport2 reader;
    ASSERT_EQ(reader.Open(plat::FromUtf8(scratch.Path("in.shp")), 0, nullptr), 1);
    EXPECT_EQ(reader.GetMercatorKind(), set.kind);
    ASSERT_EQ(reader.Points().size(), grid.size());
    for (size_t i = 0; i < grid.size(); ++i) {
      SCOPED_TRACE(std::to_string(grid[i].lon) + " " + std::to_string(grid[i].lat));
      // A millimetre on the ground is about 9e-9 degrees of latitude.
      EXPECT_NEAR(reader.Points()[i].p.y, grid[i].lat, 9e-9);
      EXPECT_NEAR(reader.Points()[i].p.x, grid[i].lon, 9e-9);
    }
  }
}

TEST_F(ShpMercator, MercatorOutputEqualsOgr2ogrsMetres) {
  std::vector<LonLat> beyond = grid;
  beyond.push_back({139.75, 89.995});
  beyond.push_back({139.75, -89.995});
  std::ofstream(scratch.Path("beyond.geojson"), std::ios::binary) << GeoJsonPoints(beyond);
  GeoJsonImport importer;
  ASSERT_EQ(importer.ImportFile(plat::FromUtf8(scratch.Path("beyond.geojson")), nullptr), 1);
  std::unique_ptr<OrvLayer> layer(importer.DetachLayer());
  ASSERT_TRUE(layer);
  for (const MercatorSet& set : kMercatorSets) {
    SCOPED_TRACE(set.epsg);
    ASSERT_NO_FATAL_FAILURE(Project("ref", set.epsg));
    const std::vector<LonLat> want = MercatorPointsOf(ReadWithOgr(scratch.Path("ref.shp"), scratch.Path("ref.csv")));
    ASSERT_EQ(want.size(), grid.size());
    ShpExport writer;
    writer.SetZOutput(0);
    ASSERT_EQ(writer.Export(plat::FromUtf8(scratch.Path("out.shp")), layer.get(), 0x1701 | set.option), 1);
    const std::vector<LonLat> got = MercatorPointsOf(ReadWithOgr(scratch.Path("out.shp"), scratch.Path("out.csv")));
    ASSERT_EQ(got.size(), beyond.size());
    for (size_t i = 0; i < grid.size(); ++i) {
      SCOPED_TRACE(std::to_string(grid[i].lon) + " " + std::to_string(grid[i].lat));
      EXPECT_NEAR(got[i].lon, want[i].lon, 1e-3);
      EXPECT_NEAR(got[i].lat, want[i].lat, 1e-3);
    }
    // Beyond 89.99 degrees: at the map's edge, where 89.99 degrees goes.
    const size_t edge = grid.size() - 1;  // (180, 89.99)
    EXPECT_NEAR(got[grid.size()].lat, want[edge].lat, 1e-3);
    EXPECT_NEAR(got[grid.size() + 1].lat, -want[edge].lat, 1e-3);
  }
}

}  // namespace
