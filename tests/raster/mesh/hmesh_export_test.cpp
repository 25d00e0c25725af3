// Exports: GeoTIFF read back by gdalinfo and gdallocationinfo, CSV rows
// against GDAL's XYZ of the same mesh, and the GSI text's fixed columns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plat_utf8.h"
#include "raster/mesh/orv_hmesh.h"
#include "mesh_test_util.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class MeshExport : public ::testing::Test {
 protected:
  TestScratch dir;
};

// How PROJ (through pyproj) reads the system of a GeoTIFF (its WKT as GDAL
// gives it) against an EPSG system: whether the datum and the conversion's
// method agree, how far each parameter of the EPSG conversion lies from the
// file's, and how far apart (in degrees) the two systems put the point (x, y)
// on the EPSG system's geographic system.
constexpr const char* kSameSystemScript = R"PY(
import sys
from osgeo import gdal
from pyproj import CRS, Transformer
path, code, x, y = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
found = CRS.from_wkt(gdal.Open(path).GetProjection())
epsg = CRS.from_epsg(code)
print('datum', 'same' if found.datum == epsg.datum else 'differs %s' % found.datum.name)
if epsg.coordinate_operation is not None:
    got = found.coordinate_operation
    print('method', 'same' if got is not None and got.method_name == epsg.coordinate_operation.method_name else 'differs')
    values = {p.name: p.value for p in got.params} if got is not None else {}
    for p in epsg.coordinate_operation.params:
        print('param', p.name.replace(' ', '_'), abs(values.get(p.name, float('inf')) - p.value))
def place(crs):
    return Transformer.from_crs(crs, epsg.geodetic_crs, always_xy=True).transform(x, y)
a, b = place(found), place(epsg)
print('place', max(abs(a[0] - b[0]), abs(a[1] - b[1])))
)PY";

// The script's answer for the file, one line per first word.
std::vector<std::pair<std::string, std::string>> SameSystemAs(const TestScratch& dir, const std::string& tif,
                                                              const char* epsg, double x, double y) {
  const std::string script = dir.Write("same_system.py", kSameSystemScript);
  char point[64];
  std::snprintf(point, sizeof point, " %.17g %.17g", x, y);
  std::istringstream out(RunCommand("/usr/bin/python3 " + mesh_test::Quote(script) + " " + mesh_test::Quote(tif) +
                                    " " + epsg + point));
  std::vector<std::pair<std::string, std::string>> lines;
  std::string word, rest;
  while (out >> word && std::getline(out, rest)) lines.emplace_back(word, rest.substr(rest.empty() ? 0 : 1));
  return lines;
}

// A plane zone is written as a Transverse Mercator of its own (origin, scale
// 0.9999) on the zone's datum, which PROJ reads as the zone's EPSG system;
// degrees keep their EPSG code.
TEST_F(MeshExport, GeoTiffOpensInGdalWithExtentCodeAndHeights) {
  if (!mesh_test::HaveGdal()) GTEST_SKIP() << "gdal-bin is not installed";
  struct Case {
    int coordType, jgd, kei;
    QyDRect rect;
    const char* epsg;
    const char* written;  // how gdalinfo names what the file holds
  } cases[] = {{kHMeshPlane, 2, 9, QyDRect(-3000, 12000, -2770, 12170), "6677",
                "PROJCRS[\"Transverse Mercator; Japan Geodetic Datum 2011; GRS80\","},
               {kHMeshDegrees, 1, 0, QyDRect(139, 35, 139.23, 35.17), "4612", "ID[\"EPSG\",4612]]"}};
  for (const Case& c : cases) {
    OrvHMesh mesh;
    // Heights below sea level too, a no-data cell and a sea cell.
    mesh_test::FillMesh(&mesh, 23, 17, c.rect, c.coordType, 1, [](int x, int y) {
      return x == 2 && y == 3 ? kHMeshNoData : x == 5 && y == 8 ? kHMeshSea : x * 7 - y * 3 - 20;
    });
    mesh.JGD = c.jgd, mesh.KEI = c.kei;
    const std::string tif = dir.Path("e" + std::string(c.epsg) + ".tif");
    ASSERT_EQ(mesh.ExportFile(plat::FromUtf8(tif)), 1);
    const std::string corners = RunCommand("gdalinfo " + mesh_test::Quote(tif));
    EXPECT_NE(corners.find("Size is 23, 17"), std::string::npos) << corners;
    EXPECT_NE(corners.find(c.written), std::string::npos) << corners;
    const auto same = SameSystemAs(dir, tif, c.epsg, c.rect.x1, c.rect.y1);
    ASSERT_FALSE(same.empty()) << "pyproj gave no answer";
    for (const auto& [what, answer] : same) {
      SCOPED_TRACE(what + " " + answer);
      if (what == "datum" || what == "method") EXPECT_EQ(answer, "same");
      else EXPECT_LT(std::fabs(std::stod(answer.substr(answer.rfind(' ') + 1))), 1e-9);
    }
    char lowerLeft[64];
    std::snprintf(lowerLeft, sizeof lowerLeft, c.coordType == kHMeshPlane ? "%.3f" : "%.7f", c.rect.x1);
    EXPECT_NE(corners.find(lowerLeft), std::string::npos) << corners;
    std::vector<std::pair<double, double>> points;
    std::vector<int32_t> expected;
    for (int x = 0; x < 23; x += 5)
      for (int y = 0; y < 17; y += 4) {
        const double cw = (c.rect.x2 - c.rect.x1) / 23, ch = (c.rect.y2 - c.rect.y1) / 17;
        points.emplace_back(c.rect.x1 + (x + 0.5) * cw, c.rect.y1 + (y + 0.5) * ch);
        const int32_t v = mesh.Cells[static_cast<size_t>(y * 23 + x)];
        expected.push_back(v == kHMeshNoData ? -9998 : v == kHMeshSea ? -9999 : v);
      }
    points.emplace_back(c.rect.x1 + 2.5 * (c.rect.x2 - c.rect.x1) / 23, c.rect.y1 + 3.5 * (c.rect.y2 - c.rect.y1) / 17);
    expected.push_back(-9998);
    points.emplace_back(c.rect.x1 + 5.5 * (c.rect.x2 - c.rect.x1) / 23, c.rect.y1 + 8.5 * (c.rect.y2 - c.rect.y1) / 17);
    expected.push_back(-9999);
    const std::vector<double> values = mesh_test::GdalValuesAt(tif, points);
    for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(values[i], expected[i]) << i;
    // Signed 16-bit samples; the no-data cell carries GDAL's no-data value.
    EXPECT_NE(corners.find("Type=Int16"), std::string::npos) << corners;
    EXPECT_NE(corners.find("NoData Value=-9998"), std::string::npos);
  }
}

