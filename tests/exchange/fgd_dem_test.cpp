// The DEM of the fundamental geospatial data: grids written as DEM files in
// the GML and the JPGIS encodings and, for GDAL, as AAIGrid text turned into
// GeoTIFF by gdal_translate; at every cell centre the mesh's height is what
// gdallocationinfo reads there. The kinds, point types and edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "exchange/fgd/fgd_dem.h"
#include "exchange/fgd/fgd_folder.h"
#include "exchange/fgd/fgd_import.h"
#include "fgd_dem_writer.h"
#include "fgd_gml_writer.h"
#include "fgd_read_mode.h"
#include "foundation/qy_progress.h"
#include "ogr_table.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/mesh/hcolor_map.h"
#include "raster/mesh/orv_hmesh_mgr.h"

FGD_TEST_SUITE_IN_BOTH_MODES(FgdDem);

namespace fgd_dem_test {

using fgd_test::Grid;
using fgd_test::GmlDem;
using fgd_test::JpgisDem;
using fgd_test::Sample;

// The same grid as AAIGrid text (no data -9999), placed from the start.
std::string AsciiGrid(const Grid& g) {
  std::vector<double> cells(static_cast<size_t>(g.nx * g.ny), -9999.0);
  size_t at = static_cast<size_t>(g.startY * g.nx + g.startX);
  for (size_t i = 0; i < g.heights.size() && at < cells.size(); ++i, ++at)
    cells[at] = g.types[i].rfind("デ", 0) == 0 ? -9999.0 : g.heights[i];
  std::ostringstream out;
  out.precision(12);
  out << "ncols " << g.nx << "\nnrows " << g.ny << "\nxllcorner " << g.west << "\nyllcorner " << g.south
      << "\ncellsize " << g.dx << "\nNODATA_value -9999\n";
  for (int r = 0; r < g.ny; ++r) {
    for (int c = 0; c < g.nx; ++c) out << (c ? " " : "") << cells[static_cast<size_t>(r * g.nx + c)];
    out << "\n";
  }
  return out.str();
}

struct Read {
  TestScratch scratch;
  FGDImport importer;
  FgdFolderResult result;
  std::string path;
  int extended = 0;  // the importer's extended mode
  void Run(const std::string& name, const std::string& text, QyProgress* progress = nullptr) {
    path = scratch.Path(name);
    fgd_test::WriteFile(path, text);
    FgdFolderOptions options;
    options.treeMode = fgd_test::ReadMode();
    options.extendedMode = extended;
    result = FgdReadFiles({plat::FromUtf8(path)}, options, progress, &importer);
  }
  OrvHMesh* Mesh() const {
    OrvHMeshMgr* manager = result.project ? result.project->GetHMeshMgr(0) : nullptr;
    return manager && manager->GetCount() > 0 ? manager->GetMesh(0) : nullptr;
  }
};

struct CountingProgress : QyProgress {
  int calls = 0;
  int OnProgress(double) override {
    ++calls;
    return 0;
  }
};

}  // namespace fgd_dem_test

