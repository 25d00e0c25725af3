// Shapefile reader: sets written by ogr2ogr from one GeoJSON fixture read
// back with the counts, coordinates and attributes GDAL reads from them;
// code pages from .cpg, the table's language id and the UTF-8 check; the
// coordinate system from .prj; rings assembled into valid polygons (checked
// with shapely); and hand-made files for what ogr2ogr never writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <regex>
#include <sstream>

#include "../support/test_scratch.h"
#include "ogr_table.h"

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/shp_import.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_system_info.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "net/qy_xml_object.h"
#include "platform/plat_utf8.h"

namespace {

// Points (one with Z), a line, a multi-line, a polygon with a hole and a
// two-part polygon; attributes of every DBF type GDAL writes.
const char kFixture[] = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"測量点A","n":7,"v":12.25,"big":3000000000,"d":"2024-03-15"},
 "geometry":{"type":"Point","coordinates":[139.5,35.25,4.5]}},
{"type":"Feature","properties":{"name":"plain","n":-3,"v":0.5,"big":1,"d":null},
 "geometry":{"type":"Point","coordinates":[139.75,35.125,0]}},
{"type":"Feature","properties":{"name":"道路","n":1,"v":1.5,"big":2,"d":"2020-01-02"},
 "geometry":{"type":"LineString","coordinates":[[139.1,35.1,1],[139.2,35.3,2],[139.4,35.2,3]]}},
{"type":"Feature","properties":{"name":"multi","n":2,"v":2.5,"big":3,"d":null},
 "geometry":{"type":"MultiLineString","coordinates":[[[139.0,35.0,0],[139.1,35.0,0]],[[139.2,35.0,0],[139.3,35.1,0]]]}},
{"type":"Feature","properties":{"name":"建物","n":3,"v":3.5,"big":4,"d":null},
 "geometry":{"type":"Polygon","coordinates":[[[139,35,1],[139.4,35,1],[139.4,35.4,1],[139,35.4,1],[139,35,1]],
   [[139.1,35.1,1],[139.1,35.2,1],[139.2,35.2,1],[139.2,35.1,1],[139.1,35.1,1]]]}},
{"type":"Feature","properties":{"name":"二島","n":4,"v":4.5,"big":5,"d":null},
 "geometry":{"type":"MultiPolygon","coordinates":[[[[140,36,0],[140.1,36,0],[140.1,36.1,0],[140,36,0]]],
   [[[141,36,0],[141.2,36,0],[141.2,36.2,0],[141,36.2,0],[141,36,0]]]]}}
]})";

struct Vertex {
  double x, y, z;
};

// The numbers of a WKT text in groups of its dimension.
std::vector<Vertex> WktVertices(const std::string& wkt) {
  const bool hasZ = wkt.find(" Z") != std::string::npos || wkt.find(" ZM") != std::string::npos;
  const bool hasM = wkt.find(" M ") != std::string::npos || wkt.find(" ZM") != std::string::npos ||
                    wkt.find(" M(") != std::string::npos;
  const int dims = 2 + (hasZ ? 1 : 0) + (hasM ? 1 : 0);
  std::vector<double> numbers;
  const std::regex number(R"([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)");
  const std::string body = wkt.substr(std::min(wkt.find('('), wkt.size()));
  for (std::sregex_iterator it(body.begin(), body.end(), number), end; it != end; ++it)
    numbers.push_back(std::stod(it->str()));
  std::vector<Vertex> out;
  for (size_t i = 0; i + dims <= numbers.size(); i += dims)
    out.push_back({numbers[i], numbers[i + 1], hasZ ? numbers[i + 2] : 0});
  return out;
}

std::vector<Vertex> Sorted(std::vector<Vertex> v) {
  std::sort(v.begin(), v.end(), [](const Vertex& a, const Vertex& b) {
    return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
  });
  return v;
}

// The vertices the reader parsed for one ordinal (ring vertices as read).
std::vector<Vertex> ReadVertices(const ShpImport2& reader, int32_t ordinal) {
  std::vector<Vertex> out;
  for (const auto& p : reader.Points())
    if (p.ordinal == ordinal) out.push_back({p.p.x, p.p.y, p.p.z});
  for (const auto* list : {&reader.Lines(), &reader.Rings()})
    for (const auto& part : *list)
      if (part.ordinal == ordinal)
        for (const _FPOINT& p : part.vertices) out.push_back({p.x, p.y, p.z});
  return out;
}

std::string Utf8(const std::u16string& text) { return plat::ToUtf8(text); }

class ShpImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OgrAvailable()) GTEST_SKIP() << "ogr2ogr is not installed";
    std::ofstream(scratch.Path("fixture.geojson"), std::ios::binary) << kFixture;
  }
  // ogr2ogr from the fixture into name.shp; where selects features.
  bool Write(const std::string& name, const std::string& options) {
    int status = 0;
    RunCommand("ogr2ogr -f 'ESRI Shapefile' " + options + " '" + scratch.Path(name + ".shp") + "' '" +
                   scratch.Path("fixture.geojson") + "' 2>&1",
               &status);
    return status == 0;
  }
  std::u16string Wide(const std::string& name) { return plat::FromUtf8(scratch.Path(name)); }
  TestScratch scratch;
};

struct TypeCase {
  const char* name;
  const char* options;
  int shapeType;
  int points, arcs, polygons, holes;
};

TEST_F(ShpImportTest, EveryShapeTypeReadsAsGdalReadsIt) {
  const TypeCase cases[] = {
      {"pt", "-where \"name IN ('測量点A','plain')\" -nlt POINT", 1, 2, 0, 0, 0},
      {"ptz", "-where \"name IN ('測量点A','plain')\" -nlt POINTZ", 11, 2, 0, 0, 0},
      {"ptm", "-where \"name IN ('測量点A','plain')\" -nlt POINTM", 21, 2, 0, 0, 0},
      {"ptzm", "-where \"name IN ('測量点A','plain')\" -nlt POINTZM", 11, 2, 0, 0, 0},
      {"mpt", "-where \"name IN ('測量点A','plain')\" -nlt MULTIPOINTZ", 18, 2, 0, 0, 0},
      {"ln", "-where \"name IN ('道路','multi')\" -nlt MULTILINESTRING", 3, 0, 3, 0, 0},
      {"lnz", "-where \"name IN ('道路','multi')\" -nlt MULTILINESTRINGZ", 13, 0, 3, 0, 0},
      {"lnm", "-where \"name IN ('道路','multi')\" -nlt MULTILINESTRINGM", 23, 0, 3, 0, 0},
      {"lnzm", "-where \"name IN ('道路','multi')\" -nlt MULTILINESTRINGZM", 13, 0, 3, 0, 0},
      {"pg", "-where \"name IN ('建物','二島')\" -nlt MULTIPOLYGON", 5, 0, 4, 4, 1},
      {"pgz", "-where \"name IN ('建物','二島')\" -nlt MULTIPOLYGONZ", 15, 0, 4, 4, 1},
      {"pgm", "-where \"name IN ('建物','二島')\" -nlt MULTIPOLYGONM", 25, 0, 4, 4, 1},
      {"pgzm", "-where \"name IN ('建物','二島')\" -nlt MULTIPOLYGONZM", 15, 0, 4, 4, 1},
  };
  // Each set is written and read back to CSV by GDAL, all at once.
  std::string script;
  for (const TypeCase& c : cases) {
    const std::string base = scratch.Path(c.name);
    script += "(ogr2ogr -f 'ESRI Shapefile' -lco ENCODING=UTF-8 " + std::string(c.options) + " '" + base +
              ".shp' '" + scratch.Path("fixture.geojson") + "' && ogr2ogr -f CSV -lco GEOMETRY=AS_WKT '" + base +
              ".csv' '" + base + ".shp') > /dev/null 2>&1 &\n";
  }
  RunCommand(script + "wait");
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::ifstream csv(scratch.Path(std::string(c.name) + ".csv"), std::ios::binary);
    std::stringstream text;
    text << csv.rdbuf();
    const auto rows = ParseCsv(text.str());
    ASSERT_GE(rows.size(), 2u);
    OgrTable gdal;
    for (size_t r = 1; r < rows.size(); ++r) {
      std::map<std::string, std::string> row;
      for (size_t f = 0; f < rows[0].size() && f < rows[r].size(); ++f) row[rows[0][f]] = rows[r][f];
      gdal.rows.push_back(row);
    }
    ShpImport2 reader;
    ASSERT_EQ(reader.Open(Wide(std::string(c.name) + ".shp"), 0, nullptr), 1);
    EXPECT_EQ(reader.GetShapeType(), c.shapeType);
    // Coordinates of every feature, as GDAL reads them, within 1e-9.
    for (size_t r = 0; r < gdal.rows.size(); ++r) {
      const std::vector<Vertex> want = Sorted(WktVertices(gdal.rows[r].at("WKT")));
      const std::vector<Vertex> got = Sorted(ReadVertices(reader, static_cast<int32_t>(r + 1)));
      ASSERT_EQ(got.size(), want.size()) << gdal.rows[r].at("WKT");
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
        if (c.shapeType != 21 && c.shapeType != 23 && c.shapeType != 25) EXPECT_NEAR(got[i].z, want[i].z, 1e-9);
      }
    }
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->GetCount(kOrvKindPoint, 1), c.points);
    EXPECT_EQ(layer->GetCount(kOrvKindPolygon, 1), c.polygons);
    if (c.polygons == 0) EXPECT_EQ(layer->GetCount(kOrvKindArc, 1), c.arcs);
    int holes = 0;
    for (int p = 1; p <= layer->GetCount(kOrvKindPolygon, 1); ++p)
      holes += (layer->GetPolygon(p, 0)->Flag & kOrvFlagHole) ? 1 : 0;
    EXPECT_EQ(holes, c.holes);
    EXPECT_EQ(layer->GetParamInt(u"SHPTYPE", 0), c.shapeType);
    EXPECT_EQ(layer->GetParam(u"SHPTYPESTR"), ShpTypeName(c.shapeType));
    EXPECT_EQ(layer->GetTitle(), plat::FromUtf8(c.name));
  }
}