// Heights that 16-bit samples would not hold (millimetres, as a GeoTIFF or
// ASCII grid import stores them, or metres beyond 16 bits) are written as
// 32-bit floats in metres.
TEST_F(MeshExport, MeshesBeyondSixteenBitsExportTheirHeightsInMetres) {
  if (!mesh_test::HaveGdal()) GTEST_SKIP() << "gdal-bin is not installed";
  struct Case {
    const char* name;
    double factor;
    int32_t base;
  } cases[] = {{"mm.tif", 0.001, 539123}, {"high.tif", 1.0, 40000}};
  for (const Case& c : cases) {
    OrvHMesh mesh;
    mesh_test::FillMesh(&mesh, 5, 4, QyDRect(0, 0, 50, 40), kHMeshPlane, c.factor, [&](int x, int y) {
      return x == 1 && y == 1 ? kHMeshNoData : x == 2 && y == 1 ? kHMeshSea : c.base + 1000 * x - 7 * y;
    });
    mesh.KEI = 9, mesh.JGD = 2;
    const std::string tif = dir.Path(c.name);
    ASSERT_EQ(mesh.ExportFile(plat::FromUtf8(tif)), 1);
    const std::string info = RunCommand("gdalinfo " + mesh_test::Quote(tif));
    EXPECT_NE(info.find("Type=Float32"), std::string::npos) << info;
    EXPECT_NE(info.find("NoData Value=-9998"), std::string::npos) << info;
    std::vector<std::pair<double, double>> points;
    std::vector<double> expected;
    for (int x = 0; x < 5; ++x)
      for (int y = 0; y < 4; ++y) {
        const int32_t v = mesh.Cells[static_cast<size_t>(y * 5 + x)];
        points.emplace_back(x * 10 + 5, y * 10 + 5);
        expected.push_back(v == kHMeshNoData ? -9998 : v == kHMeshSea ? -9999 : v * c.factor);
      }
    const std::vector<double> values = mesh_test::GdalValuesAt(tif, points);
    for (size_t i = 0; i < points.size(); ++i) EXPECT_NEAR(values[i], expected[i], 1e-3) << c.name << " " << i;
  }
}

