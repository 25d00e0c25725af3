// Terrain heights under points of the survey layer (plane zone IX): a TIN in
// another plane zone and an elevation mesh in degrees, each asked in its own
// system; the mesh's heights are GDAL's bilinear values between the cell
// centres of the same grid written as a GeoTIFF.
#include "mapview/map_terrain_height.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../raster/mesh/mesh_test_util.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/tin/orv_tin.h"
#include "track_fixture.h"

namespace {

class TerrainHeightTest : public TrackFixture {
 protected:
  // A TIN in zone X over the triangle of the three points given in the
  // survey layer's zone IX, heights as given.
  void AddTinInZoneTen(const _FPOINT (&corners)[3]) {
    auto* tin = new OrvTin();
    CoordBlock block = survey->GetBlock();
    block.RectKei = 10;
    tin->SetBlock(block);
    tin->Recompute();
    for (const _FPOINT& c : corners) {
      _FPOINT there;
      CoordInfo::ConvertPoints(*survey, &c, *tin, &there, 1);
      tin->AppendPoint(there.x, there.y, c.z);
    }
    tin->AppendTriangle(1, 2, 3);
    tin->OrientTriangles();
    project->AddTin(tin);
  }
  // A mesh in degrees over the survey area, 0.1 m a stored step, written as a
  // GeoTIFF too.
  void AddDegreeMesh() {
    _FPOINT sw, ne;
    ASSERT_EQ(survey->ToLonLat(_FPOINT(kSurveyCx - 250, kSurveyCy - 200, 0), sw), 1);
    ASSERT_EQ(survey->ToLonLat(_FPOINT(kSurveyCx + 250, kSurveyCy + 200, 0), ne), 1);
    auto* mesh = new OrvHMesh();
    mesh_test::FillMesh(mesh, 60, 50, QyDRect(sw.x, sw.y, ne.x, ne.y), kHMeshDegrees, 0.1,
                        [](int c, int r) { return 500 + 37 * c + 13 * r; });
    mesh->JGD = survey->GetBlock().JGD;
    ASSERT_EQ(mesh->ExportFile(plat::FromUtf8(tif)), 1);
    OrvHMeshMgr* manager = project->GetOrMakeHMeshMgr();
    ASSERT_EQ(manager->AddMeshChecked(mesh), 1);
    manager->Rebuild(0);
    ASSERT_TRUE(manager->IsDegrees());
  }
  // GDAL's bilinear heights between the cell centres around the points:
  // the map tools' lookup blends the four centres around a point.
  std::vector<double> GdalHeights(const std::vector<_FPOINT>& points) {
    std::vector<double> heights;
    for (const _FPOINT& p : points) {
      _FPOINT l;
      survey->ToLonLat(p, l);
      heights.push_back(mesh_test::GdalBilinearAt(tif, l.x, l.y, scratch.Path("point.tif")));
    }
    return heights;
  }

  TestScratch scratch;
  std::string tif = scratch.Path("mesh.tif");
};

const _FPOINT kA(kSurveyCx - 40, kSurveyCy - 30), kB(kSurveyCx + 60, kSurveyCy + 20);

TEST_F(TerrainHeightTest, NoSurfaceGivesNoHeight) {
  const _FPOINT ends[2] = {kA, kB};
  double heights[2] = {7, 7};
  EXPECT_EQ(TerrainHeightsAt(project, *survey, ends, 2, heights), 0);
  EXPECT_EQ(TerrainHeightsAt(nullptr, *survey, ends, 2, heights), 0);
}

TEST_F(TerrainHeightTest, AMeshInDegreesAnswersAtTheConvertedPoints) {
  if (!mesh_test::HaveGdal()) GTEST_SKIP() << "no GDAL tools";
  AddDegreeMesh();
  const std::vector<_FPOINT> points = {kA, kB, {kSurveyCx, kSurveyCy}, {kSurveyCx + 190, kSurveyCy - 140}};
  const std::vector<double> expected = GdalHeights(points);
  for (size_t i = 0; i < points.size(); ++i) {
    double h = 0;
    ASSERT_EQ(TerrainHeightsAt(project, *survey, &points[i], 1, &h), 1) << i;
    EXPECT_NEAR(h, expected[i], 1e-4) << i;  // GDAL reads the heights as 32-bit floats
  }
  // Outside the mesh: none.
  const _FPOINT far(kSurveyCx + 5000, kSurveyCy);
  double h = 0;
  EXPECT_EQ(TerrainHeightsAt(project, *survey, &far, 1, &h), 0);
}

TEST_F(TerrainHeightTest, BothEndsComeFromTheTinOrBothFromTheMeshes) {
  if (!mesh_test::HaveGdal()) GTEST_SKIP() << "no GDAL tools";
  AddDegreeMesh();
  // A TIN in zone X whose triangle holds A but not B, plane z = 100 + x/10.
  auto plane = [](const _FPOINT& p) { return 100 + (p.x - kSurveyCx) / 10; };
  _FPOINT corners[3] = {{kSurveyCx - 100, kSurveyCy - 100}, {kSurveyCx - 100, kSurveyCy + 100}, {kSurveyCx + 100, kSurveyCy - 100}};
  for (_FPOINT& c : corners) c.z = plane(c);
  AddTinInZoneTen(corners);
  const std::vector<double> mesh = GdalHeights({kA, kB});
  struct Case {
    const char* what;
    _FPOINT from, to;
    double h1, h2;
  } cases[] = {
      // A lies in the TIN, B only in the mesh: both from the mesh.
      {"A in the TIN, B outside", kA, kB, mesh[0], mesh[1]},
      // Both in the TIN: the TIN's heights, converted into zone X first.
      {"both in the TIN", kA, {kSurveyCx - 80, kSurveyCy - 80}, plane(kA), plane({kSurveyCx - 80, kSurveyCy - 80})},
  };
  for (const Case& c : cases) {
    const _FPOINT ends[2] = {c.from, c.to};
    double heights[2] = {0, 0};
    ASSERT_EQ(TerrainHeightsAt(project, *survey, ends, 2, heights), 1) << c.what;
    EXPECT_NEAR(heights[0], c.h1, 1e-3) << c.what;
    EXPECT_NEAR(heights[1], c.h2, 1e-3) << c.what;
    EXPECT_NE(heights[0], heights[1]) << c.what;
  }
}

}  // namespace