TEST_F(ShpImportTest, AttributesAndTypesEqualGdal) {
  ASSERT_TRUE(Write("pts", "-lco ENCODING=UTF-8 -where \"name IN ('測量点A','plain')\" -nlt POINT"));
  const OgrTable gdal = ReadWithOgr(scratch.Path("pts.shp"), scratch.Path("read.csv"));
  const auto types = OgrFieldTypes(scratch.Path("pts.shp"));
  ASSERT_TRUE(gdal.ok);
  ShpImport2 reader;
  reader.SetNumericType(1);
  ASSERT_EQ(reader.Open(Wide("pts.shp"), 0, nullptr), 1);
  std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
  ASSERT_TRUE(layer);
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  ASSERT_EQ(table->GetFieldCount(), 5);
  EXPECT_EQ(types.at("n").rfind("Integer ", 0), 0u);
  EXPECT_EQ(table->GetField(1)->Type, 1) << "n: integer";
  EXPECT_EQ(table->GetField(2)->Type, 9) << "v: numeric with decimals under the numeric-type option";
  EXPECT_EQ(types.at("big").rfind("Integer64", 0), 0u);
  EXPECT_EQ(table->GetField(3)->Type, 3) << "big: 3000000000 made it a long integer";
  EXPECT_EQ(table->GetField(4)->Type, 23) << "d: date";
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Utf8(table->CellText(0, r + 1)), gdal.rows[r].at("name"));
    EXPECT_EQ(table->GetCellInt(1, r + 1, 1), std::stoi(gdal.rows[r].at("n")));
    EXPECT_NEAR(table->GetCellDouble(2, r + 1, 1), std::stod(gdal.rows[r].at("v")), 1e-12);
    EXPECT_EQ(Utf8(table->CellText(3, r + 1)), gdal.rows[r].at("big"));
  }
  EXPECT_TRUE(std::regex_search(Utf8(table->CellText(4, 1)), std::regex("^2024/0?3/15"))) << Utf8(table->CellText(4, 1));
}

// A table of several megabytes is read a window of records at a time: every
// record equals what GDAL reads, across the windows' edges, with the UTF-8
// check made on the first window (no .cpg); a table cut short inside a
// record keeps what it holds of that record and nothing of the ones after.
TEST_F(ShpImportTest, LargeTablesReadInWindowsEqualGdal) {
  constexpr int kCount = 60000;
  {
    std::ofstream csv(scratch.Path("big.csv"), std::ios::binary);
    csv << "WKT,id,name,v\n";
    for (int i = 1; i <= kCount; ++i)
      csv << "\"POINT (" << 139 + i * 1e-5 << " 35.5)\"," << i << ",測点" << i * 7 << "," << i * 0.25 << "\n";
  }
  int status = 0;
  RunCommand("ogr2ogr -f 'ESRI Shapefile' -lco ENCODING=UTF-8 -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO "
             "-oo AUTODETECT_TYPE=YES '" + scratch.Path("big.shp") + "' '" + scratch.Path("big.csv") + "' 2>&1",
             &status);
  ASSERT_EQ(status, 0);
  std::filesystem::remove(scratch.Path("big.cpg"));
  const std::string dbfPath = scratch.Path("big.dbf");
  ASSERT_GT(std::filesystem::file_size(dbfPath), 5u << 20) << "the table must span windows";
  const OgrTable gdal = ReadWithOgr(scratch.Path("big.shp"), scratch.Path("read.csv"));
  ASSERT_TRUE(gdal.ok);
  ASSERT_EQ(gdal.rows.size(), static_cast<size_t>(kCount));

  const auto readTable = [&](std::unique_ptr<OrvLayer>& layer) {
    ShpImport2 reader;
    EXPECT_EQ(reader.Open(Wide("big.shp"), 0, nullptr), 1);
    layer.reset(reader.BuildLayer(nullptr));
    return layer ? layer->GetKindDb(kOrvKindPoint) : nullptr;
  };
  std::unique_ptr<OrvLayer> layer;
  OrvDb* table = readTable(layer);
  ASSERT_TRUE(table);
  ASSERT_EQ(table->GetFieldCount(), 3);
  int differing = 0;
  for (int r = 0; r < kCount && differing < 5; ++r) {
    const auto& row = gdal.rows[static_cast<size_t>(r)];
    const bool same = Utf8(table->CellText(0, r + 1)) == row.at("id") &&
                      Utf8(table->CellText(1, r + 1)) == row.at("name") &&
                      std::abs(table->GetCellDouble(2, r + 1, 1) - std::stod(row.at("v"))) < 1e-9;
    if (!same) {
      ++differing;
      ADD_FAILURE() << "record " << r + 1 << ": " << Utf8(table->CellText(0, r + 1)) << " "
                    << Utf8(table->CellText(1, r + 1)) << ", GDAL " << row.at("id") << " " << row.at("name");
    }
  }

  // Cut inside the fourth record from the end, after its id field.
  std::string header(12, '\0');
  std::ifstream(dbfPath, std::ios::binary).read(header.data(), 12);
  const auto u16 = [&](int at) { return static_cast<unsigned char>(header[at]) | static_cast<unsigned char>(header[at + 1]) << 8; };
  const uint64_t recordStart = u16(8), recordLength = u16(10);
  std::filesystem::resize_file(dbfPath, recordStart + (kCount - 4) * recordLength + recordLength / 2);
  table = readTable(layer);
  ASSERT_TRUE(table);
  EXPECT_EQ(Utf8(table->CellText(1, kCount - 4)), gdal.rows[kCount - 5].at("name"));
  EXPECT_EQ(Utf8(table->CellText(0, kCount - 3)), gdal.rows[kCount - 4].at("id")) << "the cut record's whole field";
  for (int r = kCount - 2; r <= kCount; ++r) EXPECT_EQ(table->CellText(1, r), u"") << r;
}