TEST_F(MeshExport, CsvRowsEqualGdalsXyzOfTheSameMesh) {
  if (!mesh_test::HaveGdal()) GTEST_SKIP() << "gdal-bin is not installed";
  OrvHMesh mesh;
  mesh_test::FillMesh(&mesh, 6, 4, QyDRect(0, 0, 60, 40), kHMeshPlane, 1, [](int x, int y) { return x * 11 + y * 100; });
  mesh.KEI = 9, mesh.JGD = 2;
  ASSERT_EQ(mesh.ExportFile(plat::FromUtf8(dir.Path("m.csv"))), 1);
  ASSERT_EQ(mesh.ExportFile(plat::FromUtf8(dir.Path("m.tif"))), 1);
  ASSERT_EQ(std::system(("gdal_translate -q -of XYZ " + mesh_test::Quote(dir.Path("m.tif")) + " " +
                         mesh_test::Quote(dir.Path("m.xyz")))
                            .c_str()),
            0);
  // XYZ lists the rows from the top, each from the west: the CSV's order.
  std::istringstream xyz(ReadFile(dir.Path("m.xyz")));
  std::string expected, line;
  int column = 0;
  while (std::getline(xyz, line)) {
    std::istringstream fields(line);
    double x, y, z;
    fields >> x >> y >> z;
    expected += (column ? "," : "") + std::to_string(static_cast<int>(z));
    if (++column == 6) expected += "\r\n", column = 0;
  }
  EXPECT_EQ(ReadFile(dir.Path("m.csv")), expected);
  EXPECT_EQ(mesh.Title, u"m");
}

TEST_F(MeshExport, GsiTextFillsTheFixedColumns) {
  OrvHMesh mesh;
  mesh_test::FillMesh(&mesh, 200, 200, QyDRect(139.625, 35.6666667, 139.75, 35.75), kHMeshDegrees, 0.01,
                      [](int x, int y) { return y == 199 ? kHMeshSea : (x == 0 && y == 0 ? 1234 : 100 * x + y); });
  mesh.JGD = 1;
  mesh.Cells[0] = 1234;                      // 12.34 m in the south-west corner
  mesh.Cells[1] = 1234560;                   // 12345.6 m, cut to five characters
  ASSERT_EQ(mesh.ExportFile(plat::FromUtf8(dir.Path("533945.mem"))), 1);
  const std::string text = ReadFile(dir.Path("533945.mem"));
  ASSERT_EQ(text.size(), 1011u + 199 * 1011);
  EXPECT_EQ(text.substr(0, 11), "53394525000");
  EXPECT_EQ(text.substr(23, 4), "0200");
  EXPECT_EQ(text.substr(27, 2), "02");
  EXPECT_EQ(text.substr(29, 7), "0354000");
  EXPECT_EQ(text.substr(36, 7), "1393730");
  EXPECT_EQ(text.substr(43, 7), "0354500");
  EXPECT_EQ(text.substr(50, 7), "1394500");
  EXPECT_EQ(text[57], '1');
  EXPECT_EQ(text.substr(142, 3), "200");
  EXPECT_EQ(text[225], '0');  // the top row holds only markers
  EXPECT_EQ(text[226], '1');
  EXPECT_EQ(text[744], '1');
  EXPECT_EQ(text.substr(765, 8), "0354000.");
  EXPECT_EQ(text.substr(1009, 2), "\r\n");
  // No record 1: the first is number 2; the last (south) row is record 200.
  EXPECT_EQ(text.substr(1011, 9), "533945002");
  const std::string last = text.substr(text.size() - 1011);
  EXPECT_EQ(last.substr(0, 9), "533945200");
  EXPECT_EQ(last.substr(9, 5), "00123");
  EXPECT_EQ(last.substr(14, 5), "12345");
  EXPECT_EQ(last.substr(1009, 2), "\r\n");
  // The name read as a mesh code, or derived from the corner.
  ASSERT_EQ(mesh.ExportFile(plat::FromUtf8(dir.Path("elevation.mem"))), 1);
  EXPECT_EQ(ReadFile(dir.Path("elevation.mem")).substr(0, 6), "533945");
  // Grids beyond the fixed records are refused, never overrun.
  OrvHMesh wide;
  mesh_test::FillMesh(&wide, 1637, 10, QyDRect(139, 35, 140, 36), kHMeshDegrees, 1, [](int, int) { return 1; });
  EXPECT_EQ(wide.ExportFile(plat::FromUtf8(dir.Path("533946.mem"))), 0);
  OrvHMesh tall;
  mesh_test::FillMesh(&tall, 10, 520, QyDRect(139, 35, 140, 36), kHMeshDegrees, 1, [](int, int) { return 1; });
  EXPECT_EQ(tall.ExportFile(plat::FromUtf8(dir.Path("533947.mem"))), 0);
  EXPECT_EQ(FormatGsiDms(35.6666667, 0), "0354000");
  EXPECT_EQ(FormatGsiDms(35.6666667, 1), "0354000.0");
  EXPECT_EQ(FormatGsiDms(139.75, 0), "1394500");
}

}  // namespace