// GML and JPGIS DEMs of one grid against GDAL: the mesh's corners are
// gdalinfo's of the GeoTIFF, and at every cell centre the height of the mesh
// equals gdallocationinfo's; no data where GDAL has none.
TEST_P(FgdDem, HeightsAtEveryCellCentreAreGdals) {
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  const fgd_dem_test::Grid grid = fgd_dem_test::Sample(12, 9);
  TestScratch scratch;
  fgd_test::WriteFile(scratch.Path("grid.asc"), fgd_dem_test::AsciiGrid(grid));
  int status = 0;
  RunCommand("gdal_translate -q -oo DATATYPE=Float64 -ot Float64 -of GTiff '" + scratch.Path("grid.asc") + "' '" + scratch.Path("grid.tif") + "'",
             &status);
  ASSERT_EQ(status, 0);
  std::string points;
  for (int r = 0; r < grid.ny; ++r)
    for (int c = 0; c < grid.nx; ++c)
      points += fgd_test::Number(grid.west + (c + 0.5) * grid.dx) + " " +
                fgd_test::Number(grid.North() - (r + 0.5) * grid.dy) + "\n";
  fgd_test::WriteFile(scratch.Path("points.txt"), points);
  std::istringstream gdal(RunCommand("gdallocationinfo -valonly -geoloc '" + scratch.Path("grid.tif") + "' < '" +
                                     scratch.Path("points.txt") + "'"));
  std::vector<double> expected;
  for (double v; gdal >> v;) expected.push_back(v);
  ASSERT_EQ(expected.size(), static_cast<size_t>(grid.nx * grid.ny));
  // The grid's corners as gdalinfo reports them: west, south, east, north.
  std::istringstream corners(RunCommand(
      "gdalinfo -json '" + scratch.Path("grid.tif") +
      "' | python3 -c \"import json,sys; c=json.load(sys.stdin)['cornerCoordinates'];"
      " print(repr(c['lowerLeft'][0]), repr(c['lowerLeft'][1]), repr(c['upperRight'][0]), repr(c['upperRight'][1]))\""));
  double gdalWest = 0, gdalSouth = 0, gdalEast = 0, gdalNorth = 0;
  ASSERT_TRUE(corners >> gdalWest >> gdalSouth >> gdalEast >> gdalNorth);

  for (const bool gml : {true, false}) {
    SCOPED_TRACE(gml ? "GML" : "JPGIS");
    fgd_dem_test::Read read;
    read.Run(gml ? "FG-GML-5339-46-DEM5A-20161001.xml" : "FG-JPS-5339-46-DEM5A-20161001.xml",
             gml ? fgd_dem_test::GmlDem(grid) : fgd_dem_test::JpgisDem(grid));
    OrvHMesh* mesh = read.Mesh();
    ASSERT_NE(mesh, nullptr) << plat::ToUtf8(read.result.messages);
    EXPECT_EQ(mesh->GetWidth(), grid.nx);
    EXPECT_EQ(mesh->GetHeight(), grid.ny);
    QyDRect extent{};
    mesh->GetExtent(&extent);
    EXPECT_NEAR(extent.x1, gdalWest, 1e-9);
    EXPECT_NEAR(extent.y1, gdalSouth, 1e-9);
    EXPECT_NEAR(extent.x2, gdalEast, 1e-9);
    EXPECT_NEAR(extent.y2, gdalNorth, 1e-9);
    size_t i = 0;
    for (int r = 0; r < grid.ny; ++r)
      for (int c = 0; c < grid.nx; ++c, ++i) {
        double height = 0;
        const int64_t cell =
            mesh->HeightAt(grid.west + (c + 0.5) * grid.dx, grid.North() - (r + 0.5) * grid.dy, &height, 0);
        if (expected[i] == -9999.0) {
          EXPECT_EQ(cell, 0) << r << "," << c;
        } else {
          ASSERT_GT(cell, 0) << r << "," << c;
          EXPECT_NEAR(height, expected[i], 1e-9) << r << "," << c;
        }
      }
    EXPECT_DOUBLE_EQ(mesh->GetCellSize(), 5);
    EXPECT_DOUBLE_EQ(mesh->GetCellSizeXY(nullptr), 5) << "the manager keeps the cell size of the DEM kind";
    std::u16string title;
    mesh->GetTitle(&title);
    EXPECT_EQ(title, plat::FromUtf8(gml ? "FG-GML-5339-46-DEM5A-20161001" : "FG-JPS-5339-46-DEM5A-20161001"));
    OrvHMeshMgr* manager = read.result.project->GetHMeshMgr(0);
    EXPECT_EQ(manager->GetTitle(), u"メッシュデータ（DEM5A）");
    EXPECT_EQ(manager->GetBlock().JGD, 2);
    // The ramp runs from GDAL's lowest to its highest height.
    double low = 1e300, high = -1e300;
    for (double v : expected)
      if (v != -9999.0) low = std::min(low, v), high = std::max(high, v);
    const std::vector<HColorEntry>& ramp = manager->GetColorMap(0)->GetEntries();
    ASSERT_EQ(ramp.size(), 2u);
    EXPECT_NEAR(ramp.front().Height, low, 1e-9);
    EXPECT_NEAR(ramp.back().Height, high, 1e-9);
    EXPECT_NE(read.result.project->FindLayer(u"標高メッシュデータ"), nullptr);
  }
}