// A main file of several megabytes is read a window at a time, and the
// parsed vertices sit in blocks the layer build gives back as it goes: every
// vertex of every line equals what GDAL reads, in the parsed lists and in the
// layer's arcs, across the windows' edges and for a line larger than a
// window. An index listing the records backwards (each one before the last)
// reads the same lines in its order.
TEST_F(ShpImportTest, LargeMainFilesReadInWindowsEqualGdal) {
  constexpr int kCount = 3000;
  constexpr int kLong = kCount / 2;  // the line of 80,000 vertices
  {
    std::ofstream csv(scratch.Path("lines.csv"), std::ios::binary);
    csv << "WKT,id\n";
    std::mt19937 random(7);
    char number[64];
    for (int i = 1; i <= kCount; ++i) {
      const int vertices = i == kLong ? 80000 : 2 + static_cast<int>(random() % 120);
      csv << "\"LINESTRING Z (";
      for (int k = 0; k < vertices; ++k) {
        std::snprintf(number, sizeof number, "%s%.2f %.2f %.2f", k ? "," : "", -5000 + (random() % 1000000) / 100.0,
                      (random() % 800000) / 100.0, (random() % 10000) / 100.0);
        csv << number;
      }
      csv << ")\"," << i << "\n";
    }
  }
  int status = 0;
  // In plane rectangular zone IX, whose metres the layer keeps as they are.
  RunCommand("ogr2ogr -f 'ESRI Shapefile' -a_srs EPSG:6677 -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO '" +
                 scratch.Path("lines.shp") + "' '" + scratch.Path("lines.csv") + "' 2>&1",
             &status);
  ASSERT_EQ(status, 0);
  ASSERT_GT(std::filesystem::file_size(scratch.Path("lines.shp")), 5u << 20) << "the file must span windows";
  const OgrTable gdal = ReadWithOgr(scratch.Path("lines.shp"), scratch.Path("read.csv"));
  ASSERT_TRUE(gdal.ok);
  ASSERT_EQ(gdal.rows.size(), static_cast<size_t>(kCount));
  std::vector<std::vector<Vertex>> want;
  for (const auto& row : gdal.rows) want.push_back(WktVertices(row.at("WKT")));
  ASSERT_EQ(want[kLong - 1].size(), 80000u);

  const auto same = [](const std::vector<Vertex>& got, const std::vector<Vertex>& expected) {
    if (got.size() != expected.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
      if (std::abs(got[i].x - expected[i].x) > 1e-9 || std::abs(got[i].y - expected[i].y) > 1e-9 ||
          std::abs(got[i].z - expected[i].z) > 1e-9)
        return false;
    return true;
  };
  // Ordinal n holds GDAL's line row(n).
  const auto check = [&](const std::function<size_t(int)>& row) {
    ShpImport2 reader;
    ASSERT_EQ(reader.Open(Wide("lines.shp"), 0, nullptr), 1);
    ASSERT_EQ(reader.Lines().size(), static_cast<size_t>(kCount));
    int wrong = 0;
    for (int n = 1; n <= kCount; ++n)
      if (!same(ReadVertices(reader, n), want[row(n)]) && ++wrong < 5) ADD_FAILURE() << "parsed line " << n;
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
    ASSERT_TRUE(layer);
    EXPECT_TRUE(reader.Lines().empty()) << "the layer took the lines in";
    ASSERT_EQ(layer->GetCount(kOrvKindArc, 1), kCount);
    for (int n = 1; n <= kCount; ++n) {
      const OrvArcRecord* arc = layer->GetArc(n, 0);
      ASSERT_TRUE(arc);
      std::vector<Vertex> got;
      for (int i = 0; i < arc->PointCount; ++i) got.push_back({arc->AP[3 * i], arc->AP[3 * i + 1], arc->AP[3 * i + 2]});
      if (!same(got, want[row(n)]) && ++wrong < 5) ADD_FAILURE() << "arc " << n;
    }
    EXPECT_EQ(wrong, 0);
  };
  {
    SCOPED_TRACE("in file order");
    check([](int n) { return static_cast<size_t>(n - 1); });
  }
  // The index backwards: its entries after the 100-byte header, last first.
  const std::string shx = scratch.Path("lines.shx");
  std::string index;
  {
    std::ifstream in(shx, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    index = bytes.str();
  }
  ASSERT_EQ(index.size(), 100u + 8u * kCount);
  std::string backwards = index.substr(0, 100);
  for (int k = kCount - 1; k >= 0; --k) backwards += index.substr(100 + 8 * static_cast<size_t>(k), 8);
  std::ofstream(shx, std::ios::binary | std::ios::trunc) << backwards;
  {
    SCOPED_TRACE("index backwards");
    check([](int n) { return static_cast<size_t>(kCount - n); });
  }
  // The index as written, the main file cut inside the long line's
  // coordinates: the lines before it read as GDAL read them, and no more.
  std::ofstream(shx, std::ios::binary | std::ios::trunc) << index;
  const auto offsetOf = [&](int record) {
    const auto* b = reinterpret_cast<const unsigned char*>(index.data() + 100 + 8 * static_cast<size_t>(record - 1));
    return 2 * ((uint64_t(b[0]) << 24) | (uint64_t(b[1]) << 16) | (uint64_t(b[2]) << 8) | b[3]);
  };
  std::filesystem::resize_file(scratch.Path("lines.shp"), offsetOf(kLong) + 600000);
  ShpImport2 reader;
  ASSERT_EQ(reader.Open(Wide("lines.shp"), 0, nullptr), 1);
  ASSERT_EQ(reader.Lines().size(), static_cast<size_t>(kLong - 1));
  for (int n = 1; n < kLong; n += 97) EXPECT_TRUE(same(ReadVertices(reader, n), want[n - 1])) << n;
}

TEST_F(ShpImportTest, CodePagesFromCpgLanguageIdAndUtf8Check) {
  struct Case {
    const char* name;
    const char* encoding;
    bool keepCpg;
    int codePage;
    bool languageId;
  } cases[] = {{"sj", "CP932", true, -1, false}, {"sjl", "CP932", false, -1, true},
               {"u8", "UTF-8", true, 1, false}, {"u8n", "UTF-8", false, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Write(c.name, std::string("-lco ENCODING=") + c.encoding + " -where \"name='測量点A'\" -nlt POINT"));
    if (!c.keepCpg) std::remove(scratch.Path(std::string(c.name) + ".cpg").c_str());
    if (c.languageId) {
      // Shift_JIS named by the table's language id alone.
      std::fstream dbf(scratch.Path(std::string(c.name) + ".dbf"), std::ios::in | std::ios::out | std::ios::binary);
      dbf.seekp(29);
      dbf.put(0x13);
    }
    ShpImport2 reader;
    ASSERT_EQ(reader.Open(Wide(std::string(c.name) + ".shp"), 0, nullptr), 1);
    EXPECT_EQ(reader.GetCodePage(), c.codePage);
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
    EXPECT_EQ(layer->GetKindDb(kOrvKindPoint)->CellText(0, 1), u"測量点A");
  }
  // The .cpg is compared whole: a trailing line break names nothing.
  std::ofstream(scratch.Path("x.cpg")) << "utf-8";
  EXPECT_EQ(ShpImport2::ReadCpg(Wide("x.shp")), 1);
  std::ofstream(scratch.Path("x.cpg")) << "UTF-8\n";
  EXPECT_EQ(ShpImport2::ReadCpg(Wide("x.shp")), 0);
}

TEST_F(ShpImportTest, ProjectionsAreRecognisedFromPrj) {
  struct Case {
    const char* name;
    const char* srs;
    int type, datum, rectKei, utmZone;
  } cases[] = {{"zone9", "EPSG:6677", 1, 2, 9, 0},
               {"zone9j2000", "EPSG:2451", 1, 1, 9, 0},
               {"utm54", "EPSG:32654", 1, 1, 0, 54},
               {"geo", "EPSG:4326", 2, 1, 0, 0},
               {"web", "EPSG:3857", 2, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Write(c.name, std::string("-t_srs ") + c.srs + " -where \"name='plain'\" -nlt POINT"));
    ShpImport2 reader;
    reader.SetTarget(2, 1, 0, 1.0);
    ASSERT_EQ(reader.Open(Wide(std::string(c.name) + ".shp"), 0, nullptr), 1);
    const CoordBlock& block = reader.GetCoordBlock();
    EXPECT_EQ(block.Type, c.type);
    EXPECT_EQ(block.JGD, c.datum);
    EXPECT_EQ(block.RectKei, c.rectKei);
    EXPECT_EQ(block.UtmZone, c.utmZone);
  }
  // Web Mercator comes back to the fixture's degrees.
  ShpImport2 reader;
  ASSERT_EQ(reader.Open(Wide("web.shp"), 0, nullptr), 1);
  EXPECT_EQ(reader.GetMercatorKind(), 1);
  ASSERT_EQ(reader.Points().size(), 1u);
  EXPECT_NEAR(reader.Points()[0].p.x, 139.75, 1e-9);
  EXPECT_NEAR(reader.Points()[0].p.y, 35.125, 1e-9);
}

TEST_F(ShpImportTest, AssembledPolygonsAreValidAndEqualGdalsByShapely) {
  if (std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") != 0) GTEST_SKIP() << "no shapely";
  ASSERT_TRUE(Write("pg", "-where \"name IN ('建物','二島')\" -nlt MULTIPOLYGON"));
  const OgrTable gdal = ReadWithOgr(scratch.Path("pg.shp"), scratch.Path("read.csv"));
  ShpImport2 reader;
  ASSERT_EQ(reader.Open(Wide("pg.shp"), 0, nullptr), 1);
  std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
  ASSERT_TRUE(layer);
  // One WKT polygon per outer polygon: its ring and its holes' rings.
  const auto ring = [&](int polygon) {
    const OrvPolygonRecord* p = layer->GetPolygon(polygon, 0);
    const OrvArcRecord* arc = layer->GetArc(std::abs(p->PBA[0]), 0);
    std::ostringstream out;
    out.precision(17);
    out << "(";
    for (int i = 0; i < arc->PointCount; ++i) out << (i ? "," : "") << arc->AP[3 * i] << " " << arc->AP[3 * i + 1];
    out << ")";
    return out.str();
  };
  std::ofstream script(scratch.Path("check.py"));
  script << "from shapely import wkt\nfrom shapely.ops import unary_union\nours=[]\n";
  for (int p = 1; p <= layer->GetCount(kOrvKindPolygon, 1); ++p) {
    const OrvPolygonRecord* polygon = layer->GetPolygon(p, 0);
    if (polygon->Flag & kOrvFlagHole) continue;
    std::string text = "POLYGON(" + ring(p);
    for (int c = 0; c < polygon->ChildCount; ++c) text += "," + ring(polygon->PCH[c]);
    script << "ours.append(wkt.loads('" << text << ")'))\n";
  }
  script << "theirs=[";
  for (const auto& row : gdal.rows) script << "wkt.loads('" << row.at("WKT") << "'),";
  script << "]\nassert all(g.is_valid for g in ours), 'invalid'\n"
            "d=unary_union(ours).symmetric_difference(unary_union(theirs)).area\n"
            "print(len(ours), 'ok' if d < 1e-12 else 'differs %g' % d)\n";
  script.close();
  EXPECT_EQ(RunCommand("/usr/bin/python3 '" + scratch.Path("check.py") + "' 2>&1"), "3 ok\n");
}

// ---- Hand-made files.

void Put32(std::string& s, int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
void PutBig(std::string& s, int32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}
void PutD(std::string& s, double v) { s.append(reinterpret_cast<const char*>(&v), 8); }

// A main file of the given type and record contents (each without its
// 8-byte record header), and its index.
void WriteShp(const std::string& base, int type, const std::vector<std::string>& contents, bool index = true,
              double mMin = -1e39) {
  std::string shp, shx;
  const auto header = [&](std::string& s) {
    PutBig(s, 9994);
    for (int i = 0; i < 5; ++i) PutBig(s, 0);
    PutBig(s, 0);
    Put32(s, 1000);
    Put32(s, type);
    for (int i = 0; i < 6; ++i) PutD(s, 0);
    PutD(s, mMin);
    PutD(s, mMin);
  };
  header(shp);
  header(shx);
  int number = 1;
  for (const std::string& c : contents) {
    PutBig(shx, static_cast<int32_t>(shp.size() / 2));
    PutBig(shx, static_cast<int32_t>(c.size() / 2));
    PutBig(shp, number++);
    PutBig(shp, static_cast<int32_t>(c.size() / 2));
    shp += c;
  }
  std::ofstream(base + ".shp", std::ios::binary) << shp;
  std::remove((base + ".shx").c_str());
  if (index) std::ofstream(base + ".shx", std::ios::binary) << shx;
}

std::string PointContent(double x, double y) {
  std::string s;
  Put32(s, 1);
  PutD(s, x);
  PutD(s, y);
  return s;
}

// A polygon record of rings (each closed by the caller).
std::string PolygonContent(const std::vector<std::vector<std::pair<double, double>>>& rings, int claimedPoints = -1,
                           std::vector<int32_t> starts = {}) {
  std::string s;
  Put32(s, 5);
  for (int i = 0; i < 4; ++i) PutD(s, 0);
  int total = 0;
  for (const auto& r : rings) {
    if (starts.size() < rings.size()) starts.push_back(total);
    total += static_cast<int>(r.size());
  }
  Put32(s, static_cast<int32_t>(rings.size()));
  Put32(s, claimedPoints >= 0 ? claimedPoints : total);
  for (int32_t start : starts) Put32(s, start);
  for (const auto& r : rings)
    for (const auto& [x, y] : r) PutD(s, x), PutD(s, y);
  return s;
}

using Ring = std::vector<std::pair<double, double>>;
Ring Square(double x0, double y0, double size, bool clockwise) {
  Ring r = {{x0, y0}, {x0, y0 + size}, {x0 + size, y0 + size}, {x0 + size, y0}, {x0, y0}};
  if (!clockwise) std::reverse(r.begin(), r.end());
  return r;
}

// A multipatch record of the parts (as given: closed or not) of the given
// part types, Z 5 throughout.
std::string MultipatchContent(const std::vector<Ring>& parts, const std::vector<int32_t>& types) {
  std::string s;
  Put32(s, 31);
  for (int i = 0; i < 4; ++i) PutD(s, 0);
  int32_t total = 0;
  for (const Ring& r : parts) total += static_cast<int32_t>(r.size());
  Put32(s, static_cast<int32_t>(parts.size()));
  Put32(s, total);
  int32_t start = 0;
  for (const Ring& r : parts) Put32(s, start), start += static_cast<int32_t>(r.size());
  for (int32_t type : types) Put32(s, type);
  for (const Ring& r : parts)
    for (const auto& [x, y] : r) PutD(s, x), PutD(s, y);
  PutD(s, 5), PutD(s, 5);
  for (int32_t i = 0; i < total; ++i) PutD(s, 5.0);
  return s;
}

// A DBF of one text field "name" (length 8) and the given records (first
// byte the deletion mark), with extra header bytes after the descriptors.
void WriteDbf(const std::string& path, const std::vector<std::string>& records, int backlink = 0) {
  std::string d(32, '\0');
  d[0] = 3;
  const int32_t count = static_cast<int32_t>(records.size());
  std::memcpy(&d[4], &count, 4);
  const uint16_t headerLength = static_cast<uint16_t>(32 + 32 + 1 + backlink), recordLength = 9;
  std::memcpy(&d[8], &headerLength, 2);
  std::memcpy(&d[10], &recordLength, 2);
  std::string fd(32, '\0');
  std::memcpy(&fd[0], "name", 4);
  fd[11] = 'C';
  fd[16] = 8;
  d += fd;
  d.push_back(0x0D);
  d += std::string(backlink, '\0');
  for (const std::string& r : records) d += r;
  d.push_back(0x1A);
  std::ofstream(path, std::ios::binary) << d;
}

class ShpHandMadeTest : public ::testing::Test {
 protected:
  std::string Base(const std::string& name) { return scratch.Path(name); }
  std::u16string Wide(const std::string& name) { return plat::FromUtf8(scratch.Path(name + ".shp")); }
  TestScratch scratch;
};

TEST_F(ShpHandMadeTest, ClockwiseHoleUnderEveryFixPolMode) {
  // A large clockwise ring and a small clockwise ring inside it (a hole
  // written against the format), then a shape in published orientation.
  WriteShp(Base("cw"), 5,
           {PolygonContent({Square(0, 0, 10, true), Square(2, 2, 2, true)}),
            PolygonContent({Square(20, 0, 10, true), Square(22, 2, 2, false)})});
  struct Case {
    int mode;
    int holes;
    int unions;
  } cases[] = {{0, 1, 3}, {1, 2, 2}, {2, 1, 3}, {3, 2, 2}, {4, 1, 3}, {5, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ShpImport2 reader;
    reader.SetFixPol(c.mode);
    ASSERT_EQ(reader.Open(Wide("cw"), 0, nullptr), 1);
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
    ASSERT_EQ(layer->GetCount(kOrvKindPolygon, 1), 4);
    int holes = 0;
    for (int p = 1; p <= 4; ++p) {
      const OrvPolygonRecord* polygon = layer->GetPolygon(p, 0);
      if (!(polygon->Flag & kOrvFlagHole)) continue;
      ++holes;
      const OrvPolygonRecord* parent = layer->GetPolygon(polygon->PAR, 0);
      ASSERT_TRUE(parent);
      EXPECT_GT(std::abs(layer->GetPolygonArea(polygon->PAR, 0, 0)), 50.0) << "the hole lies in the large ring";
      EXPECT_FALSE(parent->Flag & kOrvFlagHole);
    }
    EXPECT_EQ(holes, c.holes);
  }
}

// The ring records report their progress (the first, then every 4096th);
// a stop asked there ends that shape, and the next shapes are read.
TEST_F(ShpHandMadeTest, AStopAnsweredAtARingEndsItsShape) {
  WriteShp(Base("two"), 5,
           {PolygonContent({Square(0, 0, 10, true), Square(2, 2, 2, false)}),
            PolygonContent({Square(20, 0, 10, true), Square(22, 2, 2, false)})});
  class StopAtFirst : public QyProgress {
   public:
    int SetProgress(int64_t done, int64_t total) override {
      calls.push_back({done, total});
      return calls.size() == 1 ? 1 : 0;
    }
    std::vector<std::pair<int64_t, int64_t>> calls;
  };
  ShpImport2 reader;
  ASSERT_EQ(reader.Open(Wide("two"), 0, nullptr), 1);
  StopAtFirst progress;
  std::unique_ptr<OrvLayer> layer(reader.BuildLayer(&progress));
  ASSERT_TRUE(layer);
  ASSERT_EQ(progress.calls.size(), 1u);
  EXPECT_EQ(progress.calls[0], (std::pair<int64_t, int64_t>(1, 4)));
  // The first shape ended before its first ring; the second is whole.
  ASSERT_EQ(layer->GetCount(kOrvKindPolygon, 1), 2);
  int holes = 0;
  for (int p = 1; p <= 2; ++p) holes += (layer->GetPolygon(p, 0)->Flag & kOrvFlagHole) ? 1 : 0;
  EXPECT_EQ(holes, 1);
}

// Rings of one record in the published orientation: separate outer rings
// stay apart, and a hole goes to the smallest outer polygon holding all of
// it (the lake's, not the island's inside it; not simply the last outer).
TEST_F(ShpHandMadeTest, HolesGoToTheSmallestOuterPolygonThatHoldsThem) {
  const Ring outer = Square(0, 0, 100, true), lake = Square(10, 10, 80, false), island = Square(20, 20, 60, true),
             pond = Square(30, 30, 40, false), apart = Square(200, 0, 50, true), notch = Square(210, 10, 30, false);
  struct Case {
    const char* name;
    int type;  // of the header: 25 makes the default mode 4
    int mode;
    std::vector<Ring> rings;
    int outers;
    std::vector<double> holeParentSides;  // per hole in polygon order, its parent's side
  } cases[] = {
      {"two squares, default mode", 5, 3, {outer, apart}, 2, {}},
      {"two squares, PolygonM", 25, 3, {outer, apart}, 2, {}},
      {"outer, island, lake", 5, 3, {outer, island, lake}, 2, {100}},
      {"outer, lake, island", 5, 3, {outer, lake, island}, 2, {100}},
      {"lake with an island, PolygonM", 25, 3, {outer, lake, island}, 2, {100}},
      {"island first, PolygonM", 25, 3, {island, lake, outer}, 2, {100}},
      {"pond in the island, PolygonM", 25, 3, {outer, island, apart, pond, lake, notch}, 3, {100, 60, 50}},
      {"pond in the island, mode 0", 5, 0, {outer, island, apart, pond, lake, notch}, 3, {100, 60, 50}},
      {"lake after another outer, mode 0", 5, 0, {outer, apart, lake}, 2, {100}},
      {"lake after another outer, mode 4", 5, 4, {outer, apart, notch, lake}, 2, {100, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteShp(Base("rings"), c.type, {PolygonContent(c.rings)});
    ShpImport2 reader;
    reader.SetTarget(1, 2, 9, 1.0);  // plane metres, kept as they are
    reader.SetFixPol(c.mode);
    ASSERT_EQ(reader.Open(Wide("rings"), 0, nullptr), 1);
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
    ASSERT_TRUE(layer);
    int outers = 0;
    std::vector<double> sides;
    for (int p = 1; p <= layer->GetCount(kOrvKindPolygon, 1); ++p) {
      const OrvPolygonRecord* polygon = layer->GetPolygon(p, 0);
      if (!(polygon->Flag & kOrvFlagHole)) {
        ++outers;
        continue;
      }
      ASSERT_NE(layer->GetPolygon(polygon->PAR, 0), nullptr);
      sides.push_back(std::round(std::sqrt(std::abs(layer->GetPolygonArea(polygon->PAR, 0, 0)))));
    }
    EXPECT_EQ(outers, c.outers);
    std::vector<double> want = c.holeParentSides;
    std::sort(want.begin(), want.end());
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(sides, want);
  }
}

TEST_F(ShpHandMadeTest, BrokenRecordsAreDroppedAndLaterOnesKeepTheirAttributes) {
  struct Case {
    const char* name;
    bool index;
  } cases[] = {{"idx", true}, {"seq", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string nullShape;
    Put32(nullShape, 0);
    std::string unknown;
    Put32(unknown, 77);
    PutD(unknown, 1);
    WriteShp(Base(c.name), 5,
             {PolygonContent({Square(0, 0, 1, true)}),
              PolygonContent({Square(0, 0, 1, true)}, 10000001),           // claims 10,000,001 points
              PolygonContent({Square(0, 0, 1, true), Square(5, 5, 1, true)}, -1, {5, 0}),  // starts out of order
              nullShape, unknown, PolygonContent({Square(3, 3, 1, true)})},
             c.index);
    WriteDbf(Base(c.name) + ".dbf", {" first   ", " second  ", " third   ", " fourth  ", "*fifth   ", " sixth   "});
    ShpImport2 reader;
    ASSERT_EQ(reader.Open(Wide(c.name), 0, nullptr), 1);
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
    ASSERT_EQ(layer->GetCount(kOrvKindPolygon, 1), 2);
    OrvDb* table = layer->GetKindDb(kOrvKindPolygon);
    EXPECT_EQ(table->CellText(0, 1), u"first");
    EXPECT_EQ(table->CellText(0, 2), u"sixth") << "null, unknown and broken records take their ordinals";
  }
}

TEST_F(ShpHandMadeTest, DbfVariants) {
  WriteShp(Base("d"), 1, {PointContent(1, 1), PointContent(2, 2)});
  struct Case {
    const char* name;
    int backlink;
    std::vector<std::string> records;
    std::u16string first, second;
  } cases[] = {{"plain", 0, {" alpha   ", "*deleted "}, u"alpha", u"deleted"},
               {"backlink", 263, {" alpha   ", " beta    "}, u"alpha", u"beta"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDbf(Base("d") + ".dbf", c.records, c.backlink);
    ShpImport2 reader;
    ASSERT_EQ(reader.Open(Wide("d"), 0, nullptr), 1);
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
    OrvDb* table = layer->GetKindDb(kOrvKindPoint);
    EXPECT_EQ(table->CellText(0, 1), c.first);
    EXPECT_EQ(table->CellText(0, 2), c.second) << "a deleted record's field is read at its offset";
  }
  // Nothing but null shapes: nothing to build.
  std::string nullShape;
  Put32(nullShape, 0);
  WriteShp(Base("n"), 1, {nullShape, nullShape});
  ShpImport2 reader;
  EXPECT_EQ(reader.Open(Wide("n"), 0, nullptr), 0);
  // A file that is not a shapefile.
  std::ofstream(Base("bad") + ".shp") << std::string(200, 'x');
  EXPECT_EQ(ShpImport2().Open(Wide("bad"), 0, nullptr), 0);
}

// A real field shows the decimals its smallest value needs: a value written
// in exponent form without a point gives the field no decimals of its own.
// The layer's fit of real decimals (each field to what its smallest value
// needs), run here over an imported layer; the import itself raises them to
// the largest value's leading digit (below).
TEST_F(ShpHandMadeTest, TheLayersFitOfRealDecimalsTakesTheirSmallestValue) {
  WriteShp(Base("r"), 1, {PointContent(1, 1), PointContent(2, 2)});
  std::string d(32, '\0');
  d[0] = 3;
  const int32_t count = 2;
  std::memcpy(&d[4], &count, 4);
  const uint16_t headerLength = 32 + 32 + 1, recordLength = 11;
  std::memcpy(&d[8], &headerLength, 2);
  std::memcpy(&d[10], &recordLength, 2);
  std::string fd(32, '\0');
  std::memcpy(&fd[0], "v", 1);
  fd[11] = 'F';
  fd[16] = 10;
  d += fd;
  d.push_back(0x0D);
  d += "       12.5";  // the deletion mark, then the 10 bytes of the value
  d += "      1e-05";
  d.push_back(0x1A);
  std::ofstream(Base("r") + ".dbf", std::ios::binary) << d;
  ShpImport2 reader;
  ASSERT_EQ(reader.Open(Wide("r"), 0, nullptr), 1);
  std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->FitRealDecimals(-1), 1);
  const OrvDbField* field = layer->GetKindDb(kOrvKindPoint)->GetField(0);
  EXPECT_EQ(field->Type, 4);
  EXPECT_EQ(field->Disp2, 5);
  EXPECT_NEAR(layer->GetKindDb(kOrvKindPoint)->GetCellDouble(0, 2, 1), 1e-5, 1e-18);
}

// A table of several megabytes whose fields claim more bytes than its
// header's record length: each record's values run on into the records
// after it, across the edge of a window too, and read as the file's bytes
// from the record's offset.
TEST_F(ShpHandMadeTest, FieldsLongerThanTheRecordLengthReadTheFilesBytesInWindows) {
  constexpr int kFields = 236, kWidth = 255, kRecords = 160;
  constexpr uint16_t kRecordLength = 30000;
  std::vector<std::string> points;
  for (int i = 0; i < kRecords; ++i) points.push_back(PointContent(i, i));
  WriteShp(Base("w"), 1, points);
  std::string d(32, '\0');
  d[0] = 3;
  const int32_t count = kRecords;
  std::memcpy(&d[4], &count, 4);
  const uint16_t headerLength = static_cast<uint16_t>(32 + 32 * kFields + 1);
  std::memcpy(&d[8], &headerLength, 2);
  std::memcpy(&d[10], &kRecordLength, 2);
  for (int f = 0; f < kFields; ++f) {
    std::string fd(32, '\0');
    const std::string name = "f" + std::to_string(f);
    std::memcpy(&fd[0], name.data(), name.size());
    fd[11] = 'C';
    fd[16] = static_cast<char>(kWidth);
    d += fd;
  }
  d += '\r';
  // Letters without blanks: any slice of them is its own text.
  const size_t body = size_t{kRecordLength} * kRecords + size_t{kFields} * kWidth;
  for (size_t i = 0; i < body; ++i) d += static_cast<char>('A' + (i * 7 + i / 26) % 26);
  ASSERT_GT(d.size(), size_t{4} << 20);
  std::ofstream(Base("w") + ".dbf", std::ios::binary) << d;
  ShpImport2 reader;
  ASSERT_EQ(reader.Open(Wide("w"), 0, nullptr), 1);
  std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
  ASSERT_TRUE(layer);
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  ASSERT_EQ(table->GetFieldCount(), kFields);
  int differing = 0;
  for (int r = 1; r <= kRecords; ++r)
    for (int f = 0; f < kFields; ++f) {
      const size_t at = headerLength + size_t(r - 1) * kRecordLength + 1 + size_t(f) * kWidth;
      if (Utf8(table->CellText(f, r)) != d.substr(at, kWidth) && ++differing <= 3)
        ADD_FAILURE() << "record " << r << " field " << f;
    }
}

TEST_F(ShpHandMadeTest, TruncatedFilesEndWithoutCrash) {
  const std::string first = PolygonContent({Square(0, 0, 10, true), Square(2, 2, 2, false)});
  WriteShp(Base("t"), 5, {first, PolygonContent({Square(3, 3, 1, true)})}, false);
  std::ifstream in(Base("t") + ".shp", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t cut = 0; cut < whole.size(); cut += 7) {
    std::ofstream(Base("c") + ".shp", std::ios::binary) << whole.substr(0, cut);
    ShpImport2 reader;
    const int opened = reader.Open(Wide("c"), 0, nullptr);
    EXPECT_EQ(opened, cut >= 100 + 8 + first.size() ? 1 : 0) << cut;
    if (opened) std::unique_ptr<OrvLayer>(reader.BuildLayer(nullptr));
  }
}

// A folder where a file of the set should be is a file that cannot be
// read: the set without attributes, or no set when it stands for the main
// file.
TEST_F(ShpHandMadeTest, AFolderInPlaceOfAFileReadsAsEmpty) {
  WriteShp(Base("f"), 1, {PointContent(1, 2)});
  std::filesystem::create_directory(Base("f") + ".dbf");
  std::filesystem::create_directory(Base("f") + ".cpg");
  ShpImport2 reader;
  ASSERT_EQ(reader.Open(Wide("f"), 0, nullptr), 1);
  std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->GetCount(kOrvKindPoint, 1), 1);
  EXPECT_EQ(layer->GetKindDb(kOrvKindPoint)->GetFieldCount(), 0);
  std::filesystem::create_directory(Base("g") + ".shp");
  EXPECT_EQ(ShpImport2().Open(Wide("g"), 0, nullptr), 0);
}

TEST_F(ShpHandMadeTest, MultipatchRingsKeepTheirZAndInnerRingsBecomeHoles) {
  // An outer ring (part type 2) and an inner ring (part type 3).
  WriteShp(Base("mp"), 31, {MultipatchContent({Square(0, 0, 10, true), Square(2, 2, 2, false)}, {2, 3})});
  ShpImport2 reader;
  ASSERT_EQ(reader.Open(Wide("mp"), 0, nullptr), 1);
  ASSERT_EQ(reader.Rings().size(), 2u);
  EXPECT_EQ(reader.Rings()[0].ring, 12);
  EXPECT_EQ(reader.Rings()[1].ring, 13);
  EXPECT_EQ(reader.HasZ(), 1);
  std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
  ASSERT_EQ(layer->GetCount(kOrvKindPolygon, 1), 2);
  int holes = 0;
  for (int p = 1; p <= 2; ++p) holes += (layer->GetPolygon(p, 0)->Flag & kOrvFlagHole) ? 1 : 0;
  EXPECT_EQ(holes, 1);
  EXPECT_DOUBLE_EQ(layer->GetArc(1, 0)->AP[2], 5.0);
  EXPECT_EQ(layer->GetParam(u"SHPTYPESTR"), u"MPatch");
}

// The files the process holds open, as /proc/self/fd names them.
std::vector<std::filesystem::path> OpenFiles() {
  std::vector<std::filesystem::path> out;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
    if (!error) out.push_back(target);
  }
  return out;
}

// A set the reader turns away holds no handle on its main file, whether
// the file is read whole or (above a megabyte) a window at a time: not for
// a .prj of a system it cannot place, nor for a header that is not a
// Shapefile's.
TEST_F(ShpHandMadeTest, TheMetadataBesideTheSetGoesToTheLayerAndItsMainTable) {
  const char kMetadata[] = "<metadata xml:lang=\"ja\"><idinfo><citation>道路中心線</citation></idinfo></metadata>";
  struct Case {
    const char* name;
    int type;
    const char* xml;  // null: no .shp.xml
    int tableKind;    // the kind whose table carries the copy, 0 none
  } cases[] = {
      {"points", 1, kMetadata, kOrvKindPoint},
      {"polygons", 5, kMetadata, kOrvKindPolygon},
      {"lines", 3, kMetadata, kOrvKindArc},
      {"none", 1, nullptr, 0},
      {"broken", 1, "<metadata><idinfo>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> records;
    if (c.type == 1) records = {PointContent(1, 1), PointContent(2, 2)};
    else if (c.type == 5) records = {PolygonContent({Square(0, 0, 10, true), Square(2, 2, 2, false)})};
    else {
      std::string line = PolygonContent({{{0, 0}, {1, 1}}});
      const int32_t polyline = 3;
      std::memcpy(&line[0], &polyline, 4);
      records = {line};
    }
    WriteShp(Base(c.name), c.type, records);
    if (c.xml) std::ofstream(Base(c.name) + ".shp.xml", std::ios::binary) << c.xml;
    ShpImport2 reader;
    ASSERT_EQ(reader.Open(Wide(c.name), 0, nullptr), 1);
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
    ASSERT_TRUE(layer);
    QyXmlObject* holder = layer->GetXmlObject();
    for (int kind : {kOrvKindArc, kOrvKindPolygon, kOrvKindPoint})
      EXPECT_EQ(layer->GetKindDb(kind)->GetXmlObject() != nullptr, kind == c.tableKind) << kind;
    if (c.tableKind == 0) {
      EXPECT_EQ(holder, nullptr);
      continue;
    }
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetName(), u"ESRI_SHP");
    ASSERT_EQ(holder->GetChildCount(), 1);
    const QyXmlObject* idinfo = holder->GetChild(0)->FindChild(u"idinfo");
    ASSERT_NE(idinfo, nullptr);
    ASSERT_NE(idinfo->FindChild(u"citation"), nullptr);
    EXPECT_EQ(idinfo->FindChild(u"citation")->GetData(), u"道路中心線");
    const QyXmlObject* copy = layer->GetKindDb(c.tableKind)->GetXmlObject();
    EXPECT_NE(copy, holder) << "the table holds a copy of its own";
    EXPECT_EQ(copy->GetName(), u"ESRI_SHP");
    EXPECT_EQ(copy->GetChildCount(), 1);
  }
}

TEST_F(ShpHandMadeTest, AMainFileThatCannotBeOpenedIsNamedWithTheSystemsCause) {
  ShpImport2 reader;
  const std::u16string path = Wide("absent");
  EXPECT_EQ(reader.Open(path, 0, nullptr), 0);
  EXPECT_EQ(reader.ErrorText(), path + u"\t\n" + QyGetSystemErrorText(ENOENT));
  EXPECT_FALSE(QyGetSystemErrorText(ENOENT).empty());
}

TEST_F(ShpHandMadeTest, RealFieldsShowTheLeadingDigitOfTheirLargestValue) {
  WriteShp(Base("small"), 1, {PointContent(1, 1), PointContent(2, 2)});
  // A numeric field "v" of width 12 and one decimal, holding 0.0004 and 0.0012 written as exponents.
  std::string d(32, '\0');
  d[0] = 3;
  const int32_t count = 2;
  std::memcpy(&d[4], &count, 4);
  const uint16_t headerLength = 32 + 32 + 1, recordLength = 13;
  std::memcpy(&d[8], &headerLength, 2);
  std::memcpy(&d[10], &recordLength, 2);
  std::string fd(32, '\0');
  fd[0] = 'v';
  fd[11] = 'N';
  fd[16] = 12;
  fd[17] = 1;
  d += fd;
  d.push_back(0x0D);
  d += "      4.0E-04";  // each record: the deletion mark, then the field
  d += "      1.2E-03";
  d.push_back(0x1A);
  std::ofstream(Base("small") + ".dbf", std::ios::binary) << d;
  ShpImport2 reader;
  ASSERT_EQ(reader.Open(Wide("small"), 0, nullptr), 1);
  std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
  ASSERT_TRUE(layer);
  OrvDbField* field = layer->GetKindDb(kOrvKindPoint)->GetField(0);
  ASSERT_EQ(field->Type, kOrvFieldReal);
  EXPECT_EQ(field->Disp2, 3) << "0.0012 shows its leading digit";
}

TEST_F(ShpHandMadeTest, ATurnedAwaySetLeavesNoFileOpen) {
  const char kAlbers[] =
      R"(PROJCS["Albers test",GEOGCS["GCS_JGD_2011",DATUM["D_JGD_2011",SPHEROID["GRS_1980",6378137.0,)"
      R"(298.257222101]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],PROJECTION["Albers"],)"
      R"(PARAMETER["Central_Meridian",139.0],PARAMETER["Standard_Parallel_1",30.0],UNIT["Meter",1.0]])";
  struct Case {
    const char* name;
    int points;
    bool albers;  // else the file code is spoilt
  } cases[] = {{"small albers", 10, true}, {"large albers", 50000, true}, {"large spoilt", 50000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteShp(Base(c.name), 1, std::vector<std::string>(c.points, PointContent(1, 2)));
    const std::filesystem::path main = std::filesystem::canonical(Base(c.name) + ".shp");
    if (c.albers) {
      std::ofstream(Base(c.name) + ".prj") << kAlbers;
    } else {
      std::fstream file(main, std::ios::binary | std::ios::in | std::ios::out);
      file.write("\0\0\0\0", 4);
    }
    ShpImport2 reader;
    EXPECT_EQ(reader.Open(Wide(c.name), 0, nullptr), 0);
    if (c.albers)
      EXPECT_NE(reader.ErrorText().find(u"この座標系には対応していません"), std::u16string::npos)
          << plat::ToUtf8(reader.ErrorText());
    for (const std::filesystem::path& open : OpenFiles()) EXPECT_NE(open, main);
  }
}

// A multipatch ring need not repeat its first vertex, and the edge back to
// it counts when rings are tested against each other. The inner ring in a
// cap's notch lies in the narrow square only, though the cap's outline
// without its last edge (the notch's ceiling) would seem to hold it; the
// island lies in the square whose missing edge is its top, and so becomes
// the square's hole in mode 3.
TEST_F(ShpHandMadeTest, MultipatchRingsStoredOpenAreTestedWithTheirClosingEdge) {
  const Ring narrow = {{0, 0}, {0, 100}, {30, 100}, {30, 0}};
  const Ring inNotch = {{5, 30}, {25, 30}, {25, 50}, {5, 50}};
  const Ring cap = {{-10, 60}, {-10, 20}, {-15, 20}, {-15, 65}, {40, 65}, {40, 20}, {35, 20}, {35, 60}};
  const Ring square = {{100, 100}, {100, 0}, {0, 0}, {0, 100}};
  const Ring island = {{30, 30}, {30, 70}, {70, 70}, {70, 30}};
  struct Case {
    const char* name;
    std::vector<Ring> parts;
    std::vector<int32_t> types;
    int polygons;
    int hole;    // the polygon that must be a hole (outer polygons are made first)
    int parent;  // and its outer polygon
  } cases[] = {
      {"notch", {narrow, inNotch, cap}, {2, 3, 2}, 3, 3, 1},
      {"island", {square, island}, {2, 2}, 2, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteShp(Base(c.name), 31, {MultipatchContent(c.parts, c.types)});
    ShpImport2 reader;
    reader.SetFixPol(3);
    ASSERT_EQ(reader.Open(Wide(c.name), 0, nullptr), 1);
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
    ASSERT_EQ(layer->GetCount(kOrvKindPolygon, 1), c.polygons);
    const OrvPolygonRecord* hole = layer->GetPolygon(c.hole, 0);
    ASSERT_TRUE(hole);
    EXPECT_TRUE(hole->Flag & kOrvFlagHole);
    EXPECT_EQ(hole->PAR, c.parent);
    // The rings are kept as stored, without a closing vertex.
    EXPECT_EQ(layer->GetArc(1, 0)->PointCount, static_cast<int>(c.parts[0].size()));
  }
}

}  // namespace

// A PointZ record cut short before its Z fails; the records after it are
// read from their own starts, with and without the index.
TEST_F(ShpHandMadeTest, PointZCutShortBeforeItsZFails) {
  auto pointZ = [](double x, double y, double z, bool withZ) {
    std::string s;
    Put32(s, 11);
    PutD(s, x);
    PutD(s, y);
    if (withZ) {
      PutD(s, z);
      PutD(s, 0);
    }
    return s;
  };
  for (bool index : {true, false}) {
    SCOPED_TRACE(index ? "index" : "sequential");
    WriteShp(Base("z"), 11, {pointZ(1, 1, 5, true), pointZ(2, 2, 0, false), pointZ(3, 3, 7, true)}, index);
    ShpImport2 reader;
    ASSERT_EQ(reader.Open(Wide("z"), 0, nullptr), 1);
    ASSERT_EQ(reader.Points().size(), 2u);
    EXPECT_EQ(reader.Points()[0].p.z, 5);
    EXPECT_EQ(reader.Points()[1].p.x, 3);
    EXPECT_EQ(reader.Points()[1].p.z, 7);
    EXPECT_EQ(reader.Points()[1].ordinal, 3);
  }
}

// A PointM takes its measure as z only when the header gives a measure
// range; without one it is a plain point, with or without an M in its record.
TEST_F(ShpHandMadeTest, PointMTakesItsMeasureOnlyWhenTheHeaderHasMeasures) {
  auto pointM = [](double m, bool withM) {
    std::string s;
    Put32(s, 21);
    PutD(s, 4);
    PutD(s, 5);
    if (withM) PutD(s, m);
    return s;
  };
  struct Case {
    double mMin;  // the header's M range (both ends)
    double m;
    bool withM;
    int points;
    double z;
  } cases[] = {
      {0, 12.5, true, 1, 12.5},
      {0, -1e39, true, 1, 0},      // no data
      {-1e39, 12.5, true, 1, 0},   // no measures in the header
      {-1e39, 0, false, 1, 0},     // no measures and no M in the record
      {0, 0, false, 0, 0},         // measures promised, the record cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mMin << " " << c.m << " " << c.withM);
    WriteShp(Base("m"), 21, {pointM(c.m, c.withM)}, true, c.mMin);
    ShpImport2 reader;
    ASSERT_EQ(reader.Open(Wide("m"), 0, nullptr), c.points);
    ASSERT_EQ(reader.Points().size(), static_cast<size_t>(c.points));
    if (c.points) EXPECT_EQ(reader.Points()[0].p.z, c.z);
  }
}

// A text field declared 254 long in a table whose header record length is
// 200 bytes more than the fields declare: with "C254" the field takes the
// surplus and its long values arrive whole; without it they end at 254.
TEST_F(ShpHandMadeTest, C254FieldsTakeTheRecordSurplus) {
  WriteShp(Base("w"), 1, {PointContent(1, 1), PointContent(2, 2)});
  const std::string longText(300, 'A');
  const std::string shortText = "short";
  std::string dbf;
  dbf.push_back(0x03);
  dbf += std::string("\x7c\x01\x01", 3);
  Put32(dbf, 2);
  const uint16_t headerLength = 32 + 32 + 1, recordLength = 1 + 254 + 200;
  dbf.append(reinterpret_cast<const char*>(&headerLength), 2);
  dbf.append(reinterpret_cast<const char*>(&recordLength), 2);
  dbf += std::string(20, '\0');
  std::string descriptor = "memo";
  descriptor.resize(11, '\0');
  descriptor += 'C';
  descriptor += std::string(4, '\0');
  descriptor += static_cast<char>(254);
  descriptor += std::string(15, '\0');
  dbf += descriptor + "\x0d";
  for (const std::string& value : {longText, shortText}) {
    std::string record = " " + value;
    record.resize(recordLength, ' ');
    dbf += record;
  }
  dbf += "\x1a";
  std::ofstream(Base("w") + ".dbf", std::ios::binary) << dbf;
  for (int c254 : {0, 1}) {
    SCOPED_TRACE(c254);
    ShpImport2 reader;
    reader.SetC254(c254);
    ASSERT_EQ(reader.Open(Wide("w"), 0, nullptr), 1);
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
    ASSERT_TRUE(layer);
    OrvDb* table = layer->GetKindDb(kOrvKindPoint);
    EXPECT_EQ(table->CellText(0, 1).size(), c254 ? 300u : 254u);
    EXPECT_EQ(table->CellText(0, 2), u"short");
  }
}

namespace {

// The .cpg names a code page by any name the C library's iconv knows (and
// Windows numbers): the texts come back as written; an unknown name is
// refused by that name.
TEST_F(ShpImportTest, EveryCodePageTheCpgNamesIsRead) {
  struct Case {
    const char* encoding;  // ogr2ogr's
    const char* cpg;       // the .cpg's text
    const char* text;
  } cases[] = {
      {"LATIN1", "LATIN1", "Müller été"},          {"ISO-8859-1", "ISO-8859-1", "Ærø, Straße"},
      {"ISO-8859-1", "88591", "Ærø"},              {"CP1252", "CP1252", "Straße € „ok“"},
      {"CP1252", "1252", "Straße €"},              {"CP1252", "WINDOWS-1252", "Œuvre €"},
      {"CP1252", "ANSI 1252", "naïve"},            {"ISO-8859-5", "ISO-8859-5", "Привет"},
      {"KOI8-R", "KOI8-R", "Привет мир"},          {"CP1251", "CP1251", "Съёмка"},
      {"ISO-8859-2", "ISO-8859-2", "Łódź"},        {"GB18030", "GB18030", "测量点"},
      {"BIG5", "BIG5", "測量點"},                  {"EUC-JP", "EUC-JP", "測量点Ａ"},
      {"CP932", "SJIS", "測量点Ａ"},               {"UTF-8", "UTF-8\n", "測量点 Ü"},
  };
  int garbled = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + " as " + c.cpg);
    const std::string name = std::string("cp_") + std::to_string(&c - cases);
    {
      std::ofstream csv(scratch.Path(name + ".csv"), std::ios::binary);
      csv << "WKT,name\n\"POINT (139 35)\",\"" << c.text << "\"\n";
    }
    int status = 0;
    RunCommand("ogr2ogr -f 'ESRI Shapefile' -lco ENCODING=" + std::string(c.encoding) +
                   " -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO '" + scratch.Path(name + ".shp") + "' '" +
                   scratch.Path(name + ".csv") + "' 2>&1",
               &status);
    ASSERT_EQ(status, 0);
    std::ofstream(scratch.Path(name + ".cpg"), std::ios::binary) << c.cpg;
    ShpImport2 reader;
    ASSERT_EQ(reader.Open(Wide(name + ".shp"), 0, nullptr), 1) << Utf8(reader.ErrorText());
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
    ASSERT_TRUE(layer);
    const std::string read = Utf8(layer->GetKindDb(kOrvKindPoint)->CellText(0, 1));
    EXPECT_EQ(read, c.text);
    garbled += read == c.text ? 0 : 1;
  }
  std::printf("[ code page] %zu .cpg names, %d garbled\n", std::size(cases), garbled);

  std::ofstream(scratch.Path("cp_0.cpg"), std::ios::binary) << "NO-SUCH-CHARSET-42";
  ShpImport2 reader;
  EXPECT_EQ(reader.Open(Wide("cp_0.shp"), 0, nullptr), 0);
  EXPECT_NE(reader.ErrorText().find(u"NO-SUCH-CHARSET-42"), std::u16string::npos) << Utf8(reader.ErrorText());
}

// A table cut short inside its last record (GDAL stops with an error on it):
// the layer keeps what the table holds, and the reader says where it ends.
TEST_F(ShpImportTest, ATableCutShortSaysItEndsEarly) {
  {
    std::ofstream csv(scratch.Path("short.csv"), std::ios::binary);
    csv << "WKT,name,n\n\"POINT (139 35)\",a,1\n\"POINT (139.1 35)\",b,2\n\"POINT (139.2 35)\",c,3\n";
  }
  int status = 0;
  RunCommand("ogr2ogr -f 'ESRI Shapefile' -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES '" +
                 scratch.Path("short.shp") + "' '" + scratch.Path("short.csv") + "' 2>&1",
             &status);
  ASSERT_EQ(status, 0);
  {
    ShpImport2 whole;
    ASSERT_EQ(whole.Open(Wide("short.shp"), 0, nullptr), 1);
    std::unique_ptr<OrvLayer> layer(whole.BuildLayer(nullptr));
    EXPECT_EQ(whole.TableEndsEarlyAt(), 0);
    EXPECT_EQ(whole.ErrorText(), u"");
  }
  const std::string dbf = scratch.Path("short.dbf");
  std::filesystem::resize_file(dbf, std::filesystem::file_size(dbf) - 4);  // the end mark and 3 bytes of "n"
  const std::string gdal = RunCommand("ogrinfo -al -q '" + scratch.Path("short.shp") + "' 2>&1", &status);
  EXPECT_NE(gdal.find("ERROR"), std::string::npos) << gdal;
  ShpImport2 reader;
  ASSERT_EQ(reader.Open(Wide("short.shp"), 0, nullptr), 1);
  std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
  ASSERT_TRUE(layer);
  EXPECT_EQ(reader.TableEndsEarlyAt(), 3);
  EXPECT_NE(reader.ErrorText().find(u"属性テーブルがレコード 3 の途中で終わっています"), std::u16string::npos)
      << Utf8(reader.ErrorText());
  EXPECT_EQ(layer->GetKindDb(kOrvKindPoint)->CellText(0, 3), u"c");
}

}  // namespace