namespace {

// An SRTM tile, an ASCII grid, a BIL raster and a float GeoTIFF made by
// gdal_translate, imported and exported as a GeoTIFF: at 1,000 random
// places gdallocationinfo reads the export's height as the source's (sea
// and voids as the export's sea marker).
TEST_F(MeshExport, ImportedRastersExportTheirHeightsWhereGdalReadsTheSource) {
  if (!mesh_test::HaveGdal()) GTEST_SKIP() << "gdal-bin is not installed";
  using mesh_test::Quote;
  auto run = [](const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); };
  struct Case {
    const char* name;
    std::string source;   // what gdallocationinfo reads
    std::string imported; // what the mesh imports
    double x1, y1, x2, y2;  // the area to probe
  };
  std::vector<Case> cases;
  const double srtmStep = 1.0 / 1200;
  {
    // Heights below sea level, sea and a void among the samples.
    auto value = [](int c, int r) {
      if (c == 600 && r == 600) return -32768.0;
      if (c < 40 && r < 40) return 0.0;
      return std::round(200 * std::sin(c / 97.0) + 150 * std::cos(r / 60.0) - 40);
    };
    const std::string src = dir.Write("srtm.asc", mesh_test::AsciiGrid(1201, 1201, 139 - srtmStep / 2,
                                                                        35 - srtmStep / 2, srtmStep, value, -32768));
    const std::string hgt = dir.Path("N35E139.hgt");
    ASSERT_EQ(run("gdal_translate -q -of SRTMHGT -ot Int16 -a_srs EPSG:4326 " + Quote(src) + " " + Quote(hgt)), 0);
    cases.push_back({"SRTM", hgt, hgt, 139 - srtmStep / 2, 35 - srtmStep / 2, 140 + srtmStep / 2, 36 + srtmStep / 2});
  }
  auto terrain = [](int c, int r) { return std::round(300 + 120 * std::sin(c / 7.0) * std::cos(r / 5.0) + c - r); };
  {
    const std::string src = dir.Write("grid.asc", mesh_test::AsciiGrid(90, 70, 135, 34, 0.01, terrain));
    const std::string asc = dir.Path("gdal.asc");
    ASSERT_EQ(run("gdal_translate -q -of AAIGrid -a_srs EPSG:4612 " + Quote(src) + " " + Quote(asc)), 0);
    cases.push_back({"ASCII grid", asc, asc, 135, 34, 135.9, 34.7});
  }
  {
    const std::string src = dir.Write("bil.asc", mesh_test::AsciiGrid(80, 60, 136, 35, 0.01, terrain));
    const std::string bil = dir.Path("w.bil");
    ASSERT_EQ(run("gdal_translate -q -of EHdr -ot Int16 -a_srs EPSG:4612 " + Quote(src) + " " + Quote(bil)), 0);
    // The mesh reads BIL heights big-endian beside a ".HDR": GDAL keeps its
    // little-endian copy for reading the source.
    std::string bytes = ReadFile(bil);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    dir.Write("w.dem", bytes);
    dir.Write("w.HDR", ReadFile(dir.Path("w.hdr")));
    cases.push_back({"BIL", bil, dir.Path("w.dem"), 136, 35, 136.8, 35.6});
  }
  {
    const std::string src = dir.Write("float.asc", mesh_test::AsciiGrid(64, 48, -12000, 3000, 25, terrain));
    const std::string tif = dir.Path("float.tif");
    ASSERT_EQ(run("gdal_translate -q -ot Float32 -a_srs EPSG:6677 " + Quote(src) + " " + Quote(tif)), 0);
    cases.push_back({"float GeoTIFF", tif, tif, -12000, 3000, -12000 + 64 * 25, 3000 + 48 * 25});
  }
  std::srand(89);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrvHMesh mesh;
    ASSERT_EQ(mesh.ImportFile(plat::FromUtf8(c.imported)), 1);
    const std::string out = dir.Path(std::string("export-") + std::to_string(&c - cases.data()) + ".tif");
    ASSERT_EQ(mesh.WriteTiffFloat(plat::FromUtf8(out), 1, 2), 1);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 1000; ++i) {
      const double u = (std::rand() + 0.5) / (RAND_MAX + 1.0), v = (std::rand() + 0.5) / (RAND_MAX + 1.0);
      points.emplace_back(c.x1 + u * (c.x2 - c.x1), c.y1 + v * (c.y2 - c.y1));
    }
    const std::vector<double> source = mesh_test::GdalValuesAt(c.source, points);
    const std::vector<double> exported = mesh_test::GdalValuesAt(out, points);
    int differ = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      ASSERT_FALSE(std::isnan(source[i])) << i;
      // SRTM sea (0) and voids come back as the sea marker.
      const bool sea = std::string(c.name) == "SRTM" && (source[i] == 0 || source[i] == -32768);
      const double want = sea ? kHMeshTextSea : source[i];
      if (exported[i] != want) {
        if (++differ <= 5)
          ADD_FAILURE() << "at " << points[i].first << ", " << points[i].second << ": source " << source[i]
                        << ", export " << exported[i];
      }
    }
    EXPECT_EQ(differ, 0);
  }
}

}  // namespace