// The kind table: cell sizes and titles, the variants from the file name.
TEST_P(FgdDem, KindsGiveCellSizesAndTitles) {
  struct Case {
    const char16_t* type;
    const char16_t* path;
    double size;
    const char16_t* title;
  };
  const Case cases[] = {
      {u"1mメッシュ（標高）", u"a.xml", 1, u"メッシュデータ（DEM1A）"},
      {u"5mメッシュ（標高）", u"a.xml", 5, u"メッシュデータ（DEM5A）"},
      {u"5mメッシュ（数値地形）", u"FG-GML-x-dem5b.xml", 5.000000001, u"メッシュデータ（DEM5B）"},
      {u"5mメッシュ（数値地形）", u"FG-GML-x-dem5c.xml", 5.000000002, u"メッシュデータ（DEM5C）"},
      {u"10mメッシュ（標高）", u"FG-GML-x-DEM10A.xml", 10, u"メッシュデータ（DEM10A）"},
      {u"10mメッシュ（標高）", u"FG-GML-x-DEM10B.xml", 10.000000001, u"メッシュデータ（DEM10B）"},
      {u"10mメッシュ（標高）", u"x.xml", 10, u"10mメッシュ（標高）"},
      {u"250mメッシュ（標高）", u"x.xml", 250, u"250mメッシュ（標高）"},
      {u"30mジオイド", u"x.xml", 30, u"30mジオイド"},
      {u"不明", u"x.xml", 10, u"不明"},
  };
  for (const Case& c : cases) {
    std::u16string type = c.type;
    EXPECT_DOUBLE_EQ(FgdDemKind(type, c.path), c.size) << plat::ToUtf8(c.type);
    EXPECT_EQ(type, c.title);
  }
}

// Three tuples 地, 表 and デ: point types 1, 2 and 9; cells 1234, no data by
// the height and no data by the type. A start point of (3, 0) leaves the
// first three cells of the northernmost row empty; a mesh number titles the
// mesh; a geoid keeps tenths of millimetres.
TEST_P(FgdDem, TuplesStartPointAndTitles) {
  for (const bool gml : {true, false}) {
    SCOPED_TRACE(gml ? "GML" : "JPGIS");
    fgd_dem_test::Grid g;
    g.nx = 5;
    g.ny = 2;
    g.types = {"地表面", "表層面", "データなし"};
    g.heights = {12.34, -9999.0, 0};
    g.startX = 3;
    g.mesh = 53394611;
    fgd_dem_test::Read read;
    read.Run("dem.xml", gml ? fgd_dem_test::GmlDem(g) : fgd_dem_test::JpgisDem(g));
    OrvHMesh* mesh = read.Mesh();
    ASSERT_NE(mesh, nullptr) << plat::ToUtf8(read.result.messages);
    const int32_t* cells = mesh->GetCells();
    // Row 1 of the grid is the northernmost.
    const int32_t want[10] = {kHMeshNoData, kHMeshNoData, kHMeshNoData, kHMeshNoData, kHMeshNoData,
                              kHMeshNoData, kHMeshNoData, kHMeshNoData, 1234,         kHMeshNoData};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(cells[i], want[i]) << i;
    EXPECT_EQ(mesh->AttrDb->GetCellInt(0, 9, 1), 1);
    EXPECT_EQ(mesh->AttrDb->GetCellInt(0, 10, 1), 2);
    EXPECT_EQ(mesh->AttrDb->GetCellInt(0, 1, 1), 9);
    std::u16string title;
    mesh->GetTitle(&title);
    EXPECT_EQ(title, u"53394611_メッシュデータ（DEM5A）");
  }
  std::vector<int32_t> types;
  std::vector<double> heights;
  FGDImport importer;
  EXPECT_EQ(importer.ParseTupleList(u"地表面,12.34\n表層面,-9999.\nデータなし,0\nその他", types, heights), 3);
  EXPECT_EQ(types, (std::vector<int32_t>{1, 2, 9}));
}

// Grid indices (0, 0) to (224, 149) make 225 x 150 cells; a JPGIS coverage
// of 10,000 values reports its progress after values 1, 4097 and 8193.
TEST_P(FgdDem, GridSizeAndProgress) {
  fgd_dem_test::Grid g = fgd_dem_test::Sample(225, 150);
  g.dx = g.dy = 0.0001;
  fgd_dem_test::Read read;
  read.Run("dem.xml", fgd_dem_test::GmlDem(g));
  ASSERT_NE(read.Mesh(), nullptr);
  EXPECT_EQ(read.Mesh()->GetWidth(), 225);
  EXPECT_EQ(read.Mesh()->GetHeight(), 150);

  fgd_dem_test::Grid j = fgd_dem_test::Sample(100, 100);
  fgd_dem_test::CountingProgress progress;
  fgd_dem_test::Read jpgis;
  jpgis.Run("dem.xml", fgd_dem_test::JpgisDem(j), &progress);
  ASSERT_NE(jpgis.Mesh(), nullptr);
  // The folder loop reports once per top-level element as well: the DEM's.
  EXPECT_EQ(progress.calls, 3 + 1);
}

// A DEM declaring a grid far larger than its file is refused, and the
// refusal is reported with the file; so is a start outside the grid.
TEST_P(FgdDem, AHugeGridOrAStartOutsideIsRefusedAndReported) {
  struct Case {
    int nx, ny, startX;
  };
  for (const Case& c : {Case{100000, 100000, 0}, Case{3, 3, 5}}) {
    fgd_dem_test::Grid g = fgd_dem_test::Sample(3, 3);
    std::string text = fgd_dem_test::GmlDem(g);
    const std::string high = "<gml:high>2 2</gml:high>";
    text.replace(text.find(high), high.size(),
                 "<gml:high>" + std::to_string(c.nx - 1) + " " + std::to_string(c.ny - 1) + "</gml:high>");
    const std::string start = "<gml:startPoint>0 0</gml:startPoint>";
    text.replace(text.find(start), start.size(), "<gml:startPoint>" + std::to_string(c.startX) + " 0</gml:startPoint>");
    fgd_dem_test::Read read;
    read.Run("huge.xml", text);
    EXPECT_EQ(read.result.project, nullptr);
    EXPECT_NE(read.result.messages.find(u"huge.xml: DEM"), std::u16string::npos) << plat::ToUtf8(read.result.messages);
  }
}

// A geoid model keeps tenths of millimetres; a height beyond the stored
// range becomes no data, never a cut number.
TEST_P(FgdDem, GeoidFactorAndHeightsBeyondTheRange) {
  fgd_dem_test::Grid g;
  g.nx = 3;
  g.ny = 1;
  g.type = "ジオイド高";
  g.types = {"地表面", "地表面", "地表面"};
  g.heights = {12.3456, 1e12, -1e12};
  fgd_dem_test::Read read;
  read.Run("geoid.xml", fgd_dem_test::GmlDem(g));
  OrvHMesh* mesh = read.Mesh();
  ASSERT_NE(mesh, nullptr) << plat::ToUtf8(read.result.messages);
  EXPECT_DOUBLE_EQ(mesh->GetHeightFactor(), 0.0001);
  EXPECT_EQ(mesh->GetCells()[0], 123456);
  EXPECT_EQ(mesh->GetCells()[1], kHMeshNoData);
  EXPECT_EQ(mesh->GetCells()[2], kHMeshNoData);
}

// The DEM's header in either mode: its id (and, in the JPGIS encoding, its
// uuid) from the attributes of its encoding, in the GML encoding the uuid
// from "fid", the start date from
// "lfSpanFr", the end date from "devDate", the level from "orgGILvl" (and
// into the data set's levels) and the source from "orgMDId".
TEST_P(FgdDem, TheHeaderGivesItsIdDatesLevelAndSource) {
  for (const bool gml : {true, false}) {
    SCOPED_TRACE(gml ? "GML" : "JPGIS");
    std::string text = gml ? fgd_dem_test::GmlDem(fgd_dem_test::Sample(3, 2))
                           : fgd_dem_test::JpgisDem(fgd_dem_test::Sample(3, 2));
    const std::string header =
        gml ? "<devDate gml:id=\"DEM001-2\"><gml:timePosition>2016-10-01</gml:timePosition></devDate>\n"
              "<orgGILvl>0</orgGILvl>\n"
            : "<type>";
    const std::string mine =
        gml ? "<devDate gml:id=\"DEM001-2\"><gml:timePosition>2017-03-15</gml:timePosition></devDate>\n"
              "<orgGILvl>2500</orgGILvl>\n<orgMDId>H28-DEM5A</orgMDId>\n"
            : "<lfSpanFr><jps:date8601>2015-04-01</jps:date8601></lfSpanFr>"
              "<devDate><jps:date8601>2017-03-15</jps:date8601></devDate>"
              "<orgGILvl>25000</orgGILvl><orgMDId>H27-DEM5A</orgMDId><type>";
    text.replace(text.find(header), header.size(), mine);
    fgd_dem_test::Read read;
    read.Run("dem.xml", text);
    ASSERT_NE(read.Mesh(), nullptr) << plat::ToUtf8(read.result.messages);
    const FgdDemInfo& info = read.importer.demInfo;
    EXPECT_EQ(info.demId, gml ? u"DEM001" : u"D1");
    EXPECT_EQ(info.demUuid, gml ? u"fgoid:dem-1" : u"u-dem");
    EXPECT_EQ(info.demStartDate, gml ? 20161001 : 20150401);
    EXPECT_EQ(info.demEndDate, 20170315);
    EXPECT_EQ(info.demLevel, gml ? u"2500" : u"25000");
    EXPECT_EQ(info.demSource, gml ? u"H28-DEM5A" : u"H27-DEM5A");
    EXPECT_EQ(read.importer.HasLevel(gml ? 2500 : 25000), 1);
    EXPECT_EQ(read.importer.HasLevel(2017), 0) << "no date is taken for a level";
  }
}

// A DEM5C file named in small letters: cell size 5.000000002 and the DEM5C
// title in either mode, so that one file gives one mesh however it is read;
// a DEM5B file 5.000000001.
TEST_P(FgdDem, TheDem5cVariantInSmallLettersInEitherMode) {
  struct Case {
    const char* file;
    double size;
    const char16_t* title;
  };
  const Case cases[] = {
      {"FG-GML-5339-46-dem5c-20161001.xml", 5.000000002, u"メッシュデータ（DEM5C）"},
      {"FG-GML-5339-46-dem5b-20161001.xml", 5.000000001, u"メッシュデータ（DEM5B）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fgd_dem_test::Grid g = fgd_dem_test::Sample(4, 3);
    g.type = "5mメッシュ（数値地形）";
    fgd_dem_test::Read read;
    read.Run(c.file, fgd_dem_test::GmlDem(g));
    OrvHMesh* mesh = read.Mesh();
    ASSERT_NE(mesh, nullptr) << plat::ToUtf8(read.result.messages);
    EXPECT_DOUBLE_EQ(mesh->GetCellSize(), c.size);
    EXPECT_EQ(read.result.project->GetHMeshMgr(0)->GetTitle(), c.title);
  }
}

// A JPGIS value without its point type leaves the types and the heights of
// different lengths: the grid is refused, and the refusal reported with the
// file, in either mode.
TEST_P(FgdDem, AJpgisValueWithoutItsTypeRefusesTheGrid) {
  std::string text = fgd_dem_test::JpgisDem(fgd_dem_test::Sample(3, 2));
  const std::string type = "<type>地表面</type><alti>";
  const size_t at = text.find(type);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, type.size(), "<alti>");
  fgd_dem_test::Read read;
  read.Run("untyped.xml", text);
  EXPECT_EQ(read.Mesh(), nullptr);
  EXPECT_NE(read.result.messages.find(u"untyped.xml: DEM"), std::u16string::npos) << plat::ToUtf8(read.result.messages);
}

// In the extended mode the header elements of the DEM are passed over (no
// dates, no level) and its grid is read as in the plain mode.
TEST_P(FgdDem, TheExtendedModePassesTheHeaderOverAndReadsTheGrid) {
  std::string text = fgd_dem_test::GmlDem(fgd_dem_test::Sample(3, 2));
  const std::string level = "<orgGILvl>0</orgGILvl>";
  text.replace(text.find(level), level.size(), "<orgGILvl>2500</orgGILvl>");
  fgd_dem_test::Read read;
  read.extended = 1;
  read.Run("dem.xml", text);
  ASSERT_NE(read.Mesh(), nullptr) << plat::ToUtf8(read.result.messages);
  EXPECT_EQ(read.Mesh()->GetWidth(), 3);
  EXPECT_EQ(read.Mesh()->GetHeight(), 2);
  EXPECT_EQ(read.importer.demInfo.demStartDate, 0);
  EXPECT_EQ(read.importer.demInfo.demLevel, u"");
  EXPECT_EQ(read.importer.HasLevel(2500), 0);
}
